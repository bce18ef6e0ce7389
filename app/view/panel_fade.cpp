#include "app/view/panel_fade.h"

#include <algorithm>

#include "engine/core/object.h"

namespace app::view {
namespace {

float smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

engine::Rect scaled(const engine::Rect& r, engine::vec2 about, float k) {
    return {about + (r.min - about) * k, about + (r.max - about) * k};
}

}  // namespace

std::vector<engine::UiDrawItem> PanelFade::apply(const std::vector<engine::UiDrawItem>& items) {
    ++frame_;
    const bool first = frame_ == 1;
    now_.clear();
    // For each item, the highest of its objects (up to its canvas) that was not drawn last frame:
    // where a panel opened.
    std::vector<const engine::GameObject*> openerOf(items.size(), nullptr);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].graphic) continue;
        const engine::GameObject* top = items[i].canvas ? &items[i].canvas->gameObject() : nullptr;
        for (const engine::Transform* t = &items[i].graphic->transform(); t; t = t->parent()) {
            const engine::GameObject* o = &t->gameObject();
            if (o == top) break;
            now_.insert(o);
            if (!first && !before_.count(o)) openerOf[i] = o;
        }
    }
    // Panels that closed, or have finished coming in, are forgotten; a new one starts its entrance.
    for (auto it = openedAt_.begin(); it != openedAt_.end();)
        it = !now_.count(it->first) || frame_ - it->second >= kFrames ? openedAt_.erase(it) : std::next(it);
    for (const engine::GameObject* o : openerOf)
        if (o) openedAt_.try_emplace(o, frame_);
    std::swap(before_, now_);
    // Each item belongs to the highest of its objects still coming in.
    for (std::size_t i = 0; i < items.size() && !openedAt_.empty(); ++i) {
        openerOf[i] = nullptr;
        if (!items[i].graphic) continue;
        const engine::GameObject* top = items[i].canvas ? &items[i].canvas->gameObject() : nullptr;
        for (const engine::Transform* t = &items[i].graphic->transform(); t; t = t->parent()) {
            const engine::GameObject* o = &t->gameObject();
            if (o == top) break;
            if (openedAt_.count(o)) openerOf[i] = o;
        }
    }

    std::vector<engine::UiDrawItem> out = items;
    if (openedAt_.empty()) return out;
    // Each opening panel scales about the middle of all it draws.
    std::unordered_map<const engine::GameObject*, engine::Rect> bounds;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!openerOf[i]) continue;
        auto [it, fresh] = bounds.try_emplace(openerOf[i], items[i].rect);
        if (!fresh) it->second = {glm::min(it->second.min, items[i].rect.min), glm::max(it->second.max, items[i].rect.max)};
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto opened = openerOf[i] ? openedAt_.find(openerOf[i]) : openedAt_.end();
        if (opened == openedAt_.end()) continue;
        const float a = smooth(static_cast<float>(frame_ - opened->second) / static_cast<float>(kFrames));
        const float k = kStartScale + (1.0f - kStartScale) * a;
        const engine::vec2 about = bounds[openerOf[i]].center();
        engine::UiDrawItem& item = out[i];
        item.rect = scaled(item.rect, about, k);
        if (item.clip) item.clip = scaled(*item.clip, about, k);
        item.color.w *= a;
    }
    return out;
}

}  // namespace app::view
