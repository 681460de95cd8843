#pragma once
// Scripted input: one event per line, '#' starts a comment, fields separated by spaces,
// frames counted from 0, coordinates in design points with the origin bottom-left.
//
//   120 down 1 300 200     # touch 1 begins at (300, 200)
//   121 move 1 310 200
//   130 up 1 310 200
//   200 back               # the back key (pressed and released)
//   300 background         # the app goes to the background
//   330 foreground
#include <string>
#include <vector>

namespace desktop {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Back, Background, Foreground } kind;
    long frame = 0;
    int id = 0;
    float x = 0, y = 0;
};

// Parses a whole script. On a bad line returns false with "FILE:LINE: expected ..." in
// `error`. Events come back in file order (frames need not be sorted in the file; they
// are stably sorted by frame).
bool parseInputScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out,
                      std::string& error);
bool loadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

// One line of the same format (no newline).
std::string formatScriptEvent(const ScriptEvent& e);

} // namespace desktop
