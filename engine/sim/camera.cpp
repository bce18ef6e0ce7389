/*
 * Finds a world's main camera from a list that cameras join in awake. The list holds weak
 * pointers, so it keeps no camera alive and needs no removal call: main drops the expired entries
 * before it walks the rest.
 */
#include "engine/sim/camera.h"

#include <algorithm>

namespace engine {
namespace {
bool live(const Camera& c) { return c.isActiveAndEnabled() && !c.destroying(); }

// Scene order: the object made first, then the camera added first on it.
bool before(const Camera& a, const Camera& b) {
    const std::uint64_t oa = a.gameObject().serial(), ob = b.gameObject().serial();
    return oa != ob ? oa < ob : a.serial() < b.serial();
}
}  // namespace

Camera* Camera::main(const World& world) {
    const CameraList* cameras = world.findSystem<CameraList>();
    return cameras ? cameras->main() : nullptr;
}

void Camera::awake() { world().system<CameraList>().add(*this); }

void CameraList::add(Camera& camera) {
    cameras_.push_back(std::static_pointer_cast<Camera>(camera.shared_from_this()));
}

Camera* CameraList::main() const {
    std::erase_if(cameras_, [](const std::weak_ptr<Camera>& w) { return w.expired(); });
    Camera* tagged = nullptr;
    Camera* first = nullptr;
    for (const auto& weak : cameras_) {
        Camera* c = weak.lock().get();
        if (!c || !live(*c)) continue;
        // The list is in the order of awakening, which need not be scene order, so before settles
        // each choice. Both candidates come from one walk, and a tagged camera wins even over an
        // earlier untagged one.
        if (!first || before(*c, *first)) first = c;
        if (c->gameObject().compareTag("MainCamera") && (!tagged || before(*c, *tagged))) tagged = c;
    }
    return tagged ? tagged : first;
}

}  // namespace engine
