#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace td {

class Engine;

// An animation controller asset, assets/animations/<name>.json:
//
//   {"parameters": {"State": 0, "isIdle": false},          // name: default (int or bool)
//    "clips": {"run": {"frames": ["hero_run_0", "hero_run_1"], "fps": 10, "loop": true}},
//    "entry": "idle",
//    "states": {"idle": {"clip": "idle", "transitions": [
//                 {"to": "run", "when": [{"param": "State", "equals": 1}]}]},
//               "run": {"clip": "run"}},
//    "anyState": [{"to": "hurt", "when": [{"param": "isHurt", "equals": true}]}]}
//
// A condition compares one parameter: "equals" or "notEquals" (int or bool), "greater" or
// "less" (int only). A transition fires when all its conditions hold; "exitTime": true also
// waits until the current clip has played through once. Any-state transitions are tried
// first and never re-enter the state already playing.
struct AnimParam {
  std::string name;
  bool isBool = false;
  int defaultValue = 0;
};

struct AnimClip {
  std::string name;
  std::vector<std::string> frames;
  float fps = 10;
  bool loop = true;
  float Duration() const { return static_cast<float>(frames.size()) / fps; }
};

struct AnimCondition {
  enum class Op { Equals, NotEquals, Greater, Less };
  int param = 0;
  Op op = Op::Equals;
  int value = 0;
  bool Holds(int v) const;
};

struct AnimTransition {
  int to = 0;
  std::vector<AnimCondition> when;
  bool exitTime = false;
};

struct AnimState {
  std::string name;
  int clip = 0;
  std::vector<AnimTransition> transitions;
};

class AnimatorController {
 public:
  std::string name;
  std::string file;
  std::vector<AnimParam> params;
  std::vector<AnimClip> clips;
  std::vector<AnimState> states;
  std::vector<AnimTransition> anyState;
  int entry = 0;

  int ParamIndex(const std::string& n) const;  // -1 when unknown
  int StateIndex(const std::string& n) const;  // -1 when unknown

  // Reads a controller document; frame names are checked against the known sprites. Throws
  // std::runtime_error "<file>: <where>: <fault>".
  static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& doc, const std::string& name, const std::string& file);
  // Reads animations/<name>.json through the engine's asset reader. Throws std::runtime_error.
  static std::shared_ptr<const AnimatorController> Load(Engine& engine, const std::string& name);
  // Through the engine's sprite library (loaded once) when it has one, else straight from the file.
  static std::shared_ptr<const AnimatorController> Get(Engine& engine, const std::string& name);

  // Warnings about unknown parameters are given once per controller and name.
  bool FirstWarning(const std::string& key) const { return warned_.insert(key).second; }

 private:
  mutable std::set<std::string> warned_;
};

}  // namespace td
