/*
 * Out-of-line parts of the misc helpers: frac, toSigned, the fatal errors struct2/3/4 raise on a
 * short tail, and UTC time stamps for backup file names.
 */
#include "util/Misc.hpp"

#include "util/Failure.hpp"

namespace misc {

float frac(float x) { return x - std::floor(x); }
double frac(double x) { return x - std::floor(x); }

float toSigned(float x) { return 2.0f * x - 1.0f; }

template <>
void StructFailure<2>::fail() {
    failure::fatalError("Misc: Non-exhaustive patterns in function struct2");
}
template <>
void StructFailure<3>::fail() {
    failure::fatalError("Misc:(106,0)-(107,14): Non-exhaustive patterns in function struct3");
}
template <>
void StructFailure<4>::fail() {
    failure::fatalError("Misc:(101,0)-(102,14): Non-exhaustive patterns in function struct4");
}

std::string timeStampAt(std::time_t t) {
    std::tm utc{};
    // A time that gmtime_r cannot convert gives an empty string.
    if (!gmtime_r(&t, &utc)) return {};
    char buf[64];
    // strftime returns 0 when the text does not fit in buf, so that case also gives an empty
    // string.
    std::size_t n = std::strftime(buf, sizeof buf, timeStampFormat, &utc);
    return std::string(buf, n);
}

std::string timeStamp() { return timeStampAt(std::time(nullptr)); }

}  // namespace misc
