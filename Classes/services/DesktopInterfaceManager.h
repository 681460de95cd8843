#pragma once
// The desktop's platform services: no ads, no store; every call is recorded (frame,
// operation name, arguments) so dumps and tests can see what the game asked for; the
// newest kKeptCalls are kept and callsDropped() counts the others.
// The exit dialog is answered by an exit handler the launcher installs.
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/RecentRecords.h"
#include "services/InterfaceManager.h"

class DesktopInterfaceManager final : public InterfaceManager {
public:
    using Arg = std::variant<int, std::string>;
    struct Call {
        long frame;
        std::string name;
        std::vector<Arg> args;
    };

    static DesktopInterfaceManager& shared();

    void RateApplication() override { record("RateApplication", {}); }
    void ShowBanner(int n) override { record("ShowBanner", {n}); }
    void HideBanner() override { record("HideBanner", {}); }
    void showVideoAds() override { record("showVideoAds", {}); }
    void ShowLeaderboard(int n) override { record("ShowLeaderboard", {n}); }
    void SubmitScore(int a, int b) override { record("SubmitScore", {a, b}); }
    void showInterstitial(int n) override { record("showInterstitial", {n}); }
    void UnlockAchievement(int n) override { record("UnlockAchievement", {n}); }
    void showExitPopUp() override;
    void ShowAchievements() override { record("ShowAchievements", {}); }
    void OnVideoAdsSuccess() override;
    void OnVideoAdsFailed() override;
    void PostAnalyticsEvents(const std::string& a, const std::string& b) override {
        record("PostAnalyticsEvents", {a, b});
    }
    void PostAnalyticsScreen(const std::string& s) override { record("PostAnalyticsScreen", {s}); }
    // The desktop is taken to be online.
    bool isInternetConnected() override;

    static constexpr size_t kKeptCalls = 2000;
    const eng::RecentRecords<Call>& calls() const { return m_calls; }
    size_t callsDropped() const { return m_calls.dropped(); }
    void clearCalls() { m_calls.clear(); }
    // What the exit dialog does on this desktop (the launcher shows a quit prompt).
    void setExitHandler(std::function<void()> handler) { m_exitHandler = std::move(handler); }

private:
    DesktopInterfaceManager() = default;
    void record(const char* name, std::vector<Arg> args);
    eng::RecentRecords<Call> m_calls{kKeptCalls};
    std::function<void()> m_exitHandler;
};
