/*
 * Owns the objects, components and materials of one scene and drives them frame by frame. Step
 * advances the clocks, then runs first frames, physics, frame hooks, scheduled calls and
 * sequences, and leaves destroys and scene changes to the end, so that hooks work on objects that
 * stay in place. Slot tables with generations back the handles, so a handle to something gone
 * gives null. Building and cloning make the objects first, fill their fields next and run hooks
 * last. Activation state feeds the hook lists and the kept tag look-ups, so each change to it has
 * to update both.
 */
#include "platform/runtime/World.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstdio>
#include <ostream>
#include <random>
#include <unordered_map>

#include <fmt/format.h>

#include "platform/reflect/FieldTraits.h"
#include "platform/scene/SceneData.h"
#include "platform/scene/SceneLibrary.h"
#include "platform/store/ProgressStore.h"

namespace cb {

namespace {
// Worlds on one thread nest: a new world remembers the one before it and puts it back when it
// ends, so they are to be destroyed in the reverse order of their making.
thread_local World* tCurrent = nullptr;
// Starts at 1 because a world id of 0 in a handle means null.
std::atomic<std::uint32_t> nextWorldId{1};
constexpr double kTimeEpsilon = 1e-7;
}  // namespace

struct World::Random {
  std::mt19937 engine;
};

// Takes the slot freed last, or adds one at the end, and hands back the slot's present generation
// for the handle. A slot freed at generation 4 comes back with generation 5, so a handle that
// still says 4 no longer matches.
template <class T>
std::uint32_t World::SlotTable<T>::Insert(T* p, std::uint32_t& generation) {
  std::uint32_t slot;
  if (!free.empty()) {
    slot = free.back();
    free.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[slot].ptr = p;
  generation = slots[slot].generation;
  return slot;
}

// The slot must be in use: erasing it twice would put it in the free list twice and give two
// objects the same slot. The generation goes up here, not at the next Insert, so old handles go
// stale at once.
template <class T>
void World::SlotTable<T>::Erase(std::uint32_t slot) {
  assert(slot < slots.size() && slots[slot].ptr);
  slots[slot].ptr = nullptr;
  ++slots[slot].generation;
  free.push_back(slot);
}

World::World(WorldOptions options)
    : options_(std::move(options)),
      id_(nextWorldId.fetch_add(1)),
      previous_(tCurrent),
      rng_(new Random{std::mt19937(options_.seed)}) {
  tCurrent = this;
  if (options_.store) {
    store_ = options_.store;
  } else {
    ownStore_ = std::make_unique<MemoryProgressStore>();
    store_ = ownStore_.get();
  }
  // The observer captures this world, and a store passed in through the options can outlive it, so
  // the destructor takes the observer away again. The test for tracing comes first to spare the
  // formatting when nobody listens.
  store_->SetWriteObserver([this](std::string_view key, std::int32_t value) {
    if (Tracing()) Trace(TraceKind::Store, fmt::format("{} = {}", key, value));
  });
}

// The scene goes first, because unloading still calls the services, and while this world is still
// the thread's current one, so handles looked up by component destructors come here. No slot is
// used again afterwards, hence the false.
World::~World() {
  UnloadScene(false);
  store_->SetWriteObserver(nullptr);
  services_.clear();
  if (tCurrent == this) tCurrent = previous_;
}

// The counter is shared by the whole process and is atomic, so two threads asking at once get
// different numbers.
std::size_t world_detail::NewServiceSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

World& World::Current() {
  assert(tCurrent && "no world on this thread");
  return *tCurrent;
}

World* World::CurrentOrNull() { return tCurrent; }

// Here rather than with the rest of the handles: next to the thread's world, a
// look-up made many times a frame reads it directly.
GameObject* ObjectRef::Get() const {
  // A null handle is turned away before the thread's world is read, so it gives null even on a
  // thread that has no world.
  if (bits_.world == 0) return nullptr;
  World* w = tCurrent;
  return w ? w->ResolveObject(bits_) : nullptr;
}

Component* ComponentRef::Get() const {
  if (bits_.world == 0) return nullptr;
  World* w = tCurrent;
  return w ? w->ResolveComponent(bits_) : nullptr;
}

std::uint32_t CurrentWorldId() { return World::Current().Id(); }

// ---------------------------------------------------------------------------
// The frame function

void World::Step(double realSeconds) {
  assert(!inFrame_ && "Step called from inside a frame");
  // While this is set, BuildScene and LoadSceneNow assert. A hook that wants another scene calls
  // LoadScene, which leaves it pending until the end of this function.
  inFrame_ = true;
  ++frame_;
  // With 0.02 real seconds and a time scale of 0.5, delta is 0.01 while unscaledTime moves on by
  // 0.02. Scheduled calls, waits and delayed destroys go by the scaled time, so a scale of 0 holds
  // them; trace events carry the unscaled one.
  time_.unscaledDelta = realSeconds;
  time_.delta = realSeconds * time_.timeScale;
  time_.unscaledTime += realSeconds;
  time_.time += time_.delta;
  // Here and in the other service loops the size is read again at each turn, so a service added by
  // a call is still reached and growth of the vector does no harm.
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->BeginFrame();

  RunPendingFirstFrames();

  // Time not yet used up by physics is carried over. With a fixed step of 0.02 and a delta of
  // 0.05, two steps run and 0.01 stays owed. The epsilon lets a step run when rounding leaves the
  // sum a hair short of it. The fixed step must be above zero, or the loop would not end.
  physicsOwed_ += time_.delta;
  while (physicsOwed_ + kTimeEpsilon >= time_.fixedStep) {
    physicsOwed_ -= time_.fixedStep;
    PhysicsStep();
  }
  // A second pass, so that objects made by the earlier first frames or by the physics steps get
  // their own first frame before this frame's OnFrame.
  RunPendingFirstFrames();

  ForEachRunning(kFrameList, "OnFrame");
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->Frame(time_.delta);

  {
    // The braces end this phase before OnAfterFrame, which opens a phase of its own in
    // ForEachRunning. Calls due now run before the sequences, so a sequence resumed in this frame
    // sees what they did.
    const StatsPhase phase(stats_, RunStats::kHooks);
    scheduler_.RunDue(*this, time_.time);
    sequences_.Resume(*this, frame_, time_.time);
  }

  ForEachRunning(kAfterFrameList, "OnAfterFrame");
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->EndFrame();

  // Destroys wait until the hooks and services are through, so an object destroyed in a hook can
  // still be used for the rest of the frame. The flag must be off before a pending scene is
  // applied, as BuildScene asserts it.
  FlushDestroys();
  inFrame_ = false;
  ApplyPendingScene();
}

void World::PhysicsStep() {
  ForEachRunning(kPhysicsStepList, "OnPhysicsStep");
  const StatsPhase phase(stats_, RunStats::kPhysics);
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->PhysicsStep(time_.fixedStep);
}

namespace {
// The position in this table is the number of a hook list. It has to agree with the list constants
// given to ForEachRunning, with the table of virtual calls below and with frameHookCalls of the
// class.
constexpr std::uint8_t kFrameHookBits[] = {kHookPhysicsStep, kHookFrame, kHookAfterFrame};
// For a class whose override a direct call cannot reach.
constexpr void (*kVirtualHookCalls[])(Component&) = {
    [](Component& c) { c.OnPhysicsStep(); },
    [](Component& c) { c.OnFrame(); },
    [](Component& c) { c.OnAfterFrame(); },
};
}  // namespace

void World::ForEachRunning(int list, std::string_view hook) {
  // Components added during the pass wait for the next one; removed ones are null.
  // The pass is timed whole, so that its hooks read no clock of their own.
  const StatsPhase phase(stats_, RunStats::kHooks);
  // The list does not shrink under the pass: DestroyNow blanks an entry where it stands, and
  // FlushDestroys closes the gaps later. Taking the size once keeps entries added by a hook out of
  // this pass.
  const std::vector<FrameHookEntry>& entries = frameHookLists_[list];
  const std::size_t n = entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Not a reference: a hook that adds a component may move the list.
    const FrameHookEntry entry = entries[i];
    // A blanked entry has running set to false too, so this one test covers both idle components
    // and removed ones, whose pointers are null.
    if (!entry.running) continue;
    RunGuarded(*entry.component, hook, [&] { entry.call(*entry.component); });
  }
}

// Keeps one flag per list entry, so that a pass need not look at the component, its object and its
// first frame each time. It has to be called after a change to any of the three conditions.
// Components in templates have no entries, so their indices must not be used.
void World::UpdateRunning(Component& c) {
  if (c.inTemplate_) return;
  const bool running = c.enabled_ && c.firstFrameDone_ && c.object_->activeInHierarchy_;
  for (int h = 0; h < kFrameHookLists; ++h)
    if (c.Class().frameHooks & kFrameHookBits[h]) frameHookLists_[h][c.frameHookIndex_[h]].running = running;
}

// The look-ups by tag hold active objects only, so the answer for this object's tag is dropped
// along with the change. The list entries are updated here as well, before the callers run
// activation hooks.
void World::SetActiveInHierarchy(GameObject& object, bool active) {
  object.activeInHierarchy_ = active;
  ForgetTagLookup(object.tag.str());
  for (const auto& c : object.components_) UpdateRunning(*c);
}

void World::RunPendingFirstFrames() {
  // Objects made by these first frames wait for the next call.
  std::vector<ComponentRef> pending;
  // The swap leaves the member empty, so a component queued by one of the hooks goes into the
  // fresh list instead of growing the one being walked.
  pending.swap(pendingFirstFrame_);
  for (const ComponentRef& ref : pending) {
    Component* c = ref.Get();
    if (!c) continue;
    // Cleared before the tests, because a component passed over here can be queued again only when
    // the flag is off.
    c->pendingFirstFrame_ = false;
    // An inactive or disabled one is queued again when it is switched on.
    if (c->firstFrameDone_ || !c->enabled_ || !c->object_->activeInHierarchy_) continue;
    // Marked as done before the hook runs, so a component that disables and enables itself inside
    // OnFirstFrame is not queued a second time. Its list entries go live here too, so it can get
    // OnFrame in the same frame.
    c->firstFrameDone_ = true;
    UpdateRunning(*c);
    Guarded(*c, "OnFirstFrame", [c] { c->OnFirstFrame(); });
  }
}

// Step works out delta at its start, so a scale set by a hook acts from the next frame on. Setting
// the present value again leaves no trace event.
void World::SetTimeScale(float scale) {
  if (scale == time_.timeScale) return;
  time_.timeScale = scale;
  Trace(TraceKind::TimeScale, FieldTraits<float>::Format(scale));
}

void World::SetListenerVolume(float volume) {
  if (volume == listenerVolume_) return;
  listenerVolume_ = volume;
  Trace(TraceKind::Volume, FieldTraits<float>::Format(volume));
}

// ---------------------------------------------------------------------------
// Objects

std::unique_ptr<GameObject> World::NewObject(std::string name, std::string_view tag) {
  // The object has no slot and stands in no list until Adopt, so its fields can be set without
  // telling anyone.
  return std::unique_ptr<GameObject>(new GameObject(*this, std::move(name), tag));
}

GameObject& World::Adopt(std::unique_ptr<GameObject> object, GameObject* parent) {
  GameObject* raw = object.get();
  raw->slot_ = objectSlots_.Insert(raw, raw->generation_);
  // owned_ is indexed by object slot, so DestroyNow can release an object without a search. A
  // freed slot is handed out before a new one, so after an unload slot 4 may be given while owned_
  // is empty; it then grows to 5 and the places below stay null until filled. Loops over owned_
  // have to expect nulls.
  if (raw->slot_ == owned_.size()) {
    owned_.push_back(std::move(object));
  } else {
    if (raw->slot_ > owned_.size()) owned_.resize(raw->slot_ + 1);
    owned_[raw->slot_] = std::move(object);
  }
  raw->parent_ = parent;
  if (parent) {
    // The parent decides, whatever was set before: a whole subtree is either template or scene.
    // Top-level templates go into a list of their own, which keeps them out of searches that start
    // from roots_.
    raw->template_ = parent->template_;
    parent->children_.push_back(raw);
  } else if (raw->template_) {
    templates_.push_back(raw);
  } else {
    roots_.push_back(raw);
  }
  return *raw;
}

GameObject& World::CreateObject(std::string name, GameObject* parent, bool active) {
  GameObject& object = Adopt(NewObject(std::move(name)), parent);
  object.activeSelf_ = active;
  // Under an inactive parent the object keeps its own flag but does not become active;
  // ActivateSubtree picks it up once the parent is switched on.
  if (active && (parent ? parent->activeInHierarchy_ : !object.template_)) ActivateSubtree(object);
  return object;
}

// Registers a component without running any hook, so that cloning and scene building can fill the
// fields before OnCreated sees them.
Component* World::Attach(GameObject& object, const ClassInfo& cls, bool enabled) {
  std::unique_ptr<Component> owned = cls.create();
  Component* c = owned.get();
  c->object_ = &object;
  c->world_ = this;
  c->enabled_ = enabled;
  c->inTemplate_ = object.template_;
  c->slot_ = componentSlots_.Insert(c, c->generation_);
  object.components_.push_back(std::move(owned));
  ++structureVersion_;
  // Components in templates are left out of the hook order and the frame lists, so they get no
  // frame hooks and FindComponent does not see them. The positions stored here let DestroyNow
  // blank the entries without searching.
  if (!c->inTemplate_) {
    c->hookIndex_ = hookOrder_.size();
    hookOrder_.push_back(c);
    for (int h = 0; h < kFrameHookLists; ++h)
      if (cls.frameHooks & kFrameHookBits[h]) {
        c->frameHookIndex_[h] = frameHookLists_[h].size();
        auto* call = cls.frameHookCalls[h] ? cls.frameHookCalls[h] : kVirtualHookCalls[h];
        // Starts as not running; UpdateRunning turns the entry on once the component is enabled,
        // active and past its first frame.
        frameHookLists_[h].push_back({c, call, false});
      }
  }
  return c;
}

Component& World::AddComponent(GameObject& object, const ClassInfo& cls) {
  assert(cls.create && "abstract component class");
  Component* c = Attach(object, cls, true);
  // On an inactive object nothing runs now; ActivateSubtree calls OnCreated when the object is
  // first switched on.
  if (object.activeInHierarchy_) {
    c->created_ = true;
    Guarded(*c, "OnCreated", [c] { c->OnCreated(); });
    // Both flags are read again because OnCreated may have disabled the component or switched its
    // object off.
    if (c->enabled_ && object.activeInHierarchy_) Guarded(*c, "OnActivated", [c] { c->OnActivated(); });
    // Queued even when disabled: RunPendingFirstFrames then drops it, and OnSetEnabled queues it
    // again when it is switched on. The flag keeps a component from standing in the queue twice.
    if (!c->pendingFirstFrame_) {
      c->pendingFirstFrame_ = true;
      pendingFirstFrame_.push_back(ComponentRef(c));
    }
  }
  return *c;
}

void World::OnSetActive(GameObject& object, bool active) {
  // The trace follows the object's own flag, so it reports a change even under an inactive parent,
  // where no hook runs.
  if (!object.template_ && Tracing()) Trace(active ? TraceKind::Shown : TraceKind::Hidden, object.Path());
  const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : !object.template_;
  if (!parentActive) return;
  if (active) ActivateSubtree(object);
  else DeactivateSubtree(object);
}

void World::OnSetEnabled(Component& c, bool enabled) {
  // Comes before the hooks and before the early return, since the list entry must follow the
  // enabled flag even while the object is inactive. In that case the hooks are left to
  // ActivateSubtree, which looks at the flag.
  UpdateRunning(c);
  if (c.inTemplate_ || !c.object_->activeInHierarchy_) return;
  if (enabled) {
    Guarded(c, "OnActivated", [&c] { c.OnActivated(); });
    if (!c.firstFrameDone_ && !c.pendingFirstFrame_) {
      c.pendingFirstFrame_ = true;
      pendingFirstFrame_.push_back(ComponentRef(&c));
    }
  } else {
    Guarded(c, "OnDeactivated", [&c] { c.OnDeactivated(); });
  }
}

void World::ActivateSubtree(GameObject& object) {
  // An object already active is left alone with its subtree, so its hooks do not run twice.
  // Callers check the parent first; this function does not.
  if (object.activeInHierarchy_ || object.template_) return;
  SetActiveInHierarchy(object, true);
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    // OnCreated runs once in a component's life, at the first activation, whether it is enabled or
    // not. OnActivated comes back with each later activation while it is enabled.
    if (!c->created_) {
      c->created_ = true;
      Guarded(*c, "OnCreated", [c] { c->OnCreated(); });
    }
    if (!object.activeInHierarchy_) return;  // a hook switched it off again
    if (c->enabled_) Guarded(*c, "OnActivated", [c] { c->OnActivated(); });
    if (!object.activeInHierarchy_) return;
    if (!c->firstFrameDone_ && !c->pendingFirstFrame_) {
      c->pendingFirstFrame_ = true;
      pendingFirstFrame_.push_back(ComponentRef(c));
    }
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    GameObject* child = object.children_[i];
    // A child with its own flag off stays off with everything below it. The parent is looked at
    // again because a hook of an earlier child may have switched it off.
    if (child->activeSelf_ && object.activeInHierarchy_) ActivateSubtree(*child);
  }
}

