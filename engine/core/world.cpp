#include "engine/core/world.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine {

std::size_t detail::newSystemKind() {
    static constinit std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- frame lists

namespace {
// The hooks of a component whose class the world was not told: through the virtual call.
const detail::HookThunks kVirtualHooks{[](Component& c) { c.fixedUpdate(); }, [](Component& c) { c.update(); },
                                       [](Component& c) { c.lateUpdate(); }};
}  // namespace

std::uint64_t World::FrameItem::serial() const { return component->serial_; }

void World::FrameList::insert(Component* c, detail::HookThunk run) {
    // Nearly always the newest component, so it goes last.
    const std::uint64_t serial = c->serial_;
    if (items.empty() || items.back().serial() < serial) {
        items.push_back({c, run});
        return;
    }
    const auto at = std::lower_bound(items.begin(), items.end(), serial,
                                     [](const FrameItem& x, std::uint64_t s) { return x.serial() < s; });
    const auto index = static_cast<std::size_t>(at - items.begin());
    items.insert(at, FrameItem{c, run});
    if (index < next) ++next;  // joined behind a walk: it waits for the next one
}

template <class Gone>
void World::FrameList::compact(std::uint8_t kind, Gone&& gone) {
    std::size_t kept = 0, walk = next;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Component* c = items[i].component;
        if (gone(*c)) {
            c->listed_ = static_cast<std::uint8_t>(c->listed_ & ~kind);
            if (i < next) --walk;
            continue;
        }
        items[kept++] = items[i];
    }
    items.resize(kept);
    next = walk;
    stale = false;
}

void World::listLive(Component& c) {
    const auto join = [&](FrameList& list, std::uint8_t kind, detail::HookThunk run) {
        if (c.listed_ & kind) return;
        list.insert(&c, run);
        ++listChanges_;
        c.listed_ = static_cast<std::uint8_t>(c.listed_ | kind);
    };
    const detail::HookThunks* known = detail::hookThunksOfKind(c.kind_);
    const detail::HookThunks& thunks = known ? *known : kVirtualHooks;
    if (c.frameHooks_ & detail::kHookFixedUpdate) join(fixedList_, kListFixed, thunks.fixedUpdate);
    if (c.frameHooks_ & detail::kHookUpdate) join(updateList_, kListUpdate, thunks.update);
    if (c.frameHooks_ & detail::kHookLateUpdate) join(lateList_, kListLate, thunks.lateUpdate);
    if (!c.started_) join(startList_, kListStart, nullptr);
}

void World::noteNotLive(Component& c) {
    if (c.listed_ & kListFixed) fixedList_.stale = true;
    if (c.listed_ & kListUpdate) updateList_.stale = true;
    if (c.listed_ & kListLate) lateList_.stale = true;
    if (c.listed_ & kListStart) startList_.stale = true;
}

void World::compactLists() {
    const auto notLive = [](const Component& c) { return !c.live_ || c.destroying_; };
    if (fixedList_.stale || updateList_.stale || lateList_.stale || startList_.stale) ++listChanges_;
    if (fixedList_.stale) fixedList_.compact(kListFixed, notLive);
    if (updateList_.stale) updateList_.compact(kListUpdate, notLive);
    if (lateList_.stale) lateList_.compact(kListLate, notLive);
    if (startList_.stale)
        startList_.compact(kListStart, [&](const Component& c) { return c.started_ || notLive(c); });
}

