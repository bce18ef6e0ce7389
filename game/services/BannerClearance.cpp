/*
 * Measures the strip taken by a top banner on every lateUpdate and writes it to the clearTop of
 * the scene's root canvases. Since the measurement is repeated, the strip returns to 0 by itself
 * once the banner and its frame are gone.
 */
#include "game/services/BannerClearance.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/ui/ui.h"
#include "game/services/AdsManager.h"
#include "game/services/BannerBgManager.h"

namespace game {

namespace {

bool alongTheTop(engine::AdPosition p) {
    return p == engine::AdPosition::Top || p == engine::AdPosition::TopLeft || p == engine::AdPosition::TopRight;
}

// Climbs to the topmost ancestor, because the answer is read from the root object.
bool survives(const engine::GameObject& o) {
    const engine::Transform* t = &o.transform();
    while (t->parent()) t = t->parent();
    return t->gameObject().survivesSceneLoads();
}

}  // namespace

float BannerClearance::topStrip(const engine::World&) {
    const AdsManager* m = AdsManager::Instance.get();
    if (!m) return 0.0f;
    const float top = engine::kCanvasSize.y;
    float strip = 0.0f;
    if (const auto& b = m->bannerView; b && b->loaded() && !b->destroyed() && alongTheTop(b->position()))
        strip = static_cast<float>(std::max(b->heightOnScreen(), 0));
    // Takes the deeper of banner and frame: on a 720 high canvas, a 50 high banner whose frame
    // starts at y 648 gives max(50, 720 - 648) = 72. Frames that end in the lower half are
    // ignored.
    if (const BannerBgManager* painter = m->bannerBGScript.get())
        for (const auto slot : {BannerBgManager::Slot::Banner, BannerBgManager::Slot::Adaptive})
            if (const auto frame = painter->frameOf(slot); frame && frame->max.y > top * 0.5f)
                strip = std::max(strip, top - frame->min.y);
    return std::clamp(strip, 0.0f, top);
}

void BannerClearance::lateUpdate() {
    const float strip = topStrip(world());
    if (!ui_) ui_ = &world().system<engine::UiSystem>();
    for (engine::Canvas* canvas : ui_->rootCanvasesOf(world()))
        if (canvas->clearTop != strip && !survives(canvas->gameObject())) canvas->clearTop = strip;
}

}  // namespace game
