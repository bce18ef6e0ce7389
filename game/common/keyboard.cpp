#include "game/common/keyboard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <utility>

#include "game/fight/LeftAndroidController.h"

namespace game {

using engine::vec2;

engine::InputMap keyboardScheme() {
    return {
        {{"Horizontal", {"a", "left"}, {"d", "right"}}, {"Vertical", {"s", "down"}, {"w", "up"}}},
        {{"Punch", "j"}, {"Kick", "k"}, {"Block", "l"}, {"Dodge", "space"}},
    };
}

namespace {

constexpr const auto& kActions = kKeyActions;
constexpr std::size_t kDirections = 4;

// The fixed keys beside the bound ones: the arrows and the controller move, Enter and A press.
constexpr std::array<std::array<std::string_view, 3>, kDirections> kFixedDirections{{
    {"up", "pad dpup", "pad stick up"},
    {"down", "pad dpdown", "pad stick down"},
    {"left", "pad dpleft", "pad stick left"},
    {"right", "pad dpright", "pad stick right"},
}};
constexpr std::array<vec2, kDirections> kDirectionVectors{vec2(0.0f, 1.0f), vec2(0.0f, -1.0f), vec2(-1.0f, 0.0f),
                                                          vec2(1.0f, 0.0f)};

// The saved key of an action's binding; those of the game's own actions are made once, as every
// frame reads them.
std::string makePrefKey(const KeyAction& a) { return std::string(kKeyBindingPrefix) + std::string(a.name); }
std::string prefKey(const KeyAction& a) {
    static const auto kKeys = [] {
        std::array<std::string, kActions.size()> keys;
        for (std::size_t i = 0; i < kActions.size(); ++i) keys[i] = makePrefKey(kActions[i]);
        return keys;
    }();
    if (&a >= kActions.data() && &a < kActions.data() + kActions.size())
        return kKeys[static_cast<std::size_t>(&a - kActions.data())];
    return makePrefKey(a);
}

bool anyDown(const engine::Input& in, std::initializer_list<std::string_view> keys) {
    return std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return in.getKeyDown(k); });
}

// The component behind the graphic a press at `point` lands on, if it is `handler`'s.
bool reaches(const engine::World& world, vec2 point, const engine::UiPointerHandler* handler) {
    const auto* g = dynamic_cast<const engine::Graphic*>(engine::UiSystem::targetAt(world, point));
    return g && handler && g->handlerFor(engine::UiPointerHandler::Down) == handler;
}

// Whether the joystick on `area` (the "LeftController" object) is live and takes a touch at its centre.
bool stickOfInReach(const engine::World& world, const engine::GameObject* area) {
    if (!area) return false;
    auto* stick = area->getComponent<LeftAndroidController>();
    return stick && stick->isActiveAndEnabled() && reaches(world, stick->pointerCenter(), stick);
}

// The live, interactable, uncovered button of that name; null when there is none.
engine::Selectable* buttonInReach(const engine::World& world, std::string_view name) {
    engine::GameObject* o = world.find(name);
    if (!o) return nullptr;
    for (auto* s : o->getComponents<engine::Selectable>())
        if (s->clickable()) return s;
    return nullptr;
}

}  // namespace

const KeyAction* findKeyAction(std::string_view name) {
    for (const KeyAction& a : kActions)
        if (a.name == name) return &a;
    return nullptr;
}

std::string boundKey(const engine::PrefStore& prefs, const KeyAction& action) {
    const auto& all = prefs.all();
    const auto it = all.find(prefKey(action));
    if (it != all.end())
        if (const auto* s = std::get_if<std::string>(&it->second); s && whyNotBindable(*s).empty()) return *s;
    return std::string(action.defaultKey);
}

