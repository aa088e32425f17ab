#include "util/TextForm.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace textform {

namespace {

template <class F>
std::string show(F x) {
    if (std::isnan(x)) return "NaN";
    if (std::isinf(x)) return x < 0 ? "-Infinity" : "Infinity";
    std::string sign = std::signbit(x) ? "-" : "";
    F a = std::fabs(x);
    if (a == F(0)) return sign + "0.0";
    // Shortest round-trip digits and the decimal exponent.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    auto ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits += c;
    int exp10 = std::atoi(std::string(sci.substr(ePos + 1)).c_str());
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (a >= F(0.1) && a < F(1e7)) {
        // Plain notation: the point sits after exp10 + 1 digits.
        int point = exp10 + 1;
        std::string intPart, fracPart;
        if (point <= 0) {
            intPart = "0";
            fracPart = std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (static_cast<std::size_t>(point) >= digits.size()) {
            intPart = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
            fracPart = "0";
        } else {
            intPart = digits.substr(0, static_cast<std::size_t>(point));
            fracPart = digits.substr(static_cast<std::size_t>(point));
        }
        return sign + intPart + "." + fracPart;
    }
    std::string mantissa = digits.substr(0, 1) + "." + (digits.size() > 1 ? digits.substr(1) : "0");
    return sign + mantissa + "e" + std::to_string(exp10);
}

}  // namespace

std::string showFloat(float x) { return show(x); }
std::string showDouble(double x) { return show(x); }

}  // namespace textform
