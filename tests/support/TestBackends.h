#pragma once
// The backends a kind of test program runs with, installed by the shared test main before
// any test and removed after the last: engine tests keep the engine's null twins, backend
// tests use SDL's, game and scenario tests the launcher's own choice (so their text is
// measured as in a real run). Each kind links its own definition.
namespace test {

void installBackends();

} // namespace test
