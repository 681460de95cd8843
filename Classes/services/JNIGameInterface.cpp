/*
 * Passes the game's requests for ads, scores, achievements, analytics and exit on to the free
 * functions of JniInterface. Where a log line is written it comes before the call, so it shows
 * that the call was about to start, not that it finished. Only the connectivity query returns a
 * result; the others give their caller no sign of success or failure.
 */
#include "services/JNIGameInterface.h"

#include "JniInterface/JniInterface.h"

JNIGameInterface* JNIGameInterface::sharedInapp() {
    static JNIGameInterface instance;
    return &instance;
}

// The trailing spaces of the lines are part of the log's text.
void JNIGameInterface::rateAppJNI() {
    jniLog("in rateAppJNI method ");
    rateApp();
}

void JNIGameInterface::showBannerJNI(int banner) {
    jniLog("in showBannerJNI method ");
    showBanner(banner);
}

void JNIGameInterface::hideBannerJNI() {
    jniLog("in hideBannerJNI method ");
    hideBanner();
}

void JNIGameInterface::showVideoAdsJNI() { showVideoAds(); }

void JNIGameInterface::showLeaderboardJNI(int leaderboard) {
    jniLog("in showLeaderboardJNI method ");
    showLeaderboard(leaderboard);
}

void JNIGameInterface::submitScoreJNI(int leaderboard, int score) {
    jniLog("in submitScoreJNI method ");
    submitScore(leaderboard, score);
}

void JNIGameInterface::showInterstitialJNI(int placement) {
    jniLog("in showInterstitialJNI method ");
    showInterstitial(placement);
}

void JNIGameInterface::unlockAchievementJNI(int achievement) {
    jniLog("in unlockAchievementJNI method ");
    unlockAchievement(achievement);
}

void JNIGameInterface::exitGameJNI() {
    jniLog("in exitGameJNI method ");
    exitGame();
}

void JNIGameInterface::showAchievementsJNI() {
    jniLog("in showAchievementsJNI method ");
    showAchievements();
}

void JNIGameInterface::postAnalyticsEventsJNI(const std::string& category, const std::string& action) {
    jniLog("in postAnalyticsEventsJNI method ");
    // Both pointers belong to the caller's strings and hold only while those live unchanged, so
    // text needed after this call has to be copied.
    postAnalyticsEvents(category.c_str(), action.c_str());
}

void JNIGameInterface::postAnalyticsScreenJNI(const std::string& screen) {
    jniLog("in postAnalyticsScreenJNI method ");
    postAnalyticsScreen(screen.c_str());
}

bool JNIGameInterface::isInternetConnectedJNI() {
    jniLog("in isInternetConnectedJNI method ");
    return isInternetConnected();
}
