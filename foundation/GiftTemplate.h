#pragma once
// One row of the gift table: the twenty decorations of the clinic map that hearts can buy, keyed
// "gift01" to "gift20". A gift of a chain replaces the gift it requires; a gift is not offered
// while any gift it is excluded by is owned. Rows are copied by value by their users.
#include <string>

#include "foundation/ConfigDataTemplate.h"

class GiftTemplate : public ConfigDataTemplate<GiftTemplate> {
public:
    std::string key;
    std::string count;        // "1" in every row
    std::string kind;         // "aniName": the nodes are animation nodes; "picName": picture nodes
    std::string group;        // the spot of the map that the gift changes
    std::string baseNode;     // shown at that spot while no gift of the group is owned; may be empty
    std::string showNode;     // shown when this gift is owned
    std::string hideNodes;    // hidden when this gift is owned, joined by ":"; may be empty
    std::string requiredGift; // two-digit number of the gift this one replaces; empty for none
    std::string excludedBy;   // two-digit gift numbers joined by ":"; empty for none
    int reserved1 = 0;        // unused
    int reserved2 = 0;        // unused

    const std::string& rowKey() const { return key; }

    static void InitData();
};
