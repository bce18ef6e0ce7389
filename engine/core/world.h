#pragma once
// The world: every object of the loaded scene and of the surviving objects, the scenes and their
// build list, time, timed calls, routines, input, random numbers, the preference store and the
// transcript. One frame is World::tick; see it for the order of the phases.
#include <atomic>
#include <deque>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/core/world_local.h"

namespace engine {

// Work handed to the main thread by service callbacks; run at the start of the next frame.
class MainThreadQueue {
public:
    void post(std::function<void()> work);

private:
    friend class World;
    std::vector<std::function<void()>> take();
    std::mutex mutex_;
    std::vector<std::function<void()>> work_;
    // Set with each post: a frame with nothing posted takes nothing without the lock. A post that
    // races the look is taken by the next frame, as if it came a moment later.
    std::atomic<bool> posted_{false};
};

using SceneBuilder = std::function<void(World&)>;

// An engine part that keeps per-world state and steps at fixed points of the frame (physics,
// animators, audio). One of each kind per world, made on first use by World::system<T>(); they
// live until the world is gone, after its last object.
class WorldSystem;

namespace detail {
std::size_t newSystemKind();
// A number of its own for each kind of system, so a world finds its system by index.
template <class T>
std::size_t systemKind() {
    static const std::size_t kind = newSystemKind();
    return kind;
}
}  // namespace detail

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // After each fixedUpdate pass, with the fixed step.
    virtual void fixedStep(World&, float /*dt*/) {}
    // After the due timed calls and routines, with the frame's scaled delta.
    virtual void animate(World&, float /*dt*/) {}
    // At the end of the frame, after destroys and before a scene load.
    virtual void endFrame(World&) {}
};

struct WorldOptions {
    std::unique_ptr<Clock> clock;        // a VirtualClock when empty
    std::shared_ptr<PrefStore> prefs;    // a MemoryPrefs when empty
    std::uint64_t seed = 1;
    double maxFrameDelta = 0.1;          // a slow frame counts as this much at most
    int maxFixedStepsPerFrame = 8;       // so one slow frame cannot snowball
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose WorldLocal values are read and written now (see engine/world_local.h); null
    // outside any frame, build, hook or WorldScope.
    static World* current();

    // ---- objects
    GameObject* createObject(std::string name, GameObject* parent = nullptr);
    GameObject* instantiate(const Prefab& prefab, GameObject* parent = nullptr);
    // Destroyed at the end of this frame (children with it), or at the end of the frame in which
    // `delay` seconds of scaled time have passed. From the moment it is asked, the object gets no
    // more update hooks; Refs to it read empty once it is gone.
    void destroy(GameObject* object, float delay = 0.0f);
    void destroy(Component* component);
    // The object (its root) survives scene loads.
    void dontDestroyOnLoad(GameObject* object);

