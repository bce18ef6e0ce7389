// Operations by name: bindings, event lists, messages and their argument rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/world_fixture.h"

using engine::Arg;
using engine::Component;
using engine::GameObject;
using testing_support::WorldTest;

namespace {

class Target : public Component {
public:
    std::vector<std::string> calls;
    void Play() { calls.push_back("Play"); }
    void SetDamage(int d) { calls.push_back("SetDamage " + std::to_string(d)); }
    void Speed(float s) { calls.push_back("Speed " + std::to_string(s)); }
    void Side(const std::string& s) { calls.push_back("Side " + s); }
    void Show(bool b) { calls.push_back(b ? "Show on" : "Show off"); }
    void Follow(GameObject* o) { calls.push_back(std::string("Follow ") + (o ? o->name() : "none")); }
    void Fail() { throw std::runtime_error("no ring"); }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("Play", &Target::Play),     engine::op("SetDamage", &Target::SetDamage),
                                           engine::op("Speed", &Target::Speed),   engine::op("Side", &Target::Side),
                                           engine::op("Show", &Target::Show),     engine::op("Follow", &Target::Follow),
                                           engine::op("Fail", &Target::Fail)};
        return table;
    }
};

class Derived : public Target {
public:
    void Extra() { calls.push_back("Extra"); }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{{engine::op("Extra", &Derived::Extra)}, &Target::operations()};
        return table;
    }
};

struct BindingCase {
    const char* name;
    std::string component;
    std::string operation;
    Arg arg;
    std::string expectedCall;   // empty: the binding must not resolve
    std::string expectedError;  // part of the error when it does not
};

class BindingTest : public WorldTest, public testing::WithParamInterface<BindingCase> {};

TEST_P(BindingTest, ResolvesOrExplainsWhy) {
    const BindingCase& c = GetParam();
    GameObject* o = world->createObject("hud");
    auto* t = o->addComponent<Target>();
    GameObject* ring = world->createObject("ring");
    Arg arg = c.arg;
    if (std::holds_alternative<engine::Ref<GameObject>>(arg)) arg = engine::Ref<GameObject>(ring);
    engine::EventList list;
    list.add(o, c.component, c.operation, arg);
    const auto resolved = list.bindings().front().resolve();
    list.invoke();
    if (c.expectedCall.empty()) {
        EXPECT_THAT(resolved.error, testing::HasSubstr(c.expectedError));
        EXPECT_TRUE(t->calls.empty());
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.expectedError));
    } else {
        EXPECT_EQ(resolved.error, "");
        EXPECT_THAT(t->calls, testing::ElementsAre(c.expectedCall));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BindingTest,
    testing::Values(
        BindingCase{"NoArgument", "Target", "Play", {}, "Play", ""},
        BindingCase{"AnyComponentWithTheOperation", "", "SetDamage", Arg{12}, "SetDamage 12", ""},
        BindingCase{"IntWidensToFloat", "Target", "Speed", Arg{2}, "Speed 2.000000", ""},
        BindingCase{"String", "Target", "Side", Arg{std::string("Player")}, "Side Player", ""},
        BindingCase{"Bool", "Target", "Show", Arg{true}, "Show on", ""},
        BindingCase{"Object", "Target", "Follow", Arg{engine::Ref<GameObject>()}, "Follow ring", ""},
        BindingCase{"UnknownOperation", "Target", "Jump", {}, "", "has no Target with an operation \"Jump\""},
        BindingCase{"WrongComponent", "ComboManager", "Play", {}, "", "has no ComboManager"},
        BindingCase{"FloatIntoInt", "Target", "SetDamage", Arg{1.5f}, "", "takes an int but the binding gives the float"},
        BindingCase{"MissingArgument", "", "Side", {}, "", "takes a string but the binding gives nothing"},
        BindingCase{"ArgumentToNothing", "", "Play", Arg{3}, "", "takes nothing but the binding gives the int 3"}),
    [](const testing::TestParamInfo<BindingCase>& p) { return p.param.name; });

TEST_F(WorldTest, BindingToADestroyedTargetIsLoggedNotFollowed) {
    GameObject* o = world->createObject("panel");
    o->addComponent<Target>();
    engine::EventList list;
    list.add(o, "Target", "Play");
    world->destroy(o);
    frames(1);
    list.invoke();
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "binding of \"Play\" has no target object"));
}

TEST_F(WorldTest, DerivedClassKeepsItsBaseOperationsAndMessagesReachEveryHolder) {
    GameObject* o = world->createObject("fighter");
    auto* d = o->addComponent<Derived>();
    auto* t = o->addComponent<Target>();
    EXPECT_EQ(o->sendMessage("Play"), 2);
    EXPECT_EQ(o->sendMessage("Extra"), 1);
    EXPECT_THAT(d->calls, testing::ElementsAre("Play", "Extra"));
    EXPECT_THAT(t->calls, testing::ElementsAre("Play"));
    EXPECT_EQ(o->sendMessage("Nobody"), 0);
}

