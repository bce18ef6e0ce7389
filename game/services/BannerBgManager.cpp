/*
 * Turns recorded banner sizes and positions into frame rectangles and paints them. The Set methods
 * store a picture, a size and, for two of the slots, a position; the Clear methods wipe the
 * picture and size. On each lateUpdate, frameOf derives every slot's rectangle afresh from that
 * state and the result goes to the UI objects built once in awake. No setter touches the UI
 * itself, so a change becomes visible at the next lateUpdate.
 */
#include "game/services/BannerBgManager.h"

#include "game/services/AdsManager.h"

namespace game {

void BannerBgManager::SetDefaultBannerSize() {
    // The picture is copied here, so a later change to framePicture shows only after the next Set
    // call.
    bannerTexture = framePicture;
    const engine::AdSize size = engine::AdSize::banner();
    bannerWidht = size.width;
    bannerHeight = size.height;
    // Without a manager the last recorded position stays in force, at first Top.
    if (AdsManager* m = AdsManager::Instance.get()) bannerPosition_ = m->smallBanneradPosition;
}

void BannerBgManager::SetDefaultNativeSize() {
    nativeTexture = framePicture;
    const engine::AdSize size = engine::AdSize::mediumRectangle();
    nativeWidht = size.width;
    nativeHeight = size.height;
}

void BannerBgManager::SetAdaptivBannerSize(const std::shared_ptr<engine::BannerView>& banner) {
    // A null banner leaves the previous adaptive frame as it was; removing it takes ClearAdaptive.
    if (!banner) return;
    adaptiveTexture = framePicture;
    // Size and position are a snapshot: if the banner changes afterwards, this must be called
    // again for the frame to follow.
    adaptiveBannerWidht = banner->widthOnScreen();
    adaptiveBannerHeight = banner->heightOnScreen();
    adaptivePosition_ = banner->position();
}

void BannerBgManager::ClearBanner() {
    bannerTexture.clear();
    bannerWidht = bannerHeight = 0;
}

void BannerBgManager::ClearAdaptive() {
    adaptiveTexture.clear();
    adaptiveBannerWidht = adaptiveBannerHeight = 0;
}

void BannerBgManager::ClearNative() {
    nativeTexture.clear();
    nativeWidht = nativeHeight = 0;
}

// Returns the banner's bottom-left corner, with y growing upwards. For a 320 by 50 banner at Top
// on a 1280 by 720 screen without insets, x is (0 + 1280 - 320) / 2 = 480 and y is 720 - 50 = 670.
// A left inset of 40 moves x to 500, because centring is within the safe area and not the whole
// screen.
engine::vec2 BannerBgManager::bannerCorner(engine::AdPosition position, engine::vec2 size) const {
    const float left = safeAreaInsets.x, bottom = safeAreaInsets.y;
    const float right = screen.x - safeAreaInsets.z, top = screen.y - safeAreaInsets.w;
    const float centreX = (left + right - size.x) * 0.5f;
    switch (position) {
        case engine::AdPosition::Top: return {centreX, top - size.y};
        case engine::AdPosition::Bottom: return {centreX, bottom};
        case engine::AdPosition::TopLeft: return {left, top - size.y};
        case engine::AdPosition::TopRight: return {right - size.x, top - size.y};
        case engine::AdPosition::BottomLeft: return {left, bottom};
        case engine::AdPosition::BottomRight: return {right - size.x, bottom};
        case engine::AdPosition::Center: return {centreX, (bottom + top - size.y) * 0.5f};
    }
    // Reached only by a value outside the listed positions, which is then treated as Top.
    return {centreX, top - size.y};
}

std::optional<BannerBgManager::Frame> BannerBgManager::frameOf(Slot slot) const {
    const std::string* texture = &bannerTexture;
    int w = bannerWidht, h = bannerHeight;
    engine::AdPosition position = bannerPosition_;
    if (slot == Slot::Adaptive) {
        texture = &adaptiveTexture;
        w = adaptiveBannerWidht;
        h = adaptiveBannerHeight;
        position = adaptivePosition_;
    } else if (slot == Slot::Native) {
        texture = &nativeTexture;
        w = nativeWidht;
        h = nativeHeight;
        position = engine::AdPosition::BottomLeft;
    }
    // This test is what makes a slot clear: either an empty picture or a size that is not positive
    // is enough to hide it.
    if (texture->empty() || w <= 0 || h <= 0) return std::nullopt;
    const engine::vec2 size{static_cast<float>(w), static_cast<float>(h)};
    const engine::vec2 corner = bannerCorner(position, size);
    // The label strip sits on the side of the banner that faces the middle of the screen.
    const bool atTop = position == engine::AdPosition::Top || position == engine::AdPosition::TopLeft ||
                       position == engine::AdPosition::TopRight;
    Frame f;
    // The border is added before the label strip. With the 320 by 50 banner at Top, border 4 and
    // label 18, min starts at (476, 666); min.y then drops to 648 and the label fills y 648 to
    // 666, just below the border.
    f.min = corner - engine::vec2(border);
    f.max = corner + size + engine::vec2(border);
    if (atTop) {
        f.min.y -= labelHeight;
        f.labelMin = f.min;
        f.labelMax = {f.max.x, f.min.y + labelHeight};
    } else {
        // Bottom and Center positions grow upwards instead: a 50 high banner whose corner is at y
        // 0 gets max.y 54, then 72, with the label between the two.
        f.max.y += labelHeight;
        f.labelMin = {f.min.x, f.max.y - labelHeight};
        f.labelMax = f.max;
    }
    f.picture = *texture;
    f.label = label;
    return f;
}

void BannerBgManager::awake() {
    // The sorting order applies only to a canvas added here; one already on the object keeps its
    // own.
    if (!getComponent<engine::Canvas>()) gameObject().addComponent<engine::Canvas>()->sortingOrder = 40;
    // The order must match Slot, since lateUpdate and frameObject convert between array index and
    // slot by a plain cast.
    static constexpr std::array<const char*, 3> names{"BannerFrame", "AdaptiveFrame", "NativeFrame"};
    for (std::size_t i = 0; i < painted_.size(); ++i) {
        engine::GameObject* frame = world().createObject(names[i], &gameObject());
        Painted& p = painted_[i];
        p.frame = frame;
        p.frameRect = frame->addComponent<engine::RectTransform>();
        p.image = frame->addComponent<engine::Image>();
        p.image->color = {0.08f, 0.08f, 0.1f, 0.9f};
        p.image->raycastTarget = false;  // the frame is behind the banner; it takes no touches
        // The label is a child of its frame, so switching the frame off hides both.
        engine::GameObject* text = world().createObject("Advertisement", frame);
        p.labelRect = text->addComponent<engine::RectTransform>();
        p.text = text->addComponent<engine::Text>();
        p.text->alignment = engine::TextAlign::MiddleCenter;
        p.text->fontSize = 12;
        // Stays hidden until lateUpdate finds something to paint for the slot.
        frame->setActive(false);
    }
}

engine::GameObject* BannerBgManager::frameObject(Slot slot) const {
    return painted_[static_cast<std::size_t>(slot)].frame.get();
}

void BannerBgManager::lateUpdate() {
    for (std::size_t i = 0; i < painted_.size(); ++i) {
        Painted& p = painted_[i];
        if (!p.frame) continue;
        const std::optional<Frame> f = frameOf(static_cast<Slot>(i));
        // Visibility is settled before the early exit below, so a cleared slot is switched off and
        // not merely left unpainted.
        p.frame->setActive(f.has_value());
        if (!f || !p.frameRect || !p.labelRect) continue;
        p.frameRect->place(engine::vec2(0.0f), f->min, f->max - f->min, engine::vec2(0.0f));
        // The label is placed relative to its parent frame, hence the subtraction of min. In the
        // bottom example min.y is -4 and labelMin.y is 54, giving an offset of 58.
        p.labelRect->place(engine::vec2(0.0f), f->labelMin - f->min, f->labelMax - f->labelMin, engine::vec2(0.0f));
        if (p.image) p.image->sprite = f->picture;
        if (p.text) p.text->text = f->label;
    }
}

}  // namespace game
