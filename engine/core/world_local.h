#pragma once
// Values that belong to a world rather than to the program: a match's flags and its singletons
// ("the combo is in play", "the combo controller of this match") are declared once, as statics
// of the game's classes, and each world holds its own value of them.
//
//   static inline engine::WorldLocal<bool> comboInPlay{false};
//   static inline engine::WorldLocal<engine::Ref<ComboManager>> cm_Instance;
//
// A WorldLocal reads and writes the value of the current world (World::current()). A world is
// current while it runs a frame, builds objects or a scene, and while it runs any hook, operation,
// timed call or routine of one of its components; code outside a frame names its world with a
// WorldScope. The values live in their world and are destroyed with it, after its last object.
//
// With no current world, a read gives the value the WorldLocal was declared with and a write is
// dropped and logged as an error: never a crash, never a value shared between worlds.
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class World;

namespace detail {

// One world's WorldLocal values, by key.
class WorldLocalSlots {
public:
    struct Slot {
        virtual ~Slot() = default;
    };
    template <class T>
    struct Value final : Slot {
        explicit Value(T v) : value(std::move(v)) {}
        T value;
    };

    WorldLocalSlots() = default;
    ~WorldLocalSlots();
    WorldLocalSlots(const WorldLocalSlots&) = delete;
    WorldLocalSlots& operator=(const WorldLocalSlots&) = delete;

    // Null when nothing has been written under `key` in this world.
    Slot* find(std::size_t key) const {
        return key - 1 < slots_.size() ? slots_[key - 1].get() : nullptr;
    }
    void put(std::size_t key, std::unique_ptr<Slot> slot);

private:
    std::vector<std::unique_ptr<Slot>> slots_;  // key k at index k - 1
};

}  // namespace detail

// Makes `world` the current world of this thread until the scope ends; the world current before
// comes back then. Scopes nest. A world destroyed while a scope names it stops being current: reads
// inside that scope give the declared values from then on, and the scope still ends safely.
class WorldScope {
public:
    explicit WorldScope(World& world);  // defined in engine/world.h
    ~WorldScope() {
        if (innermost == this)
            innermost = below_;
        else
            unlink();
    }
    WorldScope(const WorldScope&) = delete;
    WorldScope& operator=(const WorldScope&) = delete;

    // The world of the innermost scope of this thread (World::current()).
    static World* currentWorld() { return innermost ? innermost->world_ : nullptr; }
    static detail::WorldLocalSlots* currentSlots() { return innermost ? innermost->slots_ : nullptr; }

private:
    friend class World;
    void unlink();  // ended while not the innermost scope

    static inline constinit thread_local WorldScope* innermost = nullptr;
    World* world_;
    detail::WorldLocalSlots* slots_;  // the world's values; null once the world is gone
    WorldScope* below_;
};

namespace detail {

// A key no other WorldLocal has; never 0.
std::size_t newWorldLocalKey();
void reportWriteWithoutWorld(const std::type_info& type);

}  // namespace detail

// Pointer-like values (Ref, shared_ptr) get the pointer operations forwarded.
template <class T>
concept PointerLike = requires(const T& t) { t.get(); };

template <class T>
class WorldLocal {
public:
    WorldLocal() : WorldLocal(T{}) {}
    // `initial` is the value each world starts with, and what a read gives with no current world.
    WorldLocal(T initial) : key_(detail::newWorldLocalKey()), initial_(std::move(initial)) {}

    // A copy is a plain value, in no world: it holds what the original read at the moment of the
    // copy (as a copy of an ordinary variable would), e.g. a lambda returning the flag.
    WorldLocal(const WorldLocal& other) : key_(0), initial_(other.value()) {}
    WorldLocal& operator=(const WorldLocal& other) {
        set(T(other.value()));
        return *this;
    }
    WorldLocal& operator=(T v) {
        set(std::move(v));
        return *this;
    }

    // The current world's value; the declared value when this world has not written one or when
    // no world is current.
    const T& value() const {
        if (key_ != 0)
            if (const detail::WorldLocalSlots* slots = WorldScope::currentSlots())
                if (const detail::WorldLocalSlots::Slot* slot = slots->find(key_))
                    return static_cast<const detail::WorldLocalSlots::Value<T>*>(slot)->value;
        return initial_;
    }
    operator const T&() const { return value(); }

    // Sets the current world's value; with no current world the write is dropped and logged.
    void set(T v) {
        if (key_ == 0) {
            initial_ = std::move(v);
            return;
        }
        detail::WorldLocalSlots* slots = WorldScope::currentSlots();
        if (!slots) {
            detail::reportWriteWithoutWorld(typeid(T));
            return;
        }
        if (detail::WorldLocalSlots::Slot* slot = slots->find(key_))
            static_cast<detail::WorldLocalSlots::Value<T>*>(slot)->value = std::move(v);
        else
            slots->put(key_, std::make_unique<detail::WorldLocalSlots::Value<T>>(std::move(v)));
    }

    // ---- for pointer-like values
    auto get() const
        requires PointerLike<T>
    {
        return value().get();
    }
    auto operator->() const
        requires PointerLike<T>
    {
        return value().get();
    }
    decltype(auto) operator*() const
        requires PointerLike<T>
    {
        return *value();
    }
    explicit operator bool() const
        requires PointerLike<T>
    {
        return static_cast<bool>(value());
    }
    void reset()
        requires PointerLike<T>
    {
        set(T{});
    }

private:
    std::size_t key_;  // 0: a plain copy, whose value is initial_
    T initial_;
};

}  // namespace engine
