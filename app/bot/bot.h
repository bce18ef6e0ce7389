#pragma once
// The autoplaying bot: a player who starts the game from a fresh install and climbs the level
// ladder through the screens alone. It looks at what is drawn (the buttons a pointer reaches, the
// HUD's bars and texts) and acts only through the input queue, as a person's pointer, fingers and
// keys do: pointer down, drag and up at a visible button, the joystick and the held fight buttons.
// Its choices come from a generator of its own, seeded from the run's seed, so one seed plays one
// game.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "app/bot/screen.h"

namespace app::bot {

struct BotSettings {
    double skill = 0.8;               // 0 stands about and loses, 1 fights, times and guards well
    int levels = 25;                  // levels to win before stopping
    std::uint64_t seed = 1;
    std::optional<int> onlyLevel;     // play this level once (picked on the level ladder), then stop
    // Takes a rewarded DOUBLE, REVIVE or free coins now and then. Off in the window, whose
    // full-screen ads wait for a press on their own close button, which the bot cannot reach.
    bool rewardedOffers = true;
};

// How skill turns into a player's hands; exposed for the tests.
struct Hands {
    double reaction;   // seconds between seeing something and acting on it
    double timingError;  // the defend tap's spread, as a share of the hit window
    double aggression;   // chance an attack follows a walk-in
    double guard;        // chance a blow taken is answered with a block or a dodge
    double useSpecials;  // chance a lit special button (combo, hammer, weapon, tag) is pressed
};
Hands handsFor(double skill);

class Bot {
public:
    explicit Bot(BotSettings settings);

    // Once a frame, before the world's frame: reads the screen and queues this frame's input.
    void tick(engine::World& world);
    // The levels are played (or the one level is decided).
    bool finished() const { return finished_; }
    // Queues the release of every finger still down (the run ends mid-press).
    void letGo(engine::World& world);
    // Writes the closing line; `capReached` when the run was cut short (its time limit, the window
    // closed). Returns the
    // exit code: 0 when every level asked was won (or the one level was decided), else 1.
    int finish(engine::World& world, bool capReached);

    int won() const { return won_; }
    int lost() const { return lost_; }

private:
    enum class Finger { Menu = 0, Stick = 1, Fight = 2 };
    struct Pending {
        double at;
        engine::PointerPhase phase;
        engine::vec2 point;
        int finger;
    };

    double now(engine::World& w) const { return w.time().unscaledTime; }
    double chance() { return static_cast<double>(rng_.value()); }
    double between(double a, double b) { return a + (b - a) * chance(); }
    void queue(double at, engine::PointerPhase phase, engine::vec2 point, Finger finger);
    void flushDue(engine::World& world);
    bool fingerBusy(Finger f) const;
    // A tap on a pressable button: down now, up a few frames later.
    bool tap(engine::World& world, const std::string& name, const char* why = nullptr);
    // A held press of a button for `seconds`.
    bool hold(engine::World& world, const std::string& name, double seconds, Finger finger);

    struct FightersOnScreen {
        bool opponentOnTheLeft;
        float gap;  // metres between them on the mat
    };
    static std::optional<FightersOnScreen> fighters(engine::World& world);
    void readResult(engine::World& world);
    void playMenus(engine::World& world);
    void playFight(engine::World& world);
    void playDefend(engine::World& world);
    std::optional<std::string> menuChoice(engine::World& world);
    std::optional<std::string> shopChoice(engine::World& world);

    BotSettings settings_;
    Hands hands_;
    engine::Random rng_;
    std::vector<Pending> pending_;
    std::chrono::steady_clock::time_point wallStart_ = std::chrono::steady_clock::now();

    double nextMenuAt_ = 0.0;
    double nextFightAt_ = 0.0;
    double walkFor_ = 0.8;          // how long the next walk-in lasts at most; longer after a miss
    float enemyAtAttack_ = -1.0f;   // the opponent's bar when the last attack started
    float lastMine_ = -1.0f;        // the player's bar last frame
    double defendAim_ = -1.0;       // where on the defend bar this try taps
    bool resultCounted_ = false;
    long sceneLoads_ = -1;
    bool finished_ = false;
    bool finishing_ = false;        // the last claim is pressed; waiting for the next screen
    double finishingSince_ = 0.0;
    int won_ = 0;
    int lost_ = 0;
    int lostInARow_ = 0;
    int levelsPicked_ = 0;
    bool wantShop_ = false;         // go to the wrestlers to buy one
    long cheapestPrice_ = -1;       // the lowest price seen on a locked wrestler
    int boughtThisVisit_ = 0;
    std::vector<std::string> loadoutPicked_;
    std::vector<std::string> pressedHere_;  // buttons pressed since the scene loaded
    // This frame's look at the buttons asked about, so each is found once a frame.
    std::vector<std::pair<std::string, std::optional<SeenButton>>> seenThisFrame_;
    std::vector<engine::Button*> buttonsThisFrame_;
    bool buttonsGathered_ = false;
    std::optional<SeenButton> see(engine::World& world, const std::string& name);
    // On show and live, without asking whether a press would reach it (that is asked before any
    // press): the cheap look the bot takes every frame.
    bool shown(engine::World& world, const std::string& name);
    std::string lastScene_;
    double stuckSince_ = 0.0;
    std::vector<std::pair<std::string, double>> specialAt_;  // when each special was last pressed
    bool stuckReported_ = false;
};

}  // namespace app::bot
