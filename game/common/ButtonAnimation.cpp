#include "game/common/ButtonAnimation.h"

namespace game {

const engine::OpTable& ButtonAnimation::operations() const {
    static const engine::OpTable table{engine::op("Go", &ButtonAnimation::Go)};
    return table;
}

void ButtonAnimation::awake() {
    initial_size_x = transform().localScale().x;
    initial_size_y = transform().localScale().y;
}

void ButtonAnimation::Go() {
    GO = true;
    transform().setLocalScale({factor * initial_size_x, factor * initial_size_y, 1.0f});
}

void ButtonAnimation::fixedUpdate() {
    if (!GO) return;
    const engine::vec3 s = transform().localScale();
    // A speed that cannot grow it back (scene data of 1 or less) ends the bounce at once.
    if (s.y < initial_size_y && speed > 1.0f) {
        transform().setLocalScale({s.x * speed, s.y * speed, 1.0f});
    } else {
        transform().setLocalScale({initial_size_x, initial_size_y, 1.0f});
        GO = false;
    }
}

}  // namespace game
