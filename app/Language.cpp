/*
 * Settles which language the game speaks by matching the setting, then the system's locales in
 * order of preference, against the shipped codes, with "en" as the last resort.
 */
#include "app/Language.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "game/Register.h"

namespace td {

const std::vector<std::string>& ShippedLanguages() { return game::Languages(); }

std::vector<std::string> SystemLanguages() {
  std::vector<std::string> out;
  SDL_Locale* list = SDL_GetPreferredLocales();
  if (!list) return out;
  // SDL ends the list with an entry whose language is null. The strings are copied out because
  // SDL_free releases them with the list.
  for (const SDL_Locale* l = list; l->language; ++l)
    out.push_back(std::string(l->language) + (l->country ? std::string("_") + l->country : std::string()));
  SDL_free(list);
  return out;
}

std::string ChooseLanguage(const std::string& setting, const std::vector<std::string>& preferred,
                           const std::vector<std::string>& shipped) {
  const auto ships = [&](const std::string& code) { return std::find(shipped.begin(), shipped.end(), code) != shipped.end(); };
  // A setting that does not ship falls through to the preferred list just as "auto" does.
  if (setting != "auto" && ships(setting)) return setting;
  for (const std::string& p : preferred) {
    // "de_AT", "de-AT", "DE", "de_DE.UTF-8": the language is the letters before the first mark.
    std::string lang;
    for (char c : p) {
      if (!std::isalpha(static_cast<unsigned char>(c))) break;
      lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!lang.empty() && ships(lang)) return lang;
  }
  return "en";
}

}  // namespace td
