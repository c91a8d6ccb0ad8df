// Finding nodes by path where the same name sits under a hidden group and a shown one.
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

TEST_F(HostInspectTest, FindNodePrefersAVisibleMatchAndCountsTheNamesFound) {
    engine::Scene* scene = runEmptyScene();
    Node* layout = add(scene, "game");
    Node* groupA = add(layout, "groupA", false);
    Node* groupB = add(layout, "groupB");
    Node* hiddenItem = add(groupA, "item");
    Node* shownItem = add(groupB, "item");
    Node* onlyHiddenLabel = add(groupA, "label");

    int found = -1;
    EXPECT_EQ(host::findNode("game/item", &found), shownItem);
    EXPECT_EQ(found, 2);
    EXPECT_EQ(host::findNode("game/groupA/item"), hiddenItem);  // a path through the hidden group
    EXPECT_EQ(host::findNode("game/label"), onlyHiddenLabel);  // nothing shown: the first match

    groupB->setVisible(false);
    EXPECT_EQ(host::findNode("game/item"), hiddenItem);

    EXPECT_EQ(host::findNode("game/none/item", &found), nullptr);
    EXPECT_EQ(found, 1);
}

}  // namespace