// Visits, in creation order, the components of `list` and the ones waiting for their start that
// existed when the phase began: start first if it has not run, then the hook. A component that
// joins a list behind the walk's position waits for the next phase, as one the walk has passed.
// The frame's WorldScope is current throughout.
void World::runPhase(FrameList& list, const char* name) {
    const std::uint64_t bound = nextComponentSerial_;
    compactLists();
    list.next = 0;
    startList_.next = 0;
    std::uint64_t at = 0;  // the serial of the component the walk has reached
    const auto visit = [&](Component& c, detail::HookThunk run) {
        if (!c.live_ || c.destroying_) return;
        if (!c.started_) runStart(c);
        if (c.live_ && !c.destroying_) guarded(c, name, [&c, run] { run(c); });
    };
    for (;;) {
        // The plain walk: the hooks of the components before the first one that waits for its
        // start (or the first made during this phase). Its place is kept here and handed to the
        // list before each hook; when a hook made components join or leave a list, everything is
        // looked at again.
        while (startList_.next < startList_.items.size() && startList_.items[startList_.next].serial() <= at)
            ++startList_.next;
        std::uint64_t limit = bound;
        if (startList_.next < startList_.items.size())
            limit = std::min(limit, startList_.items[startList_.next].serial());
        std::size_t i = list.next;
        while (i < list.items.size() && list.items[i].serial() <= at) ++i;  // joined behind the walk
        const FrameItem* const items = list.items.data();
        const std::size_t count = list.items.size();
        // Where it stops: the first item at or past the limit; mostly the end of the list.
        const std::size_t end =
            i == count || items[count - 1].serial() < limit
                ? count
                : static_cast<std::size_t>(
                      std::lower_bound(items + i, items + count, limit,
                                       [](const FrameItem& x, std::uint64_t s) { return x.serial() < s; }) -
                      items);
        const std::uint64_t changes = listChanges_;
        // One item: true when its hook made components join or leave a list.
        const auto step = [&](std::size_t index) __attribute__((always_inline)) {
            const FrameItem& item = items[index];
            Component& c = *item.component;
            const detail::HookThunk run = item.run;
            at = c.serial_;  // on the line the hook reads anyway, and read before the hook may free it
            list.next = index + 1;
            // Nearly always live, started and staying: the three flags tested together.
            if (c.live_ & c.started_ & !c.destroying_)
                guarded(c, name, [&c, run] { run(c); });
            else
                visit(c, run);
            return listChanges_ != changes;
        };
        // Fetch a few components ahead, whatever the list's length (the list says where they
        // are, not what they hold): even a walk that fits the caches waits on each one otherwise.
        // The items far enough from the end fetch without a test; the last few fetch nothing.
        constexpr std::size_t kAhead = 16;
        const std::size_t fetchUntil = end > kAhead ? end - kAhead : 0;
        bool changed = false;
        while (i < fetchUntil) {
            __builtin_prefetch(&items[i + kAhead].component->live_);
            if (step(i++)) {
                changed = true;
                break;
            }
        }
        if (!changed)
            while (i < end)
                if (step(i++)) {
                    changed = true;
                    break;
                }
        if (changed) continue;
        list.next = i;
        if (limit == bound && (i == count || items[i].serial() >= bound)) return;
        // The next component of either list, in creation order; starts first.
        const auto peek = [&](FrameList& l) -> const FrameItem* {
            while (l.next < l.items.size()) {
                const std::uint64_t serial = l.items[l.next].serial();
                if (serial >= bound) return nullptr;
                if (serial > at) return &l.items[l.next];
                ++l.next;
            }
            return nullptr;
        };
        const FrameItem* h = peek(list);
        const FrameItem* s = peek(startList_);
        const std::uint64_t hSerial = h ? h->serial() : 0;
        const std::uint64_t sSerial = s ? s->serial() : 0;
        if (!h && !s) return;
        if (s && (!h || sSerial < hSerial)) {
            Component& c = *s->component;
            at = sSerial;
            ++startList_.next;
            if (c.live_ && !c.destroying_) runStart(c);
            continue;
        }
        Component& c = *h->component;
        const detail::HookThunk run = h->run;
        at = hSerial;
        ++list.next;
        if (s && sSerial == at) ++startList_.next;
        visit(c, run);
    }
}

// ---------------------------------------------------------------- main-thread queue

void MainThreadQueue::post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    posted_.store(true, std::memory_order_release);
}

std::vector<std::function<void()>> MainThreadQueue::take() {
    if (!posted_.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex_);
    posted_.store(false, std::memory_order_relaxed);
    return std::exchange(work_, {});
}

// ---------------------------------------------------------------- world

