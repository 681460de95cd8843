#pragma once
// One pass of a checkpoint flag counts once. A flag touches the runner on several frames
// in a row; the level counts the frames of its loop since an attempt started or a flag
// last counted ("frames since restart"), and a flag's contact counts only while the lock
// is off. Counting one sets the lock and the count back to 0; the lock comes off at the
// end of the frame in which the count passes kLockedFrames - 1, so contacts reported in
// the frame of the first one and the kLockedFrames - 1 frames after it count once, and a
// contact in the frame after those counts again. An attempt starts locked: no flag counts
// during its first kLockedFrames frames.
//
// Frames are the level's loop: contacts come inside a frame's world step, frameEnded at
// the end of that frame.
class FlagLock {
public:
    static constexpr int kLockedFrames = 11;

    // A new level: unlocked, the count at 0.
    void reset() {
        m_locked = false;
        m_frames = 0;
    }
    // An attempt starts again (continue or restart): locked, the count at 0.
    void lockForAttempt() {
        m_locked = true;
        m_frames = 0;
    }
    // A flag's contact: whether it counts; a counted one locks.
    bool take() {
        if (m_locked) return false;
        m_locked = true;
        m_frames = 0;
        return true;
    }
    // The end of one frame of the level's loop.
    void frameEnded() {
        ++m_frames;
        if (m_frames > kLockedFrames - 1) m_locked = false;
    }

    bool isLocked() const { return m_locked; }
    int getFramesSinceRestart() const { return m_frames; }

private:
    bool m_locked = false;
    int m_frames = 0;
};
