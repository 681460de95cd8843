#pragma once
// The phone's platform services: every operation goes through JNIGameInterface to the
// native bridge and on to a static method of the app's Java activity. Selected by the
// bridge library's load hook and linked only there, where its C functions are; adds no
// state. The video callbacks keep the base's event dispatch ("VIDEOSTATUSTRUE" /
// "VIDEOSTATUSFALSE").
#include "services/InterfaceManager.h"

class AndroidInterfaceManager final : public InterfaceManager {
public:
    // The one instance, kept for the process.
    static AndroidInterfaceManager& shared();

    void RateApplication() override;
    void ShowBanner(int banner) override;
    void HideBanner() override;
    void showVideoAds() override;
    void ShowLeaderboard(int leaderboard) override;
    void SubmitScore(int leaderboard, int score) override;
    void showInterstitial(int placement) override;
    void UnlockAchievement(int achievement) override;
    void showExitPopUp() override;
    void ShowAchievements() override;
    void PostAnalyticsEvents(const std::string& category, const std::string& action) override;
    void PostAnalyticsScreen(const std::string& screen) override;
    // Asks Java and keeps the answer as the internet-connected flag (false when the bridge
    // cannot ask).
    bool isInternetConnected() override;

private:
    AndroidInterfaceManager() = default;
};
