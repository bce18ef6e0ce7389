#pragma once
// The main menu: the first-run defaults (wrestler prices, the starting coins, both sound switches
// on), the coin balance, the settings panel with the music and sound switches, the exit
// confirmation, the store, developer and privacy pages, and the way to a match.
#include <array>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/ui.h"

namespace game {

// Where the menu's links go. Each is a field of the menu, so a build for a store sets its own.
namespace links {
inline constexpr std::string_view PackageId = "org.wrestle.ladder";
inline constexpr std::string_view DeveloperName = "Wrestle Ladder Team";
inline constexpr std::string_view StorePage = "https://play.google.com/store/apps/details?id=";
inline constexpr std::string_view DeveloperPage = "https://play.google.com/store/apps/developer?id=";
inline constexpr std::string_view PrivacyPage = "https://wrestle-ladder.example.org/privacy";
}  // namespace links

class MainMenusScripto : public engine::Component {
public:
    static constexpr int kRewardCoins = 500;

    engine::Ref<engine::GameObject> popUpInExit;
    engine::Ref<engine::GameObject> exitPanel;
    engine::Ref<engine::GameObject> settingPanel;
    engine::Prefab music;
    engine::Ref<engine::GameObject> sound;
    engine::Ref<engine::GameObject> musicOn;
    engine::Ref<engine::GameObject> musicOff;
    engine::Ref<engine::GameObject> soundOn;
    engine::Ref<engine::GameObject> soundOff;
    engine::Ref<engine::GameObject> mainSound;
    engine::Ref<engine::Text> coin;
    engine::Ref<engine::Text> ADtext;
    std::array<engine::Ref<engine::GameObject>, 3> ADTexts;
    engine::Ref<engine::GameObject> crossPanel;

    // The pages the links open: the store's page of the game and of its developer (the identifier
    // is encoded into the link's `id`), and the privacy policy.
    std::string packageId{links::PackageId};
    std::string developerName{links::DeveloperName};
    std::string privacyPage{links::PrivacyPage};

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    const engine::OpTable& operations() const override;

    void Play();
    void Car_Selecion();
    void ModeSelecion();
    void OnSetting();
    void SettingBack();
    void SoundOn();
    void SoundOff();
    void MusicOn();
    void MusicOff();
    void onClickExit();
    void onClickYes();
    void onClickNo();
    void Crossonpromotion();
    void TopBaner();
    void RateUs();
    void Share();
    void MoreGames();
    void Privacy();
    void OnRewardedCompleted();
    void CallForInterstitial();
    void CallForInterstitialcancel();
    void PlayerProfileAds();
    // The free-coins button: a rewarded video whose reward is OnRewardedCompleted.
    void WatchForCoins();

    std::string storePageLink() const;
    std::string developerPageLink() const;

private:
    void SettingPrice();
    int rewardSubscription_ = 0;
};

}  // namespace game
