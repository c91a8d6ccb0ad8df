#include "screens/GiftManager.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"
#include "foundation/GameSaveData.h"
#include "foundation/GiftTemplate.h"

namespace {

constexpr const char* kLogTag = "GiftManager";

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

// The gift-table row of a gift id, null for an id without one (0 included).
const GiftTemplate* giftRow(int id) { return GiftTemplate::Tem(engine::stringFormat("gift%02d", id)); }

bool owns(const std::vector<std::string>& got, const std::string& number) {
    return std::find(got.begin(), got.end(), number) != got.end();
}

bool mayBeOffered(const GiftTemplate& gift, const std::vector<std::string>& got) {
    if (!gift.requiredGift.empty() && !owns(got, gift.requiredGift)) return false;
    if (gift.excludedBy.empty()) return true;
    std::vector<std::string> excluding;
    GameSaveData::split(gift.excludedBy, ":", excluding);
    return std::none_of(excluding.begin(), excluding.end(),
                        [&](const std::string& number) { return owns(got, number); });
}

// Writes the purchase of the gift on offer into the store, unflushed: the record, the cleared
// offer and the count. Returns the gift, 0 when none is on offer.
int writePurchase() {
    const int id = StoredKeys::giftId.get();
    const GiftTemplate* gift = giftRow(id);
    if (!gift) {
        engine::logFormat(engine::LogPriority::Warn, kLogTag, "no gift on offer to buy (offer %d)", id);
        return 0;
    }
    const std::string number = engine::stringFormat("%02d", id);
    std::string record = StoredKeys::gotGifts.get();
    const std::size_t at = gift->requiredGift.empty() ? std::string::npos : record.find(gift->requiredGift);
    if (at != std::string::npos) {
        record.replace(at, gift->requiredGift.size(), number);
    } else {
        // A chained gift whose predecessor is missing from the record is kept as a gift of its own.
        if (!gift->requiredGift.empty()) {
            engine::logFormat(engine::LogPriority::Warn, kLogTag, "gift %s requires %s, not in the record %s",
                              number.c_str(), gift->requiredGift.c_str(), record.c_str());
        }
        record += ":" + number;
    }
    store()->setStringForKey(StoredKeys::gotGifts.key, record);
    store()->setIntegerForKey(StoredKeys::giftId.key, 0);
    store()->setIntegerForKey(StoredKeys::gotGiftCount.key,
                              std::min(StoredKeys::gotGiftCount.get() + 1, GiftManager::kGiftCount));
    return id;
}

}  // namespace

int GiftManager::getGiftId() {
    if (StoredKeys::gotGiftCount.get() >= kGiftCount) return -1;
    if (const int offered = StoredKeys::giftId.get(); offered != 0) return offered;

    // The candidates in a random order. The swap partner is drawn below i, never i itself, and
    // the order depends on it: kept so that a seeded run offers the same gifts.
    std::array<int, kGiftCount> order{};
    std::iota(order.begin(), order.end(), 0);
    for (int i = kGiftCount - 1; i >= 1; --i) {
        const int j = static_cast<int>(static_cast<unsigned long>(engine::Random::next31()) % static_cast<unsigned>(i));
        std::swap(order[i], order[j]);
    }

    const std::vector<std::string> got = getGotedGifts();
    for (int k : order) {
        const GiftTemplate* gift = giftRow(k + 1);
        if (!gift || !mayBeOffered(*gift, got)) continue;
        StoredKeys::giftId.set(k + 1);
        return k + 1;
    }
    return 0;
}

void GiftManager::gotOneGift() {
    if (writePurchase()) store()->flush();
}

int GiftManager::buyGift(int price) {
    const int hearts = StoredKeys::heartNum.get();
    if (hearts < price) return 0;
    const int id = writePurchase();
    if (!id) return 0;
    store()->setIntegerForKey(StoredKeys::heartNum.key, hearts - price);
    store()->flush();
    return id;
}

std::vector<std::string> GiftManager::getGotedGifts() { return GameSaveData::getInstance()->getGotedGift(); }
