#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Catalog.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Inbox.h"
#include "engine/core/PlayerOptions.h"
#include "engine/core/Project.h"
#include "engine/core/Routine.h"
#include "engine/platform/Log.h"

union SDL_Event;

namespace td {

class Scheduler;

// A scene or template file that cannot be used; the message names file, object, component, field.
class SceneError : public std::runtime_error {
 public:
  explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

// A facility that takes part in the frame (physics, input, tweens, drawing). The app pumps the
// window's events and hands each one to every system before the frame runs.
// What happened to a transform that a system hears of (see `Transform::Listen`).
enum class TransformChange { Pose, Parent };

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void HandleEvent(const SDL_Event&) {}
  // First thing in every frame, before posted calls run; frameSeconds is the real frame time.
  virtual void BeginFrame(double frameSeconds) {}
  virtual void ReadInput() {}
  virtual void FixedStep(float dt) {}
  virtual void AdvanceTweens(float scaledDt) {}
  virtual void Draw() {}
  virtual void AfterSceneLoad() {}
  // The game was held (an interstitial covers it) or let go again.
  virtual void HoldChanged(bool held) {}
  // A listened-to transform moved, turned or scaled, or any transform changed parent. Told in the
  // middle of the change: note it, touch nothing.
  virtual void TransformChanged(Transform& t, TransformChange what) {}
};

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  int id = 0;  // distinct for every load, so objects know which load made them
};

