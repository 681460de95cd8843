/*
 * Carries the game's platform requests to Java through JNIGameInterface's static functions. The
 * operations share one template, forward, which fetches the JNIGameInterface instance and then
 * calls the given function with the arguments unchanged. Most operations return nothing, so the
 * game gets no result from them here; the internet check alone brings back an answer, which also
 * lands in the flag inherited from the base class.
 */
#include "services/AndroidInterfaceManager.h"

#include <utility>

#include "services/JNIGameInterface.h"

namespace {

// Every operation first takes the forwarders' instance (it carries nothing), then calls
// its static forwarder.
template <typename Forwarder, typename... Args>
auto forward(Forwarder forwarder, Args&&... args) {
    JNIGameInterface::sharedInapp();
    // The deduced return type lets one template serve both the void operations and the internet
    // check's answer.
    return forwarder(std::forward<Args>(args)...);
}

} // namespace

// The instance is constructed on the first call, and C++ guarantees that this happens once even
// with several threads.
AndroidInterfaceManager& AndroidInterfaceManager::shared() {
    static AndroidInterfaceManager instance;
    return instance;
}

void AndroidInterfaceManager::RateApplication() { forward(&JNIGameInterface::rateAppJNI); }
void AndroidInterfaceManager::ShowBanner(int banner) { forward(&JNIGameInterface::showBannerJNI, banner); }
void AndroidInterfaceManager::HideBanner() { forward(&JNIGameInterface::hideBannerJNI); }
void AndroidInterfaceManager::showVideoAds() { forward(&JNIGameInterface::showVideoAdsJNI); }

void AndroidInterfaceManager::ShowLeaderboard(int leaderboard) {
    forward(&JNIGameInterface::showLeaderboardJNI, leaderboard);
}

void AndroidInterfaceManager::SubmitScore(int leaderboard, int score) {
    forward(&JNIGameInterface::submitScoreJNI, leaderboard, score);
}

void AndroidInterfaceManager::showInterstitial(int placement) {
    forward(&JNIGameInterface::showInterstitialJNI, placement);
}

void AndroidInterfaceManager::UnlockAchievement(int achievement) {
    forward(&JNIGameInterface::unlockAchievementJNI, achievement);
}

void AndroidInterfaceManager::showExitPopUp() { forward(&JNIGameInterface::exitGameJNI); }
void AndroidInterfaceManager::ShowAchievements() { forward(&JNIGameInterface::showAchievementsJNI); }

void AndroidInterfaceManager::PostAnalyticsEvents(const std::string& category, const std::string& action) {
    forward(&JNIGameInterface::postAnalyticsEventsJNI, category, action);
}

void AndroidInterfaceManager::PostAnalyticsScreen(const std::string& screen) {
    forward(&JNIGameInterface::postAnalyticsScreenJNI, screen);
}

bool AndroidInterfaceManager::isInternetConnected() {
    // Overwritten on each call, so a lost connection replaces an earlier true.
    m_isInternetConnected = forward(&JNIGameInterface::isInternetConnectedJNI);
    return m_isInternetConnected;
}
