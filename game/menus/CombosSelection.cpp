/*
 * Builds the combo loadout directly in the scene: the chips under parentObj are the record of what
 * is picked, and their tags say which combo each one stands for. pick() adds a tagged chip and
 * wires its button to the matching remove handler, remove() finds the chip again by tag, and
 * counter enforces the limit between them. Preferences are emptied in start() and filled only when
 * Play() copies the tags across.
 */
#include "game/menus/CombosSelection.h"

#include <array>

#include "engine/core/world.h"
#include "engine/sim/animator.h"
#include "game/common/objects.h"
#include "game/state/keys.h"
#include "game/state/scenes.h"

namespace game {

namespace {

// Indexed by combo - 1. The buttons call these by name, so the spelling must match the operations
// table below.
constexpr std::array<const char*, CombosSelection::kCombos> kRemoveHandlers{"RemoveOne", "RemoveTwo", "RemoveThree",
                                                                           "RemoveFour", "RemoveFive"};
constexpr const char* kNothing = "Nothing";

// Gives "Combo3" for 3. The same text serves as the chip's tag and as the value Play() stores, so
// changing it changes the saved data.
std::string tagOf(int combo) { return "Combo" + std::to_string(combo); }

}  // namespace

const engine::OpTable& CombosSelection::operations() const {
    static const engine::OpTable table{{
                                           engine::op("ClickComboOne", &CombosSelection::ClickComboOne),
                                           engine::op("ClickComboTwo", &CombosSelection::ClickComboTwo),
                                           engine::op("ClickComboThree", &CombosSelection::ClickComboThree),
                                           engine::op("ClickComboFour", &CombosSelection::ClickComboFour),
                                           engine::op("ClickComboFive", &CombosSelection::ClickComboFive),
                                           engine::op("RemoveOne", &CombosSelection::RemoveOne),
                                           engine::op("RemoveTwo", &CombosSelection::RemoveTwo),
                                           engine::op("RemoveThree", &CombosSelection::RemoveThree),
                                           engine::op("RemoveFour", &CombosSelection::RemoveFour),
                                           engine::op("RemoveFive", &CombosSelection::RemoveFive),
                                           engine::op("Play", &CombosSelection::Play),
                                           engine::op("Back", &CombosSelection::Back),
                                           engine::op("EnableRemoveHand", &CombosSelection::EnableRemoveHand),
                                           engine::op("OnDisableCombo", &CombosSelection::OnDisableCombo),
                                           engine::op("OrignalState", &CombosSelection::OrignalState),
                                           engine::op("HandTutorialBehavior", &CombosSelection::HandTutorialBehavior),
                                       },
                                       &Component::operations()};
    return table;
}

void CombosSelection::start() {
    setActive(PlayBtn.get(), false);
    counter = 0;
    setActive(player.get(), true);
    setActive(enemy.get(), true);
    // takePose() writes to its first argument from its second. Here the markers record the
    // fighters' starting poses; OrignalState() swaps the arguments to restore them, so this must
    // run before the first pick.
    takePose(playerPos.get(), player.get());
    takePose(enemyPos.get(), enemy.get());
    // Clears any earlier loadout on entry, so leaving through Back() without a Play() does not
    // carry old picks along.
    for (StringKey slot : {keys::Combo1, keys::Combo2, keys::Combo3}) write(prefs(), slot, kNothing);
}

void CombosSelection::update() {
    if (engine::Text* shown = text.get()) shown->text = std::to_string(counter) + "/" + std::to_string(kSlots);
}

std::vector<engine::GameObject*> CombosSelection::chips() const {
    std::vector<engine::GameObject*> row;
    if (const engine::GameObject* parent = parentObj.get())
        for (engine::Transform* child : parent->transform().children()) row.push_back(&child->gameObject());
    return row;
}

// The first match is enough, because pick() refuses a combo whose tag is already in the row.
engine::GameObject* CombosSelection::chipTagged(const std::string& tag) const {
    for (engine::GameObject* chip : chips())
        if (chip->compareTag(tag)) return chip;
    return nullptr;
}

// Takes a combo number from 1 to 5 and does not check it; combo 1 maps to entry 0. The table holds
// pointers, so no prefab is copied and the reference returned is to the member itself.
const engine::Prefab& CombosSelection::templateOf(int combo) const {
    const std::array<const engine::Prefab*, kCombos> templates{&selectedCombo1, &selectedCombo2, &selectedCombo3,
                                                               &selectedCombo4, &selectedCombo5};
    return *templates[static_cast<std::size_t>(combo - 1)];
}

void CombosSelection::pick(int combo) {
    // Runs before the refusal below, so even a rejected click puts the previews back in their
    // starting poses.
    OrignalState();
    const std::string tag = tagOf(combo);
    // A removed chip stays in the row for 0.1 s, so its combo is refused until the chip has gone,
    // although counter has already dropped.
    if (chipTagged(tag) || counter >= kSlots) return;
    HandTutorialBehavior();
    const auto index = static_cast<std::size_t>(combo - 1);
    // The controller is swapped before "Click" is set, so the flag is raised with the picked
    // combo's controller in place. An empty controller entry keeps the animator's current one.
    for (auto [preview, controller] : {std::pair{player.get(), playerAnimator[index]},
                                       std::pair{enemy.get(), enemiesAnimator[index]}}) {
        if (engine::Animator* anim = animatorOf(preview)) {
            if (controller) anim->setController(controller);
            anim->setBool("Click", true);
        }
    }
    engine::GameObject* parent = parentObj.get();
    const engine::Prefab& chipTemplate = templateOf(combo);
    // Without a row or a template no chip is made, and the return below leaves counter unchanged.
    engine::GameObject* chip = parent && chipTemplate ? world().instantiate(chipTemplate, parent) : nullptr;
    if (!chip) return;
    chip->setTag(tag);
    ++counter;
    invoke("OnDisableCombo", 1.5f);
    // The remove button sits on the first child of the chip's first child.
    engine::Transform* holder = chip->transform().child(0);
    engine::Transform* removeButton = holder ? holder->child(0) : nullptr;
    if (auto* button = removeButton ? removeButton->gameObject().getComponent<engine::Button>() : nullptr)
        button->onClick.add(&gameObject(), "CombosSelection", kRemoveHandlers[index]);
}

void CombosSelection::remove(int combo) {
    engine::GameObject* chip = chipTagged(tagOf(combo));
    // A chip already on its way out is not taken out twice.
    if (!chip || chip->destroying()) return;
    setActive(Remove_HandAnim.get(), false);
    world().destroy(chip, 0.1f);
    // Drops at once rather than when the chip disappears. With three picks, removing one makes it
    // 2, and a different combo can be added straight away.
    --counter;
}

void CombosSelection::Play() {
    setActive(player.get(), false);
    setActive(enemy.get(), false);
    const std::vector<engine::GameObject*> row = chips();
    // An empty row leaves the stored slots and ComboCount as they were; the upper bound keeps
    // ComboCount from exceeding the three slots.
    if (row.empty() || row.size() > static_cast<std::size_t>(kSlots)) return;
    const std::array<StringKey, kSlots> slots{keys::Combo1, keys::Combo2, keys::Combo3};
    // Slots past the end of the row are filled explicitly. Chips Combo4 and Combo1 are stored as
    // "Combo4", "Combo1", "Nothing", with a ComboCount of 2.
    for (std::size_t k = 0; k < slots.size(); ++k) write(prefs(), slots[k], k < row.size() ? row[k]->tag() : kNothing);
    write(prefs(), keys::ComboCount, static_cast<int>(row.size()));
}

void CombosSelection::Back() { world().loadScene(std::string(scenes::LevelSelection)); }

void CombosSelection::EnableRemoveHand() { setActive(Remove_HandAnim.get(), true); }

void CombosSelection::OnDisableCombo() {
    for (engine::GameObject* preview : {player.get(), enemy.get()})
        if (engine::Animator* anim = animatorOf(preview)) anim->setBool("Click", false);
}

void CombosSelection::OrignalState() {
    takePose(player.get(), playerPos.get());
    takePose(enemy.get(), enemyPos.get());
}

// Advances the pointing hand by one step for each accepted pick. counterHand is raised before use,
// so this method never shows hand 0. With three hands, the first call shows hand 1, the second
// hand 2, the third the remove hand, and later calls show none. Removing a chip does not step it
// back.
void CombosSelection::HandTutorialBehavior() {
    setActive(PlayBtn.get(), true);
    for (const ObjRef& hand : Add_HandAnim) setActive(hand.get(), false);
    ++counterHand;
    const int steps = static_cast<int>(Add_HandAnim.size());
    if (counterHand < steps)
        setActive(at(Add_HandAnim, counterHand), true);
    else if (counterHand == steps)
        setActive(Remove_HandAnim.get(), true);
}

}  // namespace game
