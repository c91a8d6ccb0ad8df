/*
 * Builds a table of seven key and value rows: three settings that an optional file may override,
 * then store links and mail texts. Lookups call InitData first, and it returns at once unless the
 * table is unbuilt or the language name has changed. The distribution channel is asked for only in
 * a Chinese build.
 */
#include "foundation/CommonTemplate.h"

#include <memory>

#include "bridge/QXJavaRequests.h"
#include "engine/platform/FileUtils.h"
#include "foundation/XmlTable.h"

namespace {

constexpr const char* kPackage = "com.hurvo.clinic";

// Defaults of the deployment settings (see the header).
constexpr const char* kSettingKeys[][2] = {
    {"Google:THIS_APP_ID", "73819546dhk"},
    {"Google:GOOGLE_ADS_ID", "xxxxxxxxxxxxx"},
    {"Google:GOOGLE_ADS_ID_INTERSTITIAL", "xxxxxxxxxxxxx"},
};

// A static inside the function exists from its first use, so a source can be set even during
// static initialisation. While it is empty, InitData asks the Java side.
std::function<std::string()>& channelSource() {
    static std::function<std::string()> source;
    return source;
}

std::string storeUrl() { return std::string("market://details?id=") + kPackage; }
std::string webStoreUrl() { return std::string("https://play.google.com/store/apps/details?id=") + kPackage; }
std::string channelStoreUrl() { return std::string("https://appgallery.huawei.com/app/") + kPackage; }

constexpr const char* kFeedbackAddress = "feedback@hurvo.example";

}  // namespace

void CommonTemplate::InitData() {
    std::string language;
    if (!beginRebuild(&language)) return;

    auto add = [](const std::string& key, const std::string& value) {
        auto row = std::make_unique<CommonTemplate>();
        row->key = key;
        row->value = value;
        insertRow(std::move(row));
    };

    // The settings file is optional: without it the defaults stand, and nothing is missing.
    XmlTable settings;
    if (engine::FileUtils::getInstance()->isFileExist(kSettingsFile)) settings.parse(kSettingsFile);
    for (const auto& [key, fallback] : kSettingKeys) {
        const XmlTableAttributes* row = nullptr;
        for (const auto& [rowKey, attributes] : settings.queryAttributes()) {
            if (attributes.convertToString("Key") == key) {
                row = &attributes;
                break;
            }
        }
        // The first file row with the key wins, even when its value is empty; the default is used
        // only when no row matches.
        add(key, row ? row->convertToString("Value") : fallback);
    }

    add("Google:THIS_APP_STORE_URL", storeUrl());
    if (language == "Chinese") {
        std::string channel = channelSource() ? channelSource()() : QXJavaRequests::getHurvoChannel();
        bool channelStore = channel == "HUAWEI" || channel == "HUAWEI_GAME";
        add("Google:THIS_APP_STORE_URL_LONG", channelStore ? channelStoreUrl() : webStoreUrl());
        add("Google:EMAIL_FEEDBACK", std::string(kFeedbackAddress) + "|宠物诊所 意见反馈 V");
        add("Google:EMAIL_SHARE", "|快来看看我的宠物诊所！|我在宠物诊所里治好了小动物们，你也来试试吧：%s|");
    } else {
        // Languages other than "Chinese", "Default" included, take the English texts and the web
        // link.
        add("Google:THIS_APP_STORE_URL_LONG", webStoreUrl());
        add("Google:EMAIL_FEEDBACK", std::string(kFeedbackAddress) + "|Pet Clinic Feedback V");
        add("Google:EMAIL_SHARE", "|Come and see my pet clinic!|I helped the animals in my pet clinic. Play it too: %s|");
    }
}

void CommonTemplate::setChannelSource(std::function<std::string()> source) {
    // Rows already built are not refreshed; the new source is consulted when a Chinese table is
    // next built.
    channelSource() = std::move(source);
}
