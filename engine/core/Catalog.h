#pragma once
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace td {

// A catalog that cannot be used; the message names the file and line.
class CatalogError : public std::runtime_error {
 public:
  explicit CatalogError(const std::string& what) : std::runtime_error(what) {}
};

// One language's messages, read from a gettext .po file (the file translators edit; no
// compiled .mo step). Entries marked fuzzy, obsolete ones and empty translations are left out,
// so their English shows. Anything else the reader does not understand refuses the whole file.
class Catalog {
 public:
  // Throws CatalogError "FILE:LINE: fault".
  static Catalog Parse(std::string_view text, const std::string& file);

  // The translation, or nullptr when the catalog has none.
  const std::string* Find(std::string_view context, std::string_view msgid) const;
  // The plural form for n, or nullptr.
  const std::string* FindPlural(std::string_view context, std::string_view msgid, long long n) const;

  const std::string& language() const { return language_; }  // the header's "Language:"
  size_t size() const { return entries_.size(); }
  // Every translated string (each plural form), for checks such as the fonts' coverage.
  std::vector<std::string> Translations() const;
  bool empty() const { return entries_.empty(); }
  // Which plural form n takes (the header's Plural-Forms; English rules without one).
  int PluralIndex(long long n) const;

  struct PluralRule;  // a parsed Plural-Forms expression

 private:
  std::unordered_map<std::string, std::vector<std::string>> entries_;  // context '\4' msgid -> forms
  std::string language_;
  int nplurals_ = 2;
  std::shared_ptr<const PluralRule> plural_;
};

// What a place holder in a message is filled with: {name} -> value.
using TextArgs = std::vector<std::pair<std::string, std::string>>;

// The player's language, from the current engine's catalog; the English msgid when it has none.
// Every text a player reads in code goes through one of these (tools/i18n/catalogs.py extracts
// their literal arguments into the catalogs).
std::string Tr(std::string_view msgid);
std::string TrC(std::string_view context, std::string_view msgid);
// n picks the form; "{n}" in the message is filled with n.
std::string TrN(std::string_view singular, std::string_view plural, long long n);
// A message with place holders filled: Tr("Score: {score}", {{"score", "250"}}).
std::string Tr(std::string_view msgid, const TextArgs& args);
// Marks a literal for the catalogs where it is translated later (a text field set in code is
// translated when drawn).
constexpr const char* N_(const char* msgid) { return msgid; }
// The same with a msgctxt, for TrC later.
constexpr const char* NC_(const char* /*context*/, const char* msgid) { return msgid; }

// Fills {name} places; unknown names and a lone '{' stay as they are.
std::string FillPlaces(std::string_view pattern, const TextArgs& args);

}  // namespace td
