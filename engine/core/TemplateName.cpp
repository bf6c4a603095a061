/*
 * Reads a template name from JSON: null clears it, and anything but a string throws FieldError.
 */
#include "engine/core/TemplateName.h"

#include "engine/core/Engine.h"

namespace td {

void FieldTraits<TemplateName>::Read(TemplateName& v, const Json& j, LoadContext&) {
  if (j.is_null()) {
    v = {};
    return;
  }
  if (!j.is_string()) throw FieldError(std::string("expected a template name, got ") + JsonKindName(j));
  v.name = j.get<std::string>();
  // Without a current engine there are no assets to look in, so the name is accepted unchecked.
  if (Engine* e = Engine::CurrentOrNull(); e && !v.name.empty() && !e->AssetExists("templates/" + v.name + ".json"))
    throw FieldError("no template named '" + v.name + "'");
}

}  // namespace td
