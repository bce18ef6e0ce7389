#include "app/bot/bot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "app/bot/screen.h"
#include "engine/platform/ads.h"
#include "engine/services/local_ad_network.h"
#include "engine/sim/camera.h"
#include "game/fight/ComboManager.h"
#include "game/fight/LeftAndroidController.h"
#include "game/state/keys.h"

namespace app::bot {

using engine::PointerPhase;
using engine::vec2;
using engine::World;

namespace {

constexpr double kTapSeconds = 0.08;    // a finger stays down this long on a tap
constexpr int kGiveUpAfterLosses = 6;   // losses in a row on one level before the bot stops
constexpr double kStuckSeconds = 90.0;  // nothing to press for this long off the fight is reported

bool has(const std::vector<SeenButton>& seen, std::string_view name) {
    return std::any_of(seen.begin(), seen.end(), [&](const SeenButton& b) { return b.name == name; });
}

}  // namespace

std::optional<Bot::FightersOnScreen> Bot::fighters(World& world) {
    // Who stands where in the picture: the player's and the opponent's wrestler in the ring, seen
    // through the camera that draws them.
    const engine::WorldScope scope(world);  // the match's keeper is one of this world's own
    const auto* cm = game::ComboManager::cm_Instance.get();
    const engine::Camera* camera = engine::Camera::main(world);
    const engine::GameObject* me = cm ? cm->freePlayer() : nullptr;
    const engine::GameObject* them = cm ? cm->freeEnemy() : nullptr;
    if (!camera || !me || !them || !me->activeInHierarchy() || !them->activeInHierarchy()) return std::nullopt;
    const engine::vec3 d = them->transform().position() - me->transform().position();
    return FightersOnScreen{glm::dot(d, camera->transform().right()) < 0.0f, std::hypot(d.x, d.z)};
}

Hands handsFor(double skill) {
    const double s = std::clamp(skill, 0.0, 1.0);
    return Hands{
        0.12 + 0.9 * (1.0 - s),   // reaction
        0.05 + 1.6 * (1.0 - s),   // timingError
        s,                        // aggression
        0.9 * s,                  // guard
        std::min(1.0, 1.2 * s),   // useSpecials
    };
}

Bot::Bot(BotSettings settings)
    : settings_(settings), hands_(handsFor(settings.skill)), rng_(settings.seed * 0x9E3779B97F4A7C15ull + 0x5EED) {}

void Bot::queue(double at, PointerPhase phase, vec2 point, Finger finger) {
    const Pending p{at, phase, point, static_cast<int>(finger)};
    const auto where = std::upper_bound(pending_.begin(), pending_.end(), p,
                                        [](const Pending& a, const Pending& b) { return a.at < b.at; });
    pending_.insert(where, p);
}

void Bot::flushDue(World& world) {
    const double t = now(world) + 1e-9;
    std::size_t i = 0;
    for (; i < pending_.size() && pending_[i].at <= t; ++i)
        world.input().queuePointer(pending_[i].phase, pending_[i].point, pending_[i].finger);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(i));
}

bool Bot::fingerBusy(Finger f) const {
    return std::any_of(pending_.begin(), pending_.end(), [f](const Pending& p) { return p.finger == static_cast<int>(f); });
}

bool Bot::shown(World& world, const std::string& name) {
    if (!buttonsGathered_) {
        buttonsThisFrame_ = world.findObjectsOfType<engine::Button>();
        buttonsGathered_ = true;
    }
    return std::any_of(buttonsThisFrame_.begin(), buttonsThisFrame_.end(), [&](const engine::Button* b) {
        const engine::Graphic* look = b->target();
        return b->gameObject().name() == name && b->takesTouches() && (!look || look->color.w > 0.02f);
    });
}

std::optional<SeenButton> Bot::see(World& world, const std::string& name) {
    for (const auto& [n, b] : seenThisFrame_)
        if (n == name) return b;
    if (!buttonsGathered_) {
        buttonsThisFrame_ = world.findObjectsOfType<engine::Button>();
        buttonsGathered_ = true;
    }
    seenThisFrame_.emplace_back(name, pressable(world, buttonsThisFrame_, name));
    return seenThisFrame_.back().second;
}

bool Bot::tap(World& world, const std::string& name, const char* why) {
    const std::optional<SeenButton> b = see(world, name);
    if (!b) return false;
    const double t = now(world);
    world.input().queuePointer(PointerPhase::Down, b->point, static_cast<int>(Finger::Menu));
    queue(t + kTapSeconds, PointerPhase::Up, b->point, Finger::Menu);
    pressedHere_.push_back(name);
    world.transcript(fmt::format("autoplay: press {}{}{}", name, why ? " " : "", why ? why : ""));
    return true;
}

