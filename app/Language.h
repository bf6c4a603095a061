#pragma once
#include <string>
#include <vector>

namespace td {

// The languages the game speaks (game::Languages()).
const std::vector<std::string>& ShippedLanguages();

// The system's languages, most wanted first, as SDL reports them ("de_AT", "fr"; the browser's
// navigator.languages on the web).
std::vector<std::string> SystemLanguages();

// What the game speaks: `setting` when it names a shipped language, else (for "auto") the first
// of `preferred` whose language ships ("de_AT" speaks "de"), else English.
std::string ChooseLanguage(const std::string& setting, const std::vector<std::string>& preferred,
                           const std::vector<std::string>& shipped);

}  // namespace td
