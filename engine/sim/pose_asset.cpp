/*
 * Reads JSON pose libraries and works out the pose a move gives at a moment of its clip.
 * PoseReader turns a document into a PoseLibrary, resolving names to move and field indexes and
 * rejecting bad references, so that evaluation needs no name lookups for them. A caller maps a
 * pose name to a move with moveForPose and passes that index to poseAt, which settles the time and
 * lets evaluate blend keys, add waves or mix steered moves. The table from poseFields is shared by
 * both halves: a wave stores a place in it while reading, and evaluate uses that place to reach
 * the number.
 */
#include "engine/sim/pose_asset.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/sim/asset_cache.h"

namespace engine {

namespace {

constexpr float kTwoPi = 6.2831853f;

// One part of a pose by its name: a number, a part of a vector or a part of a limb.
struct PoseField {
    std::string name;
    float Pose::*scalar = nullptr;
    vec3 Pose::*vector = nullptr;
    Limb Pose::*limb = nullptr;
    int axis = 0;
    float Limb::*part = nullptr;

    // Returns the number itself inside `p`, so callers can assign to it or add to it. The first
    // member pointer that is set decides; `axis` counts only for a vector and `part` only for a
    // limb.
    float& of(Pose& p) const {
        if (scalar) return p.*scalar;
        if (vector) return (p.*vector)[axis];
        return (p.*limb).*part;
    }
};

struct VectorGroup {
    const char* name;
    vec3 Pose::*member;
};
struct LimbGroup {
    const char* name;
    Limb Pose::*member;
};
// Both the dotted names in poseFields and the whole values in setWhole come from these tables.
// mix, however, goes through Pose's members by hand, so a member added here needs a line there
// too, or blended poses lose it.
constexpr std::array<VectorGroup, 4> kVectors{{
    {"shift", &Pose::shift}, {"body", &Pose::body}, {"spine", &Pose::spine}, {"head", &Pose::head}}};
constexpr std::array<LimbGroup, 4> kLimbs{{
    {"armL", &Pose::armL}, {"armR", &Pose::armR}, {"legL", &Pose::legL}, {"legR", &Pose::legR}}};
constexpr std::array<const char*, 3> kAxes{"x", "y", "z"};
struct LimbPart {
    const char* name;
    float Limb::*member;
};
// The order matters: a limb written as an array is read in this order, so [10, 0, 0, 45] means
// pitch 10 and bend 45.
constexpr std::array<LimbPart, 4> kLimbParts{{
    {"pitch", &Limb::pitch}, {"roll", &Limb::roll}, {"twist", &Limb::twist}, {"bend", &Limb::bend}}};

// Built once, on first use, and constant from then on, so a place in it can be kept as an index.
// The order is air, lift, the vectors by axis, then the limbs by part: "shift.x" is 2, "body.x" is
// 5 and "armL.pitch" is 14.
const std::vector<PoseField>& poseFields() {
    static const std::vector<PoseField> fields = [] {
        std::vector<PoseField> out;
        out.push_back({"air", &Pose::air});
        out.push_back({"lift", &Pose::lift});
        for (const VectorGroup& g : kVectors)
            for (int axis = 0; axis < 3; ++axis)
                out.push_back({fmt::format("{}.{}", g.name, kAxes[static_cast<std::size_t>(axis)]), nullptr, g.member,
                               nullptr, axis});
        for (const LimbGroup& g : kLimbs)
            for (const LimbPart& part : kLimbParts)
                out.push_back({fmt::format("{}.{}", g.name, part.name), nullptr, nullptr, g.member, 0, part.member});
        return out;
    }();
    return fields;
}

// A linear search, done while a document is read; evaluation uses the index it gave. Returns -1
// for an unknown name, which callers must check before indexing poseFields.
int fieldIndex(std::string_view name) {
    const auto& fields = poseFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == name) return static_cast<int>(i);
    return -1;
}

struct NamedShape {
    const char* name;
    WaveShape shape;
};
constexpr std::array<NamedShape, 6> kShapes{{{"sin", WaveShape::Sin},
                                             {"cos", WaveShape::Cos},
                                             {"positiveSin", WaveShape::PositiveSin},
                                             {"positiveCos", WaveShape::PositiveCos},
                                             {"negativeCos", WaveShape::NegativeCos},
                                             {"absCos", WaveShape::AbsCos}}};

float waveAt(const PoseWave& w, float t) {
    const float a = kTwoPi * w.cycles * t;
    switch (w.shape) {
        case WaveShape::Sin: return std::sin(a);
        case WaveShape::Cos: return std::cos(a);
        case WaveShape::PositiveSin: return std::max(0.0f, std::sin(a));
        case WaveShape::PositiveCos: return std::max(0.0f, std::cos(a));
        case WaveShape::NegativeCos: return std::max(0.0f, -std::cos(a));
        case WaveShape::AbsCos: return std::fabs(std::cos(a));
    }
    return 0.0f;
}

// Eases between the keys around `t`; before the first and after the last key it holds them.
Pose keyed(float t, const std::vector<PoseKey>& keys) {
    // `keys` must not be empty, which readMove ensures, and must be in rising time order for the
    // first key at or after `t` to be the right one.
    const PoseKey* prev = &keys.front();
    for (const PoseKey& k : keys) {
        if (t <= k.time) {
            // Still at the first key: there is nothing before it to ease from.
            if (&k == prev) return k.pose;
            const float span = k.time - prev->time;
            const float u = span > 0.0f ? std::clamp((t - prev->time) / span, 0.0f, 1.0f) : 1.0f;
            // Smoothstep, so motion starts and stops gently at each key. Between keys at 0.2 and
            // 0.6, t = 0.3 gives u = 0.25 and a share of 0.0625 * 2.5 = 0.156.
            return mix(prev->pose, k.pose, u * u * (3.0f - 2.0f * u));
        }
        // With two keys at one time, `t` equal to that time ends on the first of them, and
        // anything later starts from the second. That makes a sudden cut between poses.
        prev = &k;
    }
    return prev->pose;
}

}  // namespace

