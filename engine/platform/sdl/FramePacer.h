#pragma once
// Paces a windowed frame loop at a fixed interval from a monotonic clock, whatever the
// display's refresh rate (a 144 Hz display must not run the game faster). Times are in
// seconds. Pure arithmetic: the caller reads the clock and sleeps.
namespace eng {

class FramePacer {
public:
    // Longest dt handed to the game: a stall (a dragged window, a debugger) must not
    // make actions and physics jump.
    static constexpr double kMaxDt = 0.1;

    // How long to wait at `now` before the next frame is due (0 when it is due already).
    double waitTime(double now) const { return m_started && m_due > now ? m_due - now : 0.0; }

    // A frame starts at `now`. Returns the time since the previous frame start, clamped to
    // kMaxDt; the first frame gets `interval`. Frames stay on a grid of `interval` ticks;
    // after an overrun longer than a tick the grid restarts at `now` (no burst of frames
    // to catch up).
    float startFrame(double now, double interval) {
        if (!m_started) {
            m_started = true;
            m_last = now;
            m_due = now + interval;
            return float(interval);
        }
        double dt = now - m_last;
        m_last = now;
        m_due += interval;
        if (m_due <= now) m_due = now + interval;
        if (dt < 0) dt = 0;
        return float(dt > kMaxDt ? kMaxDt : dt);
    }

private:
    bool m_started = false;
    double m_last = 0, m_due = 0;
};

} // namespace eng