std::string whyNotBindable(std::string_view key) {
    if (key.empty()) return "no key";
    if (key == "escape") return "Escape is the back key and pauses the match";
    if (key == "return" || key == "keypad enter") return "Enter presses the chosen button";
    if (key == "up" || key == "down" || key == "left" || key == "right") return "the arrow keys always move";
    if (key == "f11") return "F11 switches full screen";
    if (key.rfind("pad ", 0) == 0) return "the game controller's buttons are fixed";
    if (key.size() > 32) return "not a key";
    for (char c : key)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "not a key";
    return {};
}

std::string bindKey(engine::PrefStore& prefs, const KeyAction& action, const std::string& key) {
    if (std::string why = whyNotBindable(key); !why.empty()) return why;
    const std::string old = boundKey(prefs, action);
    if (old == key) return {};
    for (const KeyAction& other : kActions)
        if (&other != &action && boundKey(prefs, other) == key) prefs.setString(prefKey(other), old);
    prefs.setString(prefKey(action), key);
    return {};
}

void resetKeyBindings(engine::PrefStore& prefs) {
    for (const KeyAction& a : kActions) prefs.setString(prefKey(a), std::string(a.defaultKey));
}

DesktopControls& desktopControls(engine::World& world) { return world.system<DesktopControls>(); }

const std::array<std::string, kKeyActions.size()>& DesktopControls::boundKeys(const engine::PrefStore& prefs) {
    if (prefs.changeStamp() != keysStamp_) {
        for (std::size_t i = 0; i < kActions.size(); ++i) keys_[i] = boundKey(prefs, kActions[i]);
        keysStamp_ = prefs.changeStamp();
    }
    return keys_;
}

const DesktopControls::KeyReads& DesktopControls::keyReads(const engine::Input& in,
                                                           const std::array<std::string, kActions.size()>& keys) {
    if (in.keyStamp() == readsKeyStamp_ && keysStamp_ == readsKeysStamp_ && &in == readsInput_) return reads_;
    KeyReads r;
    r.escape = anyDown(in, {"escape", "pad start"});
    r.padStart = in.getKeyDown("pad start");
    r.padB = in.getKeyDown("pad b");
    r.press = anyDown(in, {"return", "keypad enter", "pad a"});
    for (std::size_t d = 0; d < kDirections; ++d) {
        const auto& fixed = kFixedDirections[d];
        r.moveDown[d] = anyDown(in, {fixed[0], fixed[1], fixed[2]});
        r.anyMoveDown = r.anyMoveDown || r.moveDown[d];
        if (in.getKey(keys[d]) || in.getKey(fixed[0]) || in.getKey(fixed[1]) || in.getKey(fixed[2]))
            r.direction += kDirectionVectors[d];
    }
    for (std::size_t i = kDirections; i < kActions.size(); ++i) {
        r.keyHeld[i] = in.getKey(keys[i]);
        r.padHeld[i] = in.getKey(kActions[i].padButton);
        r.anyHeld = r.anyHeld || r.keyHeld[i] || r.padHeld[i];
    }
    reads_ = r;
    readsKeyStamp_ = in.keyStamp();
    readsKeysStamp_ = keysStamp_;
    readsInput_ = &in;
    return reads_;
}

bool DesktopControls::anyFieldFocused(const engine::World& world) {
    // The input fields of the scene, live or not, as last gathered for the hierarchy's version;
    // whether each is live and focused is asked every time.
    if (world.hierarchyVersion() != fieldsVersion_) {
        fields_ = world.findObjectsOfType<engine::InputField>(true);
        fieldsVersion_ = world.hierarchyVersion();
    }
    for (const engine::InputField* f : fields_) {
        const engine::GameObject& o = f->gameObject();
        if (!o.destroying() && o.activeInHierarchy() && f->isFocused()) return true;
    }
    return false;
}

engine::GameObject* DesktopControls::Named::find(const engine::World& world) {
    if (world.namesVersion() != version) {
        const auto named = world.objectsNamed(name);
        objects.assign(named.begin(), named.end());
        version = world.namesVersion();
    }
    for (engine::GameObject* o : objects)
        if (!o->destroying() && o->activeInHierarchy()) return o;
    return nullptr;
}

