#pragma once
// What the fuzz targets share: a private scratch folder (on tmpfs when there is one), the
// layout factors the game sets at launch, a quiet log, and a check that stops the run
// with a message when a property the reader promises does not hold.
#include <string>

namespace fuzz {

// A folder of this process (created on the first call, removed at exit).
const std::string& scratch();
// Removes everything in scratch().
void clearScratch();
// Writes `size` bytes to "<scratch()>/<name>"; returns the path.
std::string writeScratch(const std::string& name, const void* data, size_t size);
// Layout factors, log echo off: once per process.
void setUpOnce();
// Aborts (a finding) with `what` when `ok` is false.
void require(bool ok, const char* what);

} // namespace fuzz
