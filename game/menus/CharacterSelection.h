#pragma once
// The wrestler choice: ten roster tiles, a 3D preview of the wrestler on show, prices and lock
// plates, buying with coins (or unlocking through a rewarded ad), and the confirm that stores
// "PlayerID" and leads on to the level ladder.
#include <array>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/world_local.h"
#include "engine/ui/ui.h"

namespace game {

class CharacterSelection : public engine::Component {
public:
    static constexpr int kRoster = 10;
    // The screen that became active last; it stays set after the scene is left (the match's
    // line-up reads its `Counter`, the reward dispatcher unlocks through it).
    static engine::WorldLocal<engine::Ref<CharacterSelection>> instance;

    std::array<engine::Ref<engine::GameObject>, kRoster> SelectedCh;  // previews; first child animates
    std::array<engine::Ref<engine::Text>, kRoster> Characters;        // price labels, 1-9 used
    std::array<engine::Ref<engine::GameObject>, kRoster> BuyButton;   // lock plates on the tiles
    std::array<engine::Ref<engine::GameObject>, kRoster> glow_Images;  // tile highlights
    engine::Ref<engine::GameObject> nextButton;
    engine::Ref<engine::GameObject> buy;
    engine::Ref<engine::GameObject> buy_Button;
    engine::Ref<engine::GameObject> NotEnoughCashPanel;
    engine::Ref<engine::Text> coin;
    engine::Ref<engine::Canvas> _canvas;
    engine::Ref<engine::GameObject> music;
    engine::Ref<engine::GameObject> sound;
    int Counter = 0;
    engine::Ref<engine::GameObject> loadingWithBigBanner;
    engine::Ref<engine::GameObject> loadingWithBigBanner2;
    std::vector<engine::Ref<engine::GameObject>> glow_Images_Mode;
    int prevGlowNum = 0;
    engine::Ref<engine::GameObject> nextBtn;
    std::string selectedLoack, unSelectedLoack;
    std::string selectedBar, unSelectedBar;
    std::array<std::string, kRoster> blueRender, yellowRender;

    const engine::OpTable& operations() const override;
    void onEnable() override;
    void start() override;
    void update() override;

    // The operation "Counter" (a roster tile, with its index): select a wrestler. The field of the
    // same name holds the selection, so the member function has a name of its own.
    void SelectCounter(int number);
    void OnBuyChar();
    void NotEnoughCashPanelBack();
    void SwitchToModeSelection();
    void ManageModeSelectionGlow(int number);
    void OnSelect();
    void Back();
    void Unlock_Rewarded_Char();
    void LoadingFalse();
    void LoadSceneAfterModeSelection();
    void Wait();
    void SelectedCharacter();

    // The coins still to pay for roster wrestler `index` as the lock and purchase read it (unset
    // and wrestler 0 read 0: owned).
    int priceOf(int index) const;
};

}  // namespace game
