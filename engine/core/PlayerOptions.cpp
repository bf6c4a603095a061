#include "engine/core/PlayerOptions.h"

#include <algorithm>
#include <stdexcept>

namespace td {
namespace {

std::map<std::string, OptionSpec, std::less<>>& Specs() {
  static std::map<std::string, OptionSpec, std::less<>> specs;
  return specs;
}

std::string Joined(const std::vector<std::string>& values) {
  std::string s;
  for (const std::string& v : values) s += (s.empty() ? "" : ", ") + v;
  return s;
}

bool Allows(const OptionSpec& spec, std::string_view value) {
  return std::find(spec.values.begin(), spec.values.end(), value) != spec.values.end();
}

}  // namespace

void PlayerOptions::Declare(std::string name, std::vector<std::string> values, std::string fallback) {
  OptionSpec spec{name, std::move(values), std::move(fallback)};
  if (!Allows(spec, spec.fallback)) throw std::logic_error("option '" + name + "': its default is not one of its values");
  auto [it, added] = Specs().emplace(name, spec);
  if (!added && (it->second.values != spec.values || it->second.fallback != spec.fallback))
    throw std::logic_error("option '" + name + "' declared twice with different values");
}

const OptionSpec* PlayerOptions::Find(std::string_view name) {
  auto it = Specs().find(name);
  return it == Specs().end() ? nullptr : &it->second;
}

std::vector<OptionSpec> PlayerOptions::Declared() {
  std::vector<OptionSpec> all;
  for (const auto& entry : Specs()) all.push_back(entry.second);
  return all;
}

const std::string& PlayerOptions::Get(std::string_view name) const {
  const OptionSpec* spec = Find(name);
  if (!spec) throw std::logic_error("no option named '" + std::string(name) + "'");
  auto it = values_.find(name);
  return it == values_.end() ? spec->fallback : it->second;
}

bool PlayerOptions::Set(std::string_view name, std::string_view value) {
  const OptionSpec* spec = Find(name);
  if (!spec || !Allows(*spec, value)) return false;
  std::string& current = values_[spec->name];
  if (current.empty()) current = spec->fallback;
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
  const long next = ((at + direction) % n + n) % n;
  Set(name, values[static_cast<size_t>(next)]);
  return Get(name);
}

nlohmann::json PlayerOptions::Changed() const {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& entry : values_)
    if (const OptionSpec* spec = Find(entry.first); spec && entry.second != spec->fallback) j[entry.first] = entry.second;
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
    const OptionSpec* spec = Find(name);
    if (!spec) {
      warnings.push_back("unknown option \"" + name + "\" ignored");
    } else if (!item.value().is_string() || !Allows(*spec, item.value().get<std::string>())) {
      warnings.push_back("option \"" + name + "\" must be one of " + Joined(spec->values) + "; \"" + spec->fallback +
                         "\" is used");
    } else {
      values_[name] = item.value().get<std::string>();
    }
  }
  ++changes_;
  return warnings;
}

}  // namespace td
