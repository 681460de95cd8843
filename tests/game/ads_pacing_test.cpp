// Interstitial pacing: the 30-second rule on a clock of seconds since local midnight.
#include <gtest/gtest.h>

#include "services/AdsPrioritywrapper.h"
#include "services/DesktopInterfaceManager.h"
#include "director/Director.h"
#include "storage/SettingsStore.h"

namespace {

class AdsPacingTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = eng::SettingsStore::openInMemory();
        eng::UserDefault::setInstance(store.get());
        DesktopInterfaceManager::shared().clearCalls();
        AdsPrioritywrapper::setClock([this] { return now; });
    }
    void TearDown() override {
        AdsPrioritywrapper::setClock(nullptr);
        eng::UserDefault::setInstance(nullptr);
        eng::Director::purge();
    }
    size_t interstitials() const {
        size_t n = 0;
        for (const auto& c : DesktopInterfaceManager::shared().calls())
            if (c.name == "showInterstitial") {
                EXPECT_EQ(c.args, std::vector<DesktopInterfaceManager::Arg>{1});
                ++n;
            }
        return n;
    }
    std::unique_ptr<eng::SettingsStore> store;
    int now = 0;
};

TEST_F(AdsPacingTest, PausePressesAfterReturningFromTheBackground) {
    auto* ads = AdsPrioritywrapper::getInstance();
    now = 1000;
    ads->AppEnterForeGround();
    struct Press { int at; size_t requestsAfter; };
    // 10 s after the return: nothing; 31 s after it: one ad (and the interval restarts);
    // 5 s later: nothing.
    const Press presses[] = {{1010, 0}, {1031, 1}, {1036, 1}, {1060, 1}, {1061, 2}};
    for (const auto& p : presses) {
        now = p.at;
        ads->showAdvertisement(1);
        EXPECT_EQ(interstitials(), p.requestsAfter) << "press at " << p.at;
    }
}

TEST_F(AdsPacingTest, DifferenceRuleTable) {
    struct Case { int start; int at; bool show; };
    const Case cases[] = {
        {1000, 1029, false}, // 29 s is not enough
        {1000, 1030, true},  // 30 s is
        {1000, 970, true},   // the clock went back 30 s: the absolute difference counts
        {86390, 10, true},   // 23:59:50 then 00:00:10: 86380 apart on the wrapping clock
        {5, 20, false},
    };
    auto* ads = AdsPrioritywrapper::getInstance();
    for (const auto& c : cases) {
        store->setIntegerForKey("LAUNCHADSTARTTIME", c.start);
        now = c.at;
        testing::internal::CaptureStdout();
        const bool shown = ads->DidShowAd();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(shown, c.show) << c.start << " -> " << c.at;
        EXPECT_EQ(out, c.show ? "\n Show AD NOW\n" : "") << c.start << " -> " << c.at;
    }
}

TEST_F(AdsPacingTest, ColdStartUsesThePreviousRunsStartTime) {
    // No foreground event this run: the stored value decides.
    store->setIntegerForKey("LAUNCHADSTARTTIME", 100);
    now = 110;
    AdsPrioritywrapper::getInstance()->showAdvertisement(1);
    EXPECT_EQ(interstitials(), 0u);
    now = 200;
    AdsPrioritywrapper::getInstance()->showAdvertisement(1);
    EXPECT_EQ(interstitials(), 1u);
    EXPECT_EQ(store->getIntegerForKey("LAUNCHADSTARTTIME"), 200) << "an ad let through restarts the interval";
}

} // namespace