World::World(WorldOptions options)
    : clock_(options.clock ? std::move(options.clock) : std::make_unique<VirtualClock>()),
      prefs_(options.prefs ? std::move(options.prefs) : std::make_shared<MemoryPrefs>()),
      maxFrameDelta_(options.maxFrameDelta),
      maxFixedSteps_(options.maxFixedStepsPerFrame),
      random_(options.seed),
      routines_(time_, [](const Component* owner, const std::string& what) {
          Debug::logError(fmt::format("Exception in a routine of {} on \"{}\": {}", owner->typeName(), owner->name(),
                                      what));
      }) {
    virtualClock_ = dynamic_cast<VirtualClock*>(clock_.get());
    // Room for the systems a scene makes, so one made during a frame does not grow these.
    constexpr std::size_t kSystemsExpected = 16;
    for (auto* list : {&fixedSystems_, &animateSystems_, &endFrameSystems_}) list->reserve(kSystemsExpected);
    // Room for a scene's timed calls and for a long transcript line, so a match's first frames,
    // when the calls are first set and the first lines told, do not grow them. An opponent that
    // has punched sets its regain call again every frame until it fires, up to three seconds
    // later: at 60 frames a second that alone is some 120 calls waiting at once.
    timers_.reserve(256);
    line_.reserve(256);
    lastClock_ = clock_->now();
}

World::~World() {
    WorldScope scope(*this);
    tearingDown_ = true;
    for (const auto& o : objects_)
        if (!o->transform_.parent_) markDestroy(*o);
    flushDestroys();
    forgetScopes();
}

// ---- objects

GameObject* World::createObject(std::string name, GameObject* parent) {
    auto o = std::make_shared<GameObject>(*this, std::move(name));
    adopt(o, parent);
    return o.get();
}

void World::adopt(const std::shared_ptr<GameObject>& o, GameObject* parent) {
    o->serial_ = nextObjectSerial_++;
    objects_.push_back(o);
    byName_[o->name_].push_back(o.get());  // the newest, so last
    ++namesVersion_;
    if (buildDepth_ > 0) {
        o->constructing_ = true;
        constructing_.push_back(o.get());
    }
    if (parent) {
        o->transform_.parent_ = &parent->transform_;
        parent->transform_.children_.push_back(&o->transform_);
        hierarchyChanged();
    }
    refreshActivation(*o);
}

GameObject* World::instantiate(const Prefab& prefab, GameObject* parent) {
    GameObject* made = nullptr;
    build([&] {
        made = createObject(prefab.name + "(Clone)", parent);
        if (prefab.build) prefab.build(*made);
    });
    return made;
}

void World::build(const std::function<void()>& fn) {
    WorldScope scope(*this);
    ++buildDepth_;
    try {
        fn();
    } catch (...) {
        // What was built before the failure still wakes, as a half-loaded scene would.
        if (--buildDepth_ == 0) wakeBuilt();
        throw;
    }
    if (--buildDepth_ == 0) wakeBuilt();
}

void World::wakeBuilt() {
    // Every object of the build exists with its fields set: now wake them, in creation order.
    const auto made = std::exchange(constructing_, {});
    for (GameObject* o : made) o->constructing_ = false;
    for (GameObject* o : made) {
        if (o->destroying_ || !o->activeInHierarchy_) continue;
        for (std::size_t i = 0; i < o->components_.size(); ++i) activateComponent(*o->components_[i]);
    }
}

void World::attached(Component& c) {
    c.serial_ = nextComponentSerial_++;
    components_.push_back(&c);
    hierarchyChanged();
    activateComponent(c);
}

void World::refreshActivation(GameObject& o) {
    const Transform* parent = o.transform_.parent_;
    const bool active = o.activeSelf_ && (!parent || parent->owner_.activeInHierarchy_) && !o.destroying_;
    if (active == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = active;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (active)
            activateComponent(c);
        else
            deactivateComponent(c);
    }
    // The children as they were (a hook may reparent one), on the stack for the usual few.
    const std::vector<Transform*>& now = o.transform_.children_;
    constexpr std::size_t kOnStack = 32;
    if (now.size() > kOnStack) {
        const auto children = now;
        for (Transform* child : children) refreshActivation(child->owner_);
        return;
    }
    std::array<Transform*, kOnStack> children;
    const std::size_t count = now.size();
    std::copy(now.begin(), now.end(), children.begin());
    for (std::size_t i = 0; i < count; ++i) refreshActivation(children[i]->owner_);
}

