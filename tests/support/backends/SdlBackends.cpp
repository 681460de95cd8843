// Backend tests draw text with SDL_ttf, so they measure it with SDL_ttf too.
#include "TestBackends.h"
#include "assets/Font.h"
#include "platform/sdl/SdlBackends.h"

void test::installBackends() { eng::FontCache::getInstance().setBackend(eng::createSdlFontBackend()); }