// A receiver that, on its first message, adds another receiver and removes the last one it was
// given: a message goes to the components as they were when it was sent, however many there are.
class Grower : public Target {
public:
    Component* doomed = nullptr;
    void Play() {
        Target::Play();
        if (calls.size() > 1) return;
        gameObject().addComponent<Target>();
        if (doomed) world().destroy(doomed);
    }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{{engine::op("Play", &Grower::Play)}, &Target::operations()};
        return table;
    }
};

class MessageReceiversTest : public WorldTest, public testing::WithParamInterface<int> {};

TEST_P(MessageReceiversTest, AMessageReachesTheReceiversAsTheyWereWhenItWasSent) {
    const int receivers = GetParam();
    GameObject* o = world->createObject("fighter");
    auto* grower = o->addComponent<Grower>();
    std::vector<Target*> others;
    for (int i = 1; i < receivers; ++i) others.push_back(o->addComponent<Target>());
    if (!others.empty()) grower->doomed = others.back();
    // The new one waits for the next message; the one asked to go hears no more, though it stays
    // until the end of the frame.
    const int first = receivers - (others.empty() ? 0 : 1);
    EXPECT_EQ(o->sendMessage("Play"), first);
    EXPECT_EQ(grower->calls.size(), 1u);
    for (Target* t : others) {
        if (t == grower->doomed)
            EXPECT_TRUE(t->calls.empty());
        else
            EXPECT_THAT(t->calls, testing::ElementsAre("Play"));
    }
    EXPECT_EQ(o->sendMessage("Play"), first + 1);
    frames(1);
    EXPECT_EQ(o->sendMessage("Play"), first + 1);
}

INSTANTIATE_TEST_SUITE_P(Counts, MessageReceiversTest, testing::Values(1, 2, 15, 16, 17, 40));

// A binding that changes the list it belongs to while the list is being invoked.
class ListChanger : public Component {
public:
    engine::EventList* list = nullptr;
    std::string change;
    int calls = 0;
    void Change() {
        ++calls;
        if (change == "add") list->add(&gameObject(), "ListChanger", "Change");
        if (change == "clear") list->clear();
    }
    const engine::OpTable& operations() const override {
        static const engine::OpTable table{engine::op("Change", &ListChanger::Change)};
        return table;
    }
};

struct ListChangeCase {
    const char* name;
    std::string change;
    std::size_t bindingsAfter;  // of the list, after one invoke of its two bindings
};

class EventListChangeTest : public WorldTest, public testing::WithParamInterface<ListChangeCase> {};

TEST_P(EventListChangeTest, AnInvokeCallsTheBindingsAsTheyWereWhenItBegan) {
    engine::EventList list;
    auto* changer = world->createObject("changer")->addComponent<ListChanger>();
    changer->list = &list;
    changer->change = GetParam().change;
    list.add(&changer->gameObject(), "ListChanger", "Change");
    list.add(&changer->gameObject(), "ListChanger", "Change");
    const engine::EventList before = list;
    list.invoke();
    EXPECT_EQ(changer->calls, 2);
    EXPECT_EQ(list.bindings().size(), GetParam().bindingsAfter);
    EXPECT_EQ(list.empty(), GetParam().bindingsAfter == 0);
    EXPECT_EQ(before.bindings().size(), 2u) << "a copy keeps its own bindings";
    changer->change.clear();
    changer->calls = 0;
    list.invoke();
    EXPECT_EQ(changer->calls, static_cast<int>(GetParam().bindingsAfter));
}

INSTANTIATE_TEST_SUITE_P(Table, EventListChangeTest,
                         testing::Values(ListChangeCase{"Nothing", "", 2}, ListChangeCase{"AddsOneEachCall", "add", 4},
                                         ListChangeCase{"Clears", "clear", 0}),
                         [](const testing::TestParamInfo<ListChangeCase>& p) { return p.param.name; });

TEST_F(WorldTest, OperationThatThrowsIsLoggedAndReportsFailure) {
    auto* t = world->createObject("hud")->addComponent<Target>();
    EXPECT_FALSE(t->callOperation("Fail"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Exception in Target.Fail on \"hud\": no ring"));
}

TEST(Delegate, SubscribersAreCalledInOrderAndCanLeave) {
    engine::Delegate<int> d;
    std::vector<int> seen;
    const int first = d.add([&](int v) { seen.push_back(v); });
    d.add([&](int v) { seen.push_back(v * 10); });
    d.invoke(2);
    d.remove(first);
    d.invoke(3);
    EXPECT_THAT(seen, testing::ElementsAre(2, 20, 30));
}

}  // namespace
