/*
 * Lays out, orders, draws and hit-tests the widgets of a 2D interface and carries pointer events
 * to them. A rect is found by going from the top-most canvas down to the object, placing each rect
 * in the one above and folding in its scale; the chain of objects for this is kept until the
 * world's hierarchy version changes. Drawing and touch share one depth, made of the canvas's rank
 * and the graphic's place in the hierarchy, so both must count alike. A press picks the nearest
 * live handlers at or above the touched graphic and holds them weakly until the gesture ends,
 * since callbacks may remove them.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

namespace engine {
namespace {

// Graphics of one root canvas are numbered in hierarchy order; canvases are this far apart.
constexpr int kCanvasStride = 1 << 20;

// Something marked for destruction counts as gone here even while it is still active and enabled.
bool live(const Component& c) { return c.isActiveAndEnabled() && !c.destroying() && !c.gameObject().destroying(); }

// A rect as laid out before the scales, and the map from that space to the canvas.
struct Layout {
    Rect local = Canvas::rect();
    vec2 scale{1.0f};
    vec2 offset{0.0f};

    // A negative scale swaps the corners, so they are sorted again: with scale -1 and offset 100,
    // 10..30 maps to 90..70 and comes out as 70..90.
    Rect toCanvas(const Rect& r) const {
        const vec2 a = r.min * scale + offset;
        const vec2 b = r.max * scale + offset;
        return {glm::min(a, b), glm::max(a, b)};
    }
};

// The objects from `o` up to the root, in that order: kept on the stack for the usual depths, so
// the many layout reads of a frame allocate nothing.
class ChainUp {
public:
    explicit ChainUp(const GameObject& o) {
        for (const Transform* t = &o.transform(); t; t = t->parent()) {
            if (size_ < kInline) inline_[size_] = &t->gameObject();
            else {
                // At the 33rd object the first 32 are copied over, so `deep_` holds the whole
                // chain and indexing needs to look in one place only.
                if (deep_.empty()) deep_.assign(inline_.begin(), inline_.end());
                deep_.push_back(&t->gameObject());
            }
            ++size_;
        }
    }
    std::size_t size() const { return size_; }
    const GameObject* operator[](std::size_t i) const { return size_ <= kInline ? inline_[i] : deep_[i]; }

private:
    static constexpr std::size_t kInline = 32;
    std::array<const GameObject*, kInline> inline_{};
    std::vector<const GameObject*> deep_;
    std::size_t size_ = 0;
};

// The object of the top-most canvas above (or on) `o`, or null.
const GameObject* rootCanvasObject(const GameObject& o) {
    // The walk does not stop at the first canvas; each one higher up replaces the last, which
    // leaves the top-most.
    const GameObject* root = nullptr;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) root = &t->gameObject();
    return root;
}

// One rect down the chain: `rt` laid out in the rect `l` has reached so far.
void layOutOne(Layout& l, const RectTransform& rt) {
    // With a parent spanning 0..100, both anchors at 0.5, a sizeDelta of 20, a centred pivot and a
    // position of 10, the pivot lands at 60 and the rect is 50..70. With anchors 0 and 1 the
    // sizeDelta is added to the parent's size, so -20 gives 80.
    const vec2 psize = l.local.size();
    const vec2 amin = l.local.min + rt.anchorMin * psize;
    const vec2 amax = l.local.min + rt.anchorMax * psize;
    const vec2 size = (amax - amin) + rt.sizeDelta;
    const vec2 pivotPos = amin + (amax - amin) * rt.pivot + rt.anchoredPosition;
    l.local = {pivotPos - size * rt.pivot, pivotPos + size * (vec2(1.0f) - rt.pivot)};
    const vec2 s(rt.transform().localScale());
    // canvas(p) = parent((p - pivot) * s + pivot)
    l.offset = l.scale * pivotPos * (vec2(1.0f) - s) + l.offset;
    // Must follow the offset, which needs the parent's scale. Doubling about a pivot at 60 gives
    // an offset of -60, so 60 stays at 60 and 70 goes to 80.
    l.scale = l.scale * s;
}

Layout layoutOf(const GameObject& o) {
    const ChainUp chain(o);
    // Everything from the top-most canvas down; above it nothing counts.
    std::size_t top = chain.size();
    // Searched from the root end, so the first hit is the top-most canvas. With none, `top` stays
    // at the chain's size and every rect in the chain is laid out.
    for (std::size_t i = chain.size(); i-- > 0;)
        if (chain[i]->getComponent<Canvas>()) {
            top = i;
            break;
        }
    Layout l;
    // Takes a strip off the top of the canvas; the clamp keeps it between nothing and the full
    // canvas height.
    if (top < chain.size())
        if (const auto* canvas = chain[top]->getComponent<Canvas>()) l.local.max.y -= std::clamp(canvas->clearTop, 0.0f, kCanvasSize.y);
    // Starts one below the canvas, whose own RectTransform does not count. An object without a
    // RectTransform is passed over, its scale included, so its children are laid out in the
    // nearest rect above.
    for (std::size_t i = top; i-- > 0;) {
        const GameObject& at = *chain[i];
        if (const RectTransform* rt = at.getComponent<RectTransform>()) layOutOne(l, *rt);
    }
    return l;
}

Rect noRect() { return {vec2(-1.0f), vec2(-1.0f)}; }

// The RectMasks above (and on) `o` within its canvas, intersected.
// `root` is rootCanvasObject(o).
std::optional<Rect> clipOf(const GameObject& o, const GameObject* root) {
    // No value means no mask at all, which differs from an empty rect, where the masks leave
    // nothing to see.
    std::optional<Rect> clip;
    for (const Transform* t = &o.transform(); t; t = t->parent()) {
        const GameObject& at = t->gameObject();
        if (at.getComponent<RectMask>())
            if (const auto* rt = at.getComponent<RectTransform>()) clip = clip ? clip->intersect(rt->rect()) : rt->rect();
        // Left only after the mask test, so a mask on the canvas object itself still counts.
        if (&at == root) break;
    }
    return clip;
}
std::optional<Rect> clipOf(const GameObject& o) { return clipOf(o, rootCanvasObject(o)); }

// Root canvases in draw order; inactive ones too when asked, so ranks do not shift as they come
// and go.
std::vector<Canvas*> rootCanvases(const World& world, bool includeInactive) {
    std::vector<Canvas*> out;
    auto take = [&](Canvas* c) {
        // The destroying test stands apart because live() is not asked when inactive canvases are
        // wanted.
        if (!c->destroying() && (includeInactive || live(*c))) out.push_back(c);
    };
    if (const UiSystem* ui = world.findSystem<UiSystem>())
        for (Canvas* c : ui->rootCanvasesOf(world)) take(c);
    else
        for (Canvas* c : world.findObjectsOfType<Canvas>(true))
            if (c->isRoot()) take(c);
    // Canvases that are not overlays come first whatever their order: one with order 5 still draws
    // before an overlay with order 0. Being stable, the sort leaves equal canvases in list order.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        const bool ao = a->renderMode == RenderMode::Overlay, bo = b->renderMode == RenderMode::Overlay;
        if (ao != bo) return !ao;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

// Where `root` stands among the root canvases in the draw order rootCanvases(world, true) gives
// (their number when it is not among them), counted without making that list.
int rootCanvasRank(const std::vector<Canvas*>& all, const Canvas* root) {
    // Must order canvases exactly as the sort in rootCanvases does, or touches would go to a
    // different canvas than the one drawn on top.
    const auto before = [](const Canvas* a, const Canvas* b) {
        const bool ao = a->renderMode == RenderMode::Overlay, bo = b->renderMode == RenderMode::Overlay;
        if (ao != bo) return !ao;
        return a->sortingOrder < b->sortingOrder;
    };
    int count = 0, rank = 0;
    bool found = false;
    // For the list A (order 1), B (order 0), root (order 1), D (order 1), all of one mode, A
    // counts as an earlier equal and B as lower, while D is a later equal and does not; the rank
    // is 2, as in the sorted B, A, root, D.
    for (const Canvas* c : all) {
        if (c->destroying()) continue;
        ++count;
        if (c == root) found = true;
        // The sort is stable: an equal canvas listed earlier stays in front.
        else if (before(c, root) || (!found && !before(root, c))) ++rank;
    }
    return found ? rank : count;
}

// Every graphic under `o`, in hierarchy order, live or not.
void walkGraphics(const GameObject& o, const std::function<void(Graphic&)>& visit) {
    // An object's own graphics come before those of its children, so a child gets the higher
    // number and lies in front.
    for (const auto& c : o.components())
        if (auto* g = detail::componentAs<Graphic>(c.get())) visit(*g);
    for (const Transform* child : o.transform().children()) walkGraphics(child->gameObject(), visit);
}

// `c` as a handler of touches, or null. Whether a class is one, and where in it the handler part
// sits, never changes: the first component of a class pays the cast.
UiPointerHandler* handlerPartOf(Component* c) {
    // Two extremes that no real offset inside an object can take, so they can share the table with
    // offsets, zero included.
    constexpr std::ptrdiff_t kNotYetAsked = PTRDIFF_MIN, kNone = PTRDIFF_MAX;
    // One table per thread, so reading and growing it needs no lock.
    static thread_local std::vector<std::ptrdiff_t> known;  // by kind: the handler part's offset
    const std::uint32_t kind = c->kind();
    // Kind 0 is kept out of the table, so such a component pays for the cast each time.
    if (kind == 0) return dynamic_cast<UiPointerHandler*>(c);
    if (kind < known.size() && known[kind] != kNotYetAsked) {
        if (known[kind] == kNone) return nullptr;
        // Rests on a kind standing for exactly one class: the handler part then sits at the same
        // distance from the component in all its objects.
        return reinterpret_cast<UiPointerHandler*>(reinterpret_cast<char*>(c) + known[kind]);
    }
    UiPointerHandler* h = dynamic_cast<UiPointerHandler*>(c);
    // The gap is filled with kNotYetAsked; a plain zero would read as a valid offset.
    if (kind >= known.size()) known.resize(kind + 1, kNotYetAsked);
    known[kind] = h ? reinterpret_cast<char*>(h) - reinterpret_cast<char*>(c) : kNone;
    return h;
}

// The returned pointer keeps the component alive, so the caller must hold it for as long as it
// uses `handler`. A component that was disabled or marked for destruction since the press gives
// null for both.
std::shared_ptr<Component> lockHandler(const std::weak_ptr<Component>& weak, UiPointerHandler*& handler) {
    auto c = weak.lock();
    handler = c && live(*c) ? dynamic_cast<UiPointerHandler*>(c.get()) : nullptr;
    return handler ? c : nullptr;
}

// Null, or a handler that is not a component, gives an empty pointer, which later locks to
// nothing.
std::weak_ptr<Component> weakOf(UiPointerHandler* h) {
    auto* c = dynamic_cast<Component*>(h);
    return c ? c->weak_from_this() : std::weak_ptr<Component>{};
}

}  // namespace

// ---------------------------------------------------------------- geometry

Rect Rect::intersect(const Rect& other) const {
    // Rects that do not meet give one of zero size, not an inverted one: 0..10 with 20..30 yields
    // 20..20.
    const vec2 lo = glm::max(min, other.min);
    const vec2 hi = glm::max(lo, glm::min(max, other.max));
    return {lo, hi};
}

bool Canvas::isRoot() const {
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().getComponent<Canvas>()) return false;
    return true;
}

void RectTransform::place(vec2 anchor, vec2 position, vec2 size, vec2 pivotAt) {
    // Equal anchors leave no stretch, so sizeDelta is the size itself.
    anchorMin = anchorMax = anchor;
    anchoredPosition = position;
    sizeDelta = size;
    pivot = pivotAt;
}

void RectTransform::stretch(float inset) {
    anchorMin = vec2(0.0f);
    anchorMax = vec2(1.0f);
    pivot = vec2(0.5f);
    anchoredPosition = vec2(0.0f);
    // The inset is taken from both sides: 10 in a parent of 100 leaves a size of 80, and the
    // centred pivot puts it at 10..90.
    sizeDelta = vec2(-2.0f * inset);
}

// Keeps only which objects take part; anchors, sizes and scales are read afresh on each rect(), so
// changing those needs no rebuild. The kept pointers hold good only if the hierarchy version moves
// whenever a parent or one of these components changes.
const RectTransform::Chain& RectTransform::chain() const {
    const std::uint64_t version = world().hierarchyVersion();
    if (chain_.version == version) return chain_;
    // As layoutOf() and clipOf() walk it.
    chain_.top = nullptr;
    chain_.rects.clear();
    chain_.masks.clear();
    const GameObject* topObject = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().getComponent<Canvas>()) {
            chain_.top = c;
            topObject = &t->gameObject();
        }
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const GameObject& at = t->gameObject();
        // Left before the push, so the canvas's own rect stays out; the mask walk below leaves
        // after it, so the canvas's own mask is in.
        if (&at == topObject) break;
        if (const auto* rt = at.getComponent<RectTransform>()) chain_.rects.push_back(rt);
    }
    // Gathered from the object upwards, but each rect needs the one above it laid out first.
    std::reverse(chain_.rects.begin(), chain_.rects.end());
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const GameObject& at = t->gameObject();
        if (at.getComponent<RectMask>())
            if (const auto* rt = at.getComponent<RectTransform>()) chain_.masks.push_back(rt);
        if (&at == topObject) break;
    }
    // Stamped last, so a rebuild cut short by an exception is not taken for a finished chain.
    chain_.version = version;
    return chain_;
}

Rect RectTransform::rect() const {
    // layoutOf() over the kept chain.
    const Chain& ch = chain();
    Layout l;
    if (ch.top) l.local.max.y -= std::clamp(ch.top->clearTop, 0.0f, kCanvasSize.y);
    for (const RectTransform* rt : ch.rects) layOutOne(l, *rt);
    // The scales are applied once, at the end; until then every rect is sized from its parent's
    // unscaled rect.
    return l.toCanvas(l.local);
}

// ---------------------------------------------------------------- graphics

Rect Graphic::rect() const {
    const auto* rt = getComponent<RectTransform>();
    return rt ? rt->rect() : noRect();
}

Canvas* Graphic::canvas() const {
    const GameObject* root = rootCanvasObject(gameObject());
    return root ? root->getComponent<Canvas>() : nullptr;
}

bool Graphic::visible() const {
    const Canvas* c = canvas();
    // The canvas is asked separately because its component can be disabled while the graphic below
    // is still active.
    return live(*this) && c && live(*c);
}

// Tries the graphic's object first, then each one above it up to and including the root canvas.
// One matching bit is enough, so a search for Down or Click may return a handler that takes only
// Click, and callers test the exact bit before they call it.
UiPointerHandler* Graphic::handlerFor(unsigned events) const {
    const GameObject* root = rootCanvasObject(gameObject());
    for (const Transform* t = &transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (!live(*c)) continue;
            if (auto* h = handlerPartOf(c.get()); h && (h->handledEvents() & events)) return h;
        }
        if (&t->gameObject() == root) break;
    }
    return nullptr;
}

const RectTransform* Graphic::keptRect() const {
    const std::uint64_t version = world().hierarchyVersion();
    // A missing RectTransform is remembered too, so the search runs once for each hierarchy
    // version.
    if (rectVersion_ != version) {
        rect_ = getComponent<RectTransform>();
        rectVersion_ = version;
    }
    return rect_;
}

bool Graphic::hitTest(vec2 p) const {
    // As visible() and rect(). Most widgets are missed, so the rect comes first; then one walk up
    // to the canvas serves the visibility and the clip.
    if (!raycastTarget || !live(*this)) return false;
    const RectTransform* rt = keptRect();
    if (!rt || !rt->rect().contains(p)) return false;
    // The rect's kept chain names the root canvas and the masks, as rootCanvasObject() and
    // clipOf() would find them.
    const RectTransform::Chain& ch = rt->chain();
    const Canvas* c = ch.top;
    if (!c || !live(*c)) return false;
    std::optional<Rect> clip;
    for (const RectTransform* mask : ch.masks) clip = clip ? clip->intersect(mask->rect()) : mask->rect();
    return !clip || clip->contains(p);
}

int Graphic::pointerDepth() const {
    const Canvas* root = canvas();
    // Ranks below any graphic on a canvas, whose depth starts above one stride.
    if (!root) return 0;
    int rank = 0;
    int mine = 0;
    if (const UiSystem* ui = world().findSystem<UiSystem>()) {
        rank = rootCanvasRank(ui->rootCanvasesOf(world()), root);
        mine = ui->graphicIndex(world(), *root, *this);
    } else {
        // Inactive canvases are counted as in drawList, so the two give the same ranks.
        const auto roots = rootCanvases(world(), true);
        rank = static_cast<int>(std::find(roots.begin(), roots.end(), root) - roots.begin());
        int index = 0;
        walkGraphics(root->gameObject(), [&](Graphic& g) {
            ++index;
            if (&g == this) mine = index;
        });
    }
    // Must match the depth in drawList. The third graphic of the second root canvas gets 2 *
    // 1048576 + 3 = 2097155; canvases stay apart as long as each holds fewer graphics than the
    // stride.
    return (rank + 1) * kCanvasStride + mine;
}

// Chooses the handlers for the whole gesture, so later events reach them even when the pointer has
// moved elsewhere. Press and drag are looked up separately and may differ, as with a button inside
// a scroll view.
void Graphic::onPointerDown(const PointerEvent& e) {
    auto* press = handlerFor(UiPointerHandler::Down | UiPointerHandler::Click);
    press_ = weakOf(press);
    drag_ = weakOf(handlerFor(UiPointerHandler::Drag));
    dragging_ = false;
    clickCancelled_ = false;
    // Runs with null as well: a press that finds no handler clears the selection, and an
    // InputField being edited then ends its edit at its next update.
    world().system<UiSystem>().select(dynamic_cast<Component*>(press));
    if (press && (press->handledEvents() & UiPointerHandler::Down)) press->uiPointerDown(e);
}

void Graphic::onPointerDrag(const PointerEvent& e) {
    UiPointerHandler* drag = nullptr;
    const auto keep = lockHandler(drag_, drag);
    if (!drag) return;
    // The begin call waits for the first drag event, so a plain press does not start a drag.
    if (!dragging_) {
        dragging_ = true;
        drag->uiBeginDrag(e);
    }
    drag->uiDrag(e);
    // Applies only when another component takes the drag, such as a list scrolled by one of its
    // buttons. A widget that handles both keeps its click, and once cancelled the click stays so
    // even if the pointer returns.
    if (drag_.lock() != press_.lock() && glm::length(e.position - e.pressPosition) > UiPointerHandler::kClickSlop)
        clickCancelled_ = true;
}

void Graphic::onPointerUp(const PointerEvent& e) {
    UiPointerHandler* press = nullptr;
    // A handler disabled during the press is not found here; Button makes up for that by releasing
    // itself in onDisable.
    if (const auto keep = lockHandler(press_, press); press && (press->handledEvents() & UiPointerHandler::Up))
        press->uiPointerUp(e);
    if (dragging_) {
        dragging_ = false;
        UiPointerHandler* drag = nullptr;
        if (const auto keep = lockHandler(drag_, drag); drag) drag->uiEndDrag(e);
    }
}

void Graphic::onPointerScroll(const PointerEvent& e) {
    if (UiPointerHandler* h = handlerFor(UiPointerHandler::Scroll)) h->uiScroll(e);
}

void Graphic::onPointerClick(const PointerEvent& e) {
    UiPointerHandler* press = nullptr;
    const auto keep = lockHandler(press_, press);
    if (press && !clickCancelled_ && (press->handledEvents() & UiPointerHandler::Click)) press->uiPointerClick(e);
    // Ends the gesture. The release has to be delivered before this, as it would find no handler
    // afterwards.
    press_.reset();
    drag_.reset();
}

void Image::setFillAmount(float amount) { fillAmount_ = std::clamp(amount, 0.0f, 1.0f); }

Text::Text() {
    // hitTest turns such a graphic down at once, so a touch on a label reaches what lies behind
    // it, such as the button's image.
    raycastTarget = false;
    color = kDefaultColor;
}

// ---------------------------------------------------------------- selectables

Rect Selectable::rect() const {
    const auto* rt = getComponent<RectTransform>();
    return rt ? rt->rect() : noRect();
}

Graphic* Selectable::target() const { return targetGraphic ? targetGraphic.get() : getComponent<Graphic>(); }

vec4 Selectable::tint() const {
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

// Asks what a touch at the widget's centre would really reach. It is false when something else
// lies on top there, or when a handler nearer to the touched graphic would take the press first.
bool Selectable::clickable() const {
    if (!takesTouches()) return false;
    const auto* g = dynamic_cast<const Graphic*>(UiSystem::targetAt(world(), pointerCenter()));
    return g && g->handlerFor(Down | Click) == static_cast<const UiPointerHandler*>(this);
}

// A disabled widget is sent no release, so the pressed state has to be cleared here.
void Selectable::onDisable() { pressed_ = false; }

void Selectable::uiPointerDown(const PointerEvent&) { pressed_ = takesTouches(); }

void Selectable::uiPointerUp(const PointerEvent&) { pressed_ = false; }

void Button::uiPointerDown(const PointerEvent& e) {
    // The base decides first whether the press is taken; onPress fires only if it was.
    Selectable::uiPointerDown(e);
    if (isPressed()) onPress.invoke();
}

void Button::uiPointerUp(const PointerEvent& e) {
    // Read before the base clears it. Each onPress is thus matched by one onRelease, whether from
    // here or from onDisable, since whichever comes second finds the button no longer held.
    const bool held = isPressed();
    Selectable::uiPointerUp(e);
    if (held) onRelease.invoke();
}

void Button::onDisable() {
    const bool held = isPressed();
    Selectable::onDisable();
    if (held) onRelease.invoke();
}

void Button::uiPointerClick(const PointerEvent&) {
    // Asked again because the answer may have changed since the press.
    if (!takesTouches()) return;
    onClick.invoke();
    clicked.invoke();
}

// ---- slider

void Slider::awake() { updateVisuals(); }

void Slider::setMinValue(float v) {
    // The current value is then fitted to the new range, and listeners hear of it if it moved:
    // with a maximum of 10, raising the minimum to 5 turns a value of 2 into 5.
    min_ = v;
    set(value_, true);
}

void Slider::setMaxValue(float v) {
    max_ = v;
    set(value_, true);
}

void Slider::setWholeNumbers(bool whole) {
    whole_ = whole;
    set(value_, true);
}

void Slider::setValue(float v) { set(v, true); }
void Slider::setValueWithoutNotify(float v) { set(v, false); }

// An empty range gives 0 to avoid dividing by zero. A range turned round still works: from 10 to
// 0, a value of 2 gives -8 / -10 = 0.8.
float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

void Slider::setNormalizedValue(float t) { set(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_), true); }

void Slider::set(float v, bool notify) {
    // std::clamp needs its bounds in order, and the minimum may have been set above the maximum.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (whole_) v = std::round(v);
    // The visuals are renewed even for an equal value, as the range may have changed: 5 stands at
    // half of 0..10 but at a quarter of 0..20. Listeners are not called, which also stops one that
    // sets the same value back.
    if (v == value_) {
        updateVisuals();
        return;
    }
    value_ = v;
    updateVisuals();
    if (!notify) return;
    onValueChanged.invoke();
    valueChanged.invoke(value_);
}

// Touches only the anchors along the slider's axis and leaves the sizes alone. Right to left at
// 0.25, the fill spans 0.75..1 and the handle sits at 0.75.
void Slider::updateVisuals() {
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin[axis] = reversed ? 1.0f - t : 0.0f;
        fill->anchorMax[axis] = reversed ? 1.0f : t;
    }
    if (RectTransform* handle = handleRect.get()) handle->anchorMin[axis] = handle->anchorMax[axis] = reversed ? 1.0f - t : t;
}

void Slider::follow(vec2 p) {
    if (!takesTouches()) return;
    const Rect r = rect();
    const bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    const int axis = vertical ? 1 : 0;
    const float span = r.size()[axis];
    if (span <= 0.0f) return;
    // On a rect from 100 to 300, a touch at 150 gives 0.25, or 0.75 when reversed. Points beyond
    // the ends are clamped by setNormalizedValue.
    const float t = (p[axis] - r.min[axis]) / span;
    setNormalizedValue(reversed ? 1.0f - t : t);
}

void Slider::uiPointerDown(const PointerEvent& e) {
    Selectable::uiPointerDown(e);
    // The value jumps to the touched point at once, without waiting for a drag.
    follow(e.position);
}

void Slider::uiDrag(const PointerEvent& e) { follow(e.position); }

// ---- toggle

void Toggle::awake() { set(on_, false); }

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
    const bool changed = on != on_;
    on_ = on;
    // Done even when nothing changed; awake relies on this to bring the mark in line with the
    // starting state.
    if (Graphic* mark = graphic.get()) mark->setEnabled(on_);
    if (!changed || !notify) return;
    onValueChanged.invoke();
    valueChanged.invoke(on_);
}

void Toggle::uiPointerClick(const PointerEvent&) {
    if (takesTouches()) setIsOn(!on_);
}

// ---- input field

void InputField::awake() {
    // Written directly because setText returns early for an equal text and would leave the label
    // and the hint untouched.
    if (Text* shown = textComponent.get()) shown->text = text_;
    if (Graphic* hint = placeholder.get()) hint->setEnabled(text_.empty());
}

void InputField::setText(std::string text) {
    // Zero or less means no limit. When the text is already full, typing appends a letter that is
    // cut off again here, so the next test finds no change and no event fires.
    if (characterLimit > 0 && text.size() > static_cast<std::size_t>(characterLimit))
        text.resize(static_cast<std::size_t>(characterLimit));
    if (text == text_) return;
    text_ = std::move(text);
    changed();
}

void InputField::changed() {
    if (Text* shown = textComponent.get()) shown->text = text_;
    if (Graphic* hint = placeholder.get()) hint->setEnabled(text_.empty());
    onValueChanged.invoke();
    valueChanged.invoke(text_);
}

void InputField::focus() {
    if (!takesTouches()) return;
    focused_ = true;
    // Selecting itself is what lets a later selection elsewhere take the focus away, which update
    // watches for.
    world().system<UiSystem>().select(this);
}

void InputField::typeText(std::string_view typed) {
    if (!focused_ || typed.empty()) return;
    std::string next = text_;
    next.append(typed);
    setText(std::move(next));
}

void InputField::endEdit() {
    if (!focused_) return;
    // Cleared before the events, so a listener that ends the edit again does nothing and they fire
    // once for each focus.
    focused_ = false;
    onEndEdit.invoke();
    endEdited.invoke(text_);
}

void InputField::uiPointerClick(const PointerEvent&) { focus(); }

void InputField::update() {
    if (!focused_) return;
    if (world().system<UiSystem>().selected() != this) {
        endEdit();
        return;
    }
    const Input& in = world().input();
    std::string typed;
    // Covers the printable ASCII characters, each asked for as a key named by that one character;
    // the space has a name of its own.
    for (char c = '!'; c <= '~'; ++c)
        if (in.getKeyDown(std::string_view(&c, 1))) typed += c;
    if (in.getKeyDown("space")) typed += ' ';
    typeText(typed);
    // Comes after the typed text, so with both in one step the newest letter is the one removed.
    if (in.getKeyDown("backspace") && !text_.empty()) setText(text_.substr(0, text_.size() - 1));
    // Last, so that letters typed in the same step are part of the text handed to endEdited.
    if (in.getKeyDown("return") || in.getKeyDown("enter")) endEdit();
}

void InputField::onDisable() {
    // Drops the focus without the events of endEdit.
    focused_ = false;
    Selectable::onDisable();
}

// ---- scroll view

void ScrollRect::uiBeginDrag(const PointerEvent&) {
    // Drags are measured from this position and not added step by step, so being held at an edge
    // builds up no error.
    if (RectTransform* c = content.get()) start_ = c->anchoredPosition;
}

void ScrollRect::uiDrag(const PointerEvent& e) {
    RectTransform* c = content.get();
    if (!c) return;
    const Transform* parent = c->transform().parent();
    // Pointer positions are in canvas units, while anchoredPosition is in the parent's unscaled
    // ones. Under a parent scaled by 2, a drag of 30 moves the content by 15; the small floor
    // avoids dividing by zero.
    const vec2 scale = parent ? layoutOf(parent->gameObject()).scale : vec2(1.0f);
    moveTo(*c, start_ + (e.position - e.pressPosition) / glm::max(glm::abs(scale), vec2(1e-6f)));
}

void ScrollRect::uiScroll(const PointerEvent& e) {
    RectTransform* c = content.get();
    if (!c) return;
    const Transform* parent = c->transform().parent();
    const vec2 scale = parent ? layoutOf(parent->gameObject()).scale : vec2(1.0f);
    // The wheel's y is "up"; turned up, the view goes up the content, which moves down.
    const vec2 travel = vec2(e.delta.x, -e.delta.y) * scrollSensitivity / glm::max(glm::abs(scale), vec2(1e-6f));
    moveTo(*c, c->anchoredPosition + travel);
}

// Writes the wanted position first, then measures the content's rect as it results from that and
// shifts it back into bounds. Measuring before writing would correct the old position.
void ScrollRect::moveTo(RectTransform& c, vec2 position) {
    const Transform* parent = c.transform().parent();
    const vec2 scale = parent ? layoutOf(parent->gameObject()).scale : vec2(1.0f);
    if (horizontal) c.anchoredPosition.x = position.x;
    if (vertical) c.anchoredPosition.y = position.y;
    const RectTransform* view = viewport ? viewport.get() : getComponent<RectTransform>();
    if (!unrestricted && view) {
        const Rect v = view->rect();
        const Rect r = c.rect();
        for (int axis = 0; axis < 2; ++axis) {
            if (axis == 0 ? !horizontal : !vertical) continue;
            float shift = 0.0f;
            // Content at least as large as the view must leave no gap at either edge. With a view
            // of 0..100 and content at 20..320, the shift is -20 and the content ends at 0..300.
            if (r.size()[axis] >= v.size()[axis]) {
                if (r.min[axis] > v.min[axis]) shift = v.min[axis] - r.min[axis];
                else if (r.max[axis] < v.max[axis]) shift = v.max[axis] - r.max[axis];
            } else {
                // Smaller than the window: held against its top (vertically) or its left.
                shift = axis == 1 ? v.max[axis] - r.max[axis] : v.min[axis] - r.min[axis];
            }
            // The shift was measured in canvas units and is turned into the parent's units here.
            c.anchoredPosition[axis] += shift / std::max(std::abs(scale[axis]), 1e-6f);
        }
    }
    // Fires on every move, even one held back to where it started.
    scrolled.invoke(c.anchoredPosition);
}

// ---------------------------------------------------------------- walks

std::vector<Canvas*> UiSystem::canvases(const World& world) { return rootCanvases(world, false); }

// Numbers a canvas's graphics on the first question about it and keeps the answers until the
// hierarchy changes. Numbers start at 1, so 0 means the graphic is not under this canvas.
int UiSystem::graphicIndex(const World& world, const Canvas& canvas, const Graphic& g) const {
    if (indexVersion_ != world.hierarchyVersion()) {
        graphicIndex_.clear();
        indexVersion_ = world.hierarchyVersion();
    }
    auto [it, fresh] = graphicIndex_.try_emplace(&canvas);
    if (fresh) {
        int index = 0;
        walkGraphics(canvas.gameObject(), [&, &m = it->second](Graphic& each) { m.emplace(&each, ++index); });
    }
    const auto found = it->second.find(&g);
    return found == it->second.end() ? 0 : found->second;
}

// Keeps only which canvases are roots. Activity, render mode and sorting order may change without
// a new hierarchy version, so those who use the list check and sort by themselves.
const std::vector<Canvas*>& UiSystem::rootCanvasesOf(const World& world) const {
    if (rootsVersion_ != world.hierarchyVersion()) {
        roots_.clear();
        for (Canvas* c : world.findObjectsOfType<Canvas>(true))
            if (c->isRoot()) roots_.push_back(c);
        rootsVersion_ = world.hierarchyVersion();
    }
    return roots_;
}

std::vector<UiDrawItem> UiSystem::drawList(const World& world) {
    std::vector<UiDrawItem> out;
    const UiSystem* ui = world.findSystem<UiSystem>();
    const Selectable* focus = ui ? ui->focused() : nullptr;
    const auto roots = rootCanvases(world, true);
    for (std::size_t rank = 0; rank < roots.size(); ++rank) {
        const Canvas* canvas = roots[rank];
        // Skipped only after taking its rank, so the canvases behind it in the list keep theirs.
        if (!live(*canvas)) continue;
        int index = 0;
        walkGraphics(canvas->gameObject(), [&](Graphic& g) {
            // Counted before the live test, so hidden graphics use up numbers here just as they do
            // in pointerDepth.
            ++index;
            if (!live(g)) return;
            UiDrawItem item;
            item.canvas = canvas;
            item.graphic = &g;
            item.objectName = g.name();
            item.rect = g.rect();
            item.clip = clipOf(g.gameObject());
            item.rotation = g.transform().eulerAngles().z;
            item.color = g.color;
            item.depth = (static_cast<int>(rank) + 1) * kCanvasStride + index;
            // The widget whose target this is: on this object or one above it.
            for (const Transform* t = &g.transform(); t && !item.widget; t = t->parent()) {
                // The nearest object with a matching widget wins. A widget whose target is some
                // other graphic is passed over, so a button's label does not take on its tint.
                for (auto* s : t->gameObject().getComponents<Selectable>())
                    if (s->target() == &g) {
                        item.widget = s;
                        break;
                    }
                if (&t->gameObject() == &canvas->gameObject()) break;
            }
            if (item.widget) item.color *= item.widget->tint();
            // The null test matters: without it, a graphic with no widget would count as focused
            // whenever nothing has the focus.
            item.focused = item.widget && item.widget == focus;
            if (const auto* image = dynamic_cast<const Image*>(&g)) {
                item.kind = UiDrawItem::Kind::Image;
                item.sprite = image->sprite;
                item.fillMethod = image->fillMethod;
                item.fillAmount = image->fillAmount();
                item.fillReversed = image->fillReversed;
                item.preserveAspect = image->preserveAspect;
            } else if (const auto* text = dynamic_cast<const Text*>(&g)) {
                item.kind = UiDrawItem::Kind::Text;
                item.text = text->text;
                item.fontSize = text->fontSize;
                item.alignment = text->alignment;
            }
            out.push_back(std::move(item));
        });
    }
    return out;
}

// Asks the world for its top target, which need not be a Graphic; clickable() therefore casts the
// result and checks it.
PointerTarget* UiSystem::targetAt(const World& world, vec2 point) { return world.topTargetAt(point); }

Component* UiSystem::selected() const {
    auto c = selected_.lock();
    return c ? c.get() : nullptr;
}

// Held weakly, so a selection does not keep a widget alive and turns to null by itself once the
// widget is gone.
void UiSystem::select(Component* widget) { selected_ = widget ? widget->weak_from_this() : std::weak_ptr<Component>{}; }

Component* UiSystem::firstSelected() const {
    auto c = firstSelected_.lock();
    return c && !c->destroying() ? c.get() : nullptr;
}

void UiSystem::setFirstSelected(Component* widget) {
    firstSelected_ = widget ? widget->weak_from_this() : std::weak_ptr<Component>{};
}

Selectable* UiSystem::focused() const {
    auto c = focused_.lock();
    // The static cast holds because setFocused takes nothing but a Selectable.
    return c && !c->destroying() ? static_cast<Selectable*>(c.get()) : nullptr;
}

void UiSystem::setFocused(Selectable* widget) {
    focused_ = widget ? widget->weak_from_this() : std::weak_ptr<Component>{};
}

}  // namespace engine