bool Bot::hold(World& world, const std::string& name, double seconds, Finger finger) {
    const std::optional<SeenButton> b = see(world, name);
    if (!b) return false;
    world.input().queuePointer(PointerPhase::Down, b->point, static_cast<int>(finger));
    queue(now(world) + seconds, PointerPhase::Up, b->point, finger);
    return true;
}

void Bot::tick(World& world) {
    seenThisFrame_.clear();
    buttonsGathered_ = false;
    flushDue(world);
    if (finished_) return;
    const double t = now(world);
    if (world.sceneLoadCount() != sceneLoads_) {
        sceneLoads_ = world.sceneLoadCount();
        resultCounted_ = false;
        loadoutPicked_.clear();
        pressedHere_.clear();
        specialAt_.clear();
        stuckReported_ = false;
        stuckSince_ = t;
        boughtThisVisit_ = 0;
        lastMine_ = -1.0f;
        enemyAtAttack_ = -1.0f;
        walkFor_ = 0.8;
        nextMenuAt_ = std::max(nextMenuAt_, t + hands_.reaction);
        if (finishing_) {
            finished_ = true;
            return;
        }
    }
    if (finishing_) {
        // The last claim was pressed and nothing loaded: the run ends here all the same.
        if (t - finishingSince_ > 15.0) finished_ = true;
        return;
    }
    // A full-screen ad covers everything until it closes: nothing under it can be pressed.
    if (const auto* ads = dynamic_cast<const engine::LocalAdNetwork*>(world.system<engine::AdsSystem>().installed());
        ads && ads->onScreen()) {
        nextMenuAt_ = std::max(nextMenuAt_, t + hands_.reaction);
        nextFightAt_ = std::max(nextFightAt_, t + hands_.reaction);
        return;
    }
    readResult(world);
    if (finished_ || finishing_) return;
    if (shown(world, "PunchButton")) playFight(world);
    else playMenus(world);
}

void Bot::readResult(World& world) {
    if (resultCounted_) return;
    const bool win = shown(world, "claim_button");
    const bool loss = !win && shown(world, "RetryButton");
    if (!win && !loss) return;
    resultCounted_ = true;
    // Whatever the fingers held in the fight is let go.
    for (const Finger f : {Finger::Stick, Finger::Fight})
        if (fingerBusy(f)) {
            for (Pending& p : pending_)
                if (p.finger == static_cast<int>(f)) p.at = now(world);
        }
    if (win) {
        ++won_;
        lostInARow_ = 0;
    } else {
        ++lost_;
        ++lostInARow_;
    }
    world.transcript(fmt::format("autoplay: bout {} ({} won, {} lost)", win ? "won" : "lost", won_, lost_));
    if (settings_.onlyLevel) {
        finished_ = true;
        return;
    }
    if (lostInARow_ >= kGiveUpAfterLosses) {
        world.transcript(fmt::format("autoplay: gives up after {} losses in a row", lostInARow_));
        finished_ = true;
    }
}

// ---- the screens off the fight

std::optional<std::string> Bot::shopChoice(World& world) {
    // Reads the coin badge and the price on each locked wrestler's plate; buys the cheapest one the
    // coins cover, then selects whoever is on show.
    const std::optional<long> coins = numberIn(shownText(world, "coin"));
    long best = -1;
    int bestTile = -1;
    cheapestPrice_ = -1;
    for (int i = 1; i < 10; ++i) {
        const engine::GameObject* plate = world.find(fmt::format("BuyButton{}", i));
        if (!plate) continue;  // owned: no lock plate
        const std::optional<long> price = numberIn(shownText(world, fmt::format("Characters{}", i)));
        if (!price || *price <= 0) continue;
        if (cheapestPrice_ < 0 || *price < cheapestPrice_) cheapestPrice_ = *price;
        if (coins && *price <= *coins && (best < 0 || *price < best)) {
            best = *price;
            bestTile = i;
        }
    }
    if (bestTile >= 0 && boughtThisVisit_ < 3) {
        const std::string tile = fmt::format("Tile{}", bestTile);
        if (!loadoutPicked_.empty() && loadoutPicked_.back() == tile) {
            loadoutPicked_.clear();
            ++boughtThisVisit_;
            return std::string("buy");
        }
        loadoutPicked_.push_back(tile);
        return tile;
    }
    wantShop_ = false;
    if (pressable(world, "nextButton")) return std::string("nextButton");
    return std::string("Tile0");  // the one on show is not owned: the free wrestler
}

