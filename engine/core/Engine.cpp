/*
 * Runs the game world: holds the objects, drives component call-backs through each frame, and
 * swaps scenes. Objects are built dormant, then marked live and woken together. Destroy only
 * queues them; DestroyNow runs their last call-backs and deletes them late in the frame or during
 * a scene change. The LifeState flags on each component are shared by waking, starting, disabling
 * and destroying, and keep Awake, Start and OnDestroy to one run each. The newest engine is the
 * current one and hands back to its predecessor when it goes, so engines must be destroyed in
 * reverse order of creation.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

#include "engine/core/Fields.h"
#include "engine/core/Invariant.h"
#include "engine/core/Random.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Scheduler.h"

namespace td {
namespace {
Engine* g_current = nullptr;

// Visits a parent before its children. The list is copied after f has run on the parent, so
// children that f adds are visited too. The copied pointers are not checked again, so f may queue
// objects for destruction but must not delete them.
template <class F>
void ForSubtree(GameObject* go, F&& f) {
  f(go);
  // Children may be re-parented by call-backs; walk a copy.
  std::vector<Transform*> kids = go->transform()->children();
  for (Transform* t : kids) ForSubtree(t->gameObject(), f);
}
}  // namespace

double GameTimeNow() { return g_current ? g_current->time() : 0.0; }

Engine::Engine() : scheduler_(std::make_unique<Scheduler>(*this)) {
  previous_ = g_current;
  g_current = this;
  // Binary mode keeps the file's bytes as they are on every platform. A file that cannot be opened
  // throws std::runtime_error, which the template and scene loaders turn into SceneError.
  reader_ = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open file");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  exists_ = [](const std::string& path) { return static_cast<bool>(std::ifstream(path)); };
}

Engine::~Engine() {
  // Tear down without call-backs: components must not run against a half-destroyed world.
  scheduler_->Clear();
  updateOrder_.clear();
  updaters_.clear();
  startQueue_.clear();
  while (!objects_.empty()) {
    // The object leaves the list before its destructor runs, so the list never holds a
    // half-destroyed object.
    std::unique_ptr<GameObject> go = std::move(objects_.back());
    objects_.pop_back();
  }
  if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// ---- assets ----------------------------------------------------------------------------

void Engine::SetAssetsDir(std::string dir) {
  // Paths are made by plain joining, so "assets" has to become "assets/". An empty string stays
  // empty and leaves paths relative to the working directory.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  assetsDir_ = std::move(dir);
  // Both caches are keyed by names relative to the assets directory, so their entries would be
  // wrong for a new one.
  templates_.clear();
  kept_.clear();
}

void Engine::SetAssetReader(std::function<std::string(const std::string&)> reader,
                            std::function<bool(const std::string&)> exists) {
  reader_ = std::move(reader);
  exists_ = std::move(exists);
}

std::string Engine::ReadAssetText(const std::string& relative) const { return reader_(assetsDir_ + relative); }

// Returns true when the asked language is in use afterwards. A failure does not keep the former
// language: the catalog is emptied and English takes over. English itself needs no file, since the
// msgids are the English text.
bool Engine::SetLanguage(const std::string& code) {
  if (code == language_) return true;
  if (code == "en") {
    catalog_ = Catalog();
    language_ = code;
    return true;
  }
  const std::string rel = "po/" + code + ".po";
  // The code becomes part of a file path, so only letters, digits and underscores pass, 16
  // characters at most: "pt_BR" is accepted, "../x" is not. The cast is needed because isalnum is
  // undefined for negative char values.
  const bool safe = !code.empty() && code.size() <= 16 &&
                    std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  try {
    if (!safe) throw CatalogError("'" + code + "' is not a language code");
    Catalog c = Catalog::Parse(ReadAssetText(rel), assetsDir_ + rel);
    catalog_ = std::move(c);
    language_ = code;
    Log::Write("language: " + code);
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string(e.what()) + "; the game speaks English");
    catalog_ = Catalog();
    language_ = "en";
    return false;
  }
}
bool Engine::AssetExists(const std::string& relative) const { return exists_(assetsDir_ + relative); }

// Only JSON syntax errors are reworded here. A failed read or a fault found by
// ProjectSettings::FromJson reaches the caller unchanged.
void Engine::LoadProject() {
  const std::string file = assetsDir_ + "project.json";
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(reader_(file));
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(file + ": not valid JSON: " + e.what());
  }
  project_ = ProjectSettings::FromJson(j, file);
}

// Each template is read and parsed once, then served from the cache. The reference points into
// that cache, so it must not be kept across SetAssetsDir. A failed read or parse stores nothing,
// and the next call tries again.
const nlohmann::json& Engine::TemplateJson(const std::string& name) {
  auto it = templates_.find(name);
  if (it != templates_.end()) return it->second;
  // The name must stand for a file directly inside templates/, so path separators and ".." are
  // refused before any file is looked up.
  if (name.empty() || name.find("..") != std::string::npos || name.find('/') != std::string::npos)
    throw SceneError("bad template name '" + name + "'");
  const std::string rel = "templates/" + name + ".json";
  if (!AssetExists(rel)) throw SceneError(assetsDir_ + rel + ": template '" + name + "' not found");
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(ReadAssetText(rel));
  } catch (const nlohmann::json::exception& e) {
    throw SceneError(assetsDir_ + rel + ": not valid JSON: " + e.what());
  } catch (const std::runtime_error& e) {
    throw SceneError(e.what());
  }
  return templates_.emplace(name, std::move(j)).first->second;
}

// ---- objects ---------------------------------------------------------------------------

void Engine::Adopt(std::unique_ptr<GameObject> go) {
  TD_INVARIANT(go->engine() == this, "an engine keeps only its own objects");
  // The size before the push is the new object's place: with three objects held, it gets index 3.
  go->engineIndex = objects_.size();
  objects_.push_back(std::move(go));
}

void Engine::Remove(GameObject* go) {
  destroyedSinceSweep_ = true;
  updatersMayBeDead_ = true;
  const size_t i = go->engineIndex;
  // A wrong place would delete another object and leave this one behind.
  TD_INVARIANT(i < objects_.size() && objects_[i].get() == go, "an object's engineIndex is its place among the engine's objects");
  // Fills the gap with the last object instead of shifting the rest: removing index 1 of 4 moves
  // the object at 3 to 1 and updates its engineIndex. The list is therefore not in creation order,
  // and code that needs that order must use updateOrder_.
  if (i + 1 != objects_.size()) {
    std::swap(objects_[i], objects_.back());
    objects_[i]->engineIndex = i;
  }
  objects_.pop_back();  // deletes the object and its components
}

GameObject* Engine::CreateDormant(const std::string& name) {
  auto go = std::make_unique<GameObject>(this, name);
  GameObject* raw = go.get();
  // LoadSceneNow switches active_ before it builds, so the objects of a scene under construction
  // already carry the new id.
  raw->sceneId = active_.id;
  Adopt(std::move(go));
  return raw;
}

GameObject* Engine::CreateObject(const std::string& name, Transform* parent) {
  GameObject* go = CreateDormant(name);
  // The parent is set before waking, because whether the object is active depends on it. Under an
  // inactive parent no Awake runs until the object is activated.
  if (parent) go->transform()->SetParent(parent, false);
  go->live = true;
  if (go->activeInHierarchy()) AwakeAndEnable(go);
  return go;
}

// Two passes: the whole group is live before the first Awake, so an Awake can already find objects
// whose own turn comes later. Find skips objects that are not live.
void Engine::BringToLife(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) ForSubtree(r, [](GameObject* g) { g->live = true; });
  for (GameObject* r : roots) {
    ForSubtree(r, [this](GameObject* g) {
      if (g->activeInHierarchy()) AwakeAndEnable(g);
    });
  }
}

void Engine::DeleteDormant(const std::vector<GameObject*>& roots) {
  for (GameObject* r : roots) {
    // A live object goes through DestroyNow, or its OnDisable and OnDestroy never run.
    TD_INVARIANT(!r->live, "only dormant objects are deleted without their call-backs");
    std::vector<GameObject*> all;
    ForSubtree(r, [&](GameObject* g) { all.push_back(g); });
    r->transform()->SetParent(nullptr, false);
    // The list has parents before children, so walking it backwards deletes children first.
    for (auto it = all.rbegin(); it != all.rend(); ++it) Remove(*it);
  }
}

GameObject* Engine::Instantiate(const std::string& templateName, Vec3 position, Transform* parent,
                                const nlohmann::json* overrides) {
  GameObject* root = SceneLoader::BuildTemplate(*this, templateName, overrides);
  root->transform()->SetLocalRotation(0);
  root->transform()->SetPosition(position);
  if (parent) root->transform()->SetParent(parent, true);
  // Position, rotation and parent are settled before this, so Awake and OnEnable see the object in
  // its final place.
  BringToLife({root});
  return root;
}

// Brings a component as far along its life cycle as its state allows; calling it again repeats
// nothing already done. Each flag is set before its call-back, so a call-back that leads back here
// cannot run itself twice. Returns false when the object is no longer active, which tells
// AwakeAndEnable to stop.
bool Engine::Wake(Component* c) {
  GameObject* go = c->gameObject();
  auto& life = c->life();
  if (!life.awoken) {
    life.awoken = true;
    if (c != go->transform()) JoinUpdateOrder(c);
    Call(c, "Awake", [c] { c->Awake(); });
  }
  if (!go->activeInHierarchy()) return false;  // Awake deactivated its own object
  if (c->IsEnabled() && !life.enableCalled) {
    life.enableCalled = true;
    Call(c, "OnEnable", [c] { c->OnEnable(); });
    // A component switched off and on again before its Start ran is still in the queue, and
    // startQueued keeps it from being added twice.
    if (!life.started && !life.startQueued) {
      life.startQueued = true;
      startQueue_.push_back(c);
    }
  }
  return true;
}

// When a call-back deactivates the object, the remaining components are left alone. They get their
// Awake at the next activation, while those already awake get only OnEnable.
void Engine::AwakeAndEnable(GameObject* go) {
  // Components added by these call-backs are handled by ComponentAdded; walk by index.
  for (size_t i = 0; i < go->components().size(); ++i)
    if (!Wake(go->components()[i].get())) return;
}

void Engine::ComponentAdded(GameObject* go, Component* c) {
  if (go->activeInHierarchy()) Wake(c);
}

// The component's enabled flag must already hold the new value, because Wake reads it. On an
// inactive object nothing runs: OnDisable came with the deactivation, and OnEnable will come with
// the next activation.
void Engine::ComponentEnabledChanged(Component* c, bool on) {
  if (!c->gameObject()->activeInHierarchy()) return;
  auto& life = c->life();
  if (on) {
    Wake(c);
  } else if (life.enableCalled) {
    life.enableCalled = false;
    Call(c, "OnDisable", [c] { c->OnDisable(); });
  }
}

void Engine::ObjectActivated(GameObject* go) {
  ForSubtree(go, [this](GameObject* g) {
    // Checked for each object, since a child may be switched off itself or an earlier call-back
    // may have deactivated part of the tree.
    if (g->activeInHierarchy()) AwakeAndEnable(g);
  });
}

// Must be called while the tree still counts as active; objects that are already inactive are
// skipped, and their OnDisable would be lost.
void Engine::ObjectDeactivating(GameObject* go) {
  ForSubtree(go, [this](GameObject* g) {
    if (!g->activeInHierarchy()) return;
    for (size_t i = 0; i < g->components().size(); ++i) {
      Component* c = g->components()[i].get();
      if (c->life().enableCalled) {
        c->life().enableCalled = false;
        Call(c, "OnDisable", [c] { c->OnDisable(); });
      }
    }
    scheduler_->StopRoutinesOf(g);
  });
}

void Engine::Destroy(GameObject* go) {
  // The flag makes a second request for the same object harmless, so it is queued once.
  if (!go || go->destroyQueued) return;
  go->destroyQueued = true;
  destroyQueue_.push_back(go);
}

void Engine::Destroy(GameObject* go, float seconds) {
  if (!go) return;
  if (seconds <= 0) return Destroy(go);
  // Due in game time, so the wait stretches with a slow time scale and stands still while the
  // engine is held. If the object dies earlier by another way, the reference turns null and the
  // entry is dropped.
  delayedDestroy_.emplace_back(go, time_ + seconds);
}

void Engine::DontDestroyOnLoad(GameObject* go) {
  GameObject* root = go;
  while (root->parentObject()) root = root->parentObject();
  // Only the root's scene id counts, as in SceneOf, so marking a child keeps its whole tree.
  root->sceneId = kPersistentScene;
}

int Engine::SceneOf(const GameObject* go) const {
  while (go->parentObject()) go = go->parentObject();
  return go->sceneId;
}

// A plain name matches a live, active object at any depth. A path starts at a root:
// "Canvas/Panel/Score" looks for a root "Canvas" and asks its transform for "Panel/Score"; if that
// fails, other roots of the same name are tried. Among objects with equal names the result follows
// the list order, which removals change.
GameObject* Engine::Find(const std::string& nameOrPath) const {
  const size_t slash = nameOrPath.find('/');
  for (auto& o : objects_) {
    if (!o->live || !o->activeInHierarchy()) continue;
    if (slash == std::string::npos) {
      if (o->name == nameOrPath) return o.get();
    } else if (!o->parentObject() && o->name == nameOrPath.substr(0, slash)) {
      Transform* t = o->transform()->Find(nameOrPath.substr(slash + 1));
      if (t && t->gameObject()->activeInHierarchy()) return t->gameObject();
    }
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
  for (auto& o : objects_)
    if (o->live && o->tag == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->live && o->tag == tag && o->activeInHierarchy()) out.push_back(o.get());
  return out;
}

std::vector<GameObject*> Engine::RootObjects() const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->live && !o->parentObject()) out.push_back(o.get());
  return out;
}

size_t Engine::ObjectCount() const {
  size_t n = 0;
  for (auto& o : objects_) n += o->live ? 1 : 0;
  return n;
}

std::map<std::string, int> Engine::ObjectsByTag() const {
  std::map<std::string, int> out;
  for (auto& o : objects_)
    if (o->live) ++out[o->tag];
  return out;
}

// ---- the call-back boundary -------------------------------------------------------------

void Engine::ReportFault(Component* c, const char* what, const std::string& message) {
  const uint32_t slot = c ? c->SlotIndex() : 0, generation = c ? c->SlotGeneration() : 0;
  // The same message from the same call-back of the same component is logged once, so a fault
  // repeated in every Update does not flood the log.
  if (!reportedFaults_.emplace(slot, generation, what, message).second) return;
  std::string where = active_.name.empty() ? "(no scene)" : active_.name;
  if (c && c->gameObject()) where += ", object '" + c->gameObject()->Path() + "', component " + c->Type().name;
  Log::Error(where + "." + what + ": " + message);
}

// ---- the frame -------------------------------------------------------------------------

void Engine::RunStarts() {
  for (size_t i = 0; i < startQueue_.size(); ++i) {  // Starts may queue more
    Component* c = startQueue_[i].Get();
    if (!c) continue;
    // Cleared before the checks below: a component that is disabled now leaves the queue without
    // starting, and enabling it later can queue it again.
    c->life().startQueued = false;
    if (c->life().started || !c->IsActiveAndEnabled()) continue;
    c->life().started = true;
    Call(c, "Start", [c] { c->Start(); });
  }
  startQueue_.clear();
}

// In creation order; components made during the pass wait for the next one.
template <class F>
void Engine::ForEachStarted(const std::vector<Ref<Component>>& order, F&& f) {
  // The length is fixed here and entries are read by index, because call-backs may append to the
  // list and move its storage.
  const size_t n = order.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = order[i].Get();
    if (!c || !c->life().started || !c->IsActiveAndEnabled()) continue;
    f(c);
  }
}

// Components whose Start has not run, or that are inactive or disabled, are not told.
void Engine::SendApplicationPause(bool paused) {
  ForEachStarted(updateOrder_,
                 [this, paused](Component* c) { Call(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); }); });
}

// The order matters: OnDisable for the active part of the tree, then OnDestroy for every component
// that was awoken, and only then deletion. During its OnDestroy a component can thus still reach
// the other objects of the tree.
void Engine::DestroyNow(GameObject* root) {
  std::vector<GameObject*> all;
  ForSubtree(root, [&](GameObject* g) { all.push_back(g); });
  if (root->live && root->activeInHierarchy()) ObjectDeactivating(root);
  for (GameObject* g : all) {
    for (size_t i = 0; i < g->components().size(); ++i) {
      Component* c = g->components()[i].get();
      if (c->life().awoken && !c->life().destroyed) {
        c->life().destroyed = true;
        Call(c, "OnDestroy", [c] { c->OnDestroy(); });
      }
    }
  }
  // Call-backs above may have re-parented objects out of the tree: gather again.
  all.clear();
  ForSubtree(root, [&](GameObject* g) { all.push_back(g); });
  for (GameObject* g : all) scheduler_->StopRoutinesOf(g);
  // Cuts the tree loose first, so a surviving parent keeps no pointer to a deleted child.
  root->transform()->SetParent(nullptr, false);
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    scheduler_->ReleaseRoutinesOf(*it);
    Remove(*it);
  }
  scheduler_->DropReleased();
}

void Engine::DrainDestroyQueue() {
  // OnDestroy may destroy more; keep going until nothing is queued.
  while (!destroyQueue_.empty()) {
    std::vector<Ref<GameObject>> batch;
    // Emptying the queue first lets call-backs add to it while this batch is walked. An object
    // already deleted along with its parent yields null and is skipped.
    batch.swap(destroyQueue_);
    for (auto& ref : batch)
      if (GameObject* go = ref.Get()) DestroyNow(go);
  }
}

void Engine::RunDestructions() {
  for (auto& [ref, due] : delayedDestroy_)
    if (ref && due <= time_ + kTimeEpsilon) {
      // This only queues, so no call-back can change the delayed list during the loop. The cleared
      // reference marks the entry for removal below.
      Destroy(ref.Get());
      ref = nullptr;
    }
  std::erase_if(delayedDestroy_, [](const auto& d) { return !d.first; });
  DrainDestroyQueue();
  DropDeadFromUpdateOrder();
  // A slot reused by another component starts with a clean record.
  std::erase_if(reportedFaults_,
                [](const auto& f) { return std::get<1>(f) != 0 && !SlotTable::Lookup(std::get<0>(f), std::get<1>(f)); });
}

// Holders form a set, so the same holder counts once however often it asks. With A and B holding,
// releasing A changes nothing; releasing B ends the hold, and only then are the systems told.
void Engine::Hold(const void* holder) {
  const bool was = Held();
  holders_.insert(holder);
  if (!was)
    for (auto& s : systems_) s->HoldChanged(true);
}

void Engine::Release(const void* holder) {
  if (!holders_.erase(holder) || Held()) return;
  for (auto& s : systems_) s->HoldChanged(false);
}

void Engine::RunInbox() {
  for (auto& call : inbox_->Take()) Call(nullptr, "posted call", call);
}

void Engine::Frame(double frameSeconds) {
  for (auto& s : systems_) s->BeginFrame(frameSeconds);
  // Runs before the hold check, so posted calls still arrive while the game is held, and one of
  // them can release it.
  RunInbox();
  if (Held()) {
    // While held, game time and unscaled time both stand still. Input and drawing go on, but
    // Starts, physics, Updates, timers, destructions and a pending scene load wait.
    unscaledDeltaTime_ = deltaTime_ = 0;
    ++frameCount_;
    for (auto& s : systems_) s->ReadInput();
    for (auto& s : systems_) s->Draw();
    return;
  }

  unscaledDeltaTime_ = static_cast<float>(frameSeconds);
  deltaTime_ = static_cast<float>(frameSeconds * timeScale_);
  // Counted in sixtieths, so N headless frames make exactly N/60 seconds.
  timeTicks_ += frameSeconds * timeScale_ * 60.0;
  unscaledTicks_ += frameSeconds * 60.0;
  time_ = timeTicks_ / 60.0;
  unscaledTime_ = unscaledTicks_ / 60.0;
  if (sceneFirstFramePending_) {
    sceneFirstFrame_ = frameCount_;
    sceneFirstFramePending_ = false;
  }
  ++frameCount_;

  for (auto& s : systems_) s->ReadInput();
  // Objects created since the last frame start before their first contact can reach them.
  RunStarts();

  // Counted in exact sixtieths: the float kFixedStep is a hair longer than 1/60 s, and taking it
  // away would leave a 1/60 s frame just short of a step (the second frame would run none).
  constexpr double kStepSeconds = 1.0 / 60.0;
  physicsAccumulator_ += static_cast<double>(frameSeconds) * timeScale_;
  int steps = 0;
  // A 0.04 s frame at normal speed runs two steps and carries about 0.0067 s over. The 1e-9
  // forgives rounding that would otherwise cost a step. At most five steps run per frame, so slow
  // physics cannot make frames ever longer.
  while (physicsAccumulator_ + 1e-9 >= kStepSeconds && steps < 5) {
    physicsAccumulator_ -= kStepSeconds;
    ++steps;
    for (auto& s : systems_) s->FixedStep(kFixedStep);
  }
  // After a 0.2 s frame, five steps use about 0.083 s; the remaining 0.117 s is more than a step
  // and is discarded. A remainder within one step is kept.
  if (steps == 5 && physicsAccumulator_ > kStepSeconds) physicsAccumulator_ = 0;  // drop a long stall

  // Objects created during the physics steps get their Start here, before the Update pass.
  RunStarts();
  RunUpdates();
  scheduler_->RunTimers(time_);
  scheduler_->RunRoutines(time_, deltaTime_ > 0);
  for (auto& s : systems_) s->AdvanceTweens(deltaTime_);
  // Comes after Updates, timers, routines and tweens, so an object destroyed earlier in the frame
  // stays valid until they are done.
  RunDestructions();
  if (!pendingScene_.empty()) {
    std::string name;
    // The name is taken out before loading, so a LoadScene call from the new scene's Awake stays
    // pending for the next frame.
    name.swap(pendingScene_);
    PerformSceneLoad(name);
  }
  for (auto& s : systems_) s->Draw();
}

// ---- scenes ----------------------------------------------------------------------------

void Engine::LoadScene(const std::string& name) {
  // An unknown name throws at the caller, not later in the frame. The load itself waits for the
  // end of the frame, and the last request before then wins.
  if (project_.SceneIndex(name) < 0) throw SceneError("scene '" + name + "' is not in the scene list");
  pendingScene_ = name;
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(project_.scenes.size()))
    throw SceneError("no scene with build index " + std::to_string(buildIndex));
  pendingScene_ = project_.scenes[static_cast<size_t>(buildIndex)];
}

void Engine::LoadSceneNow(const std::string& name) {
  if (project_.SceneIndex(name) < 0) throw SceneError("scene '" + name + "' is not in the scene list");
  const auto started = std::chrono::steady_clock::now();
  const std::string rel = "scenes/" + name + ".json";
  const std::string file = assetsDir_ + rel;
  std::string text;
  try {
    text = ReadAssetText(rel);
  } catch (const std::runtime_error& e) {
    throw SceneError(std::string(e.what()));
  }
  KeptParse& kept = Kept(rel);
  // The file is read on every load but parsed only when its text differs from the kept copy, so an
  // edited scene is picked up and an unchanged one loads faster.
  if (kept.doc.is_null() || kept.text != text) {
    try {
      kept.doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
      kept = {};
      throw SceneError(file + ": not valid JSON: " + e.what());
    }
    // Stored only after a successful parse, so the kept text and document always belong together.
    kept.text = std::move(text);
  }
  const nlohmann::json& doc = kept.doc;
  // Build the new scene dormant first: a broken file leaves the running scene as it was.
  const int newId = ++sceneIdSeq_;
  const SceneInfo previous = active_;
  const std::optional<Bounds> previousBounds = levelBounds_;
  // Switched before building because new objects take their scene id from here. The handler below
  // puts back both this and the level bounds if the build throws.
  active_ = SceneInfo{name, project_.SceneIndex(name), newId};
  levelBounds_.reset();  // a map in the new scene sets its own
  std::vector<GameObject*> roots;
  try {
    roots = SceneLoader::BuildScene(*this, doc, file);
  } catch (...) {
    active_ = previous;
    levelBounds_ = previousBounds;
    throw;
  }
  for (GameObject* r : RootObjects())
    if (r->sceneId != kPersistentScene && r->sceneId != newId) Destroy(r);
  // The old scene's OnDestroy calls finish here, before any Awake of the new scene.
  DrainDestroyQueue();
  // Delayed destroys of objects that outlive the load still fall due.
  std::erase_if(delayedDestroy_, [](const auto& d) { return !d.first; });
  DropDeadFromUpdateOrder();
  // Restarted after the old scene's last call-backs and before the first Awake, so what the old
  // scene drew does not affect the new one.
  Random::Restart();
  BringToLife(roots);
  sceneFirstFrame_ = -1;
  // The frame number is filled in by the next frame that is not held; until then it reads -1.
  sceneFirstFramePending_ = true;
  for (auto& s : systems_) s->AfterSceneLoad();
  lastSceneLoadMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  maxSceneLoadMs_ = std::max(maxSceneLoadMs_, lastSceneLoadMs_);
}

// Scene objects go first and persistent ones second, so the OnDestroy of a scene object can still
// use persistent objects.
void Engine::UnloadAll() {
  for (bool persistent : {false, true}) {
    for (GameObject* r : RootObjects())
      if ((r->sceneId == kPersistentScene) == persistent) Destroy(r);
    DrainDestroyQueue();
  }
  delayedDestroy_.clear();
  DropDeadFromUpdateOrder();
}

void Engine::PerformSceneLoad(const std::string& name) {
  // Called from Frame, so a failed load is logged and the game goes on; if reading or building
  // failed, the old scene is still there.
  try {
    LoadSceneNow(name);
  } catch (const std::exception& e) {
    Log::Error(std::string("scene load failed: ") + e.what());
  }
}

// Adds the document's objects to the running scene: nothing is destroyed and they take the current
// scene id. Errors from building go to the caller.
std::vector<GameObject*> Engine::LoadSceneJson(const nlohmann::json& doc, const std::string& file) {
  std::vector<GameObject*> roots = SceneLoader::BuildScene(*this, doc, file);
  BringToLife(roots);
  return roots;
}

}  // namespace td
