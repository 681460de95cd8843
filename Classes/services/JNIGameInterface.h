#pragma once
// Static forwarders from AndroidInterfaceManager to the native bridge's C functions: each
// writes its log line (the video forwarder has none) and calls its C function. No state.
// Needs the bridge library at link time (Classes/JniInterface), never jni.h.
#include <string>

class JNIGameInterface {
public:
    // The one instance, made on first use and kept for the process (the forwarders call it
    // first; it carries nothing).
    static JNIGameInterface* sharedInapp();

    static void rateAppJNI();
    static void showBannerJNI(int banner);
    static void hideBannerJNI();
    static void showVideoAdsJNI();
    static void showLeaderboardJNI(int leaderboard);
    static void submitScoreJNI(int leaderboard, int score);
    static void showInterstitialJNI(int placement);
    static void unlockAchievementJNI(int achievement);
    static void exitGameJNI();
    static void showAchievementsJNI();
    static void postAnalyticsEventsJNI(const std::string& category, const std::string& action);
    static void postAnalyticsScreenJNI(const std::string& screen);
    static bool isInternetConnectedJNI();
};