std::optional<std::string> Bot::menuChoice(World& world) {
    const std::vector<SeenButton> seen = pressableButtons(world);
    const std::string& scene = world.activeSceneName();
    auto first = [&](std::initializer_list<const char*> names) -> std::optional<std::string> {
        for (const char* n : names)
            if (has(seen, n)) return std::string(n);
        return std::nullopt;
    };
    // The game mode: the single-player card once, then on.
    const auto modeChoice = [&]() -> std::optional<std::string> {
        const bool picked = std::find(pressedHere_.begin(), pressedHere_.end(), "SinglePlayerMode") != pressedHere_.end();
        if (!picked && has(seen, "SinglePlayerMode")) return std::string("SinglePlayerMode");
        return first({"nextBtn"});
    };
    // Pop-ups over any screen: the privacy panel, a rating ask, a refused buy, a notice.
    if (auto n = first({"AgreeButton", "LaterButton", "NotEnoughCashPanelBack", "OK", "LadderClose"})) return n;

    // The result panels.
    if (has(seen, "claim_button")) {
        if (settings_.rewardedOffers && has(seen, "Double_Reward") && chance() < 0.25) return std::string("Double_Reward");
        if (won_ >= settings_.levels && !settings_.onlyLevel) {
            finishing_ = true;
            finishingSince_ = now(world);
        }
        return std::string("claim_button");
    }
    if (has(seen, "RetryButton")) {
        if (settings_.rewardedOffers && has(seen, "FreeCoinsButton") && chance() < 0.15) return std::string("FreeCoinsButton");
        // With the coins for a wrestler seen in the shop, go home and buy one before trying again.
        if (cheapestPrice_ > 0 && has(seen, "FailHomeButton")) {
            const std::optional<long> coins = numberIn(shownText(world, "Coins"));
            if (coins && *coins >= cheapestPrice_) {
                wantShop_ = true;
                return std::string("FailHomeButton");
            }
        }
        return std::string("RetryButton");
    }

    if (scene == "MainMenu") {
        if (wantShop_ || cheapestPrice_ < 0) {
            if (auto n = first({"CharacterSelectionButton"})) return n;
        }
        return first({"PlayButton"});
    }
    if (scene == "Character Selection") {
        if (has(seen, "Tile0") || has(seen, "nextButton")) return shopChoice(world);
        return modeChoice();
    }
    if (scene == "Modes Selection") return modeChoice();
    if (scene == "Level Selection") {
        if (settings_.onlyLevel) {
            const std::string tile = fmt::format("Level{}", *settings_.onlyLevel);
            if (levelsPicked_ == 0 && has(seen, tile)) {
                ++levelsPicked_;
                return tile;
            }
        }
        // The highest open level on show, then PLAY.
        if (!has(seen, "NextBtn")) {
            for (int k = 25; k >= 1; --k) {
                const std::string tile = fmt::format("Level{}", k);
                if (has(seen, tile) && !childShown(world, tile, "Lock")) return tile;
            }
        }
        return first({"NextBtn"});
    }
    if (scene == "GamePlay") {
        if (auto n = first({"LineUpNext", "OkayButton"})) return n;
        // The combo loadout: up to three chips in an order of the bot's own, then on.
        const bool loadout = std::any_of(seen.begin(), seen.end(),
                                         [](const SeenButton& b) { return b.name.rfind("ComboButton", 0) == 0; });
        if (loadout || has(seen, "PlayBtn")) {
            std::vector<std::string> chips;
            for (const SeenButton& b : seen)
                if (b.name.rfind("ComboButton", 0) == 0 &&
                    std::find(loadoutPicked_.begin(), loadoutPicked_.end(), b.name) == loadoutPicked_.end())
                    chips.push_back(b.name);
            if (loadoutPicked_.size() < 3 && !chips.empty()) {
                const std::string pick = chips[static_cast<std::size_t>(rng_.range(0, static_cast<int>(chips.size())))];
                loadoutPicked_.push_back(pick);
                return pick;
            }
            if (has(seen, "PlayBtn")) return std::string("PlayBtn");
        }
        // The entrance chooser: one of the entrances on show once, then select it.
        std::vector<std::string> entrances;
        for (const char* e : {"DanceButton", "CarButton", "VictoryButton"})
            if (has(seen, e)) entrances.push_back(e);
        if (!entrances.empty()) {
            const bool looked = std::any_of(entrances.begin(), entrances.end(), [&](const std::string& e) {
                return std::find(pressedHere_.begin(), pressedHere_.end(), e) != pressedHere_.end();
            });
            if (has(seen, "SelectButton") && (looked || chance() < 0.3)) return std::string("SelectButton");
            if (!looked || !has(seen, "SelectButton"))
                return entrances[static_cast<std::size_t>(rng_.range(0, static_cast<int>(entrances.size())))];
        }
        if (has(seen, "EntranceButton") && std::find(pressedHere_.begin(), pressedHere_.end(), "EntranceButton") == pressedHere_.end() &&
            (!has(seen, "LetsFightButton") || chance() < 0.5))
            return std::string("EntranceButton");
        if (auto n = first({"LetsFightButton"})) return n;
        if (has(seen, "SkipButton") && chance() < 0.6) return std::string("SkipButton");
        if (auto n = first({"ResumeButton"})) return n;
    }
    if (scene == "LevelComplete") return first({"claim_button", "ContinueBtn", "NextBtn"});
    return std::nullopt;
}

