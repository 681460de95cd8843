#pragma once
// Ending a run from outside the game. While a StopSignals lives, SIGTERM, SIGINT, SIGHUP
// and SIGQUIT no longer end the process where it stands: the handler only notes the
// signal, and the frame loop, which asks after every frame, ends the run there as the
// last frame of --frames would (the end-of-run dump and screenshot written, the
// recording and the settings store flushed and closed). The status is then 0.
//
// Each handler is one-shot: a second signal of the same kind, while the run is still
// ending, ends the process at once as it would without us (a shutdown that hangs can
// still be interrupted). Windowed runs see the same: SDL is told to leave the signals
// alone (SDL_HINT_NO_SIGNAL_HANDLERS), so they never become a window-close event.
//
// A signal that was ignored when the object was made (nohup ignores SIGHUP, a shell's
// background job SIGINT and SIGQUIT) is left ignored. One object at a time per process;
// the handlers it replaced come back when it goes.
#include <csignal>

namespace desktop {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal that asked the run to end, 0 while none has.
    int received() const;
    // "SIGTERM", "SIGINT", ...
    static const char* name(int signal);

private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
    struct sigaction m_previous[4];
};

} // namespace desktop