void World::activateComponent(Component& c) {
    GameObject& o = *c.object_;
    if (c.destroying_ || o.constructing_ || !o.activeInHierarchy_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        guard(c, "awake", [&] { c.awake(); });
    }
    if (c.enabled_ && !c.live_ && o.activeInHierarchy_ && !c.destroying_) {
        c.live_ = true;
        listLive(c);
        guard(c, "onEnable", [&] { c.onEnable(); });
    }
}

void World::deactivateComponent(Component& c) {
    if (c.live_) {
        c.live_ = false;
        noteNotLive(c);
        guard(c, "onDisable", [&] { c.onDisable(); });
    }
    if (!c.object_->activeInHierarchy_) routines_.stopAll(&c);
}

void World::destroy(GameObject* o, float delay) {
    if (!o || o->destroying_) return;
    if (delay > 0.0f) {
        delayedDestroys_.push_back({o->weak_from_this(), time_.time + delay});
        return;
    }
    markDestroy(*o);
}

void World::destroy(Component* c) {
    if (!c || c->destroying_) return;
    c->destroying_ = true;
    pendingComponents_.push_back(c);
}

void World::markDestroy(GameObject& o) {
    if (o.destroying_) return;
    markSubtree(o);
    pendingObjects_.push_back(&o);
}

void World::markSubtree(GameObject& o) {
    o.destroying_ = true;
    for (const auto& c : o.components_) c->destroying_ = true;
    for (Transform* child : o.transform_.children_) markSubtree(child->owner_);
}

void World::dontDestroyOnLoad(GameObject* o) {
    if (!o) return;
    o->transform_.root()->owner_.survives_ = true;
}

void World::removeComponent(Component& c) {
    if (c.removed_) return;
    c.removed_ = true;
    if (c.live_) {
        c.live_ = false;
        noteNotLive(c);
        guard(c, "onDisable", [&] { c.onDisable(); });
    }
    if (c.awoken_) guard(c, "onDestroy", [&] { c.onDestroy(); });
    for (Press& p : presses_)
        if (p.alive.lock().get() == &c) p.target = nullptr;
}

void World::destroyNow(GameObject& o, std::vector<const Component*>& removed) {
    o.gone_ = true;
    o.activeInHierarchy_ = false;
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        removeComponent(*o.components_[i]);
        removed.push_back(o.components_[i].get());
    }
    const auto children = o.transform_.children_;
    for (Transform* child : children)
        if (!child->owner_.gone_) destroyNow(child->owner_, removed);
    if (Transform* p = o.transform_.parent_) std::erase(p->children_, &o.transform_);
    o.transform_.parent_ = nullptr;
    o.transform_.changed();
    hierarchyChanged();
}

void World::flushDestroys() {
    // The dying stay alive until every hook has run, so hooks may still look at each other; what
    // a hook destroys in turn is served in the next pass. Only the queued objects are visited, and
    // the world's lists are compacted once at the end.
    std::vector<const Component*> removed;
    std::vector<std::shared_ptr<Component>> removedComponents;
    bool objectsGone = false;
    while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
        for (GameObject* o : std::exchange(pendingObjects_, {})) {
            if (o->gone_) continue;
            destroyNow(*o, removed);
            objectsGone = true;
        }
        for (Component* c : std::exchange(pendingComponents_, {})) {
            if (c->removed_) continue;
            removeComponent(*c);
            removed.push_back(c);
            auto& list = c->object_->components_;
            auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
            removedComponents.push_back(std::move(*it));
            list.erase(it);
            hierarchyChanged();  // what is kept of the object's components is looked at again
        }
    }
    if (removed.empty() && !objectsGone) return;

    std::vector<std::shared_ptr<GameObject>> graveyard;
    if (objectsGone) {
        std::size_t kept = 0;
        for (auto& o : objects_) {
            if (o->gone_) {
                forgetName(*o);
                graveyard.push_back(std::move(o));
            } else
                objects_[kept++] = std::move(o);
        }
        objects_.resize(kept);
    }
    std::erase_if(components_, [](const Component* c) { return c->removed_; });
    const auto removedOne = [](const Component& c) { return c.removed_; };
    ++listChanges_;
    fixedList_.compact(kListFixed, removedOne);
    updateList_.compact(kListUpdate, removedOne);
    lateList_.compact(kListLate, removedOne);
    startList_.compact(kListStart, removedOne);
    hierarchyChanged();
    const std::unordered_set<const Component*> owners(removed.begin(), removed.end());
    routines_.stopAll(owners);
    std::erase_if(timers_, [&](const Timer& t) { return t.cancelled || owners.count(t.component) > 0; });
    graveyard.clear();  // Refs to the dead read empty from here on
    removedComponents.clear();
}