void Bot::playMenus(World& world) {
    const double t = now(world);
    if (t < nextMenuAt_ || fingerBusy(Finger::Menu)) return;
    nextMenuAt_ = t + hands_.reaction * between(0.6, 1.4) + 0.25;
    const std::optional<std::string> choice = menuChoice(world);
    if (choice && tap(world, *choice)) {
        lastScene_ = world.activeSceneName();
        stuckSince_ = t;
        stuckReported_ = false;
        return;
    }
    if (world.activeSceneName() != lastScene_) {
        lastScene_ = world.activeSceneName();
        stuckSince_ = t;
        stuckReported_ = false;
    }
    if (!stuckReported_ && t - stuckSince_ > kStuckSeconds) {
        stuckReported_ = true;
        std::string names;
        for (const SeenButton& b : pressableButtons(world)) names += (names.empty() ? "" : ", ") + b.name;
        world.transcript(fmt::format("autoplay: nothing to press on \"{}\" for {:.0f} s (it sees: {})",
                                     world.activeSceneName(), kStuckSeconds, names.empty() ? "no button" : names));
    }
}

// ---- the fight

void Bot::playDefend(World& world) {
    // The timing game: the fill runs along the bar; tap DEFEND as it crosses the green window.
    const std::optional<engine::Rect> fill = shownRect(world, "Fill");
    const std::optional<engine::Rect> window = shownRect(world, "Window");
    if (!fill || !window || fingerBusy(Finger::Menu)) return;
    const float width = window->size().x;
    if (defendAim_ < 0.0)
        defendAim_ = window->center().x + (chance() - 0.5) * width * hands_.timingError;
    if (fill->max.x >= defendAim_ && fill->max.x <= defendAim_ + 0.35 * width) {
        tap(world, "defendButton");
        defendAim_ = -1.0;
    } else if (fill->max.x > defendAim_ + 0.35 * width) {
        defendAim_ = -1.0;  // missed it: aim again on the next fill
    }
}

