#pragma once
// Paces interstitial advertisements with the 30-second rule: an ad the game asks for
// through showAdvertisement is let through only when at least 30 s have passed since the
// app last came to the foreground or since the last ad let through.
//
// The clock is seconds since local midnight (0..86399). The difference is taken as an
// absolute value on that wrapping clock, so a request shortly after midnight against a
// start time from before midnight counts as long past.
#include <functional>

#include "base/Ref.h"

class AdsPrioritywrapper : public eng::Ref {
public:
    static AdsPrioritywrapper* getInstance();

    // Stores the current clock in "LAUNCHADSTARTTIME" and flushes the store.
    void AppEnterForeGround();
    void resetAdTime();
    // True when |now − "LAUNCHADSTARTTIME"| > 29; then also prints " Show AD NOW".
    bool DidShowAd();
    void showAdvertisement(int p);

    // The clock; replaceable for tests. Default: local time of day in seconds.
    static void setClock(std::function<int()> clock);
    static int currentClock();

    static AdsPrioritywrapper* m_PtrAdsPrioritywrapper;
};