void World::DeactivateSubtree(GameObject& object) {
  if (!object.activeInHierarchy_) return;
  // Counts nested switch-offs, since children and hooks can start further ones. While it is above
  // zero the searches test each object by itself and the tag answers are not used. The small
  // struct lowers it again on any way out, exceptions included.
  ++deactivating_;
  struct Done {
    int& depth;
    ~Done() { --depth; }
  } done{deactivating_};
  // The flag goes off before the hooks run, so they see the object as inactive and StartSequence
  // refuses new sequences on it. Its children are still flagged active at this point.
  SetActiveInHierarchy(object, false);
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component* c = object.components_[i].get();
    // Applies to disabled components too: disabling alone does not stop a sequence, but an
    // inactive object keeps none running.
    sequences_.StopFor(*c);
    if (c->enabled_ && c->created_) Guarded(*c, "OnDeactivated", [c] { c->OnDeactivated(); });
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) DeactivateSubtree(*object.children_[i]);
}

void World::Reparent(GameObject& object, GameObject* parent) {
  for (GameObject* p = parent; p; p = p->parent_) assert(p != &object && "an object cannot become its own descendant");
  // Must come before the new parent is set, because Unlink finds the old list through parent_.
  Unlink(object);
  object.parent_ = parent;
  object.PlacementChangedInSubtree();
  ++structureVersion_;
  if (parent) parent->children_.push_back(&object);
  else if (object.template_) templates_.push_back(&object);
  else roots_.push_back(&object);
  // Both calls return at once when the state already fits, so a move between two active parents
  // runs no hooks.
  const bool shouldBeActive = object.activeSelf_ && (parent ? parent->activeInHierarchy_ : !object.template_);
  if (shouldBeActive) ActivateSubtree(object);
  else DeactivateSubtree(object);
}