void Bot::playFight(World& world) {
    const double t = now(world);
    const float mine = barShare(world, "HealthBar").value_or(1.0f);
    const float theirs = barShare(world, "EnemyHBar").value_or(1.0f);
    const bool hurt = lastMine_ >= 0.0f && mine < lastMine_ - 1e-4f;
    lastMine_ = mine;
    stuckSince_ = t;

    if (shown(world, "defendButton")) {
        playDefend(world);
        return;
    }
    defendAim_ = -1.0;
    if (t < nextFightAt_) return;

    // A lit special, pressed when the bot notices it.
    if (!fingerBusy(Finger::Menu)) {
        const auto special = [&](const char* name, bool when, const char* why) {
            if (!when || !see(world, name)) return false;
            // A special is given time to play out before another is pressed: the tag's walk to
            // the ropes longest, so no weapon is picked up on the way. One passed over waits its
            // turn as well, and the fight goes on meanwhile.
            for (const auto& [n, at] : specialAt_)
                if (t - at < (n == std::string("p2Player") ? 10.0 : 4.0)) return false;
            std::erase_if(specialAt_, [&](const auto& e) { return e.first == name; });
            specialAt_.emplace_back(name, t);
            if (chance() >= hands_.useSpecials) return false;
            nextFightAt_ = t + hands_.reaction * between(0.5, 1.5);
            return tap(world, name, why);
        };
        if (special("ReviveButton", settings_.rewardedOffers, "(rewarded)")) return;
        if (special("playerComboButton", true, nullptr)) return;
        if (special("hammerAttackButton", true, nullptr)) return;
        if (special("chairTableAttackButton", true, nullptr)) return;
        if (special("p2Player", mine < 0.6f, "(tag)")) return;
    }

    if (fingerBusy(Finger::Stick) || fingerBusy(Finger::Fight)) {
        // A blow taken mid-attack is guarded when the bot sees it in time.
        if (hurt && !fingerBusy(Finger::Stick) && chance() < hands_.guard * 0.3) {
            for (Pending& p : pending_)
                if (p.finger == static_cast<int>(Finger::Fight)) p.at = t;
        }
        return;
    }

    // Between moves: judge the last attack, then guard, walk in or strike.
    if (enemyAtAttack_ >= 0.0f) {
        walkFor_ = theirs < enemyAtAttack_ - 1e-4f ? std::max(0.2, walkFor_ - 0.3) : std::min(2.4, walkFor_ + 0.5);
        enemyAtAttack_ = -1.0f;
    }
    nextFightAt_ = t + hands_.reaction * between(0.3, 1.0);
    if (hurt && chance() < hands_.guard) {
        if (chance() < 0.7) hold(world, "BlockButton", between(0.4, 0.8), Finger::Fight);
        else hold(world, "DodgeButton", 0.25, Finger::Fight);
        return;
    }
    if (chance() >= hands_.aggression) {
        // Not this time: a step about the ring instead.
        nextFightAt_ += between(0.3, 1.2);
        return;
    }
    // The joystick: press its pad, drag it towards the opponent as the screen shows them (the
    // camera's right is the screen's right), hold for the walk, let go; then the blow. The walk
    // grows after a blow that missed and shrinks after one that landed.
    engine::GameObject* area = world.find("LeftController");
    const std::optional<engine::Rect> pad = shownRect(world, "JoyStickBackground");
    const auto* stick = area ? area->getComponent<game::LeftAndroidController>() : nullptr;
    const std::optional<FightersOnScreen> seen = fighters(world);
    if (walkFor_ > 0.0 && stick && pad && reachesHandler(world, *stick, pad->center())) {
        const vec2 from = pad->center();
        const float side = seen && seen->opponentOnTheLeft ? -1.0f : 1.0f;
        const vec2 to = from + vec2(90.0f * side, static_cast<float>(between(-12.0, 12.0)));
        world.input().queuePointer(PointerPhase::Down, from, static_cast<int>(Finger::Stick));
        queue(t + 0.05, PointerPhase::Drag, to, Finger::Stick);
        queue(t + 0.05 + walkFor_, PointerPhase::Up, to, Finger::Stick);
        nextFightAt_ = t + 0.05 + walkFor_ + 0.02;
        enemyAtAttack_ = -1.0f;
        walkFor_ = -walkFor_;  // walked: strike next
        return;
    }
    walkFor_ = std::abs(walkFor_);
    enemyAtAttack_ = theirs;
    const double burst = between(0.7, 1.3);
    hold(world, chance() < 0.65 ? "PunchButton" : "KickButton", burst, Finger::Fight);
    nextFightAt_ = t + burst + 0.05;
}

void Bot::letGo(World& world) {
    for (const Pending& p : pending_)
        if (p.phase == PointerPhase::Up) world.input().queuePointer(p.phase, p.point, p.finger);
    pending_.clear();
}

int Bot::finish(World& world, bool capReached) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    const engine::PrefStore& prefs = world.prefs();
    int owned = 1;  // the first wrestler is free
    for (const game::IntKey& price : game::keys::WrestlerPrices)
        if (prefs.getInt(std::string(price.name), -1) == 0) ++owned;  // a price of 0 is owned; none yet is not
    if (capReached)
        world.transcript(fmt::format("autoplay: stopped before its levels were played, at {:.1f} s on \"{}\"",
                                     world.time().unscaledTime, world.activeSceneName()));
    world.transcript(fmt::format("autoplay: {} levels won, {} lost, {} coins, {} wrestlers owned, {:.1f} s simulated, "
                                 "{:.1f} s wall",
                                 won_, lost_, prefs.getInt(std::string(game::keys::Coin.name), 0), owned,
                                 world.time().unscaledTime, wall));
    if (capReached) return 1;
    if (settings_.onlyLevel) return won_ + lost_ > 0 ? 0 : 1;
    return won_ >= settings_.levels ? 0 : 1;
}

}  // namespace app::bot
