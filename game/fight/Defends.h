#pragma once
// The defend mini-game's shared flag: while it is up, no blow or combo costs health and the combo
// hit effect is held back.
namespace game {

class Defends {
public:
    static inline bool isDefend = false;
};

}  // namespace game