void World::Unlink(GameObject& object) {
  // The look-ups by tag pass over an inactive object's whole subtree.
  if (object.activeInHierarchy_) ForgetTagLookups();
  // The erase keeps the order of the remaining siblings, on which the results of name, tag and
  // path searches depend when several objects match.
  auto& list = object.parent_ ? object.parent_->children_ : (object.template_ ? templates_ : roots_);
  auto it = std::find(list.begin(), list.end(), &object);
  if (it != list.end()) list.erase(it);
  object.parent_ = nullptr;
}

namespace {
// Room for the elements a build is about to add one by one, exactly as much as
// adding them would leave, so that what a hook adding more later sees is the same.
template <class List>
void ReserveAsGrown(List& list, std::size_t count) {
  // Five elements give room for eight, four for four. Zero is left out because bit_ceil(0) is 1,
  // which would reserve room for nothing.
  if (count > 0) list.reserve(std::bit_ceil(count));
}

class CloneMapImpl final : public CloneMap {
 public:
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;
  // A reference to something inside the cloned subtree is led to its copy; one that points outside
  // finds no entry and stays with the original target.
  GameObject* Map(GameObject* original) const override {
    auto it = objects.find(original);
    return it == objects.end() ? original : it->second;
  }
  Component* Map(Component* original) const override {
    auto it = components.find(original);
    return it == components.end() ? original : it->second;
  }
};
}  // namespace

