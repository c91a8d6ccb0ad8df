/*
 * Checks who receives touch, key and custom events, in which order, and what happens when
 * listeners or nodes change while an event is being delivered. The fixture runs an empty scene,
 * and its helpers register listeners that append their name, phase and touch id to one shared log.
 * A test sends an event and then calls take(), which empties the log, so each expectation covers
 * what happened since the last one. Tests about object lifetime clear the autorelease pool before
 * sending, so that removing a node or listener can drop its last reference.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouch.h"
#include "engine/events/EventTouch.h"
#include "engine/platform/GLView.h"
#include "engine/platform/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

using namespace engine;
using testing_support::EngineTest;
using Code = EventTouch::EventCode;
using Log = std::vector<std::string>;

namespace {

// A node that reports its destruction.
class Probe : public Node {
public:
    // The node keeps the pointer it is given, so the flag must outlive it. The caller owns no
    // reference: once the pool is cleared, the parent's is the one that remains.
    static Probe* create(bool* destroyed) {
        auto* p = createObject<Probe>();
        p->_destroyed = destroyed;
        return p;
    }
    ~Probe() override {
        if (_destroyed) *_destroyed = true;
    }

private:
    bool* _destroyed = nullptr;
};

class EventDispatcherTest : public EngineTest {
protected:
    // The base set-up has to run first, as the scene and the Director are used right after it.
    void SetUp() override {
        EngineTest::SetUp();
        scene = runEmptyScene();
        dispatcher = Director::getInstance()->getEventDispatcher();
    }

    // The parent holds the node, so the returned pointer is good for as long as the node stays in
    // the tree or something else retains it.
    Node* addNode(Node* parent, int localZ = 0, float globalZ = 0) {
        Node* n = Node::create();
        n->setGlobalZOrder(globalZ);
        parent->addChild(n, localZ);
        return n;
    }

    // Scene-graph priority on a node, else the fixed priority.
    void add(EventListener* l, Node* node, int priority = 0) {
        // The priority is ignored when a node is given. Many tests pass no node and 100 to get a
        // listener that runs after those on nodes.
        if (node)
            dispatcher->addEventListenerWithSceneGraphPriority(l, node);
        else
            dispatcher->addEventListenerWithFixedPriority(l, priority);
    }

    // Logs "name:began" and so on; claims when claim says so.
    EventListenerTouchOneByOne* oneByOne(const std::string& name, Node* node, int priority, bool claim,
                                         bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name is captured by value because the callback outlives this call. Touch 1 on "top"
        // is logged as "top:began1".
        l->onTouchBegan = [this, name, claim](Touch* t, Event*) {
            log.push_back(name + ":began" + std::to_string(t->getID()));
            return claim;
        };
        l->onTouchMoved = [this, name](Touch* t, Event*) { log.push_back(name + ":moved" + std::to_string(t->getID())); };
        l->onTouchEnded = [this, name](Touch* t, Event*) { log.push_back(name + ":ended" + std::to_string(t->getID())); };
        l->onTouchCancelled = [this, name](Touch* t, Event*) {
            log.push_back(name + ":cancelled" + std::to_string(t->getID()));
        };
        add(l, node, priority);
        return l;
    }

    // Builds four callbacks from one recorder. The ids of all touches in a call are joined without
    // a separator, so touches 1 and 2 moving together give "all:moved12"; this stays readable as
    // long as ids have one digit.
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& name, Node* node, int priority = 0) {
        auto* l = EventListenerTouchAllAtOnce::create();
        auto record = [this, name](const char* phase) {
            // The phase is captured as a bare pointer, which is fine for the string literals
            // passed below.
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                std::string ids;
                for (Touch* t : touches) ids += std::to_string(t->getID());
                log.push_back(name + ":" + phase + ids);
            };
        };
        l->onTouchesBegan = record("began");
        l->onTouchesMoved = record("moved");
        l->onTouchesEnded = record("ended");
        l->onTouchesCancelled = record("cancelled");
        add(l, node, priority);
        return l;
    }

    // The touch belongs to the autorelease pool, so tests that clear the pool create their touches
    // afterwards.
    Touch* touch(int id, float x = 100, float y = 100) {
        auto* t = new Touch();
        t->setTouchInfo(id, x, y);
        t->autorelease();
        return t;
    }

    // The event lives on the stack, and its callbacks have run by the time this returns.
    void send(Code code, const std::vector<Touch*>& touches) {
        EventTouch e;
        e.setEventCode(code);
        e.setTouches(touches);
        dispatcher->dispatchEvent(&e);
    }

    // Swapping hands over the entries and leaves the log empty for the next step.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }

    Scene* scene = nullptr;
    EventDispatcher* dispatcher = nullptr;
    Log log;
};

// ---------------------------------------------------------------- order

TEST_F(EventDispatcherTest, EveryKindOfEventFollowsFixedNegativeThenTopmostNodeThenFixedPositive) {
    // Draw order: back, aBelow, a, aAbove, b, and last `high`, whose global z lifts it above all.
    Node* back = addNode(scene, -5);
    // With equal z, a node added later draws later, so b is above a. A child with negative z draws
    // before its parent, which puts aBelow under a, while aAbove draws after it.
    Node* a = addNode(scene, 0);
    Node* aAbove = addNode(a, 1);
    Node* aBelow = addNode(a, -1);
    Node* b = addNode(scene, 0);
    // It has the lowest local z in this test; its global z alone puts it on top.
    Node* high = addNode(scene, -10, 1.0f);
    struct Reg {
        const char* name;
        Node* node;
        int priority;
    };
    // Registered out of order on purpose.
    const Reg regs[] = {{"f7", nullptr, 7},     {"a", a, 0},           {"back", back, 0}, {"f-1", nullptr, -1},
                        {"aBelow", aBelow, 0}, {"high", high, 0},     {"f1", nullptr, 1}, {"aAbove", aAbove, 0},
                        {"b", b, 0},           {"f-5", nullptr, -5}};
    // The nodes stand in the reverse of their draw order, between the negative and the positive
    // fixed priorities, each group sorted upward.
    const Log expected = {"f-5", "f-1", "high", "b", "aAbove", "a", "aBelow", "back", "f1", "f7"};

    enum class Kind { Touch, Key, Custom };
    for (Kind kind : {Kind::Touch, Kind::Key, Kind::Custom}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // The nodes are shared by the three rounds, so only the listeners are cleared.
        dispatcher->removeAllEventListeners();
        for (const Reg& r : regs) {
            std::string name = r.name;
            EventListener* l = nullptr;
            if (kind == Kind::Touch) {
                auto* t = EventListenerTouchOneByOne::create();
                // Returning false leaves the touch unclaimed, so it goes on to the rest of the
                // listeners.
                t->onTouchBegan = [this, name](Touch*, Event*) { log.push_back(name); return false; };
                l = t;
            } else if (kind == Kind::Key) {
                auto* k = EventListenerKeyboard::create();
                k->onKeyReleased = [this, name](EventKeyboard::KeyCode, Event*) { log.push_back(name); };
                l = k;
            } else {
                l = EventListenerCustom::create("ping", [this, name](EventCustom*) { log.push_back(name); });
            }
            add(l, r.node, r.priority);
        }
        auto dispatch = [&] {
            if (kind == Kind::Touch) {
                send(Code::BEGAN, {touch(1)});
            } else if (kind == Kind::Key) {
                EventKeyboard e(EventKeyboard::KeyCode::KEY_BACK, false);
                dispatcher->dispatchEvent(&e);
            } else {
                dispatcher->dispatchCustomEvent("ping");
            }
        };
        dispatch();
        EXPECT_EQ(take(), expected);

        // Reordering the tree changes the order at the next dispatch: back now draws above b.
        back->setLocalZOrder(3);
        dispatch();
        // back, now at z 3, passes a and b at 0 but stays below high, whose global z is compared
        // first.
        EXPECT_EQ(take(), (Log{"f-5", "f-1", "high", "back", "b", "aAbove", "a", "aBelow", "f1", "f7"}));
        // Put back so that the next kind of event starts from the same tree.
        back->setLocalZOrder(-5);
    }
}

// The draw order is kept between dispatches; every change of the tree shows at the next one.
TEST_F(EventDispatcherTest, TheKeptDrawOrderFollowsEveryChangeOfTheTree) {
    Node* a = addNode(scene);
    Node* b = addNode(scene);
    // Neither listener claims or swallows, so each touch reaches both and the log shows the full
    // order.
    oneByOne("a", a, 0, false, false);
    oneByOne("b", b, 0, false, false);
    send(Code::BEGAN, {touch(0)});
    EXPECT_EQ(take(), (Log{"b:began0", "a:began0"}));

    // Keeps the node alive between leaving the scene and joining b, since removal drops the
    // parent's reference.
    RefPtr<Node> moved(a);
    a->removeFromParentAndCleanup(false);
    b->addChild(a);  // now drawn after b, its new parent
    send(Code::BEGAN, {touch(1)});
    EXPECT_EQ(take(), (Log{"a:began1", "b:began1"}));

    Node* c = addNode(scene);
    Node* d = addNode(c, -1);  // below c's own drawing, above b
    oneByOne("c", c, 0, false, false);
    oneByOne("d", d, 0, false, false);
    send(Code::BEGAN, {touch(2)});
    // c was added last, so its whole branch lies above b's: first c, then its lower child d, then
    // a, which draws over its parent b, then b.
    EXPECT_EQ(take(), (Log{"c:began2", "d:began2", "a:began2", "b:began2"}));

    d->setLocalZOrder(1);
    // The global z moves c itself below the others, but not its child: d keeps its own 0 and,
    // drawn after b's branch, comes first.
    c->setGlobalZOrder(-1);
    send(Code::BEGAN, {touch(3)});
    EXPECT_EQ(take(), (Log{"d:began3", "a:began3", "b:began3", "c:began3"}));
}

// ---------------------------------------------------------------- claiming and swallowing

TEST_F(EventDispatcherTest, ClaimsAndSwallowingDecideWhoSeesATouch) {
    // A claim decides who gets the later phases, and swallowing decides whether listeners further
    // down see the touch at all. Swallowing has no effect without a claim: in the first case top
    // would swallow but refuses, so the touch goes on. In the third, top lets it through and mid
    // stops it, so bottom and "all" see nothing.
    struct Case {
        const char* name;
        bool topClaims, topSwallows, midClaims, midSwallows;
        Log began, moved;  // what the three one-by-one listeners and the all-at-once one ("all") see
    } cases[] = {
        {"top refuses: the touch goes on", false, true, false, true,
         {"top:began1", "mid:began1", "bottom:began1", "all:began1"}, {"all:moved1"}},
        {"top claims and swallows", true, true, true, true, {"top:began1"}, {"top:moved1"}},
        {"top claims without swallowing, mid swallows", true, false, true, true, {"top:began1", "mid:began1"},
         {"top:moved1", "mid:moved1"}},
        {"nobody swallows", true, false, true, false,
         {"top:began1", "mid:began1", "bottom:began1", "all:began1"}, {"top:moved1", "mid:moved1", "all:moved1"}},
    };
    // Nodes from earlier rounds stay in the scene without listeners; the new ones are added above
    // them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatcher->removeAllEventListeners();
        Node* bottomNode = addNode(scene);
        Node* midNode = addNode(scene);
        Node* topNode = addNode(scene);
        oneByOne("bottom", bottomNode, 0, false, false);
        oneByOne("mid", midNode, 0, c.midClaims, c.midSwallows);
        oneByOne("top", topNode, 0, c.topClaims, c.topSwallows);
        // The fixed priority 100 puts this one after the nodes, so it sees just what nobody
        // swallowed.
        allAtOnce("all", nullptr, 100);
        Touch* t = touch(1);
        send(Code::BEGAN, {t});
        EXPECT_EQ(take(), c.began);
        send(Code::MOVED, {t});
        EXPECT_EQ(take(), c.moved);
        // The end goes exactly where the moves went.
        Log ended = c.moved;
        // "moved" and "ended" both have five letters, so "top:moved1" becomes "top:ended1" with
        // the id kept.
        for (auto& s : ended) s.replace(s.find("moved"), 5, "ended");
        send(Code::ENDED, {t});
        EXPECT_EQ(take(), ended);
        // After its end the touch belongs to no one.
        send(Code::MOVED, {t});
        // "all" hears of the touch even in the cases where it had been swallowed, because the
        // claims ended with it.
        EXPECT_EQ(take(), Log{"all:moved1"});
    }
}

TEST_F(EventDispatcherTest, SwallowingCanChangeOnALiveListener) {
    Node* lowNode = addNode(scene);
    Node* topNode = addNode(scene);
    oneByOne("low", lowNode, 0, true, false);
    // Kept so that its swallowing can be switched while it holds a touch.
    auto* top = oneByOne("top", topNode, 0, true, true);
    allAtOnce("all", nullptr, 100);

    Touch* first = touch(1);
    send(Code::BEGAN, {first});
    EXPECT_EQ(take(), Log{"top:began1"});

    top->setSwallowTouches(false);
    send(Code::MOVED, {first});
    EXPECT_EQ(take(), (Log{"top:moved1", "all:moved1"}));  // low never claimed the first touch
    Touch* second = touch(2);
    send(Code::BEGAN, {second});
    EXPECT_EQ(take(), (Log{"top:began2", "low:began2", "all:began2"}));

    // The change applies to touches already claimed. low had claimed the second one as well but no
    // longer hears of it, because top now stops both.
    top->setSwallowTouches(true);
    send(Code::MOVED, {first, second});
    EXPECT_EQ(take(), (Log{"top:moved1", "top:moved2"}));
}

TEST_F(EventDispatcherTest, EachFingerGoesOnlyToTheListenerThatClaimedIt) {
    Node* leftNode = addNode(scene);
    Node* rightNode = addNode(scene);
    // The right node takes finger 2 only; the left one takes anything.
    auto* right = EventListenerTouchOneByOne::create();
    right->setSwallowTouches(true);
    right->onTouchBegan = [this](Touch* t, Event*) {
        log.push_back("right:began" + std::to_string(t->getID()));
        // Refusing finger 1 leaves it for the left listener, although this one swallows what it
        // takes.
        return t->getID() == 2;
    };
    right->onTouchMoved = [this](Touch* t, Event*) { log.push_back("right:moved" + std::to_string(t->getID())); };
    right->onTouchEnded = [this](Touch* t, Event*) { log.push_back("right:ended" + std::to_string(t->getID())); };
    dispatcher->addEventListenerWithSceneGraphPriority(right, rightNode);
    oneByOne("left", leftNode, 0, true, true);
    allAtOnce("all", nullptr, 100);

    Touch* one = touch(1);
    Touch* two = touch(2);
    Touch* three = touch(3);
    send(Code::BEGAN, {one, two});
    // Touches are handled one after the other: finger 1 is offered to right and then to left, and
    // only then finger 2 to right, which swallows it before left is asked.
    EXPECT_EQ(take(), (Log{"right:began1", "left:began1", "right:began2"}));
    send(Code::MOVED, {two, one, three});  // three never began: nobody claimed it
    // The moves follow the order of touches in the event, two before one, and the all-at-once
    // listener gets what is left over.
    EXPECT_EQ(take(), (Log{"right:moved2", "left:moved1", "all:moved3"}));
    // Cancelling finger 1 ends the claim on it and leaves right's claim on finger 2 in place.
    send(Code::CANCELLED, {one});
    EXPECT_EQ(take(), Log{"left:cancelled1"});
    send(Code::ENDED, {two});
    EXPECT_EQ(take(), Log{"right:ended2"});
    send(Code::MOVED, {one, two});
    // With both claims gone, the two fingers arrive together in one call.
    EXPECT_EQ(take(), Log{"all:moved12"});
}

// ---------------------------------------------------------------- changes during a dispatch

TEST_F(EventDispatcherTest, AListenerRemovedInsideItsOwnBeganClaimsNothingAndOthersStillRun) {
    Node* lowNode = addNode(scene);
    Node* topNode = addNode(scene);
    oneByOne("low", lowNode, 0, true, true);
    auto* top = EventListenerTouchOneByOne::create();
    top->setSwallowTouches(true);
    top->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top:began");
        dispatcher->removeEventListener(top);
        // The claim is not honoured, because the listener is no longer registered when it returns;
        // otherwise low would never see this touch.
        return true;
    };
    top->onTouchMoved = [&](Touch*, Event*) { log.push_back("top:moved"); };
    top->retain();  // to look at it after the dispatcher lets go
    dispatcher->addEventListenerWithSceneGraphPriority(top, topNode);
    // Two references remain after this, so the count of 1 checked below shows that the
    // dispatcher's has gone.
    AutoreleasePool::getInstance()->clear();  // only this test and the dispatcher hold it

    Touch* t = touch(1);
    send(Code::BEGAN, {t});
    EXPECT_EQ(take(), (Log{"top:began", "low:began1"}));
    EXPECT_FALSE(top->isRegistered());
    EXPECT_EQ(top->getReferenceCount(), 1u);  // the dispatcher released it once the dispatch ended
    // low claimed the touch when it was passed on, so the move goes there.
    send(Code::MOVED, {t});
    EXPECT_EQ(take(), Log{"low:moved1"});
    // Drops the test's own reference, the last one.
    top->release();
}

TEST_F(EventDispatcherTest, ANodeFreedInsideItsOwnCallbackLivesUntilTheCallbackReturns) {
    // Declared before the node that will write to it from its destructor.
    bool destroyed = false;
    Node* lowNode = addNode(scene);
    Probe* probe = Probe::create(&destroyed);
    scene->addChild(probe);
    oneByOne("low", lowNode, 0, false, false);
    allAtOnce("probeAll", probe);  // the probe's second listener must die with it
    allAtOnce("all", nullptr, 100);
    auto* own = EventListenerTouchOneByOne::create();
    own->setSwallowTouches(true);
    own->onTouchBegan = [&](Touch*, Event* e) {
        // The current target is the node the listener was registered on.
        EXPECT_EQ(e->getCurrentTarget(), probe);
        probe->removeFromParent();  // the scene held the last reference
        // The node has left the scene, but the dispatch keeps it alive while its callback is
        // running.
        EXPECT_FALSE(destroyed);
        probe->setTag(7);  // still safe to use
        log.push_back("probe:began");
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(own, probe);
    AutoreleasePool::getInstance()->clear();  // only the scene holds the probe now
    // Confirms the starting point: without this single reference, the removal in the callback
    // would not free the node.
    ASSERT_EQ(probe->getReferenceCount(), 1u);

    send(Code::BEGAN, {touch(1)});
    // The node is gone by the time the dispatch returns, not at some later clearing of the pool.
    EXPECT_TRUE(destroyed);
    // "probeAll" is absent because its node left the scene before its turn, while the listeners on
    // low and at the fixed priority still run.
    EXPECT_EQ(take(), (Log{"probe:began", "low:began1", "all:began1"}));
    send(Code::BEGAN, {touch(2)});
    EXPECT_EQ(take(), (Log{"low:began2", "all:began2"}));
}

TEST_F(EventDispatcherTest, ACallbackThatFreesAnotherNodeSkipsThatNodesListeners) {
    bool destroyed = false;
    Probe* victim = Probe::create(&destroyed);
    scene->addChild(victim);
    // Added after the victim, so it lies above it and its listener runs first.
    Node* topNode = addNode(scene);
    oneByOne("victim", victim, 0, true, true);
    auto* top = EventListenerTouchOneByOne::create();
    top->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top");
        victim->removeFromParent();
        return false;
    };
    dispatcher->addEventListenerWithSceneGraphPriority(top, topNode);
    oneByOne("after", nullptr, 5, false, false);
    AutoreleasePool::getInstance()->clear();

    send(Code::BEGAN, {touch(1)});
    // Nothing else held the victim, so removing it from the scene frees it.
    EXPECT_TRUE(destroyed);
    // The victim's listener was due next when its node was removed; it is passed over and delivery
    // goes on with the fixed-priority listener.
    EXPECT_EQ(take(), (Log{"top", "after:began1"}));
}

TEST_F(EventDispatcherTest, AClaimerRemovedMidTouchGetsNoFurtherCallbacks) {
    Node* node = addNode(scene);
    auto* claimer = oneByOne("claimer", node, 0, true, true);
    allAtOnce("all", nullptr, 100);
    Touch* t = touch(1);
    send(Code::BEGAN, {t});
    // Without this reference the removal could free the listener before it is added back.
    claimer->retain();
    dispatcher->removeEventListener(claimer);
    send(Code::MOVED, {t});
    // Registered again it starts afresh: the finger it claimed before is not its own.
    dispatcher->addEventListenerWithSceneGraphPriority(claimer, node);
    claimer->release();
    send(Code::MOVED, {t});
    send(Code::ENDED, {t});
    // One log covers the whole sequence: after the removal, the moves and the end go to "all",
    // although the claimer is registered again for the last two events.
    EXPECT_EQ(take(), (Log{"claimer:began1", "all:moved1", "all:moved1", "all:ended1"}));
}

TEST_F(EventDispatcherTest, AdditionsAndNewPrioritiesTakeEffectFromTheNextDispatch) {
    EventListenerCustom* late = nullptr;
    // The expected orders below place "first", which keeps its default priority, after -5 and
    // before 10.
    EventListenerCustom* movable = dispatcher->addCustomEventListener("go", [this](EventCustom*) { log.push_back("movable"); });
    dispatcher->setPriority(movable, 10);
    dispatcher->addCustomEventListener("go", [&](EventCustom*) {
        log.push_back("first");
        // late is still null on the first run only, so the changes happen once.
        if (!late) {
            late = dispatcher->addCustomEventListener("go", [this](EventCustom*) { log.push_back("late"); });
            dispatcher->setPriority(late, -10);
            dispatcher->setPriority(movable, -5);
            // A nested dispatch already sees the new state.
            dispatcher->dispatchCustomEvent("nested");
        }
    });
    dispatcher->addCustomEventListener("nested", [this](EventCustom*) { log.push_back("nested"); });

    dispatcher->dispatchCustomEvent("go");
    // late was added at -10 and movable moved to -5 during this dispatch, but neither change shows
    // yet: late is not called, and movable still runs at its old place after "first". The nested
    // event is delivered in full before the outer one goes on.
    EXPECT_EQ(take(), (Log{"first", "nested", "movable"}));
    dispatcher->dispatchCustomEvent("go");
    // Now the new priorities hold: late at -10, movable at -5, then "first".
    EXPECT_EQ(take(), (Log{"late", "movable", "first"}));
    dispatcher->setPriority(movable, 20);
    dispatcher->dispatchCustomEvent("go");
    EXPECT_EQ(take(), (Log{"late", "first", "movable"}));
}

TEST_F(EventDispatcherTest, AListenerRemovedAndAddedBackDuringADispatchWaitsForTheNext) {
    Node* node = addNode(scene);
    EventListenerTouchOneByOne* readded = oneByOne("readded", node, 0, true, false);
    // Keeps the listener alive while it is unregistered inside the callback.
    readded->retain();
    bool once = true;
    // This replaces the callback that the helper installed, so the log says just "top", without a
    // phase or id.
    oneByOne("top", addNode(scene), 0, false, false)->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top");
        // exchange returns the old value and stores false, so the removal and re-adding happen
        // during the first touch and not the second.
        if (std::exchange(once, false)) {
            dispatcher->removeEventListener(readded);
            dispatcher->addEventListenerWithSceneGraphPriority(readded, node);
        }
        return false;
    };
    EventListenerCustom* custom = nullptr;
    bool customOnce = true;
    dispatcher->addCustomEventListener("go", [&](EventCustom*) {
        log.push_back("first");
        if (!std::exchange(customOnce, false)) return;
        dispatcher->removeEventListener(custom);
        // Here a new listener takes the place of the removed one, whereas the touch half of the
        // test adds the same object back.
        custom = dispatcher->addCustomEventListener("go", [this](EventCustom*) { log.push_back("second"); });
    });
    // Assigned after the callback above was created, which works because that callback captures
    // the variable by reference and runs later.
    custom = dispatcher->addCustomEventListener("go", [this](EventCustom*) { log.push_back("second"); });

    send(Code::BEGAN, {touch(0)});
    dispatcher->dispatchCustomEvent("go");
    // Both listeners were registered when the events were sent and again before their turn came,
    // yet they sit out this dispatch.
    EXPECT_EQ(take(), (Log{"top", "first"}));
    send(Code::BEGAN, {touch(1)});
    dispatcher->dispatchCustomEvent("go");
    EXPECT_EQ(take(), (Log{"top", "readded:began1", "first", "second"}));
    readded->release();
}

TEST_F(EventDispatcherTest, AListenerRemovedByAnEarlierOneIsNotCalled) {
    // Declared ahead so the first callback can capture it by reference; it is set before anything
    // is dispatched.
    EventListenerCustom* second = nullptr;
    dispatcher->addCustomEventListener("go", [&](EventCustom*) {
        log.push_back("first");
        dispatcher->removeEventListener(second);
    });
    second = dispatcher->addCustomEventListener("go", [this](EventCustom*) { log.push_back("second"); });
    dispatcher->addCustomEventListener("go", [this](EventCustom*) { log.push_back("third"); });
    dispatcher->dispatchCustomEvent("go");
    // Skipping the removed listener must not end the walk: the third one still runs.
    EXPECT_EQ(take(), (Log{"first", "third"}));
}

// ---------------------------------------------------------------- who is skipped

TEST_F(EventDispatcherTest, ListenersOfNodesOffStagePausedOrDisabledAreSkipped) {
    Node* parent = addNode(scene);
    Node* child = addNode(parent);
    // Has a listener but no parent yet, so it cannot receive touches until it is added to the
    // scene further down.
    Node* offStage = Node::create();
    auto* onChild = oneByOne("child", child, 0, false, false);
    oneByOne("parent", parent, 0, false, false);
    oneByOne("offStage", offStage, 0, false, false);
    // Presses once and returns who was reached; no listener claims, so the presses do not affect
    // each other.
    auto pressed = [&] {
        send(Code::BEGAN, {touch(1)});
        return take();
    };
    EXPECT_EQ(pressed(), (Log{"child:began1", "parent:began1"}));

    // The scene's reference goes with the removal, so the test holds one until the node is added
    // back.
    parent->retain();
    parent->removeFromParent();
    // The child is off stage with its parent, so both fall silent.
    EXPECT_EQ(pressed(), Log{});
    scene->addChild(parent);
    parent->release();
    // Nothing was registered again: the listeners outlived the removal and work once the branch is
    // back.
    EXPECT_EQ(pressed(), (Log{"child:began1", "parent:began1"}));

    child->pause();
    EXPECT_EQ(pressed(), Log{"parent:began1"});
    child->resume();
    // With true, the pause covers the nodes below the target too; pausing the child above left its
    // parent active.
    dispatcher->pauseEventListenersForTarget(parent, true);
    EXPECT_EQ(pressed(), Log{});
    dispatcher->resumeEventListenersForTarget(parent, true);
    // Disabling acts on this one listener, not on its node.
    onChild->setEnabled(false);
    EXPECT_EQ(pressed(), Log{"parent:began1"});
    onChild->setEnabled(true);

    scene->addChild(offStage);
    // offStage joined the scene after parent and therefore comes first, with the listener it was
    // given before.
    EXPECT_EQ(pressed(), (Log{"offStage:began1", "child:began1", "parent:began1"}));
    // With true, the child's listener is removed along with the parent's.
    dispatcher->removeEventListenersForTarget(parent, true);
    EXPECT_EQ(pressed(), Log{"offStage:began1"});
}

TEST_F(EventDispatcherTest, ATouchThatEndsWhileItsClaimerIsPausedIsForgotten) {
    Node* node = addNode(scene);
    oneByOne("node", node, 0, true, true);
    allAtOnce("all", nullptr, 100);
    Touch* t = touch(1);
    send(Code::BEGAN, {t});
    // A paused claimer neither gets the end nor swallows it, so "all" sees it; the claim still has
    // to be dropped.
    node->pause();
    send(Code::ENDED, {t});
    node->resume();
    send(Code::MOVED, {t});  // the same touch object, reused: no stale claim
    EXPECT_EQ(take(), (Log{"node:began1", "all:ended1", "all:moved1"}));
}

// ---------------------------------------------------------------- custom and keyboard events

TEST_F(EventDispatcherTest, CustomEventsCarryTheirUserDataToListenersOfThatName) {
    // The event carries this variable's address, and the listener must receive the same pointer.
    int payload = 42;
    std::vector<void*> seen;
    dispatcher->addCustomEventListener("_hvFullScreenAdStartedQXBase", [&](EventCustom* e) {
        EXPECT_EQ(e->getEventName(), "_hvFullScreenAdStartedQXBase");
        seen.push_back(e->getUserData());
    });
    // Would add a second entry if an event reached listeners of another name.
    dispatcher->addCustomEventListener("other", [&](EventCustom*) { seen.push_back(nullptr); });
    EXPECT_TRUE(dispatcher->hasEventListener("_hvFullScreenAdStartedQXBase"));

    dispatcher->dispatchCustomEvent("_hvFullScreenAdStartedQXBase", &payload);
    // Sending an event that has no listeners is allowed and does nothing.
    dispatcher->dispatchCustomEvent("nobody listens");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &payload);

    dispatcher->removeCustomEventListeners("_hvFullScreenAdStartedQXBase");
    EXPECT_FALSE(dispatcher->hasEventListener("_hvFullScreenAdStartedQXBase"));
    dispatcher->dispatchCustomEvent("_hvFullScreenAdStartedQXBase", &payload);
    // The count stays at 1, so the second send after the removal reached nobody.
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(EventDispatcherTest, TheBackKeyReachesTheTopmostToolbarFirstWhichMayStopIt) {
    Node* sceneLayer = addNode(scene);
    Node* dialog = addNode(scene, 10);
    Node* dialogBar = addNode(dialog);
    Node* sceneBar = addNode(sceneLayer, 100);  // high local z, but inside a lower branch
    bool dialogConsumes = false;
    // The flag is captured by reference, so changing it later alters a listener that is already
    // registered; whether a bar may consume at all is fixed when it is made.
    auto bar = [&](const std::string& name, Node* node, bool consumes) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name](EventKeyboard::KeyCode code, Event*) {
            log.push_back(name + ":pressed" + std::to_string(static_cast<int>(code)));
        };
        l->onKeyReleased = [this, name, consumes, &dialogConsumes](EventKeyboard::KeyCode code, Event* e) {
            log.push_back(name + ":released" + std::to_string(static_cast<int>(code)));
            // Only the release is stopped, so a press still reaches both bars.
            if (consumes && dialogConsumes) e->stopPropagation();
        };
        dispatcher->addEventListenerWithSceneGraphPriority(l, node);
    };
    bar("scene", sceneBar, false);
    bar("dialog", dialogBar, true);

    EventKeyboard down(EventKeyboard::KeyCode::KEY_BACK, true);
    dispatcher->dispatchEvent(&down);
    EventKeyboard up(EventKeyboard::KeyCode::KEY_BACK, false);
    dispatcher->dispatchEvent(&up);
    // Each event visits the dialog before the scene, though the scene's bar has the higher local
    // z: 100 counts only among its siblings, while the branches compare 0 with 10.
    EXPECT_EQ(take(), (Log{"dialog:pressed6", "scene:pressed6", "dialog:released6", "scene:released6"}));

    dialogConsumes = true;
    dispatcher->dispatchEvent(&up);
    dispatcher->dispatchEvent(&up);  // the same event object again: its stop flag starts clear
    // Two sends give two entries from the dialog and none from the scene.
    EXPECT_EQ(take(), (Log{"dialog:released6", "dialog:released6"}));
    dialogConsumes = false;
    dispatcher->dispatchEvent(&up);
    EXPECT_EQ(take(), (Log{"dialog:released6", "scene:released6"}));

    // The window's back and menu keys arrive as key codes 6 and 18.
    GLView* view = Director::getInstance()->getOpenGLView();
    // The argument tells press from release: false logs a release here and true logs a press
    // below.
    view->handleMenuKey(false);
    EXPECT_EQ(take(), (Log{"dialog:released18", "scene:released18"}));
    view->handleBackKey(true);
    EXPECT_EQ(take(), (Log{"dialog:pressed6", "scene:pressed6"}));
}

}  // namespace

namespace {

// ---------------------------------------------------------------- what a player program asks

TEST_F(EventDispatcherTest, TouchTargetsAreTheNodesATouchWouldBeOfferedToTopmostFirst) {
    // Sets up one node for each reason to be listed or left out: disabled, paused, off stage, or a
    // listener without a node.
    Node* bottom = addNode(scene);
    Node* top = addNode(scene);
    Node* disabled = addNode(scene);
    Node* paused = addNode(scene);
    Node* offStage = Node::create();
    oneByOne("bottom", bottom, 0, false, false);
    allAtOnce("top", top);
    // This listener also decides the node's place in the list: with the all-at-once one alone, top
    // would come after bottom.
    oneByOne("top2", top, 0, false, false);  // a second listener: the node is listed once
    oneByOne("disabled", disabled, 0, true, true)->setEnabled(false);
    oneByOne("paused", paused, 0, true, true);
    dispatcher->pauseEventListenersForTarget(paused);
    oneByOne("offStage", offStage, 0, true, true);
    oneByOne("fixed", nullptr, -5, true, false);  // no node: not a touch target
    // One-by-one listeners' nodes first, topmost first, then the all-at-once ones'.
    EXPECT_EQ(dispatcher->getTouchTargets(), (std::vector<Node*>{top, bottom}));
}

TEST_F(EventDispatcherTest, OnlyTouchNodesThatTakeAFingerCountAsClaims) {
    Node* refusing = addNode(scene);
    Node* taking = addNode(scene, 1);
    oneByOne("refusing", refusing, 0, false, false);
    // It claims without swallowing, so the touch still reaches the nodes.
    oneByOne("fixed", nullptr, -5, true, false);  // a claim, but not a touch node's
    // The test compares against this starting value, so it does not depend on the counter being
    // zero.
    const uint64_t before = dispatcher->getSceneGraphTouchClaims();
    send(Code::BEGAN, {touch(1)});
    EXPECT_EQ(dispatcher->getSceneGraphTouchClaims(), before);
    // It takes the fingers without swallowing them, which is why they also reach the all-at-once
    // node: 2 + 2 gives the 4 expected below.
    oneByOne("taking", taking, 0, true, false);
    allAtOnce("all", addNode(scene));
    send(Code::BEGAN, {touch(2), touch(3)});
    // Two fingers taken by the one-by-one node, both then handed to the all-at-once node.
    EXPECT_EQ(dispatcher->getSceneGraphTouchClaims(), before + 4);
}

}  // namespace
