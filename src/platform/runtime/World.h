#pragma once
// A world: one running game. It owns the objects of the running scene, the clock,
// the scheduled calls and sequences, the services, and a reference to the progress
// store. Each world runs on one thread; several worlds may run side by side on
// their own threads, sharing only the read-only class registry and parsed scenes.
//
// One frame, in order (Step):
//   1. clocks advance by the frame's real time times the time scale
//   2. pending OnFirstFrame hooks
//   3. as many physics steps as scaled time owes: OnPhysicsStep, then the
//      services' physics (which report volume and contact hooks)
//   4. pending OnFirstFrame hooks of objects made during physics
//   5. OnFrame, then the services' frame work (agents, animation, fades)
//   6. due scheduled calls, then sequences whose wait is over
//   7. OnAfterFrame, then the services' end of frame
//   8. deferred destroys, then a pending scene load
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/Component.h"
#include "platform/runtime/GameObject.h"
#include "platform/runtime/GameTime.h"
#include "platform/runtime/RunStats.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/SequenceRunner.h"
#include "platform/runtime/Trace.h"
#include "platform/runtime/WorldService.h"
#include "platform/scene/Material.h"
#include "platform/scene/SceneFileError.h"

namespace cb {

class ProgressStore;
class SceneLibrary;
struct SceneData;

// Where a walk along an object path ended: the object named, or why none is.
struct PathWalk {
  GameObject* found = nullptr;
  // When nothing is found: the segment that named nothing, the path walked before
  // it ("/A/B"; empty for the first segment), the object whose children were
  // searched (null among the roots or templates), and the objects searched.
  // `among` is null when the text is no path at all.
  std::string_view missing;
  std::string_view reached;
  const GameObject* parent = nullptr;
  const ObjectList* among = nullptr;
};

struct WorldOptions {
  std::shared_ptr<const SceneLibrary> scenes;  // may be empty: scenes then come only from code
  ProgressStore* store = nullptr;              // not owned; an in-memory store when empty
  std::uint32_t seed = 1;
};

class World {
 public:
  explicit World(WorldOptions options = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // The world running on this thread (the most recently made one still alive).
  static World& Current();
  static World* CurrentOrNull();
  std::uint32_t Id() const { return id_; }

  // --- the frame -------------------------------------------------------------
  void Step(double realSeconds);
  std::uint64_t FrameCount() const { return frame_; }
  const GameTime& Time() const { return time_; }
  float TimeScale() const { return time_.timeScale; }
  void SetTimeScale(float scale);
  void SetFixedStep(double seconds) { time_.fixedStep = seconds; }
  float ListenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);
  // Where the frames' time goes, kept only while set (not owned; null: not kept).
  void SetStats(RunStats* stats) { stats_ = stats; }
  RunStats* Stats() const { return stats_; }

