#pragma once
// Paints a frame and an "Advertisement" label behind the standard, adaptive and medium-rectangle
// banners, sized to each banner and kept inside the screen's safe area. The ad manager sizes it
// when it creates banners and clears it when it destroys them.
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/ads.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

class BannerBgManager : public engine::Component {
public:
    // ---- what the ad manager sets and clears; an empty texture or a zero size paints nothing
    std::string bannerTexture;
    int bannerWidht = 0;
    int bannerHeight = 0;
    std::string adaptiveTexture;
    int adaptiveBannerWidht = 0;
    int adaptiveBannerHeight = 0;
    std::string nativeTexture;
    int nativeWidht = 0;
    int nativeHeight = 0;

    // ---- scene data
    std::string framePicture = "AdFrame";  // the picture of the frame
    std::string label = "Advertisement";
    float border = 4.0f;        // frame around the banner, canvas units
    float labelHeight = 18.0f;  // the label's strip above the banner
    engine::vec2 screen{1280.0f, 720.0f};
    // The safe area inside the screen: left, bottom, right, top insets.
    engine::vec4 safeAreaInsets{0.0f};

    void SetDefaultBannerSize();
    void SetDefaultNativeSize();
    void SetAdaptivBannerSize(const std::shared_ptr<engine::BannerView>& banner);
    void ClearBanner();
    void ClearAdaptive();
    void ClearNative();

    enum class Slot { Banner, Adaptive, Native };
    struct Frame {
        engine::vec2 min{0.0f};  // bottom-left corner, canvas units (origin bottom left)
        engine::vec2 max{0.0f};
        engine::vec2 labelMin{0.0f};  // the label's strip inside the frame
        engine::vec2 labelMax{0.0f};
        std::string picture;
        std::string label;
    };
    // The frame painted for a slot, or none when the slot is clear.
    std::optional<Frame> frameOf(Slot slot) const;
    // Where a banner of that size sits on the screen at that position, inside the safe area.
    engine::vec2 bannerCorner(engine::AdPosition position, engine::vec2 size) const;

    // Makes its canvas (when its object has none) and the three frames with their labels.
    void awake() override;
    void lateUpdate() override;

    // The frame object of a slot ("BannerFrame", "AdaptiveFrame", "NativeFrame"); active while painted.
    engine::GameObject* frameObject(Slot slot) const;

private:
    struct Painted {
        engine::Ref<engine::GameObject> frame;
        engine::Ref<engine::RectTransform> frameRect;
        engine::Ref<engine::Image> image;
        engine::Ref<engine::RectTransform> labelRect;
        engine::Ref<engine::Text> text;
    };
    std::array<Painted, 3> painted_;
    engine::AdPosition bannerPosition_ = engine::AdPosition::Top;
    engine::AdPosition adaptivePosition_ = engine::AdPosition::Top;
};

}  // namespace game
