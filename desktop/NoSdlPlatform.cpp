// Builds without the SDL2 backend have no window and cannot draw.
#ifndef MIRELOCK_HAVE_SDL_BACKEND
#include "platform/Platform.h"

namespace eng {
std::unique_ptr<Platform> createSdlPlatform() { return nullptr; }
} // namespace eng
#endif
