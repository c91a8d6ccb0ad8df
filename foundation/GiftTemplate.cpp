/*
 * Holds the gift table as constant rows and turns each into a GiftTemplate object in the config
 * table. InitData walks kGifts in order, copies the literals into strings and hands every object
 * to insertRow, but only after beginRebuild has agreed. Nothing here interprets or checks the
 * rows.
 */
#include "foundation/GiftTemplate.h"

#include <memory>

namespace {

struct GiftRow {
    const char* key;
    const char* kind;
    const char* group;
    // Text that does not apply is written as "", not nullptr: InitData assigns it to a
    // std::string, and assigning a null pointer there is undefined behaviour.
    const char* baseNode;
    const char* showNode;
    const char* hideNodes;
    // Gifts are named here by their two digits alone, while key carries the prefix: "01" in the
    // row of "gift02" means "gift01".
    const char* requiredGift;
    const char* excludedBy;
};

// Chains: penzai 01 -> 02 -> 03, zawu 05 -> 06, daheiban 07 -> 08, jiqi 12 -> 13,
// shuyeping 17 -> 18. A single gift excludes itself once owned.
constexpr GiftRow kGifts[] = {
    {"gift01", "aniName", "penzai", "", "ani_penzai01", "ani_penzai02:ani_penzai03", "", "01:02:03"},
    {"gift02", "aniName", "penzai", "", "ani_penzai02", "ani_penzai01:ani_penzai03", "01", ""},
    {"gift03", "aniName", "penzai", "", "ani_penzai03", "ani_penzai01:ani_penzai02", "02", ""},
    {"gift04", "picName", "zhuozi", "zhuozi01", "zhuozi02", "zhuozi01", "", "04"},
    {"gift05", "picName", "zawu", "zawu01", "zawu02", "zawu01:zawu03", "", "05:06"},
    {"gift06", "picName", "zawu", "zawu01", "zawu03", "zawu01:zawu02", "05", ""},
    {"gift07", "picName", "daheiban", "daheiban01", "daheiban02", "daheiban01:daheiban03", "", "07:08"},
    {"gift08", "picName", "daheiban", "daheiban01", "daheiban03", "daheiban01:daheiban02", "07", ""},
    {"gift09", "picName", "goushafa", "goushafa01", "goushafa02", "goushafa01", "", "09"},
    {"gift10", "picName", "chuanghu", "chuanghu01", "chuanghu02", "chuanghu01", "", "10"},
    {"gift11", "picName", "diaolan", "diaolan01", "diaolan02", "diaolan01", "", "11"},
    {"gift12", "picName", "jiqi", "", "jiqi01", "jiqi02", "", "12:13"},
    {"gift13", "picName", "jiqi", "", "jiqi02", "jiqi01", "12", ""},
    {"gift14", "picName", "bihua", "bihua01", "bihua02", "bihua01", "", "14"},
    {"gift15", "picName", "tiezhi", "", "tiezhi01", "", "", "15"},
    {"gift16", "picName", "ditan", "ditan01", "ditan02", "ditan01", "", "16"},
    {"gift17", "picName", "shuyeping", "", "shuyeping01", "shuyeping02", "", "17:18"},
    {"gift18", "picName", "shuyeping", "", "shuyeping02", "shuyeping01", "17", ""},
    {"gift19", "picName", "maoshafa", "maoshafa01", "maoshafa02", "maoshafa01", "", "19"},
    {"gift20", "picName", "xiaoheiban", "", "xiaoheiban01", "", "", "20"},
};

}  // namespace

void GiftTemplate::InitData() {
    // When this gives false, no row is made or inserted.
    if (!beginRebuild()) return;
    for (const GiftRow& gift : kGifts) {
        auto row = std::make_unique<GiftTemplate>();
        row->key = gift.key;
        row->count = "1";
        row->kind = gift.kind;
        row->group = gift.group;
        row->baseNode = gift.baseNode;
        row->showNode = gift.showNode;
        row->hideNodes = gift.hideNodes;
        row->requiredGift = gift.requiredGift;
        row->excludedBy = gift.excludedBy;
        // The row must be complete by now, its key included, since rowKey() reads that field. The
        // pointer is given away here and must not be used afterwards.
        insertRow(std::move(row));
    }
}
