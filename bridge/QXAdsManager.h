#pragma once
// What the Java side draws over the game to promote: full-screen advertisements (interstitials)
// with their pacing, the banner, the more-games button, dialog and data, and the rating prompts,
// together with the conversion between design points and device pixels their positions need.
//
// Main thread only. Banner and more-games data requests need QXUtils::start first: made before
// it, they log "please call ::start" and end the run.
#include <string>

#include "engine/base/Types.h"

// Where an interstitial is asked for (the placement number sent with action 31).
enum QXChartboostLocation : int {
    QXChartboostLocationSnapshotClosed = 0,
    QXChartboostLocationStartup = 1,  // also the home page's play button
    QXChartboostLocationAppResume = 2,
    QXChartboostLocationLoadingToMap = 3,
};

// How design2RuntimeX/Y treat the viewport origin: added once, not at all, or twice.
enum QXAlignment : int {
    QXAlignmentDefault = 0,
    QXAlignmentNoOrigin = 1,
    QXAlignmentDoubleOrigin = 2,
};

class QXAdsManager {
public:
    // ---- Interstitials ----
    // Counts the call; when the count reaches every, or force or force2 is set, asks for the
    // interstitial and restarts the count.
    static void showChartboost(int every, bool force, bool force2, QXChartboostLocation location);
    // Action 31 with the placement number, unless ads are disabled.
    static void showChartboost(QXChartboostLocation location);
    static void showChartboostOnAppResume(bool force, bool force2, int every);
    // Filtered by canClick("playClick", 3000); the first play of an installation shows nothing
    // and clears "isFirstPlay".
    static void showChartboostOnPlayButton(bool ignored, bool force, bool force2, int every);
    // Nothing on the first run after installation or when skip is set.
    static void showChartboostOnAppStartup(bool skip, bool force, bool force2, int every);
    static void setAdsDisabled(bool disabled);
    static bool isAdsDisabled();
    // False when ads are disabled (nothing is asked), else query 118 answered "1".
    static bool isInterstitialReady(QXChartboostLocation location);
    // Actions 41 and 42, skipped when ads are disabled.
    static void prepareAdsFullScreen(const char* text);
    static void showAdsFullScreen();
    // Action 97.
    static void setChartboostParentControlEnabled();

    // ---- Banner ----
    // Records y as the last banner y; unless ads are disabled, converts the position (0 or more),
    // the size (above 0) and the offset to device pixels and sends action 12. Negative positions
    // pass unchanged as position codes for the Java side.
    static void showAds(const char* adUnitId, char sizeChar, int x, int y, int width, int height,
                        QXAlignment alignment, const engine::Vec2& offset);
    // The y of the last showAds; -1 before any.
    static int getAdsLastPosY();
    static void hideAds();
    // Query 57 answered "Y".
    static bool isAdsReallyVisible();
    // Query 102: the banner's size in design points.
    static engine::Size getAdsSize(char sizeChar);

    // ---- More games ----
    static void showMoreGameButton(int x, int y, int width, int height, const char* a, const char* b,
                                   QXAlignment alignment, char c);
    static void hideMoreGameButton();
    static void showMoreGameDialog(const char* a, const char* b);
    static void setMoreGameEventCallbackEnabled();
    // Query 79: true unless the answer is "0".
    static bool isMoreGameEnabled();
    static void setMoreGameFolder(const char* folder);
    static void setMoreGameDialogClickCallbackEnabled(bool enabled);
    static void setRateClickCallbackEnabled(bool enabled);
    // A null, empty or "debug_appid" app id first shows the "ERROR" message box (and goes on).
    static void updateMoreGameData(const char* data, bool flag, const char* appId);

    // ---- Rating ----
    // "a,b,storeUrl,flag": action 23 when prompting, else 22.
    static void callRating(bool prompt, const char* a, const char* b, const char* storeUrl, bool flag);
    static void checkRatingOnStartup(const char* a, const char* b, const char* storeUrl, bool flag);
    // Also sends the analytics event "initiativeRate".
    static void promptForRating(const char* a, const char* b, const char* storeUrl, bool flag);
    static void firstTimeRating(const char* a, const char* b, const char* storeUrl);

    // ---- Design points and device pixels (the engine's GL view) ----
    static int design2RuntimeX(int x, QXAlignment alignment);
    static int design2RuntimeY(int y, QXAlignment alignment);
    static int design2RuntimeW(int w);
    static int design2RuntimeH(int h);
    static float runtime2DesignW(int px);
    static float runtime2DesignH(int px);

    // Back to a new run's counter, flags and last banner y; for tests.
    static void resetAdsState();
};