    // Active objects only, like a player would see them; the first one created wins.
    GameObject* find(std::string_view name) const;
    GameObject* findIncludingInactive(std::string_view name) const;
    // Every object of that name, inactive and dying ones too, in the order find() looks at them.
    // The list stays as it is while namesVersion() does, which changes whenever an object is
    // made, renamed or gone: a reader asking every frame may keep it and only ask which is live.
    std::span<GameObject* const> objectsNamed(std::string_view name) const;
    std::uint64_t namesVersion() const { return namesVersion_; }
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (!o->destroying_ && (includeInactive || o->activeInHierarchy()))
                if (T* c = o->getComponent<T>()) return c;
        return nullptr;
    }
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_)
            if (!o->destroying_ && (includeInactive || o->activeInHierarchy()))
                for (const auto& c : o->components())
                    if (T* t = detail::componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    std::size_t objectCount() const { return objects_.size(); }
    // Calls `f` with every object not yet gone (those asked to go included), in the world's own
    // order; `f` must not create or destroy objects. For whole-world looks such as the state hash.
    template <class F>
    void forEachObject(F&& f) const {
        for (const auto& o : objects_) f(static_cast<const GameObject&>(*o));
    }

    // Objects created inside `build` wait for it to return before any of their hooks run, so
    // their fields are set before awake, as scene data is. Scene builds and prefabs use it.
    void build(const std::function<void()>& build);

    // ---- scenes
    // A scene with an empty builder is registered but has no content yet; loading it says so.
    void registerScene(std::string name, SceneBuilder builder);
    void setBuildList(std::vector<std::string> names);
    const std::vector<std::string>& buildList() const { return buildList_; }
    bool hasScene(std::string_view name) const;
    bool sceneIsEmpty(std::string_view name) const;
    // Carried out at the end of the frame; an unknown scene is logged and ignored.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    // Loads at once (start-up, tests).
    void loadSceneNow(std::string_view name);
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneBuildIndex() const;
    long sceneLoadCount() const { return sceneLoads_; }

    // ---- frames
    // One frame from the clock.
    void step();
    // One frame of `realDelta` seconds.
    void tick(double realDelta);
    // Steps the virtual clock by `frameDelta` a frame, `frames` times.
    void runFrames(int frames, double frameDelta = 1.0 / 60.0);
    // Runs whole frames until at least `seconds` of unscaled time have passed.
    void runFor(double seconds, double frameDelta = 1.0 / 60.0);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    PrefStore& prefs() { return *prefs_; }
    Input& input() { return input_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    Clock& clock() { return *clock_; }

    // The world's system of kind T (default-constructible, derived from WorldSystem).
    template <class T>
    T& system() {
        if (T* found = findSystem<T>()) return *found;
        const std::size_t kind = detail::systemKind<T>();
        if (systemsByKind_.size() <= kind) systemsByKind_.resize(kind + 1, nullptr);
        systems_.push_back(std::make_unique<T>());
        WorldSystem* made = systems_.back().get();
        systemsByKind_[kind] = made;
        // A frame asks a system only for the steps its class has its own hook for (one it cannot
        // see, say a private one, counts as its own).
        using FixedHook = void (WorldSystem::*)(World&, float);
        using EndHook = void (WorldSystem::*)(World&);
        if (!requires { requires std::same_as<decltype(&T::fixedStep), FixedHook>; }) fixedSystems_.push_back(made);
        if (!requires { requires std::same_as<decltype(&T::animate), FixedHook>; }) animateSystems_.push_back(made);
        if (!requires { requires std::same_as<decltype(&T::endFrame), EndHook>; }) endFrameSystems_.push_back(made);
        return static_cast<T&>(*made);
    }
    // Null when none has been made yet.
    template <class T>
    T* findSystem() const {
        const std::size_t kind = detail::systemKind<T>();
        return kind < systemsByKind_.size() ? static_cast<T*>(systemsByKind_[kind]) : nullptr;
    }

    // ---- pointer and scripted input
    // Presses and releases the widget of that active object at its centre, through the same
    // routing a pointer takes (so a widget on top of it gets the click instead). Empty on success,
    // else what went wrong.
    std::string click(std::string_view objectName);
    // Calls the named operation on that active object, as a binding would. Empty on success, else
    // what went wrong.
    std::string call(std::string_view objectName, const std::string& operation, const Arg& arg);
    // The widget a pointer at `point` reaches: the live PointerTarget under it with the highest
    // depth, ties to the one created later; null when none.
    PointerTarget* topTargetAt(vec2 point) const;

    // ---- transcript: what happened, for the headless run and the tests
    // The listeners get the line in a buffer the world keeps, so a line makes no fresh string; a
    // listener that writes a line in turn gets one of its own.
    void transcript(std::string_view line);
    // The same, the line formatted (as fmt::format would) straight into that buffer.
    template <class... Args>
    void transcriptf(fmt::format_string<Args...> format, Args&&... args) {
        if (transcribing_) {
            transcript(fmt::format(format, std::forward<Args>(args)...));
            return;
        }
        line_.clear();
        fmt::format_to(std::back_inserter(line_), format, std::forward<Args>(args)...);
        tellTranscript();
    }
    Delegate<double, const std::string&> onTranscript;  // (unscaled time, line)

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- used by components
    void invoke(Component& c, const std::string& operation, float delay, float rate);
    void cancelInvoke(const Component& c, const std::string* operation);
    bool isInvoking(const Component& c, const std::string* operation) const;
    RoutineScheduler& routines() { return routines_; }
    // Calls a resolved operation, catching and logging an exception; false when it threw.
    bool callOp(Component& c, const Op& op, const Arg& arg);
    // Runs one hook, catching and logging an exception that escapes it. The hook runs with this
    // world current.
    template <class F>
    void guard(Component& c, const char* hook, F&& f) {
        if (WorldScope::currentWorld() != this) {
            WorldScope scope(*this);
            guarded(c, hook, f);
            return;
        }
        guarded(c, hook, f);
    }

    // Goes up whenever an object changes parent, gains or loses a component, or goes: what was
    // found by walking the hierarchy (a collider's body) holds while it stays the same.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;
    friend class WorldScope;

    template <class F>
    void guarded(Component& c, const char* hook, F&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportHookError(c, hook, e.what());
        } catch (...) {
            reportHookError(c, hook, "unknown exception");
        }
    }

    // The components one phase of the frame visits, in creation order: those that override its
    // hook (or, for kListStart, every one not yet started) and that were live when they joined.
    // One that stops being live stays until the next compaction and is passed over; a phase walks
    // the list with `next`, which stays right when components join or leave during the walk.
    enum ListKind : std::uint8_t { kListFixed = 1, kListUpdate = 2, kListLate = 4, kListStart = 8 };
    // The walk reads only the items, one after the other, and touches a component only to run
    // it; a component's serial (its place in the order) is read from the component, on the line
    // its hook reads anyway, or where the walk starts, stops or has to look again.
    struct FrameItem {
        Component* component;
        detail::HookThunk run;  // the list's hook of the component's class
        std::uint64_t serial() const;
    };
    struct FrameList {
        std::vector<FrameItem> items;  // by serial, ascending
        std::size_t next = 0;  // the next index a walk visits
        bool stale = false;    // holds components that are no longer live
        void insert(Component* c, detail::HookThunk run);
        template <class Gone>
        void compact(std::uint8_t kind, Gone&& gone);
    };
    void listLive(Component& c);
    void noteNotLive(Component& c);
    void compactLists();
    void runPhase(FrameList& list, const char* name);
    void hierarchyChanged() { ++hierarchyVersion_; }
    struct Timer {
        std::weak_ptr<Component> alive;
        Component* component = nullptr;
        const Op* op = nullptr;  // operation tables live as long as the program
        double due = 0.0;
        float rate = -1.0f;  // below 0: once
        bool cancelled = false;
    };
    struct DelayedDestroy {
        std::weak_ptr<GameObject> object;
        double due = 0.0;
    };

    void adopt(const std::shared_ptr<GameObject>& object, GameObject* parent);
    void attached(Component& c);
    void wakeBuilt();
    // Brings hooks up to date after the object's active state may have changed.
    void refreshActivation(GameObject& o);
    void activateComponent(Component& c);
    void deactivateComponent(Component& c);
    void markDestroy(GameObject& o);
    void markSubtree(GameObject& o);
    void flushDestroys();
    void destroyNow(GameObject& o, std::vector<const Component*>& removed);
    void removeComponent(Component& c);
    void doSceneLoad(std::string name);
    void processInput();
    void routePointer(PointerPhase phase, vec2 point, int pointer);
    void runStart(Component& c);
    void fireTimers();
    void reportHookError(Component& c, const char* hook, const char* what);
    // Scopes that still name this world stop doing so; for the destructor.
    void forgetScopes();

    detail::WorldLocalSlots locals_;  // declared first: the last thing of the world to go
    std::vector<std::unique_ptr<WorldSystem>> systems_;  // they outlive the objects
    std::vector<WorldSystem*> systemsByKind_;            // by detail::systemKind
    // Those of systems_ with a fixedStep, animate or endFrame of their own, in the same order.
    std::vector<WorldSystem*> fixedSystems_, animateSystems_, endFrameSystems_;
    std::unique_ptr<Clock> clock_;
    VirtualClock* virtualClock_ = nullptr;  // clock_, when it is one: runFrames advances it
    std::shared_ptr<PrefStore> prefs_;
    double lastClock_ = 0.0;
    double maxFrameDelta_;
    int maxFixedSteps_;
    double fixedAccumulator_ = 0.0;
    Time time_;
    Random random_;
    Input input_;
    MainThreadQueue mainThread_;
    RoutineScheduler routines_;

    std::vector<std::shared_ptr<GameObject>> objects_;
    // The objects of objects_ by name, each list in creation order, for find.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>> byName_;
    void renamed(GameObject& o, std::string name);
    void forgetName(const GameObject& o);
    std::vector<Component*> components_;  // creation order
    // The components that take the pointer, with their widget part, in creation order, as last
    // gathered for the hierarchy's version (whether each is live is asked at every look).
    struct PointerTargetItem {
        Component* component;
        PointerTarget* target;
    };
    mutable std::vector<PointerTargetItem> pointerTargets_;
    mutable std::uint64_t pointerTargetsVersion_ = ~std::uint64_t{0};
    FrameList fixedList_, updateList_, lateList_, startList_;
    std::uint64_t listChanges_ = 0;  // goes up when components join or leave a frame list
    std::uint64_t nextComponentSerial_ = 1;
    std::uint64_t nextObjectSerial_ = 1;
    std::uint64_t hierarchyVersion_ = 0;
    std::uint64_t namesVersion_ = 0;
    std::string line_;  // the transcript line being told
    bool transcribing_ = false;
    void tellTranscript();  // line_ to the listeners
    std::vector<Timer> timers_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<GameObject*> constructing_;
    int buildDepth_ = 0;
    std::vector<GameObject*> pendingObjects_;      // asked to go this frame; alive until the flush
    std::vector<Component*> pendingComponents_;

    std::map<std::string, SceneBuilder, std::less<>> scenes_;
    std::vector<std::string> buildList_;
    std::string activeScene_;
    std::optional<std::string> pendingScene_;
    long sceneLoads_ = 0;

    // What each pointer (finger) still held pressed, and where it went down.
    struct Press {
        int pointer = 0;
        PointerTarget* target = nullptr;
        std::weak_ptr<Component> alive;
        vec2 position{0.0f};
    };
    std::vector<Press> presses_;
    bool quitRequested_ = false;
    bool tearingDown_ = false;
};

inline World* World::current() { return WorldScope::currentWorld(); }

inline WorldScope::WorldScope(World& world) : world_(&world), slots_(&world.locals_), below_(innermost) {
    innermost = this;
}

}  // namespace engine
