#pragma once
#include <string>

#include "engine/core/Fields.h"

namespace td {

// A template by asset name (assets/templates/NAME.json), checked when the scene loads.
struct TemplateName {
  std::string name;
  explicit operator bool() const { return !name.empty(); }
};

template <>
struct FieldTraits<TemplateName> {
  static std::string Name() { return "template name"; }
  static void Read(TemplateName& v, const Json& j, LoadContext&);
  static Json Write(const TemplateName& v) { return v.name.empty() ? Json() : Json(v.name); }
};

}  // namespace td
