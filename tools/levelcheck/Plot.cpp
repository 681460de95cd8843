#include <string>
#include <vector>

#include "LevelCheck.h"

namespace levelcheck {

bool drawPlot(const std::vector<CheckResult>&, const std::string&, std::string& error) {
    error = "not drawn yet";
    return false;
}

} // namespace levelcheck
