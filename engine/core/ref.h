#pragma once
// Weak references into a scene. A Ref reads as empty once its target has been destroyed (at the end
// of the frame the destroy was asked in, or by a scene load), so a stale reference is never followed.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes a reference to a live object; `target` may be null.
    Ref(T* target) {
        if (target) {
            ptr_ = std::static_pointer_cast<T>(target->shared_from_this());
            raw_ = target;
        }
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.weak()), raw_(other.weak().expired() ? nullptr : other.get()) {}

    // The target, or null once it is gone. Scene objects live and die on the main thread, so
    // whether the target still lives is all there is to ask; no reference is taken.
    T* get() const { return ptr_.expired() ? nullptr : raw_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

    const std::weak_ptr<T>& weak() const { return ptr_; }

private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;  // the target while ptr_ has not expired
};

}  // namespace engine
