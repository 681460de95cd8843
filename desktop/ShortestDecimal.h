#pragma once
// The shortest decimal text that reads back as exactly the same float. std::to_chars
// where the C++ library has it for floating point; elsewhere (the browser build's
// library has it for integers only) the first "%.Ng" that reads back exactly, which
// gives the same value (its text may pick the other of fixed and exponent notation).
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace desktop {

inline std::string shortestDecimalText(float v) {
#if defined(__cpp_lib_to_chars)
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
#else
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) { // 9 significant digits always suffice for a float
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
        if (std::strtof(buf, nullptr) == v) break;
    }
    return buf;
#endif
}

} // namespace desktop
