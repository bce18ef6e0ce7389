/*
 * Lets the viewer browse a list of effect prefabs and drop the chosen one into the scene. Each
 * frame a pointer press is turned into a point on the z = 0 plane, and the name of the collider
 * found there decides whether an effect is spawned, the choice moves or an object is removed. Keys
 * lead to the same steps without the pointer. The chosen index is the shared state: stepping
 * changes it and rewrites the label, and spawning reads it.
 */
#include "game/match/GameManager.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/core/world.h"
#include "engine/sim/camera.h"
#include "engine/sim/physics.h"

namespace game {

namespace {
bool wraps(int size) { return size > 0; }
}  // namespace

void GameManager::start() { writeLabel(); }

std::string GameManager::label() const {
    // The index counts from 0 but is shown from 1. It is not range-checked here, so it must
    // already lie inside the list.
    if (fx_prefabs.empty()) return "[0] no effects";
    return fmt::format("[{}] {}", index_fx + 1, fx_prefabs[static_cast<std::size_t>(index_fx)].name);
}

void GameManager::writeLabel() {
    if (auto* t = text_fx_name.get()) t->text = label();
}

void GameManager::step(int by) {
    const int n = static_cast<int>(fx_prefabs.size());
    if (!wraps(n)) return;
    // The second remainder keeps a backward step from going negative: with 5 effects, index 0 and
    // by -1, -1 % 5 is -1, plus 5 is 4, so the last effect is chosen.
    index_fx = ((index_fx + by) % n + n) % n;
    writeLabel();
}

engine::GameObject* GameManager::spawn(engine::vec3 at) {
    if (fx_prefabs.empty()) return nullptr;
    engine::GameObject* o = world().instantiate(fx_prefabs[static_cast<std::size_t>(index_fx)]);
    o->transform().setPosition(at);
    o->transform().setRotation(engine::quat(1.0f, 0.0f, 0.0f, 0.0f));
    world().transcriptf("effect spawned: {} at ({:.2f}, {:.2f}, {:.2f})", o->name(), at.x, at.y, at.z);
    return o;
}

void GameManager::go(const char* arrowName, int by) {
    if (engine::GameObject* arrow = world().find(arrowName)) arrow->sendMessage("Go");
    // The choice moves even when no arrow object was found to animate.
    step(by);
}

std::optional<GameManager::Ray> GameManager::pointerRay(engine::vec2 canvasPoint) const {
    const engine::Camera* cam = engine::Camera::main(world());
    if (!cam) return std::nullopt;
    const engine::Transform& t = cam->transform();
    const engine::vec2 ndc = canvasPoint / engine::kCanvasSize * 2.0f - engine::vec2(1.0f);
    const float tanHalf = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    const float aspect = engine::kCanvasSize.x / engine::kCanvasSize.y;
    const engine::vec3 dir = glm::normalize(t.forward() + t.right() * (ndc.x * tanHalf * aspect) + t.up() * (ndc.y * tanHalf));
    Ray r;
    r.direction = dir;
    r.origin = t.position();
    // Slides the origin along the ray to z = 0: from z = -10 with dir.z 0.8 it moves 12.5 units. A
    // ray almost parallel to the plane would divide by nearly zero, so its origin stays at the
    // camera.
    if (std::abs(dir.z) > 1e-6f) r.origin += dir * (-t.position().z / dir.z);
    return r;
}

engine::Collider* GameManager::hitAt(engine::vec2 point) const {
    // Nearest along the camera's view: what is drawn in front is what the click lands on.
    const engine::Camera* cam = engine::Camera::main(world());
    const engine::vec3 eye = cam ? cam->transform().position() : engine::vec3(0.0f, 0.0f, -10.0f);
    const engine::vec3 forward = cam ? cam->transform().forward() : engine::vec3(0.0f, 0.0f, 1.0f);
    engine::Collider* best = nullptr;
    float nearest = std::numeric_limits<float>::infinity();
    for (engine::Collider* c : engine::physics::overlapBox(world(), {point.x, point.y, 0.0f}, {1e-3f, 1e-3f, 100.0f},
                                                  engine::quat(1.0f, 0.0f, 0.0f, 0.0f), engine::kAllLayers,
                                                  engine::QueryTriggers::Collide)) {
        // Depth runs to the collider's transform position, not its surface; on equal depths the
        // first one found stays.
        const float d = glm::dot(c->transform().position() - eye, forward);
        if (d < nearest) {
            nearest = d;
            best = c;
        }
    }
    return best;
}

void GameManager::update() {
    const engine::Input& in = world().input();
    if (in.getPointerDown()) {
        if (const auto r = pointerRay(in.pointerDownPosition())) {
            ray = *r;
            ray_cast_hit = hitAt({ray.origin.x, ray.origin.y});
            if (engine::Collider* hit = ray_cast_hit.get()) {
                const std::string& name = hit->gameObject().name();
                if (name == "BG") spawn({ray.origin.x, ray.origin.y, 0.0f});
                else if (name == "UI-arrow-right") go("UI-arrow-right", 1);
                else if (name == "UI-arrow-left") go("UI-arrow-left", -1);
                else if (name == "Instructions") world().destroy(&hit->gameObject());
            }
        }
    }
    if (in.getKeyDown("z") || in.getKeyDown("left")) go("UI-arrow-left", -1);
    if (in.getKeyDown("x") || in.getKeyDown("right")) go("UI-arrow-right", 1);
    if (in.getKeyDown("space")) spawn({0.0f, 0.0f, 0.0f});
}

}  // namespace game
