// A rect keeps the list of what its layout and clip are made of (the canvas above it, the rects and
// masks between) from one look to the nex Whatever changes the shape above it after a first look
// must show in the next: a new parent, a parent's rect or a mask taken away or added, a canvas put
// above; and the values along the chain are read at every look.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ui.h"
#include "tests/support/world_fixture.h"

namespace {

using engine::GameObject;
using engine::Rect;
using engine::RectTransform;
using engine::vec2;

class KeptRectChain : public testing_support::WorldTest {
protected:
    // A fresh canvas with its widgets (those of an earlier case stay where they are, apart).
    void build() {
        root = world->createObject("Root");
        root->addComponent<engine::Canvas>();
        panel = box("Panel", root, {100, 100}, {400, 300});
        other = box("Other", root, {600, 50}, {300, 300});
        target = box("Target", panel, {350, 250}, {100, 100});
        image = target->addComponent<engine::Image>();
        frames(1);
    }
    GameObject* box(const char* name, GameObject* parent, vec2 min, vec2 size) {
        GameObject* o = world->createObject(name, parent);
        o->addComponent<RectTransform>()->place(vec2(0.0f), min, size, vec2(0.0f));
        return o;
    }
    Rect targetRect() const { return target->getComponent<RectTransform>()->rect(); }

    GameObject* root = nullptr;
    GameObject* panel = nullptr;
    GameObject* other = nullptr;
    GameObject* target = nullptr;
    engine::Image* image = nullptr;
};

struct ChainChange {
    const char* name;
    std::function<void()> change;
    Rect rect;   // the target's rect after the change
    vec2 touch;  // a touch on that rect ...
    bool hit;    // ... reaches the target (unless a mask hides that part)
};

TEST_F(KeptRectChain, ALookAfterTheShapeAboveChangedSeesTheChange) {
    const std::vector<ChainChange> cases = {
        {"moved under another parent", [this] { target->transform().setParent(&other->transform(), false); },
         {{950, 300}, {1050, 400}}, {1000, 350}, true},
        {"its parent's rect destroyed",
         [this] {
             world->destroy(panel->getComponent<RectTransform>());
             frames(1);
         },
         {{350, 250}, {450, 350}}, {400, 300}, true},
        {"a mask put on its parent", [this] { panel->addComponent<engine::RectMask>(); },
         {{450, 350}, {550, 450}}, {520, 420}, false},
        {"its parent moved (a value, not the shape)",
         [this] { panel->getComponent<RectTransform>()->anchoredPosition = {0, 0}; },
         {{350, 250}, {450, 350}}, {400, 300}, true},
        {"a canvas with a banner strip put above",
         [this] {
             GameObject* outer = world->createObject("Outer");
             outer->addComponent<engine::Canvas>()->clearTop = 120.0f;
             root->transform().setParent(&outer->transform(), false);
             // Anchored at the top of what the outer canvas leaves below its strip.
             panel->getComponent<RectTransform>()->anchorMin = panel->getComponent<RectTransform>()->anchorMax = {0, 1};
         },
         {{450, 950}, {550, 1050}}, {500, 1000}, true},
    };
    for (const ChainChange& c : cases) {
        SCOPED_TRACE(c.name);
        build();
        // The first look keeps the chain.
        const Rect before = targetRect();
        EXPECT_EQ(before, (Rect{{450, 350}, {550, 450}}));
        EXPECT_TRUE(image->hitTest({520, 420}));
        c.change();
        EXPECT_EQ(targetRect(), c.rect);
        EXPECT_EQ(image->hitTest(c.touch), c.hit);
    }
}

}  // namespace
