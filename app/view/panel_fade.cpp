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

engine::Rect joined(const engine::Rect& a, const engine::Rect& b) { return {glm::min(a.min, b.min), glm::max(a.max, b.max)}; }

// The item's object and those above it, up to (not including) its canvas's.
void chainOf(const engine::UiDrawItem& item, std::vector<const engine::GameObject*>& chain) {
    chain.clear();
    if (!item.graphic) return;
    const engine::GameObject* top = item.canvas ? &item.canvas->gameObject() : nullptr;
    for (const engine::Transform* t = &item.graphic->transform(); t; t = t->parent()) {
        const engine::GameObject* o = &t->gameObject();
        if (o == top) break;
        chain.push_back(o);
    }
}

}  // namespace

const std::vector<engine::UiDrawItem>& PanelFade::apply(const std::vector<engine::UiDrawItem>& items) {
    ++frame_;
    const bool first = frame_ == 1;
    now_.clear();
    // The vectors are kept from frame to frame, so a frame like the last allocates nothing.
    std::vector<std::vector<const engine::GameObject*>>& chains = chains_;
    if (chains.size() < items.size()) chains.resize(items.size());
    // For each item, the highest of its objects (up to its canvas) that was not drawn last frame:
    // where a panel opened.
    std::vector<const engine::GameObject*>& openerOf = openerOf_;
    openerOf.assign(items.size(), nullptr);
    for (std::size_t i = 0; i < items.size(); ++i) {
        chainOf(items[i], chains[i]);
        for (const engine::GameObject* o : chains[i]) {
            now_.insert(o);
            if (!first && !before_.count(o)) openerOf[i] = o;
        }
    }
    // Panels that closed, or have finished coming in, are forgotten; a new one starts its entrance.
    for (auto it = openedAt_.begin(); it != openedAt_.end();)
        it = !now_.count(it->first) || frame_ - it->second >= kFrames ? openedAt_.erase(it) : std::next(it);
    for (const engine::GameObject* o : openerOf)
        if (o) openedAt_.try_emplace(o, frame_);

    // What was drawn last frame and is not drawn now: the highest of its objects that went is the
    // panel that closed. Its items go on as they were last drawn for the length of its exit.
    for (Drawn& d : last_) {
        if (d.chain.empty() || now_.count(d.chain.front()) || d.item.color.w <= 0.0f) continue;
        const engine::GameObject* closer = nullptr;
        for (const engine::GameObject* o : d.chain)
            if (!now_.count(o)) closer = o;
        auto [exit, fresh] = exits_.try_emplace(closer, Exit{frame_, d.item.rect});
        if (!fresh && exit->second.closedAt == frame_) exit->second.bounds = joined(exit->second.bounds, d.item.rect);
        closing_.push_back({std::move(d), closer});
    }
    // An exit ends after kFrames frames, or at once when its panel opens again.
    std::erase_if(closing_, [&](const Closing& c) {
        const auto exit = exits_.find(c.closer);
        return exit == exits_.end() || now_.count(c.closer) || frame_ - exit->second.closedAt + 1 >= kFrames;
    });
    std::erase_if(exits_, [&](const auto& e) { return now_.count(e.first) || frame_ - e.second.closedAt + 1 >= kFrames; });

    // Last frame's entries are written over in place (their strings and lists keep their room);
    // those moved into closing_ above are whole again once assigned.
    last_.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        Drawn& d = last_[i];
        d.item = items[i];
        d.graphic = items[i].graphic;
        d.widget = items[i].widget;
        d.canvas = items[i].canvas;
        std::swap(d.chain, chains[i]);
    }
    std::swap(before_, now_);

    // Each item belongs to the highest of its objects still coming in.
    for (std::size_t i = 0; i < items.size() && !openedAt_.empty(); ++i) {
        openerOf[i] = nullptr;
        for (const engine::GameObject* o : last_[i].chain)
            if (openedAt_.count(o)) openerOf[i] = o;
    }

    // Nothing closing or opening: the items as they are.
    if (closing_.empty() && openedAt_.empty()) return items;
    std::vector<engine::UiDrawItem>& out = out_;
    out.clear();
    out.reserve(closing_.size() + items.size());
    // The closing panels under what is on screen now, each shrinking about the middle of all it drew.
    for (const Closing& c : closing_) {
        const Exit& exit = exits_.at(c.closer);
        const float a = smooth(static_cast<float>(frame_ - exit.closedAt + 1) / static_cast<float>(kFrames));
        const float k = 1.0f - (1.0f - kStartScale) * a;
        engine::UiDrawItem item = c.drawn.item;
        item.graphic = c.drawn.graphic.get();
        item.widget = c.drawn.widget.get();
        item.canvas = c.drawn.canvas.get();
        item.focused = false;
        const engine::vec2 about = exit.bounds.center();
        item.rect = scaled(item.rect, about, k);
        if (item.clip) item.clip = scaled(*item.clip, about, k);
        item.color.w *= 1.0f - a;
        out.push_back(std::move(item));
    }
    const std::size_t live = out.size();
    out.insert(out.end(), items.begin(), items.end());
    if (openedAt_.empty()) return out;
    // Each opening panel scales about the middle of all it draws.
    std::unordered_map<const engine::GameObject*, engine::Rect> bounds;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!openerOf[i]) continue;
        auto [it, fresh] = bounds.try_emplace(openerOf[i], items[i].rect);
        if (!fresh) it->second = joined(it->second, items[i].rect);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto opened = openerOf[i] ? openedAt_.find(openerOf[i]) : openedAt_.end();
        if (opened == openedAt_.end()) continue;
        const float a = smooth(static_cast<float>(frame_ - opened->second) / static_cast<float>(kFrames));
        const float k = kStartScale + (1.0f - kStartScale) * a;
        const engine::vec2 about = bounds[openerOf[i]].center();
        engine::UiDrawItem& item = out[live + i];
        item.rect = scaled(item.rect, about, k);
        if (item.clip) item.clip = scaled(*item.clip, about, k);
        item.color.w *= a;
    }
    return out;
}

}  // namespace app::view