// Copies the shape of the subtree, parents before children, and notes each pair of original and
// copy. Fields are not filled and no hook runs here. The template flag is not carried over: Adopt
// takes it from the parent, so a template can be copied into the scene.
void World::CloneSubtree(const GameObject& original, GameObject* parent,
                         std::vector<std::pair<const GameObject*, GameObject*>>& objects,
                         std::vector<std::pair<const Component*, Component*>>& components, GameObject** root) {
  std::unique_ptr<GameObject> fresh = NewObject(original.name, original.tag.str());
  fresh->layer = original.layer;
  fresh->activeSelf_ = original.activeSelf_;
  fresh->localPosition_ = original.localPosition_;
  fresh->localRotation_ = original.localRotation_;
  fresh->source_ = original.source_;
  fresh->rect = original.rect;
  ReserveAsGrown(fresh->children_, original.children_.size());
  ReserveAsGrown(fresh->components_, original.components_.size());
  GameObject& copy = Adopt(std::move(fresh), parent);
  // Only the outermost call finds this null, so the caller gets the top of the copy.
  if (!*root) *root = &copy;
  objects.emplace_back(&original, &copy);
  for (const auto& c : original.components_) {
    Component* clone = Attach(copy, c->Class(), c->enabled_);
    clone->source_ = c->source_;
    components.emplace_back(c.get(), clone);
  }
  for (const GameObject* child : original.children_) CloneSubtree(*child, &copy, objects, components, root);
}

GameObject& World::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                               GameObject* parent) {
  std::vector<std::pair<const GameObject*, GameObject*>> objects;
  std::vector<std::pair<const Component*, Component*>> components;
  GameObject* root = nullptr;
  CloneSubtree(original, parent, objects, components, &root);

  CloneMapImpl map;
  for (auto& [from, to] : objects) map.objects.emplace(from, to);
  for (auto& [from, to] : components) map.components.emplace(from, to);
  // Done when the whole copy exists, since a field may refer to an object or component that comes
  // later in the subtree.
  for (auto& [from, to] : components)
    for (const FieldInfo& field : from->Class().fields) field.ops->Copy(field.access(*to), field.Address(*from), map);

  // Placed before activation, so that OnCreated and OnActivated already see the final position and
  // rotation.
  root->SetPosition(position);
  root->SetRotation(rotation);
  if (root->activeSelf_ && (parent ? parent->activeInHierarchy_ : !root->template_)) ActivateSubtree(*root);
  return *root;
}

GameObject& World::Instantiate(const GameObject& original, const GameObject& placement, GameObject* parent) {
  return Instantiate(original, placement.Position(), placement.Rotation(), parent);
}

void World::Destroy(GameObject& object, double delay) {
  if (delay > 0.0) {
    // Holds a handle, because the object may be gone by the time the delay is over. The delay
    // counts in scaled time.
    delayedDestroys_.push_back({time_.time + delay, ObjectRef(&object)});
    return;
  }
  // Keeps an object from being queued twice. It stays alive and active until FlushDestroys gets to
  // it.
  if (object.pendingDestroy_) return;
  object.pendingDestroy_ = true;
  destroyQueue_.push_back(ObjectRef(&object));
}

void World::FlushDestroys() {
  if (!delayedDestroys_.empty()) {
    std::vector<DelayedDestroy> keep;
    for (const DelayedDestroy& d : delayedDestroys_) {
      // Destroy without a delay only puts the object in the queue, so it does not touch the list
      // being walked here, and the rounds below take it in the same flush.
      if (d.due > time_.time + kTimeEpsilon) keep.push_back(d);
      else if (GameObject* o = d.object.Get()) Destroy(*o);
    }
    delayedDestroys_.swap(keep);
  }
  // Deactivation hooks of destroyed objects may destroy more; those go too, up to
  // a bound: hooks that keep destroying what they make are a fault, and what is
  // left waits for the next frame.
  constexpr int kRounds = 64;
  for (int round = 0; round < kRounds && !destroyQueue_.empty(); ++round) {
    std::vector<ObjectRef> queue;
    // Objects destroyed by the hooks of this round go into the emptied member and make up the next
    // round. One that already went with its parent gives null and is passed over.
    queue.swap(destroyQueue_);
    for (const ObjectRef& ref : queue)
      if (GameObject* o = ref.Get()) DestroyNow(*o);
  }
  if (!destroyQueue_.empty()) {
    constexpr std::size_t kNamed = 5;
    std::string names;
    // The message stays short however much is queued: with 12 left it names up to five and ends in
    // "and 7 more".
    for (std::size_t i = 0; i < destroyQueue_.size() && i < kNamed; ++i)
      if (GameObject* o = destroyQueue_[i].Get()) names += (names.empty() ? "" : ", ") + o->Path();
    if (destroyQueue_.size() > kNamed) names += fmt::format(" and {} more", destroyQueue_.size() - kNamed);
    ReportFault(
        fmt::format("destroys still queued after {} rounds of deactivation hooks destroying more: {}", kRounds, names));
  }
  // Gaps are closed once after the rounds, not at each destroy. The order of the entries is kept,
  // and the positions stored in the components are written anew, since DestroyNow relies on them.
  if (hookOrderHasHoles_) {
    hookOrder_.erase(std::remove(hookOrder_.begin(), hookOrder_.end(), nullptr), hookOrder_.end());
    for (std::size_t i = 0; i < hookOrder_.size(); ++i) hookOrder_[i]->hookIndex_ = i;
    for (int h = 0; h < kFrameHookLists; ++h) {
      std::vector<FrameHookEntry>& list = frameHookLists_[h];
      std::erase_if(list, [](const FrameHookEntry& e) { return !e.component; });
      for (std::size_t i = 0; i < list.size(); ++i) list[i].component->frameHookIndex_[h] = i;
    }
    hookOrderHasHoles_ = false;
  }
}

