// Engine tests run on the engine alone, with its null twins.
#include "TestBackends.h"

void test::installBackends() {}
