#pragma once
// Scripted input: one event per line, '#' starts a comment, fields separated by spaces,
// frames counted from 0, coordinates in design points with the origin bottom-left.
//
//   120 down 1 300 200     # touch 1 begins at (300, 200)
//   121 move 1 310 200
//   130 up 1 310 200
//   200 back               # the back key (pressed and released)
//   210 key down Space     # a key, by SDL's name for it (keyNames() lists them)
//   214 key up Space
//   300 background         # the app goes to the background
//   330 foreground
//   400 focus lost         # the window loses the keyboard focus (still shown)
//
// Touch ids are 0 to 4294967295 (the engine's int id seen as unsigned, so every id a
// device gives can be recorded); coordinates are written as the shortest decimal that
// reads back as the same float. What formatScriptEvent writes, parseInputScript reads
// back as the same event.
#include <cstdint>
#include <string>
#include <vector>

#include "input/EventDispatcher.h"

namespace desktop {

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Back, KeyDown, KeyUp, Background, Foreground, FocusLost } kind;
    long frame = 0;
    uint32_t id = 0;
    float x = 0, y = 0;
    eng::KeyCode key = eng::KeyCode::KEY_NONE; // KeyDown, KeyUp
};

// SDL's name of a key the game reads ("Space", "Up", "Return", "Escape", ...), empty
// for one it does not; and back (Backspace and Escape both name the back key).
std::string keyName(eng::KeyCode key);
eng::KeyCode keyFromName(const std::string& name);
// Every name keyFromName knows, for error messages.
std::string keyNames();

// Parses a whole script. On a bad line returns false with "FILE:LINE: expected ..." in
// `error`. Events come back in file order (frames need not be sorted in the file; they
// are stably sorted by frame).
bool parseInputScript(const std::string& text, const std::string& fileName, std::vector<ScriptEvent>& out,
                      std::string& error);
// A path that is not a readable file (missing, a directory, unreadable) is an error.
bool loadInputScript(const std::string& path, std::vector<ScriptEvent>& out, std::string& error);

// One line of the same format (no newline).
std::string formatScriptEvent(const ScriptEvent& e);

} // namespace desktop