void World::DestroyNow(GameObject& object) {
  // Runs the deactivation hooks while the whole subtree is still alive and linked, so they can
  // reach parents, children and other components.
  DeactivateSubtree(object);
  Unlink(object);
  // The list grows while it is walked, which brings in all descendants without recursion, parents
  // before children.
  std::vector<GameObject*> subtree{&object};
  for (std::size_t i = 0; i < subtree.size(); ++i)
    for (GameObject* child : subtree[i]->children_) subtree.push_back(child);
  for (GameObject* o : subtree) {
    for (const auto& c : o->components_) {
      // Needed besides the stop in DeactivateSubtree, which returns early for an object that was
      // inactive already.
      sequences_.StopFor(*c);
      if (!c->inTemplate_) {
        assert(hookOrder_[c->hookIndex_] == c.get());
        hookOrder_[c->hookIndex_] = nullptr;
        for (int h = 0; h < kFrameHookLists; ++h)
          if (c->Class().frameHooks & kFrameHookBits[h]) {
            FrameHookEntry& entry = frameHookLists_[h][c->frameHookIndex_[h]];
            assert(entry.component == c.get());
            entry = {nullptr, nullptr, false};
          }
        hookOrderHasHoles_ = true;
      }
      componentSlots_.Erase(c->slot_);
    }
  }
  // A second pass, so that the components of the whole subtree have lost their slots before any
  // memory is released. A destructor then cannot reach a half-destroyed component through a
  // handle. The slot is read first because the reset deletes the object.
  for (GameObject* o : subtree) {
    const std::uint32_t slot = o->slot_;
    objectSlots_.Erase(slot);
    owned_[slot].reset();
  }
}

// Looks at top-level templates only, not at objects inside them; the first of several with the
// same name wins.
GameObject* World::FindTemplate(std::string_view name) const {
  for (GameObject* t : templates_)
    if (t->name == name) return t;
  return nullptr;
}

namespace {
// Scene order: each object before its children, siblings in order. Recursive, so
// a look-up made every frame allocates nothing.
// Only among objects active in the hierarchy, the subtree of an inactive one is
// passed over: nothing below it is active.
template <bool kActiveOnly = false, class F>
GameObject* FindDepthFirst(const ObjectList& level, F& match) {
  // A match that returns false throughout turns the search into a walk over the whole scene, which
  // FindAllWithTag and AllObjects use to collect objects.
  for (GameObject* o : level) {
    if (kActiveOnly && !o->ActiveInHierarchy()) continue;
    if (match(*o)) return o;
    if (GameObject* found = FindDepthFirst<kActiveOnly>(o->Children(), match)) return found;
  }
  return nullptr;
}
}  // namespace

template <class F>
GameObject* World::FindActiveInScene(F& match) const {
  if (deactivating_ == 0) return FindDepthFirst<true>(roots_, match);
  // While a subtree is being switched off, the hooks it runs may see objects
  // still flagged active under one that no longer is.
  auto activeMatch = [&](const GameObject& o) { return o.ActiveInHierarchy() && match(o); };
  return FindDepthFirst(roots_, activeMatch);
}

GameObject* World::Find(std::string_view name) const {
  auto match = [&](const GameObject& o) { return o.name == name; };
  return FindActiveInScene(match);
}

// Adds an entry for a tag not asked for before, with nothing known yet. Forgetting only clears the
// flags and leaves the entry, so the list grows with the number of different tags asked for.
World::TagLookup& World::LookupOf(std::string_view tag) const {
  for (TagLookup& lookup : tagLookups_)
    if (lookup.tag == tag) return lookup;
  TagLookup& added = tagLookups_.emplace_back();
  added.tag = tag;
  return added;
}

void World::ForgetTagLookup(std::string_view tag) {
  for (TagLookup& lookup : tagLookups_)
    if (lookup.tag == tag) {
      lookup.firstKnown = lookup.allKnown = false;
      return;
    }
}

// For changes that may touch many tags at once, such as taking a whole subtree out of its parent's
// list.
void World::ForgetTagLookups() {
  for (TagLookup& lookup : tagLookups_) lookup.firstKnown = lookup.allKnown = false;
}

void World::OnTagChanged(std::string_view before, std::string_view after) {
  // Both answers change: the object leaves those of the old tag and joins those of the new one.
  ForgetTagLookup(before);
  ForgetTagLookup(after);
}

ObjectTag& ObjectTag::operator=(std::string_view value) {
  if (value_ == value) return *this;
  // The look-ups by tag pass over objects not active in the hierarchy.
  if (owner_->ActiveInHierarchy()) owner_->world().OnTagChanged(value_, value);
  value_ = value;
  return *this;
}

std::ostream& operator<<(std::ostream& out, const ObjectTag& tag) { return out << tag.value_; }

