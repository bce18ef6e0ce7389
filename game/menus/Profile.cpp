/*
 * Keeps the player's picture, name and flag in step between the stored values, the editing panel
 * and the main menu widget. Avatar stores a picture or flag as soon as it is picked, while the
 * name is stored when GetName runs. ContinueAvatar marks the profile as done, has the mainmenu
 * widget read everything again through its shared instance, and closes the panel.
 */
#include "game/menus/Profile.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/common/objects.h"
#include "game/state/keys.h"

namespace game {

engine::WorldLocal<engine::Ref<mainmenu>> mainmenu::instance;

namespace {
// The picture of a saved choice; a choice off the list (a store from another build) keeps the
// picture as it is and says so.
void showPicture(engine::Image* image, const std::vector<std::string>& pictures, int index, const char* what) {
    if (!image) return;
    if (index < 0 || static_cast<std::size_t>(index) >= pictures.size()) {
        engine::Debug::logWarning(fmt::format("Profile: saved {} {} is not one of the {} pictures", what, index, pictures.size()));
        return;
    }
    image->sprite = pictures[static_cast<std::size_t>(index)];
}
}  // namespace

void placeTick(engine::GameObject* tick, engine::GameObject* choice) {
    if (!tick || !choice) return;
    // The tick moves under its new parent first, so the zero offset that follows is measured from
    // the chosen item.
    tick->transform().setParent(&choice->transform(), false);
    if (auto* rect = tick->getComponent<engine::RectTransform>()) rect->anchoredPosition = {0.0f, 0.0f};
}

// ---- mainmenu

const engine::OpTable& mainmenu::operations() const {
    static const engine::OpTable table{engine::op("characterCheck", &mainmenu::characterCheck),
                                       engine::op("flagcheck", &mainmenu::flagcheck)};
    return table;
}

void mainmenu::awake() {
    // Avatar::ContinueAvatar reaches the widget through this reference to refresh it.
    instance = engine::Ref<mainmenu>(this);
    characterCheck();
    flagcheck();
    // ContinueAvatar stores a nonzero value here, so a player who has finished the panel once does
    // not get it again at start.
    if (read(prefs(), keys::Avatar1) != 0) setActive(AwatarSelect.get(), false);
}

void mainmenu::characterCheck() {
    // The fields take the stored values even when the number is off the list and the picture stays
    // as it was.
    charactNo = read(prefs(), keys::Avatar);
    charctName = read(prefs(), keys::Name);
    if (nameText) nameText->text = charctName;
    showPicture(CharctImg.get(), charctersImg, charactNo, "picture");
}

void mainmenu::flagcheck() {
    flagno = read(prefs(), keys::Flag);
    showPicture(flagimage.get(), flagimages, flagno, "flag");
}

// ---- Avatar

const engine::OpTable& Avatar::operations() const {
    static const engine::OpTable table{
        engine::op("GetCharct", &Avatar::GetCharct),         engine::op("GetFlag", &Avatar::GetFlag),
        engine::op("CheckState", &Avatar::CheckState),       engine::op("GetName", &Avatar::GetName),
        engine::op("ContinueAvatar", &Avatar::ContinueAvatar), engine::op("updateprogressbar", &Avatar::updateprogressbar),
        engine::op("checkrank", &Avatar::checkrank)};
    return table;
}

void Avatar::showGreeting(int index) {
    // All greetings go off before one goes on, so an earlier choice cannot stay visible beside the
    // new one.
    for (const auto& g : greetings) setActive(g.get(), false);
    setActive(at(greetings, index), true);
}

void Avatar::onEnable() {
    currentlevel = read(prefs(), keys::LevelNo);
    // Nonzero once ContinueAvatar has run. Before that no choice has been confirmed, so the ticks
    // and the greeting stay as the scene has them.
    if (read(prefs(), keys::Open) != 0) {
        CharctIndex = read(prefs(), keys::Avatar);
        placeTick(tickcharct.get(), at(CharacterImg, CharctIndex));
        falgindex = read(prefs(), keys::Flag);
        placeTick(tickflag.get(), at(flagimages, falgindex));
        greetindex = read(prefs(), keys::Greetings);
        showGreeting(greetindex);
    }
    // Only an empty name falls back to the default; a name already held is shown again.
    if (InName.empty()) InName = "Player";
    if (InputField) InputField->setText(InName);
}

void Avatar::start() { currentlevel = read(prefs(), keys::LevelNo); }

// Reads the stored choices each frame, which is how a pick made in GetCharct or GetFlag reaches
// the preview images without those methods touching them. A number off the list leaves the current
// picture.
void Avatar::update() {
    charactNo = read(prefs(), keys::Avatar);
    if (CharctImg && charactNo >= 0 && static_cast<std::size_t>(charactNo) < charctersImg.size())
        CharctImg->sprite = charctersImg[static_cast<std::size_t>(charactNo)];
    flagno = read(prefs(), keys::Flag);
    if (flagimage && flagno >= 0 && static_cast<std::size_t>(flagno) < flagsprit.size())
        flagimage->sprite = flagsprit[static_cast<std::size_t>(flagno)];
}

void Avatar::GetCharct(int i) {
    placeTick(tickcharct.get(), at(CharacterImg, i));
    write(prefs(), keys::Avatar, i);
}

void Avatar::GetFlag(int i) {
    placeTick(tickflag.get(), at(flagimages, i));
    write(prefs(), keys::Flag, i);
    // The greeting follows the flag and shares its index: picking flag 3 also shows and stores
    // greeting 3.
    showGreeting(i);
    write(prefs(), keys::Greetings, i);
}

void Avatar::CheckState() {
    if (InputField && !InputField->text().empty()) setActive(ContinueBtn.get(), true);
}

void Avatar::GetName() {
    // Without an input field the name already in InName is stored.
    if (InputField) InName = InputField->text();
    write(prefs(), keys::Name, InName);
}

void Avatar::ContinueAvatar() {
    write(prefs(), keys::Open, 1);
    // The name has to be stored before characterCheck below, which reads it back from the prefs;
    // otherwise the menu would show the old one.
    GetName();
    if (mainmenu* menu = mainmenu::instance.get()) {
        menu->characterCheck();
        menu->flagcheck();
    }
    write(prefs(), keys::Avatar1, 1);
    gameObject().setActive(false);
}

void Avatar::updateprogressbar() {
    // A ladder of no levels shows an empty bar rather than dividing by zero.
    if (slider) slider->setValue(totalLevels > 0 ? static_cast<float>(currentlevel) / static_cast<float>(totalLevels) : 0.0f);
}

void Avatar::checkrank() {
    if (!rank) return;
    const int mode = read(prefs(), keys::ModeSelected);
    if (mode != 0 && mode != 1) {
        rank->text = "RANK 05";
        return;
    }
    const int unlocked = read(prefs(), keys::LevelsUnlocked);
    // A negative count leaves the label as it is. Otherwise the ranks go in bands of five: 5
    // unlocked gives RANK 01, 6 gives RANK 02, and 21 or more gives RANK 05.
    if (unlocked < 0) return;
    rank->text = unlocked <= 5 ? "RANK 01" : unlocked <= 10 ? "RANK 02" : unlocked <= 15 ? "RANK 03" : unlocked <= 20 ? "RANK 04" : "RANK 05";
}

}  // namespace game