void World::forgetName(const GameObject& o) {
    ++namesVersion_;
    const auto named = byName_.find(o.name_);
    if (named == byName_.end()) return;
    std::erase(named->second, &o);
    if (named->second.empty()) byName_.erase(named);
}

void World::renamed(GameObject& o, std::string name) {
    forgetName(o);
    o.name_ = std::move(name);
    std::vector<GameObject*>& same = byName_[o.name_];
    const auto at = std::lower_bound(same.begin(), same.end(), &o,
                                     [](const GameObject* x, const GameObject* y) { return x->serial_ < y->serial_; });
    same.insert(at, &o);
    ++namesVersion_;
}

std::span<GameObject* const> World::objectsNamed(std::string_view name) const {
    const auto named = byName_.find(name);
    if (named == byName_.end()) return {};
    return named->second;
}

GameObject* World::find(std::string_view name) const {
    if (name.find('/') != std::string_view::npos) {
        const auto slash = name.find('/');
        GameObject* root = find(name.substr(0, slash));
        if (!root) return nullptr;
        Transform* t = root->transform().find(name.substr(slash + 1));
        return t && t->gameObject().activeInHierarchy() ? &t->gameObject() : nullptr;
    }
    const auto named = byName_.find(name);
    if (named == byName_.end()) return nullptr;
    for (GameObject* o : named->second)
        if (!o->destroying_ && o->activeInHierarchy_) return o;
    return nullptr;
}

GameObject* World::findIncludingInactive(std::string_view name) const {
    const auto named = byName_.find(name);
    if (named == byName_.end()) return nullptr;
    for (GameObject* o : named->second)
        if (!o->destroying_) return o;
    return nullptr;
}

GameObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroying_ && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

// ---- scenes

void World::registerScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

void World::setBuildList(std::vector<std::string> names) {
    for (const auto& n : names)
        if (!hasScene(n)) Debug::logError(fmt::format("Build list names scene \"{}\", which is not registered", n));
    buildList_ = std::move(names);
}

bool World::hasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

bool World::sceneIsEmpty(std::string_view name) const {
    auto it = scenes_.find(name);
    return it == scenes_.end() || !it->second;
}

void World::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        Debug::logError(fmt::format("Scene \"{}\" cannot be loaded: no scene has that name", name));
        return;
    }
    pendingScene_ = std::string(name);
}

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Debug::logError(fmt::format("Scene with build index {} cannot be loaded: the build list has {} scenes",
                                    buildIndex, buildList_.size()));
        return;
    }
    loadScene(buildList_[static_cast<std::size_t>(buildIndex)]);
}

void World::loadSceneNow(std::string_view name) {
    if (!hasScene(name)) {
        Debug::logError(fmt::format("Scene \"{}\" cannot be loaded: no scene has that name", name));
        return;
    }
    doSceneLoad(std::string(name));
}

int World::activeSceneBuildIndex() const {
    auto it = std::find(buildList_.begin(), buildList_.end(), activeScene_);
    return it == buildList_.end() ? -1 : static_cast<int>(it - buildList_.begin());
}

void World::doSceneLoad(std::string name) {
    pendingScene_.reset();
    for (const auto& o : objects_)
        if (!o->transform_.parent_ && !o->survives_) markDestroy(*o);
    flushDestroys();
    activeScene_ = name;
    ++sceneLoads_;
    const int index = activeSceneBuildIndex();
    transcript(index >= 0 ? fmt::format("scene \"{}\" loaded (build index {})", name, index)
                          : fmt::format("scene \"{}\" loaded", name));
    const SceneBuilder& builder = scenes_.find(name)->second;
    if (!builder) {
        transcript(fmt::format("scene \"{}\" is empty: its content is not built yet", name));
        Debug::logWarning(fmt::format("Scene \"{}\" has no content yet", name));
        return;
    }
    try {
        build([&] { builder(*this); });
    } catch (const std::exception& e) {
        Debug::logError(fmt::format("Building scene \"{}\" failed: {}", name, e.what()));
    }
}