// The answers are kept only outside a switch-off: during one the walk differs
// from the one that kept them.
GameObject* World::FindWithTag(std::string_view tag) const {
  auto match = [&](const GameObject& o) { return o.tag == tag; };
  if (deactivating_ > 0) return FindActiveInScene(match);
  TagLookup& lookup = LookupOf(tag);
  // That no object has the tag is remembered as well: first is then null and firstKnown is set, so
  // repeated misses do not walk the scene again.
  if (!lookup.firstKnown) {
    lookup.first = FindActiveInScene(match);
    lookup.firstKnown = true;
  }
  return lookup.first;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto match = [&](const GameObject& o) {
    if (o.tag == tag) out.push_back(const_cast<GameObject*>(&o));
    return false;
  };
  if (deactivating_ > 0) {
    FindActiveInScene(match);
    return out;
  }
  TagLookup& lookup = LookupOf(tag);
  if (!lookup.allKnown) {
    FindActiveInScene(match);
    // A full walk goes in scene order, so its first hit also answers FindWithTag.
    lookup.first = out.empty() ? nullptr : out.front();
    lookup.all = std::move(out);
    lookup.firstKnown = lookup.allKnown = true;
  }
  return lookup.all;
}

GameObject* World::FindActive(const std::function<bool(const GameObject&)>& match) const {
  return FindActiveInScene(match);
}

// Includes inactive objects but no templates, since the walk starts from roots_. The reserve is an
// upper bound, as owned_ also counts templates and empty places.
std::vector<GameObject*> World::AllObjects() const {
  std::vector<GameObject*> out;
  out.reserve(owned_.size());
  auto match = [&](const GameObject& o) {
    out.push_back(const_cast<GameObject*>(&o));
    return false;
  };
  FindDepthFirst(roots_, match);
  return out;
}

namespace {

// Walks `relative` down from the objects of `top` (the children of `parent`, or a
// top level when it is null); `prefix` is how much of `whole` came before it.
PathWalk WalkFrom(const ObjectList& top, const GameObject* parent, std::string_view whole, std::size_t prefix) {
  // For "/Level/Enemy" with a prefix of 1, the first segment is "Level" and the walk goes on at 7
  // with "Enemy". If that child does not exist, missing is "Enemy", reached is "/Level" and among
  // is the list of Level's children, so a caller can say where the path broke off.
  PathWalk walk;
  walk.parent = parent;
  const ObjectList* level = &top;
  std::size_t at = prefix;
  while (true) {
    const std::size_t slash = whole.find('/', at);
    const std::string_view segment = whole.substr(at, slash == std::string_view::npos ? slash : slash - at);
    GameObject* found = nullptr;
    // The first sibling of that name is taken for good: if a later one of the same name holds the
    // rest of the path, the walk still ends as missing.
    for (GameObject* o : *level)
      if (o->name == segment) {
        found = o;
        break;
      }
    if (!found) {
      walk.missing = segment;
      walk.reached = at > prefix ? whole.substr(0, at - 1) : std::string_view();
      walk.among = level;
      return walk;
    }
    if (slash == std::string_view::npos) {
      walk.found = found;
      return walk;
    }
    at = slash + 1;
    walk.parent = found;
    level = &found->Children();
  }
}

}  // namespace

PathWalk World::WalkPath(std::string_view path) const {
  // A leading slash starts at the scene's top level and a dollar sign at the templates. Any other
  // start gives an empty walk. Inactive objects are found like active ones.
  if (path.empty() || (path.front() != '/' && path.front() != '$')) return {};
  return WalkFrom(path.front() == '/' ? roots_ : templates_, nullptr, path, 1);
}

PathWalk World::WalkPath(const GameObject& from, std::string_view relative) {
  return WalkFrom(from.Children(), &from, relative, 0);
}

Component* World::FindComponent(const ClassInfo& cls, bool includeInactive) const {
  // Goes by the order in which components were attached, not by scene order. Destroyed ones leave
  // nulls until FlushDestroys closes the gaps, hence the test for null.
  for (Component* c : hookOrder_) {
    if (!c || (!includeInactive && !c->object_->activeInHierarchy_)) continue;
    if (c->Class().IsA(cls)) return c;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Named methods, scheduled calls, sequences

void World::Invoke(Component& target, const MethodInfo& method, const MethodArg& arg) {
  const ArgKind given = ArgKindOf(arg);
  // The kinds must be equal, nothing is converted. A mismatch is reported and the method does not
  // run.
  if (given != method.arg) {
    ReportFault(fmt::format("{}.{} takes {} but was called with {}", target.Class().name, method.name,
                            ArgKindName(method.arg), ArgKindName(given)));
    return;
  }
  if (invokeObserver_) invokeObserver_(target, method);
  Guarded(target, method.name, [&] { method.invoke(target, arg); });
}

bool World::InvokeByName(Component& target, std::string_view method, const MethodArg& arg) {
  // A method that takes this kind of argument is preferred. The result tells only that a method of
  // the name was found: it is true even when Invoke then reports a mismatch.
  const MethodInfo* m = target.Class().FindMethod(method, ArgKindOf(arg));
  if (!m) m = target.Class().FindMethod(method);  // Invoke reports the argument's kind
  if (!m) {
    ReportFault(fmt::format("class {} has no method '{}'", target.Class().name, method));
    return false;
  }
  Invoke(target, *m, arg);
  return true;
}

void World::ScheduleCall(Component& target, std::string_view method, double seconds) {
  const MethodInfo* m = target.Class().FindMethod(method);
  if (!m) {
    ReportFault(fmt::format("ScheduleCall: class {} has no method '{}'", target.Class().name, method));
    return;
  }
  // Checked when the call is scheduled, so the report comes while the caller that asked for it is
  // still running.
  if (m->arg != ArgKind::None) {
    ReportFault(fmt::format("ScheduleCall: {}.{} takes an argument", target.Class().name, method));
    return;
  }
  scheduler_.Add(target, *m, time_.time + seconds);
}

void World::CancelScheduledCalls(const Component& target) { scheduler_.CancelFor(target); }

void World::StartSequence(Component& owner, Sequence sequence) {
  // Switching an object off stops its sequences, so one started on an inactive object would slip
  // past that stop. The refusal is logged and does not count as a fault.
  if (!owner.object_->activeInHierarchy_) {
    Log(fmt::format("sequence of {} on {} not started: the object is inactive", owner.Class().name,
                    owner.object_->Path()));
    return;
  }
  sequences_.Start(*this, owner, std::move(sequence));
}

void World::StopSequences(const Component& owner) { sequences_.StopFor(owner); }

// ---------------------------------------------------------------------------
// Scenes

bool World::LoadScene(std::string_view name) {
  if (!options_.scenes) {
    ReportFault(fmt::format("cannot load scene '{}': no scene files", name));
    return false;
  }
  try {
    const StatsPhase phase(stats_, RunStats::kParse);  // a scene not read yet is read here
    // Only notes the scene; the present one runs on until the frame ends. A later request in the
    // same frame replaces this one, while one that fails to load leaves the earlier request
    // standing.
    pendingScene_ = options_.scenes->Get(name);
    return true;
  } catch (const std::exception& e) {
    ReportFault(e.what());
    return false;
  }
}

bool World::LoadScene(int buildPosition) {
  if (!options_.scenes) {
    ReportFault(fmt::format("cannot load scene at build position {}: no scene files", buildPosition));
    return false;
  }
  const std::string* name = options_.scenes->NameAt(buildPosition);
  if (!name) {
    ReportFault(fmt::format("no scene at build position {}", buildPosition));
    return false;
  }
  return LoadScene(*name);
}

bool World::LoadSceneNow(std::string_view name) {
  assert(!inFrame_ && "LoadSceneNow inside a frame: hooks load scenes with LoadScene");
  if (!LoadScene(name)) return false;
  ApplyPendingScene();
  return true;
}

void World::ApplyPendingScene() {
  if (!pendingScene_) return;
  // Moved out and cleared before the build, so that a LoadScene called by a hook of the new scene
  // stays pending and is not wiped afterwards.
  std::shared_ptr<const SceneData> data = std::move(pendingScene_);
  pendingScene_.reset();
  StartScene(std::move(data));
}

void World::StartScene(std::shared_ptr<const SceneData> data) {
  BuildScene(*data);
  // Set after the build, because BuildScene unloads the old scene and that clears this member. The
  // parameter keeps the data alive in the meantime, even when the same scene is loaded again.
  runningScene_ = std::move(data);
}

namespace {
void PrefetchBlock(const void* block, std::size_t size) {
  // One hint for each 64 bytes, a common cache line size. A prefetch changes no results.
  for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(static_cast<const char*>(block) + at);
}
}  // namespace

void World::DestroyOwned() {
  // By the end of a scene its objects lie cold in memory. Each is fetched a few
  // places ahead of its destruction, and its components one place ahead, so that
  // their misses overlap instead of each waiting in turn.
  constexpr std::size_t kAhead = 4;
  const std::size_t n = owned_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n && owned_[i + kAhead]) PrefetchBlock(owned_[i + kAhead].get(), sizeof(GameObject));
    if (i + 1 < n && owned_[i + 1])
      for (const auto& c : owned_[i + 1]->components_) __builtin_prefetch(c.get());
    owned_[i].reset();
  }
  owned_.clear();
}