  // --- objects ---------------------------------------------------------------
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr, bool active = true);
  // A deep copy of the original's subtree (an object or a template) at a world
  // placement. References inside the subtree point into the copy; others keep
  // their target. The copy runs its creation hooks at once when it is active.
  GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                          GameObject* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, const GameObject& placement, GameObject* parent = nullptr);
  // Destroyed at the end of the frame (or after `delay` seconds of scaled time),
  // with its subtree, its scheduled calls and its sequences.
  void Destroy(GameObject& object, double delay = 0.0);

  const ObjectList& Roots() const { return roots_; }
  const ObjectList& Templates() const { return templates_; }
  GameObject* FindTemplate(std::string_view name) const;
  // The first object active in the hierarchy with this name, in scene order.
  GameObject* Find(std::string_view name) const;
  // An object by path: "/Root/Child" (active or not) or "$Template/Child".
  GameObject* FindPath(std::string_view path) const { return WalkPath(path).found; }
  // The same walk, telling where it stopped when the path names nothing.
  PathWalk WalkPath(std::string_view path) const;
  // A walk of a path relative to an object: "Child/Grandchild".
  static PathWalk WalkPath(const GameObject& from, std::string_view relative);
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  // The first object active in the hierarchy, in scene order, that matches.
  GameObject* FindActive(const std::function<bool(const GameObject&)>& match) const;
  // Every scene object (not templates) in scene order, active or not.
  std::vector<GameObject*> AllObjects() const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const;
  Component* FindComponent(const ClassInfo& cls, bool includeInactive = false) const;

  // --- named methods ---------------------------------------------------------
  // Runs a handler under the guard: a scene-data fault aborts only it.
  void Invoke(Component& target, const MethodInfo& method, const MethodArg& arg = {});
  bool InvokeByName(Component& target, std::string_view method, const MethodArg& arg = {});
  void ScheduleCall(Component& target, std::string_view method, double seconds);
  void CancelScheduledCalls(const Component& target);
  std::size_t PendingCallCount() const { return scheduler_.Size(); }

  // --- sequences -------------------------------------------------------------
  void StartSequence(Component& owner, Sequence sequence);
  void StopSequences(const Component& owner);
  std::size_t RunningSequenceCount() const { return sequences_.Size(); }

  // --- scenes ----------------------------------------------------------------
  // Loads at the end of the frame. An unknown name or a broken file is reported
  // as a fault and the running scene stays. Returns whether the load is pending.
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildPosition);
  // Loads now, between frames (the runner's `scene` command and tests).
  bool LoadSceneNow(std::string_view name);
  // Builds a parsed scene into this world at once, replacing the running one.
  void BuildScene(const SceneData& scene);
  const std::string& SceneName() const { return sceneName_; }
  const std::string& SceneFile() const { return sceneFile_; }
  int SceneBuildPosition() const { return sceneBuildPosition_; }
  bool SceneLoadPending() const { return pendingScene_ != nullptr; }
  const SceneLibrary* Scenes() const { return options_.scenes.get(); }

  // --- materials -------------------------------------------------------------
  MaterialRef AddMaterial(Material material);
  Material* GetMaterial(const HandleBits& bits) const;
  Material* FindMaterial(std::string_view name) const;

  // --- store, randomness, trace ------------------------------------------------
  ProgressStore& Store() { return *store_; }
  int RandomRange(int minInclusive, int maxExclusive);
  float RandomRange(float minInclusive, float maxInclusive);
  void SetTraceSink(TraceSink sink) { trace_ = std::move(sink); }
  // Told of every named method run through Invoke (button wiring, scheduled calls,
  // animation events, the runner's calls), before it runs; for coverage reports.
  using InvokeObserver = std::function<void(const Component&, const MethodInfo&)>;
  void SetInvokeObserver(InvokeObserver observer) { invokeObserver_ = std::move(observer); }
  bool Tracing() const { return static_cast<bool>(trace_); }
  void Trace(TraceKind kind, std::string text);
  // A line of the game's own diagnostic log.
  void Log(std::string line) { Trace(TraceKind::Log, std::move(line)); }
  // Bad scene data met at run time: one diagnostic, and the run goes on.
  void ReportFault(const std::string& message);
  void ReportFault(const Component& where, std::string_view hook, const std::string& field, const std::string& what);
  // Any other exception out of a hook: reported the same way, and the frame goes on.
  void ReportFault(const Component& where, std::string_view hook, const std::string& what);
  std::uint64_t FaultCount() const { return faults_; }

  // --- services --------------------------------------------------------------
  template <class S>
  S& Service();
  template <class S>
  S* FindService() const;

  // --- lookups for handles (not for game code) --------------------------------
  GameObject* ResolveObject(const HandleBits& bits) const {
    return bits.world == id_ ? objectSlots_.Get(bits.slot, bits.generation) : nullptr;
  }
  Component* ResolveComponent(const HandleBits& bits) const {
    return bits.world == id_ ? componentSlots_.Get(bits.slot, bits.generation) : nullptr;
  }
  HandleBits BitsOf(const GameObject& object) const { return {id_, object.slot_, object.generation_}; }
  HandleBits BitsOf(const Component& component) const { return {id_, component.slot_, component.generation_}; }

  // The place an object or component holds, with its file's name.
  SourcePlace SourcePlaceOf(const HeldSource& held) const;

  // Changes whenever an object changes parent or gains a component: what caches
  // of a hierarchy's components (a collider's body) check.
  std::uint64_t StructureVersion() const { return structureVersion_; }

  // Used by GameObject and Component.
  void OnSetActive(GameObject& object, bool active);
  void OnSetEnabled(Component& component, bool enabled);
  Component& AddComponent(GameObject& object, const ClassInfo& cls);
  void Reparent(GameObject& object, GameObject* parent);
  // Used by ObjectTag, when the tag of an object active in the hierarchy changes.
  void OnTagChanged(std::string_view before, std::string_view after);

  // Runs `f` for one hook of one component under the guard: an exception out of it
  // is reported as a fault, and the rest of the frame runs.
  template <class F>
  void Guarded(Component& c, std::string_view hook, F&& f);

 private:
  template <class T>
  struct SlotTable {
    struct Slot {
      T* ptr = nullptr;
      std::uint32_t generation = 1;
    };
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;
    std::uint32_t Insert(T* p, std::uint32_t& generation);
    // Room for `count` more without growing on the way, free slots counted.
    void Reserve(std::size_t count) {
      if (count > free.size()) slots.reserve(slots.size() + (count - free.size()));
    }
    void Erase(std::uint32_t slot);
    T* Get(std::uint32_t slot, std::uint32_t generation) const {
      return slot < slots.size() && slots[slot].generation == generation ? slots[slot].ptr : nullptr;
    }
  };

  // Guarded without the stats' phase, for a pass timed whole: its hooks pay nothing.
  template <class F>
  void RunGuarded(Component& c, std::string_view hook, F&& f);

  // The frame hooks with a list of their own.
  enum FrameHookList { kPhysicsStepList, kFrameList, kAfterFrameList, kFrameHookLists };
  void ForEachRunning(int list, std::string_view hook);
  // After a change of the component's enabled flag, first frame or its object's
  // activeInHierarchy_.
  void UpdateRunning(Component& c);
  void SetActiveInHierarchy(GameObject& object, bool active);
  void RunPendingFirstFrames();
  void PhysicsStep();
  void FlushDestroys();
  void DestroyNow(GameObject& object);
  void Unlink(GameObject& object);
  void ActivateSubtree(GameObject& object);
  void DeactivateSubtree(GameObject& object);
  template <class F>
  GameObject* FindActiveInScene(F& match) const;
  // Per tag looked up, what a walk for it found: kept until an object carrying the
  // tag changes its activeInHierarchy_ or tag, or an active object leaves its place.
  struct TagLookup {
    std::string tag;
    GameObject* first = nullptr;
    std::vector<GameObject*> all;
    bool firstKnown = false;
    bool allKnown = false;
  };
  TagLookup& LookupOf(std::string_view tag) const;
  void ForgetTagLookup(std::string_view tag);
  void ForgetTagLookups();
  // Without reusing the slots only when the world ends.
  void UnloadScene(bool reuseSlots = true);
  void DestroyOwned();
  std::unique_ptr<GameObject> NewObject(std::string name, std::string_view tag = "Untagged");
  // Makes a component of the class on the object without running any hook.
  Component* Attach(GameObject& object, const ClassInfo& cls, bool enabled);
  GameObject& Adopt(std::unique_ptr<GameObject> object, GameObject* parent);
  void CloneSubtree(const GameObject& original, GameObject* parent,
                    std::vector<std::pair<const GameObject*, GameObject*>>& objects,
                    std::vector<std::pair<const Component*, Component*>>& components, GameObject** root);
  void StartScene(std::shared_ptr<const SceneData> data);
  void ApplyPendingScene();

  WorldOptions options_;
  std::uint32_t id_;
  World* previous_;
  std::unique_ptr<ProgressStore> ownStore_;
  ProgressStore* store_;

  SlotTable<GameObject> objectSlots_;
  SlotTable<Component> componentSlots_;
  SlotTable<Material> materialSlots_;
  std::vector<std::unique_ptr<GameObject>> owned_;  // every live object, by its slot
  ObjectList roots_;
  ObjectList templates_;
  mutable std::vector<TagLookup> tagLookups_;
  std::vector<Component*> hookOrder_;  // creation order; null once destroyed
  // Per frame hook, the components whose class overrides it, in creation order;
  // null once destroyed. Only these are visited for the hook. Whether each runs
  // (enabled, past its first frame, its object active) is kept in its entry, so
  // that a pass reads the list alone until it calls a hook.
  struct FrameHookEntry {
    Component* component;
    void (*call)(Component&);
    bool running;
  };
  std::vector<FrameHookEntry> frameHookLists_[kFrameHookLists];
  bool hookOrderHasHoles_ = false;
  std::uint64_t structureVersion_ = 1;
  std::vector<ComponentRef> pendingFirstFrame_;
  std::vector<ObjectRef> destroyQueue_;
  struct DelayedDestroy {
    double due;
    ObjectRef object;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<std::unique_ptr<Material>> materials_;
  // The names of the files that the source places of objects and components name,
  // for as long as they live (the scene's data may go first).
  std::vector<std::shared_ptr<const std::string>> sourceFiles_;

  Scheduler scheduler_;
  SequenceRunner sequences_;

  std::vector<std::unique_ptr<WorldService>> services_;  // in creation order
  std::vector<WorldService*> serviceBySlot_;             // by ServiceSlot<S>(); null: none yet

  GameTime time_;
  double physicsOwed_ = 0.0;
  std::uint64_t frame_ = 0;
  int deactivating_ = 0;  // depth of DeactivateSubtree calls under way
  bool inFrame_ = false;  // from the frame's first hook to its destroys
  float listenerVolume_ = 1.0f;
  struct Random;  // the engine behind RandomRange, kept out of this header
  std::unique_ptr<Random> rng_;
  TraceSink trace_;
  InvokeObserver invokeObserver_;
  std::uint64_t faults_ = 0;
  RunStats* stats_ = nullptr;

  std::string sceneName_;
  std::string sceneFile_;
  int sceneBuildPosition_ = -1;
  std::shared_ptr<const SceneData> runningScene_;  // kept so its data outlives the build
  std::shared_ptr<const SceneData> pendingScene_;
  std::string pendingSceneName_;
  int pendingBuildPosition_ = -1;
};