// The names stand in the order of poseFields, so a name's place here equals the index a PoseWave
// keeps in `field`.
const std::vector<std::string>& poseFieldNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const PoseField& f : poseFields()) out.push_back(f.name);
        return out;
    }();
    return names;
}

// Blends each number on its own, angles included, with no wrapping round a full turn: halfway from
// 350 to 10 is 180. `t` is not clamped here, so a share outside 0 to 1 carries on past `a` or `b`.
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

// Reads one library document, checking every reference as it goes.
class PoseReader : public JsonReader {
public:
    PoseReader(std::string_view text, std::string_view source) : JsonReader(text, source) {}

    std::shared_ptr<const PoseLibrary> read() {
        const json& root = parseDocument();
        const Where top;
        const char* const what = "the pose library";
        requireObject(root, top, what);
        checkFields(root, top, what, {"keyPoses", "moves", "poses", "families", "otherwise"});
        library_.reset(new PoseLibrary());
        PoseLibrary& l = *library_;
        l.source_ = source_;
        // Must be set before the moves are read, because their keys look up key poses through it.
        keyPoses_ = optionalField(root, top, "keyPoses", json::value_t::object, what);

        // Every move is declared before any is read, so moves may name each other in any order.
        const json& moves = requireField(root, top, "moves", json::value_t::object, what);
        const Where mp = child(top, "moves");
        l.moves_.reserve(moves.size());
        for (const auto& [name, move] : moves.items()) {
            // Names that start with an underscore are passed over, here and in the other loops
            // over names, so they can hold notes. All loops over the moves must skip the same
            // names, or moveIndex would give -1 for one that was never declared.
            if (name.starts_with('_')) continue;
            l.moveIndex_.emplace(name, static_cast<int>(l.moves_.size()));
            l.moves_.push_back(PoseMove{std::string(name), {}, {}, {}});
        }
        if (l.moves_.empty()) fail(mp, "the pose library has no moves");
        // No move is added to the list after this point, so the reference handed to readMove stays
        // valid while it fills the move in.
        for (const auto& [name, move] : moves.items())
            if (!name.starts_with('_')) readMove(move, child(mp, name), l.moves_[static_cast<std::size_t>(l.moveIndex(name))]);
        // A separate pass, since a move may steer into one that stands later in the document and
        // whose own steering is not known until everything has been read.
        for (const auto& [name, move] : moves.items())
            if (!name.starts_with('_')) checkSteering(child(mp, name), l.moves_[static_cast<std::size_t>(l.moveIndex(name))]);

        const json& poses = requireField(root, top, "poses", json::value_t::object, what);
        l.poses_.reserve(poses.size());
        for (const auto& [name, entry] : poses.items()) {
            if (name.starts_with('_')) continue;
            l.poseIndex_.emplace(name, static_cast<int>(l.poses_.size()));
            l.poses_.push_back(readEntry(entry, child(child(top, "poses"), name), std::string(name)));
        }
        // Families keep the document's order, and moveForPose takes the first prefix that fits. A
        // longer prefix must therefore stand ahead of a shorter one it begins with: "hit" placed
        // before "hitLow" would take both.
        forEach(root, top, "families", false, what, [&](const json& j, const Where& p, std::size_t) {
            const char* const fwhat = "a family";
            requireObject(j, p, fwhat);
            checkFields(j, p, fwhat, {"prefix", "move"});
            PoseFamily family;
            family.prefix = requireString(j, p, "prefix", fwhat);
            family.move = moveRef(requireString(j, p, "move", fwhat), child(p, "move"),
                                  fmt::format("the family \"{}\"", family.prefix));
            l.families_.push_back(std::move(family));
        });
        l.otherwise_ = moveRef(requireString(root, top, "otherwise", what), child(top, "otherwise"), what);
        // Hands over the reader's own share, which leaves `library_` empty, so a reader serves for
        // one document. The caller gets the library as const.
        return std::move(library_);
    }

private:
    // Needs the moves to be declared already. The index it returns is used unchecked later, so
    // this relies on fail not returning.
    int moveRef(const std::string& name, const Where& p, const What& who) const {
        const int index = library_->moveIndex(name);
        if (index < 0) fail(p, fmt::format("{} names move \"{}\", which is not declared", who.str(), name));
        return index;
    }