void World::UnloadScene(bool reuseSlots) {
  // Everything that refers to objects is emptied before the objects go. Services are told while
  // the objects still exist. No OnDeactivated runs for an unload; components see only their
  // destructors.
  scheduler_.Clear();
  sequences_.Clear();
  delayedDestroys_.clear();
  destroyQueue_.clear();
  pendingFirstFrame_.clear();
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->SceneUnloaded();
  hookOrder_.clear();
  for (std::vector<FrameHookEntry>& list : frameHookLists_) list.clear();
  hookOrderHasHoles_ = false;
  ForgetTagLookups();
  roots_.clear();
  templates_.clear();
  if (reuseSlots) {
    // Each slot is freed singly so that its generation goes up: handles kept from the old scene
    // then give null instead of an object of the next scene in the same slot.
    for (const auto& object : owned_) {
      if (!object) continue;
      for (const auto& c : object->components_) componentSlots_.Erase(c->slot_);
      objectSlots_.Erase(object->slot_);
    }
    for (std::uint32_t s = 0; s < materialSlots_.slots.size(); ++s)
      if (materialSlots_.slots[s].ptr) materialSlots_.Erase(s);
  } else {
    // The world ends: its handles can never resolve again, so the slots go whole
    // instead of one by one (which reads every object and component once more).
    objectSlots_ = {};
    componentSlots_ = {};
    materialSlots_ = {};
  }
  // Comes after the slots are emptied, so handles looked up in destructors find nothing. The
  // source files go later still, because objects and components hold plain pointers to them.
  DestroyOwned();
  sourceFiles_.clear();
  materials_.clear();
  runningScene_.reset();
  sceneName_.clear();
  sceneFile_.clear();
  sceneBuildPosition_ = -1;
}

namespace {
// Keeps the files that the source places of a scene's entries name, each once.
// A file met lately is known by its slot in `recent_` (a hash of its address):
// the entries of a scene name a few dozen files, in no order that a single last
// file would catch.
class SourceFileKeeper {
 public:
  explicit SourceFileKeeper(std::vector<std::shared_ptr<const std::string>>& kept) : kept_(kept) {}
  HeldSource Hold(const SourcePlace& place) {
    const std::string* file = place.file.get();
    if (file) {
      const std::uint64_t key = reinterpret_cast<std::uintptr_t>(file);
      // The top 6 bits of the product give a slot from 0 to 63. Two files that share a slot only
      // push each other out of it; the search below still keeps each file once.
      const std::size_t slot = key * 0x9E3779B97F4A7C15u >> (64 - kBits);
      if (recent_[slot] != file) {
        recent_[slot] = file;
        if (std::find(kept_.begin(), kept_.end(), place.file) == kept_.end()) kept_.push_back(place.file);
      }
    }
    // The plain pointer is valid as long as the world keeps the file in its list, which is until
    // the next unload.
    return {file, place.mark};
  }

 private:
  static constexpr int kBits = 6;
  std::vector<std::shared_ptr<const std::string>>& kept_;
  std::array<const std::string*, std::size_t{1} << kBits> recent_{};
};

class SceneLinks final : public LinkTable {
 public:
  std::vector<GameObject*> objects;
  std::vector<MaterialRef> materials;
  // Links are positions in the scene's object list, so objects must be filled in exactly that
  // order. A null link gives null; other indices are not checked.
  GameObject* Object(ObjectLink link) const override { return link.IsNull() ? nullptr : objects[link.index]; }
  MaterialRef Material(int index) const override { return materials[index]; }
};
}  // namespace