bool DesktopControls::stickInReach(const engine::World& world) { return stickOfInReach(world, stickArea_.find(world)); }

bool DesktopControls::joystickInReach(const engine::World& world) {
    return stickOfInReach(world, world.find("LeftController"));
}

std::vector<engine::Selectable*> DesktopControls::focusable(const engine::World& world) {
    std::vector<engine::Selectable*> out;
    for (auto* s : world.findObjectsOfType<engine::Selectable>())
        if (s->clickable()) out.push_back(s);
    return out;
}

engine::Selectable* DesktopControls::nextFocus(const engine::World& world, engine::Selectable* from, vec2 direction) {
    if (!from) return nullptr;
    const vec2 here = from->rect().center();
    engine::Selectable* best = from;
    float bestScore = std::numeric_limits<float>::max();
    for (engine::Selectable* s : focusable(world)) {
        if (s == from) continue;
        const vec2 d = s->rect().center() - here;
        const float along = d.x * direction.x + d.y * direction.y;
        if (along <= 1.0f) continue;
        const float across = std::abs(d.x * direction.y - d.y * direction.x);
        // Straight ahead beats a little nearer but off to the side.
        const float score = along + 2.0f * across;
        if (score < bestScore) {
            bestScore = score;
            best = s;
        }
    }
    return best;
}

engine::Selectable* DesktopControls::defaultFocus(engine::World& world) const {
    const std::vector<engine::Selectable*> choices = focusable(world);
    if (choices.empty()) return nullptr;
    auto& ui = world.system<engine::UiSystem>();
    for (engine::Component* preferred : {ui.firstSelected(), ui.selected()})
        for (engine::Selectable* s : choices)
            if (s == preferred) return s;
    // The screen's main button is the largest; among equals, the first made.
    engine::Selectable* best = choices.front();
    for (engine::Selectable* s : choices) {
        const vec2 a = s->rect().size(), b = best->rect().size();
        if (a.x * a.y > b.x * b.y) best = s;
    }
    return best;
}

void DesktopControls::pressAt(engine::World& world, vec2 at, int pointer) {
    world.input().queuePointer(engine::PointerPhase::Down, at, pointer);
    world.input().queuePointer(engine::PointerPhase::Up, at, pointer);
}

void DesktopControls::releaseAll(engine::World& world) {
    for (Held& b : buttons_)
        if (b.down) {
            world.input().queuePointer(engine::PointerPhase::Up, b.at,
                                       kFirstButtonPointer + static_cast<int>(&b - buttons_.data()));
            b.down = false;
        }
    buttonsDown_ = 0;
    driveStick(world, vec2(0.0f));
}

void DesktopControls::driveStick(engine::World& world, vec2 direction) {
    engine::Input& in = world.input();
    if (direction == vec2(0.0f)) {
        if (stick_.down) in.queuePointer(engine::PointerPhase::Up, stick_.at + stickAim_, kStickPointer);
        stick_.down = false;
        stickAim_ = vec2(0.0f);
        return;
    }
    if (!stick_.down) {
        engine::GameObject* area = world.find("LeftController");
        auto* stick = area ? area->getComponent<LeftAndroidController>() : nullptr;
        if (!stick) return;
        stick_.down = true;
        stick_.at = stick->pointerCenter();
        stickAim_ = vec2(0.0f);
        in.queuePointer(engine::PointerPhase::Down, stick_.at, kStickPointer);
        // The knob goes all the way; the joystick itself keeps it within its reach.
        reach_ = std::max(stick->MaxStickDistance, 1.0f);
    }
    const vec2 aim = direction / std::sqrt(direction.x * direction.x + direction.y * direction.y) * reach_;
    if (aim != stickAim_) {
        stickAim_ = aim;
        in.queuePointer(engine::PointerPhase::Drag, stick_.at + aim, kStickPointer);
    }
}

