// How the host finds a node by its path when a name is found more than once: the first match
// that is shown wins, else the first match; a name that is found nowhere ends the search there.
#include <gtest/gtest.h>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "host/native/HostInspect.h"
#include "support/EngineFixture.h"

namespace {

using engine::Node;

class HostInspectTest : public testing_support::EngineTest {
protected:
    Node* add(Node* parent, const char* name, bool visible = true) {
        Node* node = Node::create();
        node->setName(name);
        node->setVisible(visible);
        parent->addChild(node);
        return node;
    }
};

TEST_F(HostInspectTest, TheFirstShownMatchOfAPathWinsOverAnEarlierHiddenOne) {
    engine::Scene* scene = runEmptyScene();
    Node* layout = add(scene, "game");
    Node* plan1 = add(layout, "plan1", false);
    Node* plan2 = add(layout, "plan2");
    Node* hiddenBone = add(plan1, "bone");
    Node* shownBone = add(plan2, "bone");
    Node* onlyHidden = add(plan1, "lid");

    int found = -1;
    EXPECT_EQ(host::findNode("game/bone", &found), shownBone);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(host::findNode("game/plan1/bone"), hiddenBone);  // named through its arrangement
    EXPECT_EQ(host::findNode("game/lid"), onlyHidden);          // nothing shown: the first match

    plan2->setVisible(false);
    EXPECT_EQ(host::findNode("game/bone"), hiddenBone);

    EXPECT_EQ(host::findNode("game/none/bone", &found), nullptr);
    EXPECT_EQ(found, 1);
}

}  // namespace