constexpr int kPersistentScene = -1;
constexpr double kTimeEpsilon = 1e-6;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* CurrentOrNull();

  // ---- assets and project -------------------------------------------------------------
  void SetAssetsDir(std::string dir);  // trailing '/' added
  const std::string& AssetsDir() const { return assetsDir_; }
  // Reads a whole assets file; throws std::runtime_error naming the file.
  std::string ReadAssetText(const std::string& relative) const;
  bool AssetExists(const std::string& relative) const;
  void SetAssetReader(std::function<std::string(const std::string& path)> reader,
                      std::function<bool(const std::string& path)> exists);
  // Loads assets/project.json; throws std::runtime_error naming the file and fault.
  void LoadProject();
  void SetProject(ProjectSettings p) {
    project_ = std::move(p);
    kept_.clear();  // what was kept was checked against the old settings
  }
  const ProjectSettings& project() const { return project_; }
  // The player's switches (settings.json keeps them; the save record never does).
  PlayerOptions& options() { return options_; }
  const PlayerOptions& options() const { return options_; }
  const nlohmann::json& TemplateJson(const std::string& name);  // cached; throws SceneError

  // ---- the player's language --------------------------------------------------------------
  // Reads assets/po/CODE.po ("en" needs none: the texts are English). A missing or damaged
  // catalog is logged as an error naming the file and leaves English; returns whether CODE is
  // now spoken.
  bool SetLanguage(const std::string& code);
  const std::string& language() const { return language_; }
  const Catalog& catalog() const { return catalog_; }

  // ---- objects ------------------------------------------------------------------------
  // A new, active, live object in the active scene.
  GameObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // A copy of a template at a world position, no rotation, created at once. Throws SceneError.
  GameObject* Instantiate(const std::string& templateName, Vec3 position, Transform* parent = nullptr,
                          const nlohmann::json* overrides = nullptr);
  void Destroy(GameObject* go);
  void Destroy(GameObject* go, float seconds);
  void DontDestroyOnLoad(GameObject* go);
  // Active objects only, by name or by "Root/Child" path.
  GameObject* Find(const std::string& nameOrPath) const;
  GameObject* FindWithTag(const std::string& tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  template <class T>
  T* FindObjectOfType() const {
    for (auto& o : objects_)
      if (o->live && o->activeInHierarchy())
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  std::vector<GameObject*> RootObjects() const;
  size_t ObjectCount() const;
  std::map<std::string, int> ObjectsByTag() const;

  // ---- time ---------------------------------------------------------------------------
  float deltaTime() const { return deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  long long frameCount() const { return frameCount_; }
  // The index of the first frame the current scene ran (not held), -1 before it has run one:
  // where a scene's own input script would start within a longer run.
  long long sceneFirstFrame() const { return sceneFirstFrame_; }
  static constexpr float kFixedStep = 1.0f / 60.0f;

  // One frame in the engine's order; frameSeconds is the real frame time.
  void Frame(double frameSeconds);
  // OnApplicationPause for every started behaviour that is active and enabled, at once.
  void SendApplicationPause(bool paused);

  // While anyone holds the game, frames only begin, run posted calls, read input and draw:
  // no time passes, nothing moves or updates, so play resumes exactly where it stopped.
  void Hold(const void* holder);
  void Release(const void* holder);
  bool Held() const { return !holders_.empty(); }

  // For other threads: calls posted here run on the main thread at the start of the next frame.
  const std::shared_ptr<Inbox>& inbox() const { return inbox_; }

  // ---- scenes -------------------------------------------------------------------------
  // Requests a load at the end of this frame. Throws SceneError for a scene not in the list.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  // Loads at once (start-up and tests). Throws SceneError; the current scene stays on failure.
  void LoadSceneNow(const std::string& name);
  // Builds objects from an in-memory scene document into the active scene (tests, tools).
  std::vector<GameObject*> LoadSceneJson(const nlohmann::json& doc, const std::string& file);
  // Quitting: the scene's objects are disabled and destroyed as on a scene change (so what
  // saves on leaving saves), then those kept across loads. Call-backs run as usual.
  void UnloadAll();
  const SceneInfo& activeScene() const { return active_; }
  // The level's extent in world units, set by its map; none for a scene without a map.
  struct Bounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
  };
  const std::optional<Bounds>& levelBounds() const { return levelBounds_; }
  void SetLevelBounds(std::optional<Bounds> b) { levelBounds_ = b; }
  bool SceneLoadPending() const { return !pendingScene_.empty(); }
  // Scene and map files parsed once and kept between loads (a reload parses nothing), each
  // with the text it was made from: a file whose text changed is parsed again.
  struct KeptParse {
    std::string text;
    nlohmann::json doc;
    std::optional<Bounds> bounds;  // a map's level bounds
  };
  KeptParse& Kept(const std::string& key) { return kept_[key]; }
  // How long scene loads took, in milliseconds: the last one and the longest (none: 0).
  double lastSceneLoadMs() const { return lastSceneLoadMs_; }
  double maxSceneLoadMs() const { return maxSceneLoadMs_; }

  // ---- systems and reports --------------------------------------------------------------
  template <class T>
  T* AddSystem(std::unique_ptr<T> s) {
    T* raw = s.get();
    systems_.push_back(std::move(s));
    systemCache_.clear();  // a type asked for before may be this one
    return raw;
  }
  // The app hands every window event here; each system takes what it needs.
  void HandleEvent(const SDL_Event& e) {
    for (auto& s : systems_) s->HandleEvent(e);
  }
  // Asked for many times a frame (input, physics queries): each type's answer is looked up once.
  template <class T>
  T* GetSystem() const {
    static const char key = 0;  // one per T
    for (const auto& [k, s] : systemCache_)
      if (k == &key) return static_cast<T*>(s);
    T* found = nullptr;
    for (auto& s : systems_)
      if ((found = dynamic_cast<T*>(s.get()))) break;
    systemCache_.emplace_back(&key, found);
    return found;
  }
  void AddReportSection(const std::string& key, std::function<nlohmann::ordered_json()> fn) { report_[key] = std::move(fn); }
  const std::map<std::string, std::function<nlohmann::ordered_json()>>& ReportSections() const { return report_; }
  bool drawGizmos = false;

  // ---- the call-back boundary -----------------------------------------------------------
  template <class F>
  bool Call(Component* c, const char* what, F&& f) {
    try {
      f();
      return true;
    } catch (const std::exception& e) {
      ReportFault(c, what, e.what());
    } catch (...) {
      ReportFault(c, what, "unknown exception");
    }
    return false;
  }
  void ReportFault(Component* c, const char* what, const std::string& message);

  // Delayed calls, repeated calls and routines (components reach them through Invoke,
  // InvokeRepeating and StartRoutine).
  Scheduler& scheduler() { return *scheduler_; }

  // Dormant objects are built by loaders, then brought to life together.
  GameObject* CreateDormant(const std::string& name);
  void BringToLife(const std::vector<GameObject*>& roots);
  void DeleteDormant(const std::vector<GameObject*>& roots);

 private:
  // The lifecycle bookkeeping that objects and components report as it happens.
  friend class GameObject;
  friend class Component;
  friend class Transform;
  void ComponentAdded(GameObject* go, Component* c);
  void ComponentEnabledChanged(Component* c, bool on);
  void UpdatesSwitched(Component* c);
  void ObjectActivated(GameObject* go);     // became active in the hierarchy
  void ObjectDeactivating(GameObject* go);  // about to stop being active in the hierarchy
  void TransformChanged(Transform& t, TransformChange what) {
    for (auto& s : systems_) s->TransformChanged(t, what);
  }
  int SceneOf(const GameObject* go) const;

  // Awake once, then (enabled, on an object still active) OnEnable and a queued Start; false
  // when Awake deactivated the component's object.
  bool Wake(Component* c);
  void AwakeAndEnable(GameObject* go);
  void JoinUpdateOrder(Component* c);
  void DropDeadFromUpdateOrder();
  void InsertUpdater(Component* c);
  void EraseUpdater(Component* c);
  void SweepUpdaters();
  void RunInbox();
  void RunStarts();
  void RunUpdates();
  template <class F>
  void ForEachStarted(const std::vector<Ref<Component>>& order, F&& f);
  void RunDestructions();
  void DrainDestroyQueue();
  void DestroyNow(GameObject* root);
  void PerformSceneLoad(const std::string& name);
  void Remove(GameObject* go);
  void Adopt(std::unique_ptr<GameObject> go);

  std::unique_ptr<Scheduler> scheduler_;
  std::string assetsDir_ = "assets/";
  Catalog catalog_;
  std::string language_ = "en";
  std::function<std::string(const std::string&)> reader_;
  std::function<bool(const std::string&)> exists_;
  ProjectSettings project_;
  PlayerOptions options_;
  std::map<std::string, nlohmann::json> templates_;
  std::map<std::string, KeptParse> kept_;
  double lastSceneLoadMs_ = 0, maxSceneLoadMs_ = 0;
  bool destroyedSinceSweep_ = false;  // objects went: dead handles to sweep from the orders

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Ref<Component>> updateOrder_;
  // The Update pass: components that have an Update and receive it, in creation order. The
  // pointer is followed without a handle look-up; objects going (updatersMayBeDead_) make the
  // pass check each entry's slot and generation until the list is swept.
  struct Updater {
    Component* c;
    uint32_t slot, generation;
    uint64_t order;
  };
  std::vector<Updater> updaters_;
  uint64_t nextUpdateOrder_ = 1;
  bool updatersMayBeDead_ = false;
  bool updatersSwitchedOff_ = false;  // entries of components that took themselves out, to sweep
  // A running pass: entries before `next` are done, those from `end` on wait for the next pass
  // (every entry ordered before `orderLimit` belongs to this one). Passes run inside a pass
  // (a frame run from an Update) are chained so a change during either keeps both right.
  struct UpdatePass {
    size_t next = 0, end = 0;
    uint64_t orderLimit = 0, orderAt = 0;  // orderAt: the entry being run
    UpdatePass* outer = nullptr;
  };
  UpdatePass* pass_ = nullptr;
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<GameObject>> destroyQueue_;
  std::vector<std::pair<Ref<GameObject>, double>> delayedDestroy_;
  // (slot, generation, call-back, message): one line per live component; dead ones are dropped.
  std::set<std::tuple<uint32_t, uint32_t, std::string, std::string>> reportedFaults_;

  float deltaTime_ = 0, unscaledDeltaTime_ = 0, timeScale_ = 1;
  double time_ = 0, unscaledTime_ = 0, physicsAccumulator_ = 0;
  double timeTicks_ = 0, unscaledTicks_ = 0;
  long long frameCount_ = 0;
  long long sceneFirstFrame_ = -1;
  bool sceneFirstFramePending_ = true;

  SceneInfo active_;
  int sceneIdSeq_ = 0;
  std::string pendingScene_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  mutable std::vector<std::pair<const void*, EngineSystem*>> systemCache_;
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  std::set<const void*> holders_;
  std::map<std::string, std::function<nlohmann::ordered_json()>> report_;
  Engine* previous_ = nullptr;
  std::optional<Bounds> levelBounds_;
};

// Unity-style static access to the current engine's clock.
struct Time {
  static float deltaTime() { return Engine::Current().deltaTime(); }
  static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
  static float timeScale() { return Engine::Current().timeScale(); }
  static void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
  static double time() { return Engine::Current().time(); }
  static long long frameCount() { return Engine::Current().frameCount(); }
};

inline void Destroy(GameObject* go) { Engine::Current().Destroy(go); }
inline void Destroy(GameObject* go, float seconds) { Engine::Current().Destroy(go, seconds); }
inline GameObject* Instantiate(const std::string& templateName, Vec3 position) {
  return Engine::Current().Instantiate(templateName, position);
}

}  // namespace td