void DesktopControls::navigate(engine::World& world) {
    auto& ui = world.system<engine::UiSystem>();
    if (anyFieldFocused(world)) return;  // the keys are typing
    engine::Selectable* focus = ui.focused();
    // A focus that went away (its panel closed, a new screen) moves on by itself once the keys
    // have been used, so the next Enter has something to press. A screen with nothing to focus
    // (a loading screen) is looked at again a few frames later, not every frame.
    if (!(focus && focus->clickable())) {
        focus = nullptr;
        if (focusShown_ && --lookAgainIn_ <= 0) {
            focus = defaultFocus(world);
            lookAgainIn_ = focus ? 0 : 10;
        }
        ui.setFocused(focus);
    }

    const KeyReads& reads = reads_;  // read by endFrame just before
    bool moved = false;
    for (std::size_t d = 0; d < kDirections; ++d) {
        if (!reads.moveDown[d]) continue;
        moved = true;
        if (!focus) {
            focus = defaultFocus(world);
            continue;
        }
        // Left and right change a slider's value.
        if (auto* slider = dynamic_cast<engine::Slider*>(focus); slider && kDirectionVectors[d].y == 0.0f) {
            const float step = (slider->maxValue() - slider->minValue()) / (slider->wholeNumbers() ? 10.0f : 20.0f);
            slider->setValue(slider->value() + kDirectionVectors[d].x * std::max(step, slider->wholeNumbers() ? 1.0f : 0.0f));
            continue;
        }
        focus = nextFocus(world, focus, kDirectionVectors[d]);
    }
    if (moved) {
        focusShown_ = focus != nullptr;
        ui.setFocused(focus);
    }
    if (focus != lastFocus_.lock().get()) {
        lastFocus_ = focus ? focus->weak_from_this() : std::weak_ptr<engine::Component>{};
        if (focus && focusShown_) world.transcript("focus: " + focus->name());
    }

    if (reads.press) {
        if (focus && focusShown_) {
            world.transcript("focus pressed: " + focus->name());
            pressAt(world, focus->pointerCenter(), kFocusPointer);
        } else if ((focus = defaultFocus(world))) {
            focusShown_ = true;
            ui.setFocused(focus);
            lastFocus_ = focus->weak_from_this();
            world.transcript("focus: " + focus->name());
        }
    }
}

bool DesktopControls::focusAtRest(const engine::World& world, const KeyReads& reads) const {
    // navigate() then finds no focus to keep, shows none, names none, and clears the one already
    // cleared; the fight's side clears it too.
    if (focusShown_ || reads.press || reads.anyMoveDown || !lastFocus_.expired()) return false;
    const auto* ui = world.findSystem<engine::UiSystem>();
    return ui && !ui->focusHeld();
}

