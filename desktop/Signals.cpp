#include "Signals.h"

#include <atomic>
#include <iterator>

namespace desktop {
namespace {

// The handler's only effect. A lock-free atomic is safe to store to from a handler; the
// first signal wins, so a SIGHUP that follows a SIGTERM does not change what is reported.
std::atomic<int> g_received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void noteStopSignal(int signal) {
    int none = 0;
    g_received.compare_exchange_strong(none, signal, std::memory_order_relaxed);
}

} // namespace

StopSignals::StopSignals() {
    g_received.store(0, std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = noteStopSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART: a signal during a write or a wait for the next frame does not make the
    // call fail; SA_RESETHAND: the second one of a kind takes the default course.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        sigaction(kSignals[i], nullptr, &m_previous[i]);
        // A signal the game was started with ignored (nohup, a background job of a
        // script) stays ignored, as whoever started it meant.
        if (m_previous[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &m_previous[i], nullptr);
}

int StopSignals::received() const { return g_received.load(std::memory_order_relaxed); }

const char* StopSignals::name(int signal) {
    switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
    default: return "a signal";
    }
}

} // namespace desktop
