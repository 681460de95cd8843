// Game and scenario tests measure text with the launcher's font backend, as every run does.
#include "Backends.h"
#include "TestBackends.h"

void test::installBackends() { eng::FontCache::getInstance().setBackend(desktop::createFontBackend()); }
