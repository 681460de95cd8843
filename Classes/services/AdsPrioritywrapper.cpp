/*
 * Limits how often interstitials appear by comparing a clock with a start time kept in the
 * settings store. showAdvertisement asks DidShowAd, restarts the interval, then passes the request
 * to the selected platform's interface manager. Coming to the foreground restarts the same
 * interval.
 */
#include "services/AdsPrioritywrapper.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "services/InterfaceManager.h"
#include "storage/SettingsStore.h"

AdsPrioritywrapper* AdsPrioritywrapper::m_PtrAdsPrioritywrapper = nullptr;

namespace {

// The function-local static is built on first use, so setClock works even from another file's
// static initialiser.
std::function<int()>& clockOverride() {
    static std::function<int()> clock;
    return clock;
}

int localTimeOfDay() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

} // namespace

AdsPrioritywrapper* AdsPrioritywrapper::getInstance() {
    if (!m_PtrAdsPrioritywrapper) {
        // Process lifetime: the one reference is never released.
        m_PtrAdsPrioritywrapper = new AdsPrioritywrapper();
        m_PtrAdsPrioritywrapper->retain();
    }
    return m_PtrAdsPrioritywrapper;
}

// An empty function brings back the local time of day.
void AdsPrioritywrapper::setClock(std::function<int()> clock) { clockOverride() = std::move(clock); }

int AdsPrioritywrapper::currentClock() {
    auto& clock = clockOverride();
    return clock ? clock() : localTimeOfDay();
}

void AdsPrioritywrapper::AppEnterForeGround() {
    auto* store = eng::UserDefault::getInstance();
    if (!store) return;
    store->setIntegerForKey("LAUNCHADSTARTTIME", currentClock());
    store->flush();
}

void AdsPrioritywrapper::resetAdTime() { AppEnterForeGround(); }

bool AdsPrioritywrapper::DidShowAd() {
    auto* store = eng::UserDefault::getInstance();
    const int start = store ? store->getIntegerForKey("LAUNCHADSTARTTIME") : 0;
    // With a start of 100, a clock of 129 gives 29 and is refused; 130 gives 30 and passes.
    // Without a store the start counts as 0.
    const bool show = std::abs(currentClock() - start) > 29;
    if (show) {
        std::printf("\n Show AD NOW\n");
        std::fflush(stdout);
    }
    return show;
}

void AdsPrioritywrapper::showAdvertisement(int p) {
    if (!DidShowAd()) return;
    resetAdTime();
    InterfaceManagerInstance::getInstance()->getInterfaceManager()->showInterstitial(p);
}