    // ---- poses

    // A key pose by its name, read on first use.
    Pose keyPose(const std::string& name, const Where& from) {
        // A finished key pose is reused, so one named by many moves is read once.
        if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
        if (!keyPoses_ || !keyPoses_->contains(name) || name.starts_with('_'))
            fail(from, fmt::format("key pose \"{}\" is not declared", name));
        // `resolving_` holds the names being read further up the call chain. If "a" starts from
        // "b" and "b" from "a", the second request for "a" finds it still there and is refused,
        // where it would otherwise recurse without end.
        if (!resolving_.insert(name).second) fail(from, fmt::format("key pose \"{}\" is made from itself", name));
        const Pose pose = readPose(*keyPoses_->find(name), child(child(Where(), "keyPoses"), name), whatOf([&] { return fmt::format("key pose \"{}\"", name); }));
        resolving_.erase(name);
        resolved_.emplace(name, pose);
        return pose;
    }

    // A key pose's name, or a pose written in place.
    Pose poseValue(const json& j, const Where& p, const What& what) {
        if (j.is_string()) return keyPose(j.get<std::string>(), p);
        if (!j.is_object()) fail(p, fmt::format("{} must be a key pose's name or a pose, not {}", what.str(), jsonTypeName(j)));
        return readPose(j, p, what);
    }

    // Builds a pose in layers: the base from "from" or "mix", or else a default Pose, then whole
    // values, then dotted parts. With "from": "stand", "armL": [10, 0, 0, 0] and "armL.bend": 45,
    // the left arm ends with pitch 10 and bend 45, whichever of the keys is written first.
    Pose readPose(const json& j, const Where& p, const What& what) {
        requireObject(j, p, what);
        Pose pose;
        const bool from = j.contains("from"), mixed = j.contains("mix");
        if (from && mixed) fail(p, fmt::format("{} starts both from a pose and from a mix", what.str()));
        if (from) {
            const std::string& name = requireString(j, p, "from", what);
            pose = keyPose(name, child(p, "from"));
        }
        if (mixed) {
            const json& m = *j.find("mix");
            const Where mp = child(p, "mix");
            if (!m.is_array() || m.size() != 3 || !m[2].is_number())
                fail(mp, fmt::format("{}: \"mix\" must be [pose, pose, share of the second]", what.str()));
            const auto mixWhat = whatOf([&] { return what.str() + " mix"; });
            const Pose a = poseValue(m[0], child(mp, std::size_t{0}), mixWhat);
            const Pose b = poseValue(m[1], child(mp, std::size_t{1}), mixWhat);
            // The share belongs to the second pose: 0 gives `a`, 1 gives `b` and 0.25 stays three
            // quarters at `a`.
            pose = mix(a, b, number(m[2], child(mp, std::size_t{2}), whatOf([&] { return what.str() + " mix share"; })));
        }
        // Whole values first, then single parts over them.
        for (const auto& [key, v] : j.items())
            if (!key.starts_with('_') && key != "from" && key != "mix" && key.find('.') == std::string::npos)
                setWhole(pose, key, v, child(p, key), what);
        for (const auto& [key, v] : j.items()) {
            if (key.starts_with('_') || key.find('.') == std::string::npos) continue;
            const int field = fieldIndex(key);
            if (field < 0) fail(child(p, key), fmt::format("{} has an unknown field \"{}\"", what.str(), key));
            if (!v.is_number()) fail(child(p, key), fmt::format("{}: \"{}\" must be a number", what.str(), key));
            poseFields()[static_cast<std::size_t>(field)].of(pose) = number(v, child(p, key), what);
        }
        return pose;
    }

