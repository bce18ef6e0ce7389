#pragma once
// The match's difficulty record: the opponent's re-attack delay, combo, hammer and chair strength,
// and the coins the level pays.
#include <array>
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/world_local.h"

namespace game {

struct LevelDifficulty {
    float delayTime;
    float comboPowerLess;
    std::int32_t coins;
};

// The ladder of the first mode, by zero-based level.
inline constexpr std::array<LevelDifficulty, 25> kLevelTable{{
    {3.0f, 6, 300},  {2.8f, 6, 350},  {3.0f, 6, 400},  {2.6f, 6, 450},  {3.0f, 6, 500},
    {2.3f, 4, 550},  {3.0f, 4, 600},  {2.8f, 4, 650},  {3.0f, 4, 700},  {2.6f, 4, 750},
    {3.0f, 5, 800},  {2.3f, 6, 850},  {3.0f, 5, 900},  {2.8f, 6, 950},  {3.0f, 5, 1000},
    {2.6f, 6, 1050}, {3.0f, 5, 1100}, {2.3f, 6, 1150}, {3.0f, 5, 1200}, {2.8f, 6, 1250},
    {2.6f, 5, 1300}, {3.0f, 6, 1350}, {2.3f, 5, 1400}, {3.0f, 6, 1450}, {2.8f, 5, 1500},
}};

class HealthManagerAccordingLevels : public engine::Component {
public:
    static inline engine::WorldLocal<engine::Ref<HealthManagerAccordingLevels>> h_Instance;

    // Scene values; the first mode's levels replace delayTime, comboPowerLess and coins.
    float delayTime = 3.0f;
    float comboPowerLess = 5.0f;
    float hammerPowerLess = 5.0f;
    float chairPowerLess = 5.0f;
    std::int32_t coins = 300;
    std::int32_t levelNumber = 0;

    void start() override;
};

}  // namespace game