// ---- frames

void World::step() {
    const double now = clock_->now();
    const double delta = std::clamp(now - lastClock_, 0.0, maxFrameDelta_);
    lastClock_ = now;
    tick(delta);
}

void World::runFrames(int frames, double frameDelta) {
    for (int i = 0; i < frames && !quitRequested_; ++i) {
        if (virtualClock_) {
            virtualClock_->advance(frameDelta);
            step();
        } else {
            tick(frameDelta);
        }
    }
}

void World::runFor(double seconds, double frameDelta) {
    const double end = time_.unscaledTime + seconds - kTimeSlack;
    while (time_.unscaledTime < end && !quitRequested_) runFrames(1, frameDelta);
}

void World::runStart(Component& c) {
    if (c.started_ || !c.live_) return;
    c.started_ = true;
    startList_.stale = true;
    guard(c, "start", [&] { c.start(); });
}

// The frame. Each phase walks, in creation order, the live components that override its hook and
// existed when it began: components made during a phase join in the next one, an older one that
// comes alive during a phase is visited there if the walk has not passed it, and destroys wait for
// the end of the frame.
void World::tick(double realDelta) {
    // The whole frame reads and writes this world's WorldLocal values.
    WorldScope scope(*this);

    // Clock: scaled time stands still while the time scale is 0; real time goes on.
    ++time_.frameCount;
    const double dt = std::max(0.0, realDelta);
    time_.unscaledDeltaTime = static_cast<float>(dt);
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    time_.time += dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.realtimeSinceStartup += dt;

    // Input: service callbacks handed to the main thread, then keys and pointer events.
    processInput();

    // Fixed steps of scaled time: fixedUpdate, then the systems' step (physics and contacts),
    // capped so a slow frame cannot snowball.
    fixedAccumulator_ += time_.deltaTime;
    int steps = 0;
    const float frameDeltaTime = time_.deltaTime;
    while (fixedAccumulator_ + kTimeSlack >= time_.fixedDeltaTime && steps < maxFixedSteps_) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        input_.beginStep();
        time_.deltaTime = time_.fixedDeltaTime;
        runPhase(fixedList_, "fixedUpdate");
        for (std::size_t i = 0; i < fixedSystems_.size(); ++i) fixedSystems_[i]->fixedStep(*this, time_.fixedDeltaTime);
        input_.endStep();
        time_.inFixedStep = false;
        time_.deltaTime = frameDeltaTime;
    }
    if (steps == maxFixedSteps_) fixedAccumulator_ = std::min<double>(fixedAccumulator_, time_.fixedDeltaTime);

    // update, with start just before a component's first update.
    runPhase(updateList_, "update");

    // Timed calls that are due, then routines whose wait is over.
    fireTimers();
    routines_.resumeDue();

    // Animators: states, clip events, root motion.
    for (std::size_t i = 0; i < animateSystems_.size(); ++i) animateSystems_[i]->animate(*this, time_.deltaTime);

    // lateUpdate (the cameras follow here).
    {
        const std::uint64_t bound = nextComponentSerial_;
        compactLists();
        for (lateList_.next = 0; lateList_.next < lateList_.items.size();) {
            const FrameItem item = lateList_.items[lateList_.next];
            if (item.serial() >= bound) break;
            ++lateList_.next;
            Component& c = *item.component;
            if (c.live_ && c.started_ && !c.destroying_) guarded(c, "lateUpdate", [&c, &item] { item.run(c); });
        }
    }

    // Destroys: the delayed ones that are due, then everything asked for this frame.
    for (auto& d : delayedDestroys_) {
        if (time_.time + kTimeSlack < d.due) continue;
        if (auto o = d.object.lock()) markDestroy(*o);
        d.object.reset();
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.object.expired(); });
    flushDestroys();
    for (std::size_t i = 0; i < endFrameSystems_.size(); ++i) endFrameSystems_[i]->endFrame(*this);

    // A requested scene load, last.
    if (pendingScene_) doSceneLoad(*std::move(pendingScene_));
    input_.endFrame();
}

