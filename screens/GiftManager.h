#pragma once
// The rules of the twenty decoration gifts: which gift is offered next and the record of those
// bought. No state of its own: everything lives in the key-value store ("giftId" the gift on
// offer, "gotGiftCount" how many were bought, "gotGifts" the record). Main thread only.
//
// The record is a ":"-separated text that starts with "0" and holds two-digit gift ids, one per
// chain at its current stage: a gift that requires another replaces it, any other is appended,
// e.g. 0:03:11. Every write here is flushed at once.
#include <string>
#include <vector>

class GiftManager {
public:
    GiftManager() = delete;

    static constexpr int kGiftCount = 20;

    // The gift on offer, 1..20; -1 when all are bought; 0 when none can be offered. An offer is
    // drawn once and kept (across launches) until it is bought.
    static int getGiftId();
    // Records the gift on offer as bought (without touching the hearts). Nothing to record when
    // no gift is on offer.
    static void gotOneGift();
    // Buys the gift on offer for price hearts: takes the hearts from "heartNum" and records the
    // gift in one flushed write, so neither can be lost without the other. Returns the gift
    // bought, or 0 (nothing changed) when no gift is on offer or the hearts do not reach the
    // price. The offer is cleared by the purchase: whoever shows the bought gift afterwards uses
    // the id returned here, since getGiftId would draw the next offer.
    static int buyGift(int price);
    // The record split at ":" (its first piece is "0").
    static std::vector<std::string> getGotedGifts();
};