void DesktopControls::endFrame(engine::World& world) {
    engine::Input& in = world.input();
    if (buttons_.size() != kActions.size()) buttons_.resize(kActions.size());
    if (capturing_) {
        releaseAll(world);
        if (std::exchange(endCapture_, false)) capturing_ = false;
        return;
    }
    const std::array<std::string, kActions.size()>& keys = boundKeys(world.prefs());
    // The key sets cannot change before the next frame: what is queued here applies then.
    const KeyReads& reads = keyReads(in, keys);

    // Escape (and the controller's Start) pauses the match and resumes it; elsewhere it is the back
    // key, which the screens read themselves. The controller's B is the back key off the fight.
    // Under the free fight's keyboard scheme the HUD shows its key line instead of the joystick;
    // the keys then walk and strike through that scheme, and the arrows must not move a focus.
    const engine::GameObject* keyLine = keyLine_.find(world);
    engine::GameObject* panel = pausePanel_.find(world);
    const bool paused = panel != nullptr;
    const bool fightByKeys = keyLine && !paused;
    // Whether the joystick can be pushed: a press at its centre is hit-tested against every widget,
    // so it is worked out only in a frame that reads it, and once. Nothing before its first read
    // moves a widget (what is done here is queued for the next frame), so the answer is the one a
    // look at the start of the frame gives.
    int stickKnown = -1;
    const auto stickUp = [&] {
        if (stickKnown < 0) stickKnown = stickInReach(world) ? 1 : 0;
        return stickKnown == 1;
    };
    const auto inFight = [&] { return fightByKeys || stickUp(); };
    if (reads.escape) {
        if (engine::Selectable* resume = panel ? buttonInReach(world, "ResumeButton") : nullptr)
            pressAt(world, resume->pointerCenter(), kFocusPointer);
        else if (engine::Selectable* pause = panel ? nullptr : buttonInReach(world, "pauseBtn"))
            pressAt(world, pause->pointerCenter(), kFocusPointer);
        else if (reads.padStart) {
            in.queueKey("escape", true);
            in.queueKey("escape", false);
        }
    }
    if (reads.padB && !inFight()) {
        in.queueKey("escape", true);
        in.queueKey("escape", false);
    }

    // The joystick: the bound direction keys, the arrows and the controller. With no push and the
    // knob not held, driving it does nothing either way.
    const vec2 direction = reads.direction;
    if (direction == vec2(0.0f)) {
        if (stick_.down) driveStick(world, direction);
    } else if (stickUp()) {
        driveStick(world, direction);
    } else if (stick_.down) {
        driveStick(world, vec2(0.0f));
    }
    // The focus: with none shown, none held, none named last and no key to move or press it, the
    // menus' navigation and the fight's clearing both leave everything as it is.
    if (!focusAtRest(world, reads)) {
        if (!inFight()) navigate(world);
        else world.system<engine::UiSystem>().setFocused(nullptr);
    }

    // The on-screen buttons: pressed while their key is held, let go where they were pressed. With
    // no key held and none down there is nothing to press or let go.
    if (!reads.anyHeld && buttonsDown_ == 0) return;
    for (std::size_t i = kDirections; i < kActions.size(); ++i) {
        const KeyAction& a = kActions[i];
        Held& b = buttons_[i];
        const int pointer = kFirstButtonPointer + static_cast<int>(i);
        // Off the fight the controller's A and B belong to the focus and the back key.
        const bool held =
            reads.keyHeld[i] || (reads.padHeld[i] && ((a.padButton != "pad a" && a.padButton != "pad b") || inFight()));
        if (held && !b.down) {
            if (engine::Selectable* target = buttonInReach(world, a.target)) {
                b.down = true;
                ++buttonsDown_;
                b.at = target->pointerCenter();
                in.queuePointer(engine::PointerPhase::Down, b.at, pointer);
            }
        } else if (!held && b.down) {
            b.down = false;
            --buttonsDown_;
            in.queuePointer(engine::PointerPhase::Up, b.at, pointer);
        }
    }
}

std::vector<DesktopControls::Hint> DesktopControls::hints(engine::World& world) const {
    std::vector<Hint> out;
    if (touchSeen_) return out;
    const engine::PrefStore& prefs = world.prefs();
    for (std::size_t i = kDirections; i < kActions.size(); ++i)
        if (engine::Selectable* target = buttonInReach(world, kActions[i].target))
            out.push_back({target->rect(), keyLabel(boundKey(prefs, kActions[i])), std::string(kActions[i].target)});
    if (joystickInReach(world)) {
        engine::GameObject* pad = world.find("JoyStickBackground");
        if (auto* rt = pad ? pad->getComponent<engine::RectTransform>() : nullptr) {
            std::string moves;
            for (std::size_t d : {0u, 2u, 1u, 3u}) moves += (moves.empty() ? "" : " ") + keyLabel(boundKey(prefs, kActions[d]));
            out.push_back({rt->rect(), moves, "JoyStickBackground"});
        }
    }
    return out;
}

}  // namespace game