void World::BuildScene(const SceneData& scene) {
  assert(!inFrame_ && "BuildScene inside a frame: hooks load scenes with LoadScene");
  UnloadScene();
  sceneName_ = scene.name;
  sceneFile_ = scene.file;
  sceneBuildPosition_ = scene.buildPosition;

  SceneLinks links;
  // Materials are made first and in file order, because the fields assigned later name them by
  // index.
  for (const Material& m : scene.materials) links.materials.push_back(AddMaterial(m));
  std::size_t components = 0;
  for (const ObjectData& data : scene.objects) components += data.components.size();
  links.objects.reserve(scene.objects.size());
  objectSlots_.Reserve(scene.objects.size());
  componentSlots_.Reserve(components);
  owned_.reserve(owned_.size() + scene.objects.size());
  // Each object with its components, in one pass over the scene's data; the
  // fields after, when every object they may refer to is made.
  std::vector<std::pair<Component*, const ComponentData*>> built;
  built.reserve(components);
  SourceFileKeeper sources(sourceFiles_);
  for (const ObjectData& data : scene.objects) {
    std::unique_ptr<GameObject> fresh = NewObject(data.name, data.tag);
    ReserveAsGrown(fresh->children_, data.children.size());
    ReserveAsGrown(fresh->components_, data.components.size());
    fresh->layer = data.layer;
    fresh->activeSelf_ = data.active;
    fresh->localPosition_ = data.position;
    fresh->localRotation_ = data.rotation;
    fresh->rect = data.rect;
    fresh->template_ = data.inTemplate;
    fresh->source_ = sources.Hold(data.source);
    // A parent has to stand before its children in the scene data, since its entry in
    // links.objects must exist by now. A negative index means top level.
    GameObject& object = Adopt(std::move(fresh), data.parent < 0 ? nullptr : links.objects[data.parent]);
    links.objects.push_back(&object);
    for (const ComponentData& cd : data.components) {
      Component* c = Attach(object, *cd.cls, cd.enabled);
      c->source_ = sources.Hold(cd.source);
      // Points into the scene data, which does not change and outlives this call.
      built.emplace_back(c, &cd);
    }
  }
  for (auto& [c, cd] : built)
    for (const auto& [field, value] : cd->fields) field->ops->Assign(field->access(*c), value, links);

  // Traced before activation, so that whatever the first hooks cause comes after the scene event.
  Trace(TraceKind::SceneLoad, sceneName_);
  // A copy, because the hooks run by activation may add or move top-level objects and so change
  // roots_. Objects made by those hooks are activated where they are made, not by this loop.
  const ObjectList roots = roots_;
  for (GameObject* root : roots)
    if (root->activeSelf_ && ObjectRef(root).Get()) ActivateSubtree(*root);
}

// Turns the plain pointer back into a shared one by searching the kept files, so the result stays
// valid after an unload.
SourcePlace World::SourcePlaceOf(const HeldSource& held) const {
  for (const auto& file : sourceFiles_)
    if (file.get() == held.file) return {file, held.mark};
  assert(!held.file && "a source file the world does not keep");
  return {nullptr, held.mark};
}

// ---------------------------------------------------------------------------
// Materials

MaterialRef World::AddMaterial(Material material) {
  // Allocated singly, so the pointer in the slot table stays valid when materials_ grows.
  auto owned = std::make_unique<Material>(std::move(material));
  std::uint32_t generation = 0;
  const std::uint32_t slot = materialSlots_.Insert(owned.get(), generation);
  materials_.push_back(std::move(owned));
  return MaterialRef(HandleBits{id_, slot, generation});
}

Material* World::GetMaterial(const HandleBits& bits) const {
  // Slot numbers repeat between worlds, so without this test a handle of another world could find
  // an unrelated material here.
  if (bits.world != id_) return nullptr;
  return materialSlots_.Get(bits.slot, bits.generation);
}

Material* World::FindMaterial(std::string_view name) const {
  for (const auto& m : materials_)
    if (m->name == name) return m.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Randomness, trace, faults

int World::RandomRange(int minInclusive, int maxExclusive) {
  // The upper bound is left out: 0 and 3 give 0, 1 or 2. An empty range returns the minimum
  // without drawing, so it does not shift the numbers that follow.
  if (maxExclusive <= minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(rng_->engine);
}

float World::RandomRange(float minInclusive, float maxInclusive) {
  if (maxInclusive <= minInclusive) return minInclusive;
  return std::uniform_real_distribution<float>(minInclusive, maxInclusive)(rng_->engine);
}

void World::Trace(TraceKind kind, std::string text) {
  if (trace_) trace_(TraceEvent{kind, std::move(text), frame_, time_.unscaledTime});
}

void World::ReportFault(const std::string& message) {
  // Counted whether or not anyone traces; the error stream is used only when no sink would get the
  // message.
  ++faults_;
  if (trace_) Trace(TraceKind::Fault, message);
  else std::fprintf(stderr, "scene data fault: %s\n", message.c_str());
}

namespace {
std::string SceneLabel(const std::string& name, const std::string& file) {
  // Gives "Level" in quotes followed by its file in brackets, or "(no scene)" when no name is set,
  // as after an unload.
  std::string scene = name.empty() ? std::string("(no scene)") : fmt::format("\"{}\"", name);
  if (!file.empty()) scene += fmt::format(" ({})", file);
  return scene;
}

// "/Level/Enemy (scenes/Level.yaml:12), component Fighter (scenes/parts/Kit.yaml:40)":
// the places to edit, an included file's when the entry is written there.
std::string WhereWritten(const Component& c) {
  std::string out = c.gameObject().Path();
  if (const std::string place = c.gameObject().Source().Describe(); !place.empty()) out += " (" + place + ")";
  out += ", component " + c.Class().name;
  if (const std::string place = c.Source().Describe(); !place.empty()) out += " (" + place + ")";
  return out;
}
}  // namespace

// For faults that can name the field at fault; the overload below takes other exceptions, of which
// only the text is known. Both end in the counting overload above.
void World::ReportFault(const Component& where, std::string_view hook, const std::string& field,
                        const std::string& what) {
  ReportFault(fmt::format("scene {}: object {}, field \"{}\": {} (in {})", SceneLabel(sceneName_, sceneFile_),
                          WhereWritten(where), field, what, hook));
}

void World::ReportFault(const Component& where, std::string_view hook, const std::string& what) {
  ReportFault(fmt::format("scene {}: object {}: {} threw: {}", SceneLabel(sceneName_, sceneFile_), WhereWritten(where),
                          hook, what));
}

}  // namespace cb
