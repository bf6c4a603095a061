/*
 * Keeps one process-wide table of named options, each with its allowed values and a fallback,
 * while a PlayerOptions object holds the values chosen from them. Declare must run before an
 * option is used, since Get throws and Set refuses on an unknown name. Step goes through Set,
 * which counts a real change and calls the listener; Load writes the values directly, and Changed
 * gives back just those that differ from their fallback.
 */
#include "engine/core/PlayerOptions.h"

#include <algorithm>
#include <stdexcept>

namespace td {
namespace {

std::map<std::string, OptionKind, std::less<>>& Kinds() {
  // Built on the first call, so Declare works even from another file's static initialisers.
  // std::less<> lets find take a string_view without building a string.
  static std::map<std::string, OptionKind, std::less<>> kinds;
  return kinds;
}

std::string Joined(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) s += (s.empty() ? "" : ", ") + v;
  return s;
}

bool Allows(const OptionKind& kind, std::string_view value) {
  return std::find(kind.values.begin(), kind.values.end(), value) != kind.values.end();
}

}  // namespace

void PlayerOptions::Declare(std::string name, std::vector<std::string> values, std::string fallback) {
  OptionKind kind{name, std::move(values), std::move(fallback)};
  if (!Allows(kind, kind.fallback)) throw std::logic_error("option '" + name + "': its default is not one of its values");
  auto [it, added] = Kinds().emplace(name, kind);
  // Declaring an option again is accepted if the values, in the same order, and the fallback
  // match; the first entry stays.
  if (!added && (it->second.values != kind.values || it->second.fallback != kind.fallback))
    throw std::logic_error("option '" + name + "' declared twice with different values");
}

const OptionKind* PlayerOptions::Find(std::string_view name) {
  auto it = Kinds().find(name);
  return it == Kinds().end() ? nullptr : &it->second;
}

std::vector<OptionKind> PlayerOptions::Declared() {
  std::vector<OptionKind> all;
  for (const auto& entry : Kinds()) all.push_back(entry.second);
  return all;
}

const std::string& PlayerOptions::Get(std::string_view name) const {
  const OptionKind* kind = Find(name);
  if (!kind) throw std::logic_error("no option named '" + std::string(name) + "'");
  auto it = values_.find(name);
  return it == values_.end() ? kind->fallback : it->second;
}

bool PlayerOptions::Set(std::string_view name, std::string_view value) {
  const OptionKind* kind = Find(name);
  if (!kind || !Allows(*kind, value)) return false;
  std::string& current = values_[kind->name];
  // A new entry starts as the fallback, so choosing the fallback first is not counted as a change.
  if (current.empty()) current = kind->fallback;
  if (current != value) {
    current = std::string(value);
    ++changes_;
    if (listener_) listener_();
  }
  return true;
}

const std::string& PlayerOptions::Step(std::string_view name, int direction) {
  const std::string& now = Get(name);
  const std::vector<std::string>& values = Find(name)->values;
  const auto n = static_cast<long>(values.size());
  const long at = std::find(values.begin(), values.end(), now) - values.begin();
  // Wraps both ways, adding n because % keeps the sign of a negative: with 3 values, stepping by
  // -1 from 0 gives -1, then 2.
  const long next = ((at + direction) % n + n) % n;
  Set(name, values[static_cast<size_t>(next)]);
  return Get(name);
}

nlohmann::json PlayerOptions::Changed() const {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& entry : values_)
    if (const OptionKind* kind = Find(entry.first); kind && entry.second != kind->fallback) j[entry.first] = entry.second;
  return j;
}

std::vector<std::string> PlayerOptions::Load(const nlohmann::json& values) {
  std::vector<std::string> warnings;
  if (!values.is_object()) {
    warnings.push_back("\"options\" must be an object of option names and values");
    return warnings;
  }
  for (const auto& item : values.items()) {
    const std::string& name = item.key();
    const OptionKind* kind = Find(name);
    if (!kind) {
      warnings.push_back("unknown option \"" + name + "\" ignored");
    } else if (!item.value().is_string() || !Allows(*kind, item.value().get<std::string>())) {
      warnings.push_back("option \"" + name + "\" must be one of " + Joined(kind->values) + "; \"" + kind->fallback +
                         "\" is used");
    } else {
      values_[name] = item.value().get<std::string>();
    }
  }
  // Counted once for the whole load, even if every item was refused; the listener is not called
  // here.
  ++changes_;
  return warnings;
}

}  // namespace td
