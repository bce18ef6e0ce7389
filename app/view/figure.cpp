#include "app/view/figure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

namespace app::view {
namespace {

using engine::vec2;
using engine::vec3;
using glm::mat4;

constexpr float kTwoPi = 6.2831853f;

// ---- the moves

float wave(float t, float cycles = 1.0f) { return std::sin(kTwoPi * cycles * t); }

// Feet apart, the left one ahead, fists up by the chin.
Pose guard() {
    Pose p;
    p.spine = {8.0f, 0.0f, 0.0f};
    p.head = {-4.0f, 0.0f, 0.0f};
    p.armL = {45.0f, 18.0f, 0.0f, 118.0f};
    p.armR = {40.0f, 18.0f, 0.0f, 124.0f};
    p.legL = {14.0f, 6.0f, 0.0f, 18.0f};
    p.legR = {-10.0f, 6.0f, 0.0f, 16.0f};
    return p;
}

template <class F>
Pose with(Pose p, F&& change) {
    change(p);
    return p;
}

struct Key {
    float t;
    Pose pose;
};

// Eases between the keys around `t`; before the first and after the last key it holds them.
Pose keyed(float t, std::initializer_list<Key> keys) {
    const Key* prev = keys.begin();
    for (const Key& k : keys) {
        if (t <= k.t) {
            if (&k == prev) return k.pose;
            const float span = k.t - prev->t;
            const float u = span > 0.0f ? std::clamp((t - prev->t) / span, 0.0f, 1.0f) : 1.0f;
            return mix(prev->pose, k.pose, u * u * (3.0f - 2.0f * u));
        }
        prev = &k;
    }
    return prev->pose;
}

Pose idle(float t) {
    const float b = wave(t);
    return with(guard(), [&](Pose& p) {
        p.spine.x += 2.5f * b;
        p.armL.pitch += 4.0f * b;
        p.armR.pitch -= 3.0f * b;
        p.legL.bend += 6.0f * (b + 1.0f);
        p.legR.bend += 6.0f * (b + 1.0f);
    });
}

Pose walkForward(float t) {
    const float s = wave(t), c = std::cos(kTwoPi * t);
    return with(guard(), [&](Pose& p) {
        p.legL.pitch = 8.0f + 26.0f * s;
        p.legR.pitch = 8.0f - 26.0f * s;
        p.legL.bend = 12.0f + 38.0f * std::max(0.0f, c);
        p.legR.bend = 12.0f + 38.0f * std::max(0.0f, -c);
        p.armL.pitch -= 8.0f * s;
        p.armR.pitch += 8.0f * s;
        p.spine.y = 4.0f * s;
        p.lift = 0.03f * std::fabs(c);
    });
}

Pose sideStep(float t, float towardsRight) {
    const float s = wave(t);
    return with(guard(), [&](Pose& p) {
        const float open = 0.5f + 0.5f * s;
        // The leg on the side it moves to opens first; the other follows it in.
        Limb& lead = towardsRight > 0.0f ? p.legR : p.legL;
        Limb& trail = towardsRight > 0.0f ? p.legL : p.legR;
        lead.roll = 6.0f + 18.0f * open;
        trail.roll = 6.0f + 12.0f * (1.0f - open);
        lead.bend += 20.0f * std::max(0.0f, std::cos(kTwoPi * t));
        trail.bend += 20.0f * std::max(0.0f, -std::cos(kTwoPi * t));
        p.body.z = (towardsRight > 0.0f ? 3.0f : -3.0f) * s;
    });
}

Pose walk(float t, vec2 dir) {
    const float side = std::fabs(dir.x), ahead = std::fabs(dir.y);
    if (side + ahead < 1e-4f) return walkForward(t);
    const Pose forward = walkForward(dir.y < 0.0f ? 1.0f - t : t);
    if (side < 1e-4f) return forward;
    return mix(forward, sideStep(t, dir.x), side / (side + ahead));
}

Pose jabOut() {
    return with(guard(), [](Pose& p) {
        p.armL = {88.0f, 4.0f, 0.0f, 4.0f};
        p.spine.y = 16.0f;
        p.shift.z = 0.06f;
    });
}
Pose straightOut() {
    return with(guard(), [](Pose& p) {
        p.armR = {88.0f, 2.0f, 0.0f, 4.0f};
        p.spine.y = -28.0f;
        p.shift.z = 0.12f;
        p.legR.bend = 28.0f;
    });
}
Pose hookOut() {
    return with(guard(), [](Pose& p) {
        p.armR = {28.0f, 84.0f, 0.0f, 96.0f};
        p.spine.y = -38.0f;
        p.shift.z = 0.05f;
    });
}
Pose frontKickOut() {
    return with(guard(), [](Pose& p) {
        p.legR = {86.0f, 4.0f, 0.0f, 6.0f};
        p.spine.x = -14.0f;
        p.armL.roll = 30.0f;
    });
}
Pose grabbing() {
    return with(guard(), [](Pose& p) {
        p.armL = {80.0f, -6.0f, 0.0f, 40.0f};
        p.armR = {80.0f, -6.0f, 0.0f, 40.0f};
        p.spine.x = 26.0f;
        p.legL.bend = p.legR.bend = 34.0f;
    });
}
Pose headSnap(float side) {
    return with(guard(), [&](Pose& p) {
        p.head = {-38.0f, 22.0f * side, 8.0f * side};
        p.spine = {-16.0f, 14.0f * side, 0.0f};
        p.armL = {12.0f, 44.0f, 0.0f, 30.0f};
        p.armR = {16.0f, 34.0f, 0.0f, 40.0f};
        p.shift.z = -0.08f;
    });
}
Pose doubledOver() {
    return with(guard(), [](Pose& p) {
        p.spine.x = 36.0f;
        p.head.x = 22.0f;
        p.armL = {32.0f, -12.0f, 0.0f, 92.0f};
        p.armR = {30.0f, -12.0f, 0.0f, 96.0f};
        p.legL.bend = p.legR.bend = 32.0f;
        p.shift.z = -0.06f;
    });
}
Pose knockedBack() {
    return with(guard(), [](Pose& p) {
        p.body.x = -24.0f;
        p.spine.x = -14.0f;
        p.head.x = -30.0f;
        p.armL = {40.0f, 70.0f, 0.0f, 20.0f};
        p.armR = {36.0f, 74.0f, 0.0f, 24.0f};
        p.legL = {30.0f, 8.0f, 0.0f, 40.0f};
        p.shift.z = -0.35f;
    });
}
Pose lyingOnBack() {
    Pose p;
    p.body.x = -90.0f;
    p.shift.z = -0.5f;
    p.armL = {0.0f, 62.0f, 0.0f, 12.0f};
    p.armR = {0.0f, 58.0f, 0.0f, 16.0f};
    p.legL = {6.0f, 10.0f, 0.0f, 4.0f};
    p.legR = {4.0f, 8.0f, 0.0f, 8.0f};
    return p;
}
Pose lyingOnFront() {
    Pose p;
    p.body.x = 90.0f;
    p.shift.z = 0.5f;
    p.head.x = -30.0f;
    p.armL = {95.0f, 10.0f, 0.0f, 95.0f};
    p.armR = {95.0f, 10.0f, 0.0f, 95.0f};
    p.legL = {0.0f, 8.0f, 0.0f, 4.0f};
    p.legR = {0.0f, 6.0f, 0.0f, 6.0f};
    return p;
}
Pose kneeling() {
    Pose p;
    p.legL = {0.0f, 6.0f, 0.0f, 92.0f};
    p.legR = {0.0f, 6.0f, 0.0f, 92.0f};
    p.spine.x = 34.0f;
    p.head.x = 34.0f;
    p.armL = {16.0f, 10.0f, 0.0f, 16.0f};
    p.armR = {14.0f, 10.0f, 0.0f, 18.0f};
    return p;
}
Pose armsRaised() {
    return with(guard(), [](Pose& p) {
        p.armL = {168.0f, 16.0f, 0.0f, 10.0f};
        p.armR = {168.0f, 16.0f, 0.0f, 10.0f};
        p.spine.x = -10.0f;
        p.head.x = -20.0f;
        p.legL = {4.0f, 8.0f, 0.0f, 4.0f};
        p.legR = {-4.0f, 8.0f, 0.0f, 4.0f};
    });
}

Pose movePose(Move m, float t, vec2 dir) {
    const Pose g = guard();
    switch (m) {
        case Move::Idle: return idle(t);
        case Move::Walk: return walk(t, dir);
        case Move::Jab: return keyed(t, {{0.0f, g}, {0.25f, jabOut()}, {0.5f, jabOut()}, {1.0f, g}});
        case Move::Straight: return keyed(t, {{0.0f, g}, {0.3f, straightOut()}, {0.55f, straightOut()}, {1.0f, g}});
        case Move::Hook: {
            const Pose wind = with(g, [](Pose& p) {
                p.spine.y = 20.0f;
                p.armR = {20.0f, 60.0f, 0.0f, 90.0f};
            });
            return keyed(t, {{0.0f, g}, {0.2f, wind}, {0.45f, hookOut()}, {0.6f, hookOut()}, {1.0f, g}});
        }
        case Move::Uppercut: {
            const Pose dip = with(g, [](Pose& p) {
                p.armR = {10.0f, 10.0f, 0.0f, 100.0f};
                p.spine = {16.0f, -10.0f, 0.0f};
                p.legL.bend = p.legR.bend = 38.0f;
            });
            const Pose rise = with(g, [](Pose& p) {
                p.armR = {150.0f, 6.0f, 0.0f, 62.0f};
                p.spine = {-12.0f, -16.0f, 0.0f};
                p.legL.bend = p.legR.bend = 6.0f;
                p.lift = 0.04f;
            });
            return keyed(t, {{0.0f, g}, {0.25f, dip}, {0.5f, rise}, {0.65f, rise}, {1.0f, g}});
        }
        case Move::FrontKick: {
            const Pose chamber = with(g, [](Pose& p) {
                p.legR = {80.0f, 4.0f, 0.0f, 92.0f};
                p.spine.x = -6.0f;
            });
            return keyed(t, {{0.0f, g}, {0.2f, chamber}, {0.4f, frontKickOut()}, {0.6f, chamber}, {1.0f, g}});
        }
        case Move::SideKick: {
            const Pose chamber = with(g, [](Pose& p) {
                p.legR = {50.0f, 30.0f, 0.0f, 92.0f};
                p.body.z = -10.0f;
            });
            const Pose out = with(g, [](Pose& p) {
                p.legR = {12.0f, 82.0f, 0.0f, 4.0f};
                p.body.z = -30.0f;
                p.armR.roll = 40.0f;
            });
            return keyed(t, {{0.0f, g}, {0.2f, chamber}, {0.42f, out}, {0.65f, chamber}, {1.0f, g}});
        }
        case Move::RoundKick: {
            const Pose chamber = with(g, [](Pose& p) {
                p.legR = {40.0f, 50.0f, 0.0f, 80.0f};
                p.spine.y = 20.0f;
            });
            const Pose out = with(g, [](Pose& p) {
                p.legR = {62.0f, 74.0f, 0.0f, 10.0f};
                p.body = {0.0f, -44.0f, -20.0f};
            });
            return keyed(t, {{0.0f, g}, {0.2f, chamber}, {0.45f, out}, {0.65f, chamber}, {1.0f, g}});
        }
        case Move::LowKick: {
            const Pose out = with(g, [](Pose& p) {
                p.legR = {36.0f, 26.0f, 0.0f, 4.0f};
                p.body.y = -20.0f;
                p.spine.x = -4.0f;
            });
            return keyed(t, {{0.0f, g}, {0.3f, out}, {0.5f, out}, {1.0f, g}});
        }
        case Move::Block:
            return with(g, [&](Pose& p) {
                p.armL = {76.0f, -22.0f, 0.0f, 128.0f};
                p.armR = {82.0f, -22.0f, 0.0f, 126.0f};
                p.head.x = 16.0f;
                p.spine.x = 12.0f + 1.5f * wave(t);
                p.legL.bend = p.legR.bend = 26.0f;
            });
        case Move::Dodge: {
            const Pose lean = with(g, [](Pose& p) {
                p.body.z = -26.0f;
                p.shift.x = -0.26f;
                p.spine.x = 10.0f;
                p.legL.bend = p.legR.bend = 40.0f;
            });
            return keyed(t, {{0.0f, g}, {0.3f, lean}, {0.6f, lean}, {1.0f, g}});
        }
        case Move::Hit: {
            const Pose recoil = with(g, [](Pose& p) {
                p.spine.x = -20.0f;
                p.head.x = -26.0f;
                p.armL = {20.0f, 36.0f, 0.0f, 40.0f};
                p.armR = {22.0f, 34.0f, 0.0f, 44.0f};
                p.shift.z = -0.1f;
            });
            return keyed(t, {{0.0f, g}, {0.15f, recoil}, {1.0f, g}});
        }
        case Move::HitHead: return keyed(t, {{0.0f, g}, {0.12f, headSnap(1.0f)}, {0.5f, mix(g, headSnap(1.0f), 0.4f)}, {1.0f, g}});
        case Move::HitBody: return keyed(t, {{0.0f, g}, {0.15f, doubledOver()}, {0.55f, doubledOver()}, {1.0f, g}});
        case Move::HitHeavy: {
            const Pose stagger = with(knockedBack(), [](Pose& p) {
                p.body.x = -12.0f;
                p.legL.bend = p.legR.bend = 36.0f;
                p.shift.z = -0.45f;
            });
            return keyed(t, {{0.0f, g}, {0.15f, knockedBack()}, {0.5f, stagger}, {1.0f, g}});
        }
        case Move::Fall: {
            const Pose tipping = with(knockedBack(), [](Pose& p) {
                p.body.x = -46.0f;
                p.legL.bend = p.legR.bend = 40.0f;
                p.shift.z = -0.3f;
            });
            const Pose down = with(lyingOnBack(), [](Pose& p) { p.armL.roll = p.armR.roll = 76.0f; });
            return keyed(t, {{0.0f, knockedBack()}, {0.3f, tipping}, {0.6f, down}, {1.0f, lyingOnBack()}});
        }
        case Move::GetUpSupine: {
            const Pose sitting = with(lyingOnBack(), [](Pose& p) {
                p.spine.x = 76.0f;
                p.legL = {36.0f, 10.0f, 0.0f, 96.0f};
                p.legR = {10.0f, 8.0f, 0.0f, 30.0f};
                p.armL = {-24.0f, 20.0f, 0.0f, 10.0f};
                p.armR = {-24.0f, 20.0f, 0.0f, 10.0f};
                p.shift.z = -0.4f;
            });
            const Pose crouch = with(g, [](Pose& p) {
                p.spine.x = 42.0f;
                p.legL = {86.0f, 10.0f, 0.0f, 128.0f};
                p.legR = {60.0f, 10.0f, 0.0f, 120.0f};
                p.armL = {40.0f, 20.0f, 0.0f, 20.0f};
                p.armR = {40.0f, 20.0f, 0.0f, 20.0f};
                p.shift.z = -0.2f;
            });
            const Pose rising = with(g, [](Pose& p) {
                p.spine.x = 22.0f;
                p.legL = {30.0f, 8.0f, 0.0f, 52.0f};
                p.legR = {20.0f, 8.0f, 0.0f, 46.0f};
            });
            return keyed(t, {{0.0f, lyingOnBack()}, {0.25f, sitting}, {0.5f, crouch}, {0.75f, rising}, {1.0f, g}});
        }
        case Move::GetUpProne: {
            const Pose pushUp = with(lyingOnFront(), [](Pose& p) {
                p.body.x = 58.0f;
                p.armL = {92.0f, 8.0f, 0.0f, 8.0f};
                p.armR = {92.0f, 8.0f, 0.0f, 8.0f};
                p.legL.bend = p.legR.bend = 60.0f;
                p.shift.z = 0.35f;
            });
            const Pose kneel = with(g, [](Pose& p) {
                p.legL = {90.0f, 6.0f, 0.0f, 90.0f};
                p.legR = {0.0f, 6.0f, 0.0f, 90.0f};
                p.spine.x = 30.0f;
                p.armL = {30.0f, 10.0f, 0.0f, 30.0f};
                p.shift.z = 0.15f;
            });
            const Pose rising = with(g, [](Pose& p) {
                p.spine.x = 20.0f;
                p.legL = {40.0f, 8.0f, 0.0f, 50.0f};
                p.legR = {10.0f, 8.0f, 0.0f, 40.0f};
            });
            return keyed(t, {{0.0f, lyingOnFront()}, {0.3f, pushUp}, {0.55f, kneel}, {0.8f, rising}, {1.0f, g}});
        }
        case Move::Dazed: {
            const float s = wave(t);
            Pose p;
            p.body.z = 8.0f * s;
            p.shift.x = 0.05f * s;
            p.spine.x = 16.0f;
            p.head = {22.0f, 0.0f, 16.0f * s};
            p.armL = {10.0f, 12.0f + 6.0f * s, 0.0f, 22.0f};
            p.armR = {10.0f, 12.0f - 6.0f * s, 0.0f, 22.0f};
            p.legL = {6.0f, 8.0f, 0.0f, 26.0f};
            p.legR = {-4.0f, 8.0f, 0.0f, 24.0f};
            return p;
        }
        case Move::Taunt1: {
            const float pump = 15.0f * wave(t, 2.0f);
            return with(g, [&](Pose& p) {
                p.armL = {0.0f, 86.0f, 90.0f, 110.0f + pump};
                p.armR = {0.0f, 86.0f, 90.0f, 110.0f + pump};
                p.spine.x = -8.0f;
                p.head.x = -12.0f;
                p.legL = {4.0f, 12.0f, 0.0f, 10.0f};
                p.legR = {-4.0f, 12.0f, 0.0f, 10.0f};
            });
        }
        case Move::Taunt2: {
            const float curl = 0.5f + 0.5f * wave(t, 2.0f);
            return with(g, [&](Pose& p) {
                p.armR = {82.0f, 0.0f, 0.0f, 20.0f + 80.0f * curl};
                p.spine.y = -16.0f;
                p.head.x = -6.0f;
            });
        }
        case Move::Taunt3: {
            const float s = wave(t);
            return with(g, [&](Pose& p) {
                p.armL = {20.0f, 118.0f, 0.0f, 30.0f};
                p.armR = {20.0f, 118.0f, 0.0f, 30.0f};
                p.spine = {-16.0f, 0.0f, 6.0f * s};
                p.head.x = -26.0f;
                p.legL = {6.0f, 16.0f, 0.0f, 16.0f};
                p.legR = {-6.0f, 16.0f, 0.0f, 16.0f};
            });
        }
        case Move::ComboAttack: {
            const Pose lift = with(grabbing(), [](Pose& p) {
                p.armL = {162.0f, 4.0f, 0.0f, 20.0f};
                p.armR = {162.0f, 4.0f, 0.0f, 20.0f};
                p.spine.x = -10.0f;
                p.legL.bend = p.legR.bend = 10.0f;
            });
            const Pose slam = with(grabbing(), [](Pose& p) {
                p.armL.pitch = p.armR.pitch = 60.0f;
                p.spine.x = 42.0f;
            });
            return keyed(t, {{0.0f, g}, {0.08f, jabOut()}, {0.16f, g}, {0.24f, straightOut()}, {0.32f, g},
                             {0.42f, hookOut()}, {0.5f, g}, {0.58f, frontKickOut()}, {0.66f, g}, {0.75f, grabbing()},
                             {0.9f, lift}, {1.0f, slam}});
        }
        case Move::ComboFinish: return keyed(t, {{0.0f, g}, {0.4f, armsRaised()}, {1.0f, armsRaised()}});
        case Move::ComboReceive: {
            const Pose grabbed = with(Pose{}, [](Pose& p) {
                p.spine.x = 34.0f;
                p.head.x = 10.0f;
                p.armL = {22.0f, 10.0f, 0.0f, 12.0f};
                p.armR = {22.0f, 10.0f, 0.0f, 12.0f};
                p.legL.bend = p.legR.bend = 26.0f;
            });
            return keyed(t, {{0.0f, g}, {0.1f, headSnap(1.0f)}, {0.2f, mix(g, headSnap(1.0f), 0.3f)},
                             {0.3f, doubledOver()}, {0.45f, headSnap(-1.0f)}, {0.6f, doubledOver()},
                             {0.75f, knockedBack()}, {0.9f, grabbed}, {1.0f, grabbed}});
        }
        case Move::ComboSlam: {
            const Pose held = with(Pose{}, [](Pose& p) {
                p.spine.x = 30.0f;
                p.armL = {20.0f, 14.0f, 0.0f, 12.0f};
                p.armR = {20.0f, 14.0f, 0.0f, 12.0f};
                p.legL.bend = p.legR.bend = 24.0f;
            });
            // Held up across the attacker's shoulders, then brought down flat on the back.
            const Pose up = with(lyingOnBack(), [](Pose& p) {
                p.air = 1.0f;
                p.lift = 0.7f;
                p.body = {-60.0f, 90.0f, 0.0f};
                p.shift.z = 0.0f;
                p.armL.roll = p.armR.roll = 50.0f;
            });
            const Pose overhead = with(lyingOnBack(), [](Pose& p) {
                p.air = 1.0f;
                p.lift = 1.3f;
                p.body.y = 90.0f;
                p.shift.z = 0.0f;
                p.armL.roll = p.armR.roll = 70.0f;
            });
            const Pose slammed = with(lyingOnBack(), [](Pose& p) {
                p.shift.z = 0.0f;
                p.armL.roll = p.armR.roll = 80.0f;
            });
            return keyed(t, {{0.0f, held}, {0.25f, up}, {0.45f, overhead}, {0.62f, slammed}, {1.0f, slammed}});
        }
        case Move::Win: {
            const float pump = 0.5f + 0.5f * wave(t, 2.0f);
            return with(armsRaised(), [&](Pose& p) {
                p.armL.bend = p.armR.bend = 10.0f + 30.0f * pump;
                p.lift = 0.1f * std::max(0.0f, wave(t, 2.0f));
            });
        }
        case Move::Lose:
            return with(kneeling(), [&](Pose& p) { p.spine.x += 3.0f * wave(t); });
    }
    return idle(t);
}

// ---- the figure

constexpr float kHipDrop = 0.06f, kThigh = 0.45f, kShin = 0.45f, kFoot = 0.07f;
constexpr float kStandHeight = kHipDrop + kThigh + kShin + kFoot;  // the hips above the floor

mat4 rotX(float deg) { return glm::rotate(mat4(1.0f), glm::radians(deg), vec3(1, 0, 0)); }
mat4 rotY(float deg) { return glm::rotate(mat4(1.0f), glm::radians(deg), vec3(0, 1, 0)); }
mat4 rotZ(float deg) { return glm::rotate(mat4(1.0f), glm::radians(deg), vec3(0, 0, 1)); }
mat4 move(vec3 v) { return glm::translate(mat4(1.0f), v); }
mat4 sized(vec3 v) { return glm::scale(mat4(1.0f), v); }

// (pitch forward, yaw right, roll right) of a body segment whose up is +y.
mat4 turn(vec3 pyr) { return rotY(pyr.y) * rotX(pyr.x) * rotZ(-pyr.z); }
// A limb hanging down -y: raised forward by pitch, out to its side (`side` -1 left, +1 right).
mat4 limbTurn(const Limb& l, float side) { return rotX(-l.pitch) * rotZ(side * l.roll) * rotY(side * l.twist); }

// The lowest point of a unit shape placed by `m`.
float lowestY(Shape shape, const mat4& m) {
    const float cy = m[3][1];
    const float ax = m[0][1], ay = m[1][1], az = m[2][1];
    if (shape == Shape::Sphere) return cy - 0.5f * std::sqrt(ax * ax + ay * ay + az * az);
    return cy - 0.5f * (std::fabs(ax) + std::fabs(ay) + std::fabs(az));
}

struct Builder {
    std::vector<BodyPart> parts;
    void add(Shape s, Paint p, const mat4& frame, vec3 centre, vec3 size) {
        parts.push_back({s, p, frame * move(centre) * sized(size)});
    }
};

}  // namespace

Move moveForPose(std::string_view pose) {
    struct Named {
        std::string_view name;
        Move move;
    };
    static constexpr std::array<Named, 33> kExact{{
        {"idle", Move::Idle}, {"walk", Move::Walk},
        {"punch_jab", Move::Jab}, {"punch_straight", Move::Straight}, {"punch_hook", Move::Hook},
        {"punch_uppercut", Move::Uppercut},
        {"kick_front", Move::FrontKick}, {"kick_side", Move::SideKick}, {"kick_round", Move::RoundKick},
        {"kick_low", Move::LowKick},
        {"block", Move::Block}, {"dodge", Move::Dodge},
        {"hit", Move::Hit}, {"hit_head", Move::HitHead}, {"hit_body", Move::HitBody}, {"hit_heavy", Move::HitHeavy},
        {"fall", Move::Fall}, {"getup", Move::GetUpSupine}, {"getup_supine", Move::GetUpSupine},
        {"getup_prone", Move::GetUpProne}, {"dazed", Move::Dazed},
        {"taunt1", Move::Taunt1}, {"taunt2", Move::Taunt2}, {"taunt3", Move::Taunt3},
        {"combo_attack", Move::ComboAttack}, {"combo_finish", Move::ComboFinish},
        {"combo_receive", Move::ComboReceive}, {"combo_slam", Move::ComboSlam},
        {"win", Move::Win}, {"lose", Move::Lose},
        {"punch", Move::Straight}, {"kick", Move::FrontKick}, {"taunt", Move::Taunt1},
    }};
    for (const Named& n : kExact)
        if (n.name == pose) return n.move;
    static constexpr std::array<Named, 5> kFamilies{{
        {"punch", Move::Straight}, {"kick", Move::FrontKick}, {"hit", Move::Hit}, {"getup", Move::GetUpSupine},
        {"taunt", Move::Taunt1},
    }};
    for (const Named& n : kFamilies)
        if (pose.starts_with(n.name)) return n.move;
    return Move::Idle;
}

Pose mix(const Pose& a, const Pose& b, float t) {
    auto lerp = [t](float x, float y) { return x + (y - x) * t; };
    auto limb = [&](const Limb& x, const Limb& y) {
        return Limb{lerp(x.pitch, y.pitch), lerp(x.roll, y.roll), lerp(x.twist, y.twist), lerp(x.bend, y.bend)};
    };
    Pose p;
    p.air = lerp(a.air, b.air);
    p.lift = lerp(a.lift, b.lift);
    p.shift = glm::mix(a.shift, b.shift, t);
    p.body = glm::mix(a.body, b.body, t);
    p.spine = glm::mix(a.spine, b.spine, t);
    p.head = glm::mix(a.head, b.head, t);
    p.armL = limb(a.armL, b.armL);
    p.armR = limb(a.armR, b.armR);
    p.legL = limb(a.legL, b.legL);
    p.legR = limb(a.legR, b.legR);
    return p;
}

Pose poseAt(Move m, float normalizedTime, bool loop, vec2 walkDirection) {
    float t = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    t = loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    return movePose(m, t, walkDirection);
}

Figure buildFigure(const Pose& pose, const FighterLook& look) {
    Builder b;
    Landmarks lm;
    const float k = look.bulk;
    const Paint torso = look.singlet ? Paint::Primary : Paint::Skin;

    const mat4 pelvis = move(vec3(pose.shift.x, kStandHeight, pose.shift.z)) * turn(pose.body);
    b.add(Shape::Box, Paint::Primary, pelvis, {0, 0, 0}, {0.36f * k, 0.2f, 0.24f});
    const mat4 chest = pelvis * move({0, 0.08f, 0}) * turn(pose.spine);
    b.add(Shape::Box, torso, chest, {0, 0.13f, 0}, {0.33f * k, 0.22f, 0.21f});
    b.add(Shape::Box, torso, chest, {0, 0.37f, 0}, {0.46f * k, 0.3f, 0.26f});
    b.add(Shape::Cylinder, Paint::Skin, chest, {0, 0.55f, 0}, {0.12f, 0.1f, 0.12f});
    const mat4 head = chest * move({0, 0.57f, 0}) * turn(pose.head);
    b.add(Shape::Sphere, look.mask ? Paint::Secondary : Paint::Skin, head, {0, 0.13f, 0.01f}, {0.21f, 0.25f, 0.23f});
    if (!look.mask && !look.bald)
        b.add(Shape::Sphere, Paint::Hair, head, {0, 0.18f, -0.025f}, {0.22f, 0.19f, 0.22f});
    for (float side : {-1.0f, 1.0f}) b.add(Shape::Sphere, Paint::Eyes, head, {0.045f * side, 0.15f, 0.11f}, vec3(0.035f));

    for (float side : {-1.0f, 1.0f}) {
        const Limb& arm = side < 0 ? pose.armL : pose.armR;
        const mat4 shoulder = chest * move({side * (0.22f * k + 0.05f), 0.45f, 0}) * limbTurn(arm, side);
        b.add(Shape::Sphere, Paint::Skin, shoulder, {0, 0, 0}, vec3(0.15f * k));
        b.add(Shape::Cylinder, Paint::Skin, shoulder, {0, -0.15f, 0}, {0.12f * k, 0.3f, 0.12f * k});
        const mat4 elbow = shoulder * move({0, -0.3f, 0}) * rotX(-arm.bend);
        b.add(Shape::Cylinder, Paint::Skin, elbow, {0, -0.13f, 0}, {0.095f, 0.26f, 0.095f});
        b.add(Shape::Sphere, Paint::Secondary, elbow, {0, -0.29f, 0}, vec3(0.11f));
        (side < 0 ? lm.handL : lm.handR) = vec3(elbow * glm::vec4(0, -0.29f, 0, 1));

        const Limb& leg = side < 0 ? pose.legL : pose.legR;
        const mat4 hip = pelvis * move({side * 0.1f * k, -kHipDrop, 0}) * limbTurn(leg, side);
        b.add(Shape::Cylinder, Paint::Primary, hip, {0, -0.22f, 0}, {0.17f * k, 0.46f, 0.17f * k});
        const mat4 knee = hip * move({0, -kThigh, 0}) * rotX(leg.bend);
        b.add(Shape::Sphere, Paint::Secondary, knee, {0, 0, 0.02f}, vec3(0.14f));
        b.add(Shape::Cylinder, Paint::Primary, knee, {0, -0.12f, 0}, {0.13f, 0.22f, 0.13f});
        b.add(Shape::Cylinder, Paint::Secondary, knee, {0, -0.33f, 0}, {0.14f, 0.24f, 0.14f});
        // The foot stays level with the hips however the leg bends, so a standing foot is flat.
        const mat4 ankle = knee * move({0, -kShin, 0}) * rotX(leg.pitch - leg.bend);
        b.add(Shape::Box, Paint::Secondary, ankle, {0, -0.035f, 0.05f}, {0.13f, kFoot, 0.27f});
        (side < 0 ? lm.footL : lm.footR) = vec3(ankle * glm::vec4(0, -0.035f, 0.05f, 1));
    }
    lm.pelvis = vec3(pelvis[3]);
    lm.chest = vec3(chest * glm::vec4(0, 0.37f, 0, 1));
    lm.head = vec3(head * glm::vec4(0, 0.13f, 0.01f, 1));

    // Rest on the floor unless held in the air, then lift.
    float lowest = std::numeric_limits<float>::max();
    for (const BodyPart& p : b.parts) lowest = std::min(lowest, lowestY(p.shape, p.transform));
    const float dy = (1.0f - std::clamp(pose.air, 0.0f, 1.0f)) * -lowest + pose.lift;
    const mat4 up = move({0, dy, 0});
    for (BodyPart& p : b.parts) p.transform = up * p.transform;
    for (vec3* v : {&lm.pelvis, &lm.chest, &lm.head, &lm.handL, &lm.handR, &lm.footL, &lm.footR}) v->y += dy;
    return {std::move(b.parts), lm};
}

}  // namespace app::view
