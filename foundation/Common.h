#pragma once
// Statics shared by every screen of the game: the scene names by number, the wide-screen test,
// the banner and interstitial requests, the sign-in button, and the one keyed sound player.
#include <map>
#include <string>

#include "bridge/HVAudioControllerT.h"
#include "bridge/QXAdsManager.h"
#include "engine/base/Types.h"
#include "foundation/GameNumber.h"
#include "foundation/SoundTemplate.h"

class Common {
public:
    Common() = delete;

    // ---- Scene names and numbers ----
    // "P001_1" ... "P006_2" for 1-12, "finish" 13, "homePage" 16, "mainScene" 17, "loading01" 18,
    // "loading02" 19, "test" 20; any other number "P" and the number in three digits ("P021").
    static std::string getGameName(int gameNumber);
    // The reverse: the number of the first name (in ascending number) equal to the text, case
    // included; else the decimal digits that follow the text's first character ("P007" gives 7),
    // 0 when none follow (the empty text too).
    static int getGameNumber(const std::string& name);
    // Filled by the first getGameName or getGameNumber, never changed after.
    static std::map<int, std::string> s_gameNamesMap;

    // ---- Screen ----
    // The engine's window is wider than 16:9, in either orientation (single precision, as the
    // resolution policy is chosen at start-up).
    static bool isWideScreenDevice();

    // ---- Advertisements ----
    // The banner's size in design points (size character '5').
    static engine::Size getAdsSize();
    // The banner of the common row "Google:GOOGLE_ADS_ID", centred, at the top or the bottom.
    static void showAds(bool top);
    // The banner again where it was last: at the top when no banner was shown yet.
    static void showAds();
    // An interstitial at every call (pacing 1) at the placement, unless advertisements are off.
    static void showChartBoost(QXChartboostLocation location, bool force, bool force2);
    // The home page's play button interstitial (pacing 1, both force flags set).
    static void showChartBoostOnPlayButton(bool flag);

    // ---- Sign-in button of the store ----
    static void showHuaweiSignInButton();
    static void hideHuaweiSignInButton();

    // ---- Sound ----
    // The program's one keyed sound player over the sound table. Built when the library loads,
    // before start-up, and never destroyed (it outlives the director whose scheduler runs its tick).
    static HVAudioControllerT<SoundTemplate>& sound;

    // Preloads every row of the group "Common" into the player, in key order (at start-up and
    // after every loading screen).
    static void loadCommonEffect();
    // Makes the popups play their "Common:popup" and "Common:close" through the player. Done
    // when the library loads.
    static void installDialogSounds();
};
