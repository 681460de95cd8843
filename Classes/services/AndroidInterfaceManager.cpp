#include "services/AndroidInterfaceManager.h"

#include "services/JNIGameInterface.h"

AndroidInterfaceManager& AndroidInterfaceManager::shared() {
    static AndroidInterfaceManager instance;
    return instance;
}

void AndroidInterfaceManager::RateApplication() {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::rateAppJNI();
}

void AndroidInterfaceManager::ShowBanner(int banner) {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::showBannerJNI(banner);
}

void AndroidInterfaceManager::HideBanner() {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::hideBannerJNI();
}

void AndroidInterfaceManager::showVideoAds() {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::showVideoAdsJNI();
}

void AndroidInterfaceManager::ShowLeaderboard(int leaderboard) {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::showLeaderboardJNI(leaderboard);
}

void AndroidInterfaceManager::SubmitScore(int leaderboard, int score) {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::submitScoreJNI(leaderboard, score);
}

void AndroidInterfaceManager::showInterstitial(int placement) {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::showInterstitialJNI(placement);
}

void AndroidInterfaceManager::UnlockAchievement(int achievement) {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::unlockAchievementJNI(achievement);
}

void AndroidInterfaceManager::showExitPopUp() {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::exitGameJNI();
}

void AndroidInterfaceManager::ShowAchievements() {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::showAchievementsJNI();
}

void AndroidInterfaceManager::PostAnalyticsEvents(const std::string& category, const std::string& action) {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::postAnalyticsEventsJNI(category, action);
}

void AndroidInterfaceManager::PostAnalyticsScreen(const std::string& screen) {
    JNIGameInterface::sharedInapp();
    JNIGameInterface::postAnalyticsScreenJNI(screen);
}

bool AndroidInterfaceManager::isInternetConnected() {
    JNIGameInterface::sharedInapp();
    m_isInternetConnected = JNIGameInterface::isInternetConnectedJNI();
    return m_isInternetConnected;
}