    // Takes the keys without a dot. A vector or limb is replaced entirely, so nothing of the base
    // pose's value for it remains; to change one number and keep the rest, a document uses the
    // dotted name.
    void setWhole(Pose& pose, std::string_view key, const json& v, const Where& p, const What& what) const {
        if (key == "air" || key == "lift") {
            if (!v.is_number()) fail(p, fmt::format("{}: \"{}\" must be a number", what.str(), key));
            (key == "air" ? pose.air : pose.lift) = number(v, p, what);
            return;
        }
        for (const VectorGroup& g : kVectors)
            if (key == g.name) {
                pose.*g.member = vector3(v, p, whatOf([&] { return fmt::format("{}: \"{}\"", what.str(), key); }));
                return;
            }
        for (const LimbGroup& g : kLimbs)
            if (key == g.name) {
                if (!v.is_array() || v.size() != 4 || !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number(); }))
                    fail(p, fmt::format("{}: \"{}\" must be [pitch, roll, twist, bend]", what.str(), key));
                Limb& limb = pose.*g.member;
                for (std::size_t i = 0; i < kLimbParts.size(); ++i) limb.*kLimbParts[i].member = number(v[i], child(p, i), what);
                return;
            }
        fail(p, fmt::format("{} has an unknown field \"{}\"", what.str(), key));
    }

    // ---- moves

    void readMove(const json& j, const Where& p, PoseMove& move) {
        const auto what = whatOf([&] { return fmt::format("move \"{}\"", move.name); });
        requireObject(j, p, what);
        checkFields(j, p, what, {"keys", "waves", "steer"});
        // A steered move returns early, before the demand for keys below, and keeps both lists
        // empty. evaluate must therefore look at `steering` before it touches the keys.
        if (const json* steer = optionalField(j, p, "steer", json::value_t::object, what)) {
            if (j.contains("keys") || j.contains("waves"))
                fail(p, fmt::format("{} is steered: its poses are its steering's moves, so it takes no keys or waves", what.str()));
            move.steering = readSteering(*steer, child(p, "steer"), what);
            return;
        }
        if (const json* keys = j.find("keys"); keys && keys->is_array()) move.keys.reserve(keys->size());
        forEach(j, p, "keys", true, what, [&](const json& k, const Where& kp, std::size_t i) {
            if (!k.is_array() || k.size() != 2 || !k[0].is_number())
                fail(kp, fmt::format("{}: key {} must be [time, pose]", what.str(), i));
            PoseKey key;
            key.time = number(k[0], child(kp, std::size_t{0}), whatOf([&] { return what.str() + " key time"; }));
            if (key.time < 0.0f || key.time > 1.0f)
                fail(kp, fmt::format("{}: key {} at {} lies outside the clip (0 to 1)", what.str(), i, key.time));
            // Equal times are let through on purpose of the comparison being strict; keyed turns
            // them into a cut. Falling times are refused because keyed stops at the first key not
            // before `t`.
            if (!move.keys.empty() && key.time < move.keys.back().time)
                fail(kp, fmt::format("{}: key {} at {} comes before the key ahead of it", what.str(), i, key.time));
            key.pose = poseValue(k[1], child(kp, std::size_t{1}), whatOf([&] { return fmt::format("{} key {}", what.str(), i); }));
            move.keys.push_back(key);
        });
        // An empty array would get this far, and keyed takes the front key without looking.
        if (move.keys.empty()) fail(child(p, "keys"), what.str() + " has no keys");
        forEach(j, p, "waves", false, what, [&](const json& w, const Where& wp, std::size_t i) {
            move.waves.push_back(readWave(w, wp, whatOf([&] { return fmt::format("{} wave {}", what.str(), i); })));
        });
    }

    PoseWave readWave(const json& j, const Where& p, const What& what) const {
        requireObject(j, p, what);
        checkFields(j, p, what, {"field", "amplitude", "offset", "cycles", "wave"});
        PoseWave w;
        const std::string field = requireString(j, p, "field", what);
        // Stored as an index into poseFields, so evaluate can reach the number without comparing
        // names. A wave moves a single number, so "armL" alone is refused and "armL.pitch" is
        // accepted.
        w.field = fieldIndex(field);
        if (w.field < 0) fail(child(p, "field"), fmt::format("{} moves \"{}\", which is no part of a pose", what.str(), field));
        w.amplitude = requireNumber(j, p, "amplitude", what);
        w.offset = optionalNumber(j, p, "offset", 0.0f, what);
        w.cycles = optionalNumber(j, p, "cycles", 1.0f, what);
        if (const json* shape = optionalField(j, p, "wave", json::value_t::string, what)) {
            const auto name = shape->get<std::string>();
            const auto found = std::find_if(kShapes.begin(), kShapes.end(), [&](const NamedShape& s) { return name == s.name; });
            if (found == kShapes.end())
                fail(child(p, "wave"),
                     fmt::format("{} has unknown wave \"{}\" (sin, cos, positiveSin, positiveCos, negativeCos or absCos)",
                                 what.str(), name));
            w.shape = found->shape;
        }
        return w;
    }

    // The three moves are only resolved to indexes here; whether they are steered themselves is
    // left to checkSteering. The parameter names are kept as text, sideways first, matching x and
    // y of the direction that evaluate takes.
    PoseSteering readSteering(const json& j, const Where& p, const What& move) const {
        const auto what = whatOf([&] { return move.str() + " steering"; });
        checkFields(j, p, what, {"forward", "right", "left", "parameters"});
        PoseSteering s;
        s.forward = moveRef(requireString(j, p, "forward", what), child(p, "forward"), what);
        s.right = moveRef(requireString(j, p, "right", what), child(p, "right"), what);
        s.left = moveRef(requireString(j, p, "left", what), child(p, "left"), what);
        const json& params = requireField(j, p, "parameters", json::value_t::array, what);
        if (params.size() != 2 || !params[0].is_string() || !params[1].is_string())
            fail(child(p, "parameters"), fmt::format("{}: \"parameters\" must be [sideways, ahead] parameter names", what.str()));
        s.sideways = params[0].get<std::string>();
        s.ahead = params[1].get<std::string>();
        return s;
    }

    // Keeps evaluate's recursion one level deep: a steered move leads only to moves with keys. A
    // move that steers into itself is caught as well, since its own steering is set.
    void checkSteering(const Where& p, const PoseMove& move) const {
        if (!move.steering) return;
        for (int target : {move.steering->forward, move.steering->right, move.steering->left})
            if (library_->moves_[static_cast<std::size_t>(target)].steering)
                fail(child(p, "steer"), fmt::format("move \"{}\" steers into move \"{}\", which is steered itself",
                                                    move.name, library_->moves_[static_cast<std::size_t>(target)].name));
    }

    // Both fields are optional. Without "move" the entry keeps PoseEntry's initial value, and
    // moveForPose sends a negative one to the library's fallback move.
    PoseEntry readEntry(const json& j, const Where& p, const std::string& name) const {
        const auto what = whatOf([&] { return fmt::format("pose \"{}\"", name); });
        requireObject(j, p, what);
        checkFields(j, p, what, {"move", "shake"});
        PoseEntry e;
        e.name = name;
        if (const json* m = optionalField(j, p, "move", json::value_t::string, what))
            e.move = moveRef(m->get<std::string>(), child(p, "move"), what);
        if (const json* s = optionalField(j, p, "shake", json::value_t::object, what)) {
            const Where sp = child(p, "shake");
            const auto shakeWhat = whatOf([&] { return what.str() + " shake"; });
            checkFields(*s, sp, shakeWhat, {"amplitude", "rate"});
            e.shake = PoseShake{requireNumber(*s, sp, "amplitude", shakeWhat), requireNumber(*s, sp, "rate", shakeWhat)};
        }
        return e;
    }

    // Points into the parsed document and is null when it has no "keyPoses"; keyPose checks for
    // that.
    const json* keyPoses_ = nullptr;
    std::map<std::string, Pose> resolved_;
    std::set<std::string> resolving_;
    std::shared_ptr<PoseLibrary> library_;
};

