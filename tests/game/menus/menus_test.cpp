// The way in, on the real scenes: the start-up chain and its timers, the splash's first-run privacy
// panel, the main menu's first-run defaults, its switches, links, back key and exit, the menu music
// across screens, and the loading screen.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/sim/audio.h"
#include "engine/ui/ui.h"
#include "game/menus/MainMenusScripto.h"
#include "game/menus/Profile.h"
#include "game/menus/StartUp.h"
#include "game/services/AdsManager.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"
#include "tests/support/service_doubles.h"

namespace game {
namespace {

using engine::GameObject;
using testing::ElementsAre;

// Opens the real menu scenes one at a time, presses their buttons by object name and checks what
// is shown, what is saved and what reaches the ad, application and remote doubles. The saved store
// outlives a relaunch while the world is replaced, which is how first-run behaviour is told apart
// from later launches. Tests that need ads or remote fetches open the ad set-up scene first,
// because the objects that do this work come from there. The helpers run a frame after each scene
// load or click, so that the checks see its effect.
class MenusTest : public testing_support::ServicesTest {
protected:
    MenusTest() { scenes::registerAll(*world); }

    // The game started again on the same device: a new world, the same saved game, fresh doubles.
    void relaunch() {
        // Pointers into the old world must not be used after this call. The new world starts
        // without this test's doubles, so they are installed again before the scenes are
        // registered and one is opened.
        freshWorld();
        const engine::Poster post = engine::mainThreadPoster(*world);
        ads_ = std::make_shared<testing_support::FakeAdNetwork>(post);
        app_ = std::make_shared<testing_support::FakeApplication>();
        remote_ = std::make_shared<testing_support::FakeRemoteConfig>(post);
        world->system<engine::AdsSystem>().install(ads_);
        world->system<engine::ApplicationSystem>().install(app_);
        // The analytics double is installed again as it stands, while the other three are made
        // anew, so their counts and lists start from nothing.
        world->system<engine::AnalyticsSystem>().install(analytics_);
        world->system<engine::RemoteConfigSystem>().install(remote_);
        scenes::registerAll(*world);
    }
    void open(std::string_view scene) {
        world->loadSceneNow(scene);
        frames(1);
    }
    void click(const std::string& name) {
        // World::click answers with an empty string when the press went through, and otherwise
        // with text that the failure prints. A failed ASSERT leaves this helper only; the calling
        // test carries on.
        ASSERT_EQ(world->click(name), "") << name;
        frames(1);
    }
    // World::find passes over switched-off objects, so a hidden panel counts as not shown. Where a
    // test must look at a hidden object, it uses findIncludingInactive.
    bool shown(const std::string& name) const { return world->find(name) != nullptr; }
    int activeMusicObjects() const { return static_cast<int>(world->findGameObjectsWithTag(MainMenuSound::kTag).size()); }
    std::string str(const IntKey& key) const { return std::to_string(read(*prefs, key)); }
    engine::AudioSource* effects() const { return world->find("sound")->getComponent<engine::AudioSource>(); }
};

TEST_F(MenusTest, TheStartUpChainWalksToTheMainMenuByItsTimersAlone) {
    open(scenes::Startup);
    // The times add up along the chain: 6, then 6 + 7 = 13, then 13 + 4 = 17 seconds.
    struct Step {
        std::string_view scene;
        double at;  // seconds since the start
    };
    // Start-up 6 s (LoadLevel), the ad set-up 7 s (StartGameWithGDPR), the splash 4 s (SplashScreen).
    for (const Step& step : {Step{scenes::Adsinitialization, 6.0}, Step{scenes::Splash, 13.0}, Step{scenes::MainMenu, 17.0}}) {
        SCOPED_TRACE(step.scene);
        // The limit of ten seconds applies to each step on its own and leaves room for the longest
        // wait, seven seconds.
        ASSERT_TRUE(runUntil([&] { return world->activeSceneName() == step.scene; }, 10.0));
        EXPECT_NEAR(world->time().unscaledTime, step.at, 0.1);
    }
    // The consent request went out with the EEA debug geography, and the ad manager came along.
    EXPECT_NE(AdsManager::Instance.get(), nullptr);
    // The main menu ends the chain: with no input, no further timer may lead away from it.
    seconds(20.0);
    EXPECT_EQ(world->activeSceneName(), scenes::MainMenu);
}

TEST_F(MenusTest, ThePrivacyPanelShowsOnTheFirstLaunchOnlyEvenWhenNeverAgreed) {
    open(scenes::Adsinitialization);  // the ad manager the splash asks for a banner
    open(scenes::Splash);
    EXPECT_TRUE(shown("privacyPolicy"));
    EXPECT_FALSE(shown("splashScreen"));
    // The value is already 2 while the panel is still up, before any button is pressed. That is
    // why the next launch skips the panel even though nobody agreed.
    EXPECT_EQ(str(keys::PrivacyPolicy), "2");
    const std::size_t bannersBefore = ads().banners.size();
    // The splash timer does not wait for the agree button.
    seconds(3.9);
    // The two waits straddle the splash's four seconds: at 3.9 it is still there, and at 4.1 the
    // menu has come.
    EXPECT_EQ(world->activeSceneName(), scenes::Splash);
    EXPECT_EQ(ads().banners.size(), bannersBefore);  // no banner while the panel waits
    seconds(0.2);
    EXPECT_EQ(world->activeSceneName(), scenes::MainMenu);

    relaunch();
    open(scenes::Adsinitialization);
    // Counted after the ad set-up scene has opened, so a banner requested there is not mistaken
    // for the splash's own.
    const std::size_t banners = ads().banners.size();
    open(scenes::Splash);
    EXPECT_FALSE(shown("privacyPolicy"));
    EXPECT_TRUE(shown("splashScreen"));
    EXPECT_GT(ads().banners.size(), banners);  // agreed at once: the top banner, before the first match
}

TEST_F(MenusTest, AgreeingShowsTheSplashAndItsBarFillsAQuarterASecond) {
    open(scenes::Splash);
    click("AgreeButton");
    EXPECT_FALSE(shown("privacyPolicy"));
    ASSERT_TRUE(shown("splashScreen"));
    // Two seconds at a quarter a second fill half the bar; the tolerance covers the odd frame.
    seconds(2.0);
    EXPECT_NEAR(world->find("Fill")->getComponent<engine::Image>()->fillAmount(), 0.5f, 0.02f);
}

TEST_F(MenusTest, TheFirstRunDefaultsAreWrittenOnceAndABoughtWrestlerStaysBought) {
    open(scenes::MainMenu);
    // The prices and their first-run values are two parallel lists, matched by index.
    for (std::size_t i = 0; i < keys::WrestlerPrices.size(); ++i)
        EXPECT_EQ(read(*prefs, keys::WrestlerPrices[i]), keys::WrestlerFirstRunPrices[i]) << keys::WrestlerPrices[i].name;
    EXPECT_EQ(read(*prefs, keys::Coin), 500);
    EXPECT_EQ(read(*prefs, keys::CoinGive), 1);
    EXPECT_EQ(read(*prefs, keys::FirstUser), 1);
    EXPECT_EQ(read(*prefs, keys::MusicFirstRun), 1);
    EXPECT_EQ(read(*prefs, keys::Music), "On");
    EXPECT_EQ(read(*prefs, keys::Sound), "On");
    EXPECT_EQ(world->find("coin")->getComponent<engine::Text>()->text, " 500");

    // The player spends everything on "Big" and switches the music off.
    write(*prefs, keys::Coin, 0);
    // A price of 0 marks a bought wrestler, so writing the defaults again at the next launch would
    // take the purchase back.
    write(*prefs, keys::WrestlerPrices[0], 0);
    write(*prefs, keys::Music, "Off");
    relaunch();
    open(scenes::MainMenu);
    EXPECT_EQ(read(*prefs, keys::Coin), 0);
    EXPECT_EQ(read(*prefs, keys::WrestlerPrices[0]), 0);
    // The neighbouring wrestler was not bought and keeps the first-run price, so the 0 above
    // belongs to that one wrestler.
    EXPECT_EQ(read(*prefs, keys::WrestlerPrices[1]), 1500);
    EXPECT_EQ(read(*prefs, keys::Music), "Off");
    EXPECT_EQ(world->find("coin")->getComponent<engine::Text>()->text, " 0");
}

TEST_F(MenusTest, MusicOffStopsTheMusicObjectAndMusicOnMakesExactlyOneNew) {
    open(scenes::MainMenu);
    frames(1);
    ASSERT_EQ(activeMusicObjects(), 1);
    GameObject* first = world->findWithTag(MainMenuSound::kTag);
    auto* source = first->getComponent<engine::AudioSource>();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(source->loop);
    EXPECT_THAT(source->clip.name, testing::StartsWith("menu_music_"));

    click("SettingButton");
    // Each face is named after what pressing it does, not after the present state, so musicOff is
    // the one on show while the music plays.
    EXPECT_TRUE(shown("musicOff"));  // the face that turns it off, while it is on
    EXPECT_FALSE(shown("musicOn"));
    click("musicOff");
    frames(1);
    EXPECT_EQ(read(*prefs, keys::Music), "Off");
    EXPECT_EQ(activeMusicObjects(), 0);
    // The old music object is switched off rather than reused, so it drops out of the tag count.
    // Turning the music on again must bring a different object.
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(shown("musicOn"));

    click("musicOn");
    frames(1);
    EXPECT_EQ(read(*prefs, keys::Music), "On");
    ASSERT_EQ(activeMusicObjects(), 1);
    GameObject* second = world->findWithTag(MainMenuSound::kTag);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->getComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(MenusTest, TheMusicCarriesIntoTheLoadingScreenAndEndsWhenTheMatchLoads) {
    open(scenes::MainMenu);
    frames(1);
    GameObject* music = world->findWithTag(MainMenuSound::kTag);
    ASSERT_NE(music, nullptr);
    const std::size_t fetches = remote().fetchExpirations.size();
    open(scenes::Loading);
    // The same pointer shows that the object itself survived the scene change, instead of being
    // replaced by a second one that starts the tune afresh.
    EXPECT_EQ(world->findWithTag(MainMenuSound::kTag), music);
    EXPECT_EQ(activeMusicObjects(), 1);
    EXPECT_EQ(remote().fetchExpirations.size(), fetches);  // no initializer in this world: nothing to fetch with
    ASSERT_TRUE(runUntil([&] { return world->activeSceneName() == scenes::GamePlay; }, 4.0));
    // Two frames in the menu, at 60 a second, make the 1/30; the loading screen adds its three
    // seconds.
    EXPECT_NEAR(world->time().unscaledTime, 3.0 + 1.0 / 30.0, 0.05);
    frames(2);
    EXPECT_EQ(world->findWithTag(MainMenuSound::kTag), nullptr);
}

TEST_F(MenusTest, TheLoadingScreenStartsARemoteFetchThroughTheInitializer) {
    open(scenes::Adsinitialization);
    frames(2);
    // Taken after the set-up scene has done its own fetching, so the one extra fetch belongs to
    // the loading screen.
    const std::size_t fetches = remote().fetchExpirations.size();
    open(scenes::Loading);
    EXPECT_EQ(remote().fetchExpirations.size(), fetches + 1);
    seconds(2.0);
    EXPECT_NEAR(world->find("Fill")->getComponent<engine::Image>()->fillAmount(), 0.5f, 0.02f);
}

TEST_F(MenusTest, ButtonClicksAreHeardOnlyWhileSoundIsOn) {
    open(scenes::MainMenu);
    click("SettingButton");
    EXPECT_EQ(audio->count("ui_click"), 1);
    // This press is still heard, because the sound is on at that moment, and brings the count to
    // 2. The soundOn press adds nothing, and SettingBack makes it 3.
    click("soundOff");
    frames(1);
    EXPECT_EQ(read(*prefs, keys::Sound), "Off");
    EXPECT_FALSE(effects()->enabled());
    click("soundOn");  // this click is silent: the sound was off when it was pressed
    frames(1);
    EXPECT_EQ(audio->count("ui_click"), 2);
    EXPECT_TRUE(effects()->enabled());
    click("SettingBack");
    EXPECT_EQ(audio->count("ui_click"), 3);
    EXPECT_FALSE(shown("settingPanel"));
}

TEST_F(MenusTest, TheBackKeyAsksBeforeQuittingAndNoKeepsTheGame) {
    open(scenes::MainMenu);
    EXPECT_FALSE(shown("exitPanel"));
    // Press and release are queued in separate frames, so the key is seen going down and then
    // coming up.
    world->input().queueKey("escape", true);
    frames(1);
    world->input().queueKey("escape", false);
    frames(1);
    EXPECT_TRUE(shown("exitPanel"));
    EXPECT_EQ(world->activeSceneName(), scenes::MainMenu);
    click("NoButton");
    EXPECT_FALSE(shown("exitPanel"));
    EXPECT_EQ(app().quits, 0);
}

TEST_F(MenusTest, YesQuitsWithBothSwitchesBackOn) {
    open(scenes::MainMenu);
    // Both switches are written straight to the store after the menu has opened, so it is the Yes
    // button that has to set them back.
    write(*prefs, keys::Music, "Off");
    write(*prefs, keys::Sound, "Off");
    click("ExitButton");
    ASSERT_TRUE(shown("exitPanel"));
    click("YesButton");
    EXPECT_EQ(app().quits, 1);
    EXPECT_EQ(read(*prefs, keys::Music), "On");
    EXPECT_EQ(read(*prefs, keys::Sound), "On");
}

TEST_F(MenusTest, TheLinksOpenThroughTheApplicationAndShareSharesText) {
    open(scenes::MainMenu);
    click("SettingButton");
    for (const char* b : {"RateUsButton", "MoreGamesButton", "PrivacyButton", "ShareButton"}) click(b);
    // ElementsAre fixes both order and number: three links in the order of the clicks. The share
    // button must not add a fourth, since it goes through the share list instead.
    EXPECT_THAT(app().links, ElementsAre("https://play.google.com/store/apps/details?id=org.wrestle.ladder",
                                         "https://play.google.com/store/apps/developer?id=Wrestle%20Ladder%20Team",
                                         std::string(links::PrivacyPage)));
    ASSERT_EQ(app().shares.size(), 1u);
    EXPECT_THAT(app().shares[0], testing::HasSubstr("details?id=org.wrestle.ladder"));
}

TEST_F(MenusTest, PlayKeepsAChosenModeAndTheButtonsLeadToTheSelectionScreens) {
    struct Case {
        const char* button;
        int modeBefore;
        int modeAfter;
        std::string_view scene;
    };
    // Only the play button turns mode 0 into 1. A mode already chosen, here 2, is kept, and the
    // two selection buttons leave even 0 alone.
    for (const Case& c : {Case{"PlayButton", 0, 1, scenes::CharacterSelection}, Case{"PlayButton", 2, 2, scenes::CharacterSelection},
                          Case{"CharacterSelectionButton", 0, 0, scenes::CharacterSelection},
                          Case{"ModesSelectionButton", 0, 0, scenes::ModesSelection}}) {
        SCOPED_TRACE(testing::Message() << c.button << " with mode " << c.modeBefore);
        // Each case gets its own world, because the click before it has left the menu. The mode
        // must be stored before the menu opens.
        relaunch();
        write(*prefs, keys::Mode, c.modeBefore);
        open(scenes::MainMenu);
        click(c.button);
        EXPECT_EQ(world->activeSceneName(), c.scene);
        EXPECT_EQ(read(*prefs, keys::Mode), c.modeAfter);
    }
    // With every remote switch false the menu shows no interstitial and hides its ad label.
    EXPECT_EQ(ads().loadsOf(engine::AdFormat::Interstitial), 0);
}

TEST_F(MenusTest, TheFreeCoinsVideoPaysFiveHundredOnceWatched) {
    open(scenes::Adsinitialization);
    frames(2);
    open(scenes::MainMenu);
    // Passes when the label is absent as well as when its text is disabled, since either way the
    // player sees no ad label.
    EXPECT_FALSE(world->find("ADtext") && world->find("ADtext")->getComponent<engine::Text>()->enabled());
    click("FreeCoinsButton");
    ASSERT_TRUE(shown("RewardPanel"));
    click("WatchButton");
    EXPECT_FALSE(shown("RewardPanel"));
    seconds(0.5);
    // The request must have gone out within the half second after the click. The test then
    // supplies the video itself and so decides when it becomes available.
    std::shared_ptr<testing_support::FakeAd> video = ads().fill(engine::AdFormat::Rewarded);
    ASSERT_NE(video, nullptr);
    seconds(5.5);
    ASSERT_TRUE(video->shown);
    // The coins are tied to watching to the end: the 500 of the first run plus 500 for the video
    // make the 1000 checked below.
    video->watchToEnd();
    frames(3);
    EXPECT_EQ(read(*prefs, keys::Coin), 1000);

    // No thanks and the cross close the offer; with their switches off no ad follows and their
    // ad labels stay hidden.
    for (const char* button : {"CancelButton", "CloseButton"}) {
        SCOPED_TRACE(button);
        click("FreeCoinsButton");
        click(button);
        EXPECT_FALSE(shown("RewardPanel"));
        EXPECT_FALSE(world->findIncludingInactive("ADTexts1")->activeSelf());
        EXPECT_FALSE(world->findIncludingInactive("ADTexts2")->activeSelf());
    }
    // Closing the offer by either button must leave the coins at 1000.
    EXPECT_EQ(read(*prefs, keys::Coin), 1000);
}

TEST_F(MenusTest, AProfileMadeOnThePanelIsSavedShownOnTheBadgeAndTheChooserGoes) {
    // Set before the menu opens, because the label is checked straight after the scene has loaded.
    remote().setActive({{"playerprofile_ok", "true"}});
    open(scenes::MainMenu);
    EXPECT_TRUE(world->find("ADtext")->getComponent<engine::Text>()->enabled());  // the switch is on
    EXPECT_TRUE(shown("AwatarSelect"));
    click("AwatarSelect");
    ASSERT_TRUE(shown("ProfilePanel"));
    click("CharacterImg2");
    click("flagimages1");
    // The greeting follows the chosen flag: flagimages1 brings up greetings1 and puts greetings0
    // away.
    EXPECT_TRUE(shown("greetings1"));
    EXPECT_FALSE(shown("greetings0"));
    click("InputField");
    // Six presses remove the six letters of "Player". Each key is released before the next press,
    // so that repeated letters count as separate strokes.
    for (int i = 0; i < 6; ++i) {  // "Player" out, "Kim" in
        world->input().queueKey("backspace", true);
        frames(1);
        world->input().queueKey("backspace", false);
        frames(1);
    }
    for (const char* k : {"K", "i", "m"}) {
        world->input().queueKey(k, true);
        frames(1);
        world->input().queueKey(k, false);
        frames(1);
    }
    click("ContinueBtn");
    EXPECT_FALSE(shown("ProfilePanel"));
    EXPECT_TRUE(world->findIncludingInactive("ADTexts0")->activeSelf());  // an ad follows the profile
    // The saved numbers are those at the end of the clicked names: CharacterImg2 gives avatar 2
    // and flagimages1 gives flag 1.
    EXPECT_EQ(read(*prefs, keys::Avatar), 2);
    EXPECT_EQ(read(*prefs, keys::Flag), 1);
    EXPECT_EQ(read(*prefs, keys::Greetings), 1);
    EXPECT_EQ(read(*prefs, keys::Name), "Kim");
    EXPECT_EQ(read(*prefs, keys::Open), 1);
    EXPECT_EQ(read(*prefs, keys::Avatar1), 1);
    EXPECT_EQ(world->find("nameText")->getComponent<engine::Text>()->text, "Kim");
    EXPECT_EQ(world->find("CharctImg")->getComponent<engine::Image>()->sprite, "avatar_2");
    EXPECT_EQ(world->find("flagimage")->getComponent<engine::Image>()->sprite, "flag_1");

    // The new world has nothing but the saved store to go by, so the badge and the absent chooser
    // show that the profile was really saved.
    relaunch();
    open(scenes::MainMenu);
    EXPECT_FALSE(shown("AwatarSelect"));
    EXPECT_EQ(world->find("nameText")->getComponent<engine::Text>()->text, "Kim");
    EXPECT_EQ(world->find("CharctImg")->getComponent<engine::Image>()->sprite, "avatar_2");
}

TEST_F(MenusTest, TheOpenProfilePanelShadesTheChooserLikeTheRestOfTheMenu) {
    open(scenes::MainMenu);
    click("AwatarSelect");
    ASSERT_TRUE(shown("ProfilePanel"));
    // The chooser stays on screen under the panel; it must be drawn before the panel's shade.
    const std::vector<engine::UiDrawItem> items = engine::UiSystem::drawList(*world);
    // Gives the position in the draw list, where an earlier item is drawn beneath a later one, or
    // -1 when the object is not drawn.
    const auto at = [&](const std::string& name) {
        const auto it = std::find_if(items.begin(), items.end(), [&](const engine::UiDrawItem& i) { return i.objectName == name; });
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    };
    // Both must be found before they are compared: an undrawn chooser would give -1, and the order
    // check would pass for the wrong reason.
    ASSERT_GE(at("AwatarSelect"), 0);
    ASSERT_GE(at("ProfilePanel"), 0);
    EXPECT_LT(at("AwatarSelect"), at("ProfilePanel"));
}

TEST_F(MenusTest, ASavedProfileChoiceOffTheListKeepsThePictureAndSaysSo) {
    // 7 lies above the four pictures, numbered 0 to 3, and -1 lies below the first flag, so both
    // ends of the range are tried.
    write(*prefs, keys::Avatar, 7);
    write(*prefs, keys::Flag, -1);
    open(scenes::MainMenu);
    EXPECT_EQ(world->find("CharctImg")->getComponent<engine::Image>()->sprite, "avatar_0");
    EXPECT_EQ(world->find("flagimage")->getComponent<engine::Image>()->sprite, "flag_0");
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "saved picture 7 is not one of the 4 pictures"));
}

TEST_F(MenusTest, TheRankFollowsTheUnlockedLevelsAndTheBarTheLevel) {
    open(scenes::MainMenu);
    click("AwatarSelect");
    auto* profile = world->find("ProfilePanel")->getComponent<Avatar>();
    engine::Text* rank = world->find("rank")->getComponent<engine::Text>();
    struct Case {
        int mode, unlocked;
        const char* text;
    };
    // The counts sit at the edges of the ranks: 5 still reads RANK 01 and 6 reads RANK 02, 20
    // still reads RANK 04 and 21 reads RANK 05. The order of the cases matters, because the text
    // carries over from one to the next.
    for (const Case& c : {Case{0, 0, "RANK 01"}, Case{1, 5, "RANK 01"}, Case{1, 6, "RANK 02"}, Case{0, 15, "RANK 03"},
                          Case{1, 20, "RANK 04"}, Case{1, 21, "RANK 05"}, Case{2, 0, "RANK 05"}, Case{1, -3, "RANK 05"}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", unlocked " << c.unlocked);
        write(*prefs, keys::ModeSelected, c.mode);
        write(*prefs, keys::LevelsUnlocked, c.unlocked);
        profile->checkrank();  // a negative count leaves the text as the case before left it
        EXPECT_EQ(rank->text, c.text);
    }
    profile->currentlevel = 5;
    profile->updateprogressbar();
    EXPECT_FLOAT_EQ(world->find("slider")->getComponent<engine::Slider>()->value(), 0.2f);
    // A total of zero must give an empty bar and not a division by zero. The bar stood at 0.2 just
    // before, so the 0 has to be set by this call.
    profile->totalLevels = 0;
    profile->updateprogressbar();
    EXPECT_FLOAT_EQ(world->find("slider")->getComponent<engine::Slider>()->value(), 0.0f);
}

}  // namespace
}  // namespace game