void World::processInput() {
    for (auto& work : mainThread_.take()) {
        try {
            work();
        } catch (const std::exception& e) {
            Debug::logError(fmt::format("Exception in main-thread work: {}", e.what()));
        }
    }
    for (const auto& e : input_.beginFrame()) {
        if (e.isKey) {
            input_.applyKey(e.key, e.down);
            continue;
        }
        if (e.isScroll) {
            if (PointerTarget* t = topTargetAt(e.position))
                if (auto* c = dynamic_cast<Component*>(t))
                    guard(*c, "onPointerScroll", [&] { t->onPointerScroll({PointerPhase::Drag, e.position, e.delta, e.position}); });
            continue;
        }
        input_.pointerPosition_ = e.position;
        if (e.phase == PointerPhase::Down && !input_.pointerDownThisFrame_) {
            input_.pointerDownThisFrame_ = true;
            input_.pointerDownPosition_ = e.position;
        }
        routePointer(e.phase, e.position, e.pointer);
        input_.pointerHeld_ = !presses_.empty();
    }
}

namespace {
// `c` as a widget that takes the pointer, or null. Whether a class is one, and where in it the
// widget part sits, never changes: the first component of a class pays the cast.
PointerTarget* pointerTargetOf(Component* c, std::uint32_t kind) {
    constexpr std::ptrdiff_t kNotYetAsked = PTRDIFF_MIN, kNone = PTRDIFF_MAX;
    static thread_local std::vector<std::ptrdiff_t> known;  // by kind: the widget part's offset
    if (kind == 0) return dynamic_cast<PointerTarget*>(c);
    if (kind < known.size() && known[kind] != kNotYetAsked) {
        if (known[kind] == kNone) return nullptr;
        return reinterpret_cast<PointerTarget*>(reinterpret_cast<char*>(c) + known[kind]);
    }
    PointerTarget* t = dynamic_cast<PointerTarget*>(c);
    if (kind >= known.size()) known.resize(kind + 1, kNotYetAsked);
    known[kind] = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNone;
    return t;
}
}  // namespace

PointerTarget* World::topTargetAt(vec2 point) const {
    if (pointerTargetsVersion_ != hierarchyVersion_) {
        pointerTargets_.clear();
        for (Component* c : components_)
            if (auto* t = pointerTargetOf(c, c->kind_)) pointerTargets_.push_back({c, t});
        pointerTargetsVersion_ = hierarchyVersion_;
    }
    PointerTarget* best = nullptr;
    int bestDepth = 0;
    for (const PointerTargetItem& item : pointerTargets_) {
        const Component* c = item.component;
        if (!c->live_ || c->destroying_) continue;
        PointerTarget* t = item.target;
        if (!t->hitTest(point)) continue;
        const int depth = t->pointerDepth();
        if (!best || depth >= bestDepth) {
            best = t;
            bestDepth = depth;
        }
    }
    return best;
}

void World::routePointer(PointerPhase phase, vec2 point, int pointer) {
    auto deliver = [&](PointerTarget* t, const char* hook, auto&& call) {
        auto* c = dynamic_cast<Component*>(t);
        if (c) guard(*c, hook, [&] { call(*t); });
    };
    auto held = std::find_if(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointer == pointer; });
    // A pressed widget that has since gone takes no more events.
    if (held != presses_.end() && held->target && held->alive.expired()) held->target = nullptr;
    switch (phase) {
        case PointerPhase::Down: {
            // A second down without an up (a lost release) starts the press afresh.
            if (held == presses_.end()) held = presses_.insert(presses_.end(), Press{pointer, nullptr, {}, point});
            Press& p = *held;
            p.position = point;
            p.target = topTargetAt(point);
            auto* c = dynamic_cast<Component*>(p.target);
            p.alive = c ? c->weak_from_this() : std::weak_ptr<Component>{};
            const PointerEvent ev{phase, point, vec2(0.0f), point};
            if (PointerTarget* t = p.target) deliver(t, "onPointerDown", [&](PointerTarget& x) { x.onPointerDown(ev); });
            break;
        }
        case PointerPhase::Drag:
            if (held != presses_.end() && held->target) {
                const PointerEvent ev{phase, point, point - held->position, held->position};
                deliver(held->target, "onPointerDrag", [&](PointerTarget& x) { x.onPointerDrag(ev); });
            }
            break;
        case PointerPhase::Up: {
            if (held == presses_.end()) break;
            const Press p = *held;
            presses_.erase(held);
            if (!p.target || p.alive.expired()) break;
            const PointerEvent ev{phase, point, point - p.position, p.position};
            deliver(p.target, "onPointerUp", [&](PointerTarget& x) { x.onPointerUp(ev); });
            if (!p.alive.expired() && topTargetAt(point) == p.target)
                deliver(p.target, "onPointerClick", [&](PointerTarget& x) { x.onPointerClick(ev); });
            break;
        }
    }
}