// ---------------------------------------------------------------- PoseLibrary

namespace {
// Made on first use, so it does not depend on the order in which static objects of different
// sources are set up.
AssetCache<PoseLibrary>& cache() {
    static AssetCache<PoseLibrary> c("poses/", &PoseLibrary::parse);
    return c;
}
}  // namespace

std::shared_ptr<const PoseLibrary> PoseLibrary::parse(std::string_view text, std::string_view source) {
    return PoseReader(text, source).read();
}

std::shared_ptr<const PoseLibrary> PoseLibrary::load(std::string_view name) { return cache().load(name); }

// Libraries already handed out stay alive through their shared pointers; only the cache's hold on
// them ends.
void PoseLibrary::clearCache() { cache().clear(); }

std::vector<std::string> PoseLibrary::assetNames(const AssetCatalog& catalog) { return cache().names(catalog); }

int PoseLibrary::moveIndex(std::string_view name) const {
    auto it = moveIndex_.find(name);
    return it == moveIndex_.end() ? -1 : it->second;
}

// The pointer leads into the library's own list, so it is good only while the library lives. Null
// means the name has no entry, though a family may still cover it.
const PoseEntry* PoseLibrary::findPose(std::string_view poseName) const {
    auto it = poseIndex_.find(poseName);
    return it == poseIndex_.end() ? nullptr : &poses_[static_cast<std::size_t>(it->second)];
}

