/*
 * Gives the screens shared helpers with little state of their own: the scene-name map, filled on
 * first use, and the sound player, built during static initialisation. Names and numbers are
 * converted both ways through that map, the banner id comes from the common table, and
 * advertisement and sign-in requests are passed on to the bridge.
 */
#include "foundation/Common.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bridge/QXJavaBridge.h"
#include "bridge/QXUtilsHelpers.h"
#include "bridge/ui/HVModalDialogEx.h"
#include "engine/app/Director.h"
#include "foundation/CommonTemplate.h"

// ---- Scene names and numbers ----

std::map<int, std::string> Common::s_gameNamesMap;

std::string Common::getGameName(int gameNumber) {
    if (s_gameNamesMap.empty()) {
        s_gameNamesMap = {
            {GameNumberP001_1, "P001_1"},      {GameNumberP001_2, "P001_2"},       {GameNumberP002_1, "P002_1"},
            {GameNumberP002_2, "P002_2"},      {GameNumberP003_1, "P003_1"},       {GameNumberP003_2, "P003_2"},
            {GameNumberP004_1, "P004_1"},      {GameNumberP004_2, "P004_2"},       {GameNumberP005_1, "P005_1"},
            {GameNumberP005_2, "P005_2"},      {GameNumberP006_1, "P006_1"},       {GameNumberP006_2, "P006_2"},
            {GameNumberFinish, "finish"},      {GameNumberHomePage, "homePage"},   {GameNumberMainScene, "mainScene"},
            {GameNumberLoading01, "loading01"}, {GameNumberLoading02, "loading02"}, {GameNumberTest, "test"},
        };
    }
    auto it = s_gameNamesMap.find(gameNumber);
    if (it != s_gameNamesMap.end()) return it->second;
    return QXUtilsHelpers::stringAddInt("P", gameNumber, 3);
}

int Common::getGameNumber(const std::string& name) {
    getGameName(0);  // fills the map
    for (const auto& [number, text] : s_gameNamesMap)
        if (text == name) return number;
    // The digits after the first character; bounded so that a long run of digits cannot overflow.
    int number = 0;
    // A name outside the map such as "P002_3" gives 2, because reading stops at the underscore.
    // The limit is tested before each digit is added, so the largest possible result is 99999999 *
    // 10 + 9 = 999999999, which fits a 32-bit int.
    for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9' && number < 100000000; ++i)
        number = number * 10 + (name[i] - '0');
    return number;
}

// ---- Screen ----

bool Common::isWideScreenDevice() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    const float longSide = std::max(size.width, size.height), shortSide = std::min(size.width, size.height);
    if (shortSide <= 0) return false;
    // The comparison is strict, so exactly 16:9 is not wide: 1920 x 1080 gives false, 2340 x 1080
    // (about 2.17) gives true.
    return longSide / shortSide > 1.7777778f;
}

// ---- Advertisements ----

engine::Size Common::getAdsSize() { return QXAdsManager::getAdsSize('5'); }

void Common::showAds(bool top) {
    // Without that row the request goes out with an empty id. The value is copied because a table
    // row lasts only until the next rebuild.
    const CommonTemplate* row = CommonTemplate::Tem("Google:GOOGLE_ADS_ID");
    const std::string id = row ? row->value : std::string();
    QXAdsManager::showAds(id.c_str(), '5', -2, top ? -1 : -2, 0, 0, QXAlignmentDefault, engine::Vec2(0, 0));
}

// The overload above passes -1 for the top, so the banner returns to the edge it last had.
void Common::showAds() { showAds(QXAdsManager::getAdsLastPosY() == -1); }

void Common::showChartBoost(QXChartboostLocation location, bool force, bool force2) {
    QXAdsManager::showChartboost(1, force, force2, location);
}

void Common::showChartBoostOnPlayButton(bool flag) { QXAdsManager::showChartboostOnPlayButton(flag, true, true, 1); }

// ---- Sign-in button ----

void Common::showHuaweiSignInButton() { QXJavaBridge::callaction_void(QX_ACTION_SHOW_SIGN_IN_BUTTON, ""); }

void Common::hideHuaweiSignInButton() { QXJavaBridge::callaction_void(QX_ACTION_HIDE_SIGN_IN_BUTTON, ""); }

// ---- Sound ----

HVAudioControllerT<SoundTemplate>& Common::sound = *new HVAudioControllerT<SoundTemplate>();

void Common::installDialogSounds() {
    HVModalDialogEx::setSoundPlayer([](const std::string& key) { sound.play(key); },
                                    [](const std::string& key) { sound.stop(key); });
}

// Runs the installation during static initialisation. It must stay below the definition of sound:
// such objects in one source file are initialised in order, so the player exists by then.
[[maybe_unused]] static const bool s_dialogSoundsInstalled = [] {
    Common::installDialogSounds();
    return true;
}();

void Common::loadCommonEffect() {
    // Lis hands out a buffer that the next listing overwrites; keep the keys.
    std::vector<std::string> keys;
    for (const SoundTemplate* row : SoundTemplate::Lis("Common")) keys.push_back(row->key);
    for (const std::string& key : keys) sound.preloadOne(key);
}