std::string World::click(std::string_view objectName) {
    GameObject* o = find(objectName);
    if (!o) return fmt::format("no active object is named \"{}\"", objectName);
    for (const auto& c : o->components_) {
        if (!c->live_ || c->destroying_) continue;
        if (auto* t = dynamic_cast<PointerTarget*>(c.get())) {
            const vec2 at = t->pointerCenter();
            input_.queuePointer(PointerPhase::Down, at);
            input_.queuePointer(PointerPhase::Up, at);
            return {};
        }
    }
    return fmt::format("\"{}\" has no widget that takes clicks", objectName);
}

std::string World::call(std::string_view objectName, const std::string& operation, const Arg& arg) {
    GameObject* o = find(objectName);
    if (!o) return fmt::format("no active object is named \"{}\"", objectName);
    const Binding b{Ref<GameObject>(o), "", operation, arg};
    if (auto r = b.resolve(); !r.error.empty()) return r.error;
    if (!b.invoke()) return fmt::format("{} failed (see the log)", operation);
    return {};
}

void World::transcript(std::string_view line) {
    if (transcribing_) {
        const std::string own(line);  // line_ is still being told
        onTranscript.invoke(time_.unscaledTime, own);
        return;
    }
    line_.assign(line);
    tellTranscript();
}

void World::tellTranscript() {
    transcribing_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{transcribing_};
    onTranscript.invoke(time_.unscaledTime, line_);
}

// ---- timed calls

void World::invoke(Component& c, const std::string& operation, float delay, float rate) {
    const Op* op = c.operations().find(operation);
    if (!op || op->type != ArgType::None) {
        Debug::logError(fmt::format("{} on \"{}\" cannot invoke \"{}\": it has no such operation taking nothing",
                                    c.typeName(), c.name(), operation));
        return;
    }
    if (c.destroying_) return;
    timers_.push_back(Timer{c.weak_from_this(), &c, op, time_.time + std::max(0.0f, delay), rate, false});
}

void World::cancelInvoke(const Component& c, const std::string* operation) {
    for (auto& t : timers_)
        if (t.component == &c && (!operation || t.op->name == *operation)) t.cancelled = true;
}

bool World::isInvoking(const Component& c, const std::string* operation) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return !t.cancelled && t.component == &c && (!operation || t.op->name == *operation);
    });
}

void World::fireTimers() {
    // Timers set while these fire wait for the next frame; a repeating timer fires at most once a
    // frame.
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (timers_[i].cancelled) continue;
        if (timers_[i].alive.expired() || timers_[i].component->destroying_) {
            timers_[i].cancelled = true;
            continue;
        }
        if (time_.time + kTimeSlack < timers_[i].due) continue;
        Component* c = timers_[i].component;
        const Op* op = timers_[i].op;
        if (timers_[i].rate >= 0.0f)
            timers_[i].due += std::max(timers_[i].rate, 1e-4f);
        else
            timers_[i].cancelled = true;
        callOp(*c, *op, {});
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

bool World::callOp(Component& c, const Op& op, const Arg& arg) {
    bool ok = false;
    guard(c, op.name.c_str(), [&] {
        op.call(c, arg);
        ok = true;
    });
    return ok;
}

void World::reportHookError(Component& c, const char* hook, const char* what) {
    Debug::logError(fmt::format("Exception in {}.{} on \"{}\": {}", c.typeName(), hook, c.name(), what));
}

}  // namespace engine
