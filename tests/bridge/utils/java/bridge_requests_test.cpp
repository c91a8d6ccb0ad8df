// The bridge helpers that ask the Java side: the maker's page and the device-type comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/java/BridgeTestFixture.h"
#include "bridge/ui/QXUtils.h"

using testing_support::JavaStandIn;
using testing_support::StandInRequest;

namespace {

class BridgeUtilsTest : public testing_support::BridgeTest {};

}  // namespace

TEST_F(BridgeUtilsTest, OpenPlumtaleOpensTheAddressOrTheMakersPage) {
    QXUtils::openPlumtale("https://example.org/page");
    QXUtils::openPlumtale();
    QXUtils::openPlumtale("");
    const std::string maker = QXUtils::kMakerPageAddress;
    // Comparing the whole list also shows that each call sends exactly one request, in call order.
    EXPECT_EQ(JavaStandIn::requests(), (std::vector<StandInRequest>{{"void", 1, 0, "https://example.org/page"},
                                                                    {"void", 1, 0, maker},
                                                                    {"void", 1, 0, maker}}));
}

TEST_F(BridgeUtilsTest, DeviceTypeComparisons) {
    struct Case {
        const char* deviceType;
        bool iPhone5;
        bool lowPerformance;
    };
    // The number before the comma is compared as a number: "iPhone15,2" is not low, though as text
    // "15" sorts before "5".
    const Case cases[] = {
        {"iPhone5,1", true, false},  {"iPhone5,4", true, false},  {"iPhone6,1", false, false},
        {"iPhone4,1", false, true},  {"iPhone3,1", false, true},  {"iPod5,1", false, true},
        {"iPod7,1", false, false},   {"iPad2,5", false, true},    {"iPad3,1", false, false},
        {"iPhone15,2", false, false}, {"SM-G973F", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        QXUtils::resetRequestCaches();  // the device type is kept once known
        JavaStandIn::setAnswer(QX_ACTION_DEVICE_TYPE, c.deviceType);
        EXPECT_EQ(QXUtils::isIPhone5(), c.iPhone5) << c.deviceType;
        EXPECT_EQ(QXUtils::isIosLowPerformanceDevice(), c.lowPerformance) << c.deviceType;
        EXPECT_EQ(QXUtils::isLowPerformanceDevice(), c.lowPerformance) << c.deviceType;
        // This form judges the text it is given instead of the answer from the Java side.
        EXPECT_EQ(QXUtils::isIosLowPerformanceDevice(std::string(c.deviceType)), c.lowPerformance) << c.deviceType;
    }
    // The cast selects the pointer overload, where null counts as not low.
    EXPECT_FALSE(QXUtils::isIosLowPerformanceDevice(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(QXUtils::isIosLowPerformanceDevice("iPhone2,1"));
    // Drops the last case's device type, so later tests ask afresh.
    QXUtils::resetRequestCaches();
}