namespace world_detail {
// A number of its own for each service class, the same in every world, so that
// finding a world's service is one index.
std::size_t NewServiceSlot();
template <class S>
std::size_t ServiceSlot() {
  static const std::size_t slot = NewServiceSlot();
  return slot;
}
}  // namespace world_detail

template <class S>
S& World::Service() {
  if (S* found = FindService<S>()) return *found;
  const std::size_t slot = world_detail::ServiceSlot<S>();
  auto service = std::make_unique<S>(*this);
  S& ref = *service;
  if (serviceBySlot_.size() <= slot) serviceBySlot_.resize(slot + 1, nullptr);
  serviceBySlot_[slot] = service.get();
  services_.push_back(std::move(service));
  return ref;
}

template <class S>
S* World::FindService() const {
  const std::size_t slot = world_detail::ServiceSlot<S>();
  return slot < serviceBySlot_.size() ? static_cast<S*>(serviceBySlot_[slot]) : nullptr;
}

template <class T>
T* World::FindComponent(bool includeInactive) const {
  for (Component* c : hookOrder_) {
    if (!c || (!includeInactive && !c->gameObject().ActiveInHierarchy())) continue;
    if (auto* t = ComponentCast<T>(c)) return t;
  }
  return nullptr;
}

template <class F>
void World::Guarded(Component& c, std::string_view hook, F&& f) {
  const StatsPhase phase(stats_, RunStats::kHooks);
  RunGuarded(c, hook, std::forward<F>(f));
}

template <class F>
void World::RunGuarded(Component& c, std::string_view hook, F&& f) {
  try {
    f();
  } catch (const SceneDataFault& fault) {
    ReportFault(fault.Owner() ? *fault.Owner() : c, hook, fault.Field(), fault.what());
  } catch (const std::exception& e) {
    ReportFault(c, hook, e.what());
  }
}

}  // namespace cb
