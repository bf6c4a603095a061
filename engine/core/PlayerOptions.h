#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace td {

// One of the player's options: a closed list of values, written as strings ("on"/"off",
// "100"/"90", "de"), and the value it has until the player picks another.
struct OptionKind {
  std::string name;
  std::vector<std::string> values;
  std::string fallback;
};

// The player's options of one engine (the switches on the Options page). The kinds of option are
// declared once, by the game at registration, like component types; each engine keeps its own
// values. The app reads and writes them in settings.json: nothing here touches the save record.
class PlayerOptions {
 public:
  // Throws std::logic_error for a fallback not in its values or a name declared again with
  // other values (declaring the same option twice is harmless: tests register more than once).
  static void Declare(std::string name, std::vector<std::string> values, std::string fallback);
  static const OptionKind* Find(std::string_view name);
  static std::vector<OptionKind> Declared();  // by name

  // The value, or the fallback when none was set. Throws std::logic_error for a name never
  // declared: a misspelt option in code must not read as a default.
  const std::string& Get(std::string_view name) const;
  bool On(std::string_view name) const { return Get(name) == "on"; }
  // False, changing nothing, for an undeclared name or a value outside its list.
  bool Set(std::string_view name, std::string_view value);
  // One step along the list (wrapping round), for a button that cycles; returns the new value.
  const std::string& Step(std::string_view name, int direction);

  // Every value that differs from its fallback, as {"name": "value"}.
  nlohmann::json Changed() const;
  // Takes values from such an object. What cannot be used (not an object, an unknown name, a
  // value outside its list) keeps the fallback and gives a warning line each.
  std::vector<std::string> Load(const nlohmann::json& values);

  // Called after each change (the app keeps settings.json up to date through it).
  void OnChange(std::function<void()> listener) { listener_ = std::move(listener); }
  // Counts the changes, so a page that shows values can tell when to show them again.
  uint64_t changes() const { return changes_; }

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::function<void()> listener_;
  uint64_t changes_ = 0;
};

}  // namespace td