// An entry of its own settles the matter: if it names no move, the result is the fallback and the
// families are not tried. So giving a pose an entry just for its shake also takes it out of its
// family.
int PoseLibrary::moveForPose(std::string_view poseName) const {
    if (const PoseEntry* e = findPose(poseName)) return e->move >= 0 ? e->move : otherwise_;
    for (const PoseFamily& f : families_)
        if (poseName.starts_with(f.prefix)) return f.move;
    return otherwise_;
}

float PoseLibrary::shakeAt(std::string_view poseName, double time) const {
    const PoseEntry* e = findPose(poseName);
    if (!e || !e->shake) return 0.0f;
    // `rate` is in radians per second, so a rate of 10 swings about 1.6 times a second. The angle
    // is worked out in double because in float a large `time` would be rounded coarsely enough to
    // make the shake stutter.
    return e->shake->amplitude * static_cast<float>(std::sin(time * static_cast<double>(e->shake->rate)));
}

// Brings any time into 0 to 1 first. Looping, 1.25 becomes 0.25 and -0.25 becomes 0.75; otherwise
// they become 1 and 0. Exactly 1 wraps to the start when looping but holds the end when not. A
// time that is infinite or not a number counts as 0.
Pose PoseLibrary::poseAt(int move, float normalizedTime, bool loop, vec2 direction) const {
    float t = std::isfinite(normalizedTime) ? normalizedTime : 0.0f;
    t = loop ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    return evaluate(move, t, direction);
}

Pose PoseLibrary::evaluate(int index, float t, vec2 dir) const {
    // `at` throws for an index out of range, and -1 becomes a huge number in the cast, so a failed
    // moveIndex passed on unchecked ends here too.
    const PoseMove& move = moves_.at(static_cast<std::size_t>(index));
    if (const auto& s = move.steering) {
        const float side = std::fabs(dir.x), ahead = std::fabs(dir.y);
        // With hardly any direction the forward move plays as it is; this also keeps the division
        // below away from zero.
        if (side + ahead < 1e-4f) return evaluate(s->forward, t, dir);
        // Going backwards plays the forward move in reverse, so at t = 0.25 it is read at 0.75.
        // The side moves are never reversed.
        const Pose forward = evaluate(s->forward, dir.y < 0.0f ? 1.0f - t : t, dir);
        if (side < 1e-4f) return forward;
        // Only the ratio of the two parts counts, not the length of `dir`: (3, 1) and (0.3, 0.1)
        // both give the right move a share of 0.75. For (0.5, -0.5) at t = 0.25 the result is half
        // forward at 0.75 and half right at 0.25.
        return mix(forward, evaluate(dir.x > 0.0f ? s->right : s->left, t, dir), side / (side + ahead));
    }
    Pose p = keyed(t, move.keys);
    // Waves add to the keyed pose and to each other when they share a field. A keyed lift of 0.1
    // with offset 0.05, amplitude 0.2 and one Sin cycle gives 0.35 at t = 0.25.
    for (const PoseWave& w : move.waves)
        poseFields()[static_cast<std::size_t>(w.field)].of(p) += w.offset + w.amplitude * waveAt(w, t);
    return p;
}

}  // namespace engine
