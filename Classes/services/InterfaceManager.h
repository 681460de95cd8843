#pragma once
// Platform services: advertisements, leaderboards, analytics, rating, the internet check
// and the exit dialog. Game code takes the one implementation from
// InterfaceManagerInstance and calls its virtual operations; the base versions do nothing.
#include <string>

class InterfaceManager {
public:
    // The slot order of these operations is the bridge's contract; keep it.
    virtual void RateApplication() {}
    virtual void ShowBanner(int) {}
    virtual void HideBanner() {}
    virtual void showVideoAds() {}
    virtual void ShowLeaderboard(int) {}
    virtual void SubmitScore(int, int) {}
    virtual void showInterstitial(int) {}
    virtual void UnlockAchievement(int) {}
    virtual void showExitPopUp() {}
    virtual void ShowAchievements() {}
    virtual void OnVideoAdsSuccess();
    virtual void OnVideoAdsFailed();
    virtual void PostAnalyticsEvents(const std::string&, const std::string&) {}
    virtual void PostAnalyticsScreen(const std::string&) {}
    // The last answer of the internet check (false until asked).
    virtual bool isInternetConnected() { return m_isInternetConnected; }

protected:
    // The one instance lives for the whole process; it is never deleted through a base
    // pointer, hence no virtual destructor (kept as the bridge was laid out).
    ~InterfaceManager() = default;
    bool m_isInternetConnected = false;
};

// Hands out the platform's implementation. Which one is chosen before the first
// getInstance(): the phone's native library selects AndroidInterfaceManager in its load
// hook; when nothing is selected (the desktop launcher, the tests) the constructor takes
// the desktop recorder.
class InterfaceManagerInstance {
public:
    // Returns the one implementation of the platform (a process-lifetime object).
    using Implementation = InterfaceManager& (*)();

    static InterfaceManagerInstance* getInstance();
    InterfaceManager* getInterfaceManager() const { return m_interfaceManager; }

    // Chooses the implementation the constructor takes. Once the instance exists the choice
    // is fixed: selecting another one then is refused with a log line (false).
    static bool selectImplementation(Implementation implementation);

private:
    InterfaceManagerInstance();
    InterfaceManager* m_interfaceManager; // process lifetime, owned by the implementation's holder
};
