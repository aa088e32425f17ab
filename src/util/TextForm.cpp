/*
 * Converts between values and a textual notation. A per-byte class table drives lexToken, which
 * splits text into identifiers, numbers, single punctuation bytes, runs of symbol bytes, and
 * string and character literals with backslash escapes. Reader lexes on demand into a buffer and
 * tracks open brackets, marking a "(" as a tuple once a comma appears directly inside it. Number
 * tokens become floats or integer magnitudes checked against a limit. The show functions print
 * numbers with shortest digits, booleans and escaped strings, putting negatives in parentheses
 * when the precedence exceeds 6.
 */
#include "util/TextForm.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <type_traits>

#include "util/Failure.hpp"

namespace textform {

namespace {

// ------------------------------------------------------ character classes

enum CharClass : std::uint8_t { Other, Space, Letter, Digit, Punct, Sym, Quote, Apostrophe };

// start classifies a byte that begins a token, and identifierPart says whether a byte may continue
// an identifier.
struct Classes {
    CharClass start[256];
    bool identifierPart[256];
};

constexpr Classes makeClasses() {
    Classes c{};
    for (int i = 0; i < 256; ++i) {
        c.start[i] = Other;
        c.identifierPart[i] = false;
    }
    // Tab through carriage return, the space and byte 160 are whitespace; every byte left as Other
    // starts no token.
    for (int i = 9; i <= 13; ++i) c.start[i] = Space;
    c.start[32] = Space;
    c.start[160] = Space;
    for (int i = 'a'; i <= 'z'; ++i) c.start[i] = Letter;
    for (int i = 'A'; i <= 'Z'; ++i) c.start[i] = Letter;
    // The underscore starts an identifier like a letter.
    c.start[static_cast<int>('_')] = Letter;
    for (int i = '0'; i <= '9'; ++i) c.start[i] = Digit;
    for (char p : {',', ';', '(', ')', '[', ']', '{', '}', '`'}) c.start[static_cast<unsigned char>(p)] = Punct;
    for (char s : {'!', '@', '#', '$', '%', '&', '*', '+', '.', '/', '<', '=', '>', '?', '\\', '^', '|', ':', '-', '~'})
        c.start[static_cast<unsigned char>(s)] = Sym;
    c.start[static_cast<int>('"')] = Quote;
    c.start[static_cast<int>('\'')] = Apostrophe;
    // The apostrophe continues an identifier, so "x'" is one token, but it cannot start one,
    // because a leading apostrophe opens a character literal.
    for (int i = 0; i < 256; ++i)
        c.identifierPart[i] = c.start[i] == Letter || c.start[i] == Digit || i == '\'';
    return c;
}

constexpr Classes classes = makeClasses();

inline unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
inline bool isSpace(unsigned char c) { return classes.start[c] == Space; }
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline bool isOctal(unsigned char c) { return c >= '0' && c <= '7'; }
inline bool isHex(unsigned char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must pass a valid digit; lowercase and uppercase hex letters map to 10 through 15.
inline int digitValue(unsigned char c) {
    if (c <= '9') return c - '0';
    if (c >= 'a') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The ASCII control names of codes 0 to 32 and 127.
constexpr const char* controlNames[33] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",
                                          "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1",
                                          "DC2", "DC3", "DC4", "NAK", "SYN", "ETB", "CAN", "EM",  "SUB",
                                          "ESC", "FS",  "GS",  "RS",  "US",  "SP"};

// ------------------------------------------------------------ printing

char* put(char* p, const char* s) {
    while (*s) *p++ = *s++;
    // Writes no terminator and returns the position after the copied text.
    return p;
}

// Whether a > 0 (finite) lies exactly half-way between digits x 10^k and
// (digits + 1) x 10^k, in exact integer arithmetic. 2a is an odd m times
// 2^(z + 1); the doubled midpoint is the odd (2 digits + 1) x 5^k times 2^k
// (for k < 0 both sides times 5^-k), so the two are equal only when
// z + 1 = k and m x 5^-k = (2 digits + 1) x 5^k.
template <class F>
bool halfwayAbove(F a, const char* digits, int count, int k) {
    using Bits = std::conditional_t<sizeof(F) == 4, std::uint32_t, std::uint64_t>;
    // fractionBits is 23 for float and 52 for double, and bias is 127 or 1023.
    constexpr int fractionBits = std::numeric_limits<F>::digits - 1;
    constexpr int bias = std::numeric_limits<F>::max_exponent - 1;
    const Bits bits = std::bit_cast<Bits>(a);
    std::uint64_t m = bits & ((Bits(1) << fractionBits) - 1);
    int biased = static_cast<int>(bits >> fractionBits);
    // A biased exponent of 0 is subnormal: it has the exponent of 1 and no implicit leading bit.
    if (biased == 0)
        biased = 1;
    else
        m |= std::uint64_t(1) << fractionBits;
    // Stripping trailing zeros makes m odd, with a equal to m times 2^(biased - bias -
    // fractionBits + zeros). For the double 3.0, m becomes 3 and the exponent is 0, so 2a = 3 x
    // 2^1 and only k = 1 can match.
    const int zeros = std::countr_zero(m);
    if (biased - bias - fractionBits + zeros + 1 != k) return false;
    m >>= zeros;
    std::uint64_t odd = 0;
    // The printed digits as an integer; at most 17 of them, so they fit in 64 bits.
    for (int i = 0; i < count; ++i) odd = odd * 10 + static_cast<unsigned>(digits[i] - '0');
    odd = 2 * odd + 1;
    // The side that takes the power of five never grows past the other, so
    // nothing overflows.
    std::uint64_t low = k >= 0 ? odd : m;
    const std::uint64_t high = k >= 0 ? m : odd;
    // The power of five is applied by repeated multiplication. Once low passes high, it can only
    // grow, so the answer is false at once.
    for (int i = k >= 0 ? k : -k; i > 0; --i) {
        if (low > high / 5) return false;
        low *= 5;
    }
    return low == high;
}

// Writes x >= 0 (finite, not zero) by the number rules into p.
template <class F>
char* putMagnitude(char* p, F a) {
    char sci[48];
    // With no precision, to_chars gives the shortest digits that read back to a, for example
    // "1.25e+02" for 125.
    auto res = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific);
    char digits[32];
    int count = 0;
    const char* q = sci;
    for (; q < res.ptr && *q != 'e'; ++q)
        if (*q != '.') digits[count++] = *q;
    int exp10 = 0;
    // from_chars accepts no leading '+', so it is stepped over.
    std::from_chars(q + 1 + (q[1] == '+'), res.ptr, exp10);
    while (count > 1 && digits[count - 1] == '0') --count;
    // Where a lies exactly half-way between two shortest digit strings (both
    // read back then), to_chars takes the one with the even last digit; the
    // upper one is printed instead. The lower one ends in an even digit, so
    // the step up carries nothing.
    if ((digits[count - 1] - '0') % 2 == 0 && halfwayAbove(a, digits, count, exp10 - count + 1)) ++digits[count - 1];
    const int e = exp10 + 1;  // the value is 0.d1d2... x 10^e
    // Values from 0.1 to below 10^7 print positionally, the rest in scientific form. For example
    // 125 gives "125.0", 0.5 gives "0.5", 0.05 gives "5.0e-2" and 1.0e7 gives "1.0e7".
    if (e >= 0 && e <= 7) {
        if (e == 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < count; ++i) *p++ = digits[i];
        } else {
            // Positions past the digits are padded with zeros, so 100 prints "100" and then ".0".
            for (int i = 0; i < e; ++i) *p++ = i < count ? digits[i] : '0';
            *p++ = '.';
            if (count > e)
                for (int i = e; i < count; ++i) *p++ = digits[i];
            else
                *p++ = '0';
        }
        return p;
    }
    *p++ = digits[0];
    *p++ = '.';
    if (count > 1)
        for (int i = 1; i < count; ++i) *p++ = digits[i];
    else
        *p++ = '0';
    *p++ = 'e';
    // The exponent is written as e - 1, for the form d.ddd.
    return std::to_chars(p, p + 8, e - 1).ptr;
}

template <class F>
void appendNumber(std::string& out, F x, int prec) {
    // NaN prints without a sign or parentheses, whatever its sign bit.
    if (std::isnan(x)) {
        out.append("NaN");
        return;
    }
    char buf[64];
    char* p = buf;
    const bool negative = std::signbit(x);
    // The test uses signbit, so -0.0 also prints as "-0.0", or as "(-0.0)" above precedence 6.
    const bool paren = negative && prec > 6;
    if (paren) *p++ = '(';
    if (negative) *p++ = '-';
    const F a = std::fabs(x);
    if (std::isinf(a))
        p = put(p, "Infinity");
    else if (a == F(0))
        p = put(p, "0.0");
    else
        p = putMagnitude(p, a);
    if (paren) *p++ = ')';
    out.append(buf, static_cast<std::size_t>(p - buf));
}

// ------------------------------------------------------------- escapes

constexpr std::size_t failed = std::string_view::npos;

// Reads one escape; text[i] is the character after the backslash. Sets code
// to 0..255, or to -1 for the empty escape and gaps (strings only). Returns
// the offset after the escape, or `failed`.
std::size_t lexEscape(std::string_view text, std::size_t i, bool inString, int& code) {
    const std::size_t n = text.size();
    // A backslash at the very end of the text is no escape.
    if (i >= n) return failed;
    const unsigned char c = byteAt(text, i);
    switch (c) {
        case 'a': code = 7; return i + 1;
        case 'b': code = 8; return i + 1;
        case 't': code = 9; return i + 1;
        case 'n': code = 10; return i + 1;
        case 'v': code = 11; return i + 1;
        case 'f': code = 12; return i + 1;
        case 'r': code = 13; return i + 1;
        case '\\': code = '\\'; return i + 1;
        case '"': code = '"'; return i + 1;
        case '\'': code = '\''; return i + 1;
        case '^':
            // \^ takes '@' through '_', giving codes 0 through 31; for example \^A gives 1.
            if (i + 1 < n && byteAt(text, i + 1) >= 64 && byteAt(text, i + 1) <= 95) {
                code = byteAt(text, i + 1) - 64;
                return i + 2;
            }
            return failed;
        case '&':
            // The empty escape \& is accepted only inside strings and produces no character.
            if (!inString) return failed;
            code = -1;
            return i + 1;
        default: break;
    }
    // Decimal digits follow the backslash directly. 'o' and 'x' count only when a digit of their
    // base follows, otherwise the escape fails.
    if (isDigit(c) || ((c == 'o' || c == 'x') && i + 1 < n && (c == 'o' ? isOctal(byteAt(text, i + 1)) : isHex(byteAt(text, i + 1))))) {
        // The whole run of digits, however long, then the range check.
        const int base = c == 'o' ? 8 : c == 'x' ? 16 : 10;
        std::size_t j = isDigit(c) ? i : i + 1;
        unsigned value = 0;
        bool tooBig = false;
        for (; j < n; ++j) {
            const unsigned char d = byteAt(text, j);
            if (base == 8 ? !isOctal(d) : base == 16 ? !isHex(d) : !isDigit(d)) break;
            value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digitValue(d));
            if (value > 255) {
                tooBig = true;
                // Clamping to 256 keeps value times 16 plus 15 in range however long the run, and
                // a run such as \1234 still fails.
                value = 256;  // keeps the product small
            }
        }
        if (tooBig) return failed;
        code = static_cast<int>(value);
        return j;
    }
    if (c >= 'A' && c <= 'Z') {
        std::size_t best = 0;
        // The longest matching name wins, so \SOH gives 1 rather than \SO followed by 'H'. Index
        // 33 stands for DEL, giving 127.
        for (int k = 0; k <= 33; ++k) {
            const char* name = k < 33 ? controlNames[k] : "DEL";
            const std::size_t len = std::strlen(name);
            if (len > best && text.substr(i, len) == name) {
                best = len;
                code = k < 33 ? k : 127;
            }
        }
        return best ? i + best : failed;
    }
    // A gap is a backslash, whitespace and a closing backslash. Whitespace with no closing
    // backslash fails.
    if (inString && isSpace(c)) {
        std::size_t j = i;
        while (j < n && isSpace(byteAt(text, j))) ++j;
        if (j < n && text[j] == '\\') {
            code = -1;
            return j + 1;
        }
    }
    return failed;
}

// A string literal from the quote at i: the offset after its closing quote,
// or `failed`. Appends its characters to value when given.
std::size_t lexString(std::string_view text, std::size_t i, bool& escapes, std::string* value) {
    const std::size_t n = text.size();
    std::size_t j = i + 1;
    while (j < n) {
        const char c = text[j];
        if (c == '"') return j + 1;
        if (c != '\\') {
            std::size_t k = j + 1;
            while (k < n && text[k] != '"' && text[k] != '\\') ++k;
            if (value) value->append(text.data() + j, k - j);
            j = k;
            continue;
        }
        // Tells the caller that the literal's value differs from its spelling between the quotes.
        escapes = true;
        int code = 0;
        // An escape that fails makes the whole literal fail.
        j = lexEscape(text, j + 1, true, code);
        if (j == failed) return failed;
        if (value && code >= 0) value->push_back(static_cast<char>(code));
    }
    return failed;
}

std::size_t lexChar(std::string_view text, std::size_t i, int& code) {
    const std::size_t n = text.size();
    std::size_t j = i + 1;
    if (j >= n) return failed;
    if (text[j] == '\\') {
        // Character literals reject \& and gaps.
        j = lexEscape(text, j + 1, false, code);
        if (j == failed) return failed;
    } else if (text[j] == '\'') {
        // "''" holds no character and fails.
        return failed;
    } else {
        code = byteAt(text, j);
        ++j;
    }
    return j < n && text[j] == '\'' ? j + 1 : failed;
}

// A number from the digit at i; sets the token's flags.
std::size_t lexNumber(std::string_view text, std::size_t i, std::uint8_t& flags) {
    const std::size_t n = text.size();
    // A prefix needs a digit of its base after it, so "0x" followed by 'g' lexes as "0" and then
    // the identifier "xg".
    if (text[i] == '0' && i + 2 < n) {
        const char x = text[i + 1];
        const bool hex = (x == 'x' || x == 'X') && isHex(byteAt(text, i + 2));
        const bool oct = (x == 'o' || x == 'O') && isOctal(byteAt(text, i + 2));
        if (hex || oct) {
            // Hex and octal tokens take no point or exponent.
            flags = hex ? tokenflag::hexadecimal : tokenflag::octal;
            std::size_t j = i + 2;
            while (j < n && (hex ? isHex(byteAt(text, j)) : isOctal(byteAt(text, j)))) ++j;
            return j;
        }
    }
    std::size_t j = i;
    while (j < n && isDigit(byteAt(text, j))) ++j;
    // A point needs a digit after it, so "1." is the number "1" followed by the symbol ".".
    if (j + 1 < n && text[j] == '.' && isDigit(byteAt(text, j + 1))) {
        flags |= tokenflag::point;
        j += 1;
        while (j < n && isDigit(byteAt(text, j))) ++j;
    }
    // "e" followed by no digits is left alone, so "2e" lexes as "2" and then the identifier "e".
    if (j < n && (text[j] == 'e' || text[j] == 'E')) {
        std::size_t k = j + 1;
        bool negative = false;
        if (k < n && (text[k] == '+' || text[k] == '-')) {
            negative = text[k] == '-';
            ++k;
        }
        if (k < n && isDigit(byteAt(text, k))) {
            flags |= tokenflag::exponent;
            if (negative) flags |= tokenflag::negativeExponent;
            while (k < n && isDigit(byteAt(text, k))) ++k;
            j = k;
        }
    }
    return j;
}

bool closes(char open, char close) {
    return (open == '(' && close == ')') || (open == '[' && close == ']') || (open == '{' && close == '}');
}

// --------------------------------------------------------- number values

// The float nearest to m x 2^shift (plus a little more when sticky), ties to
// even; m has its top bit at 60 or above whenever sticky is set.
float roundBinary(std::uint64_t m, int shift, bool sticky) {
    // Up to 24 significant bits fit a float exactly, so no rounding is needed.
    const int msb = 63 - std::countl_zero(m);
    if (msb <= 23) return std::ldexp(static_cast<float>(m), shift);
    const int drop = msb - 23;
    std::uint64_t mantissa = m >> drop;
    const std::uint64_t rest = m & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    // Rounds to nearest, ties to even, and a nonzero sticky tail breaks a tie upward. For m = 2^24
    // + 1, drop is 1 and rest equals half with an even mantissa, so the result is 2^24.
    if (rest > half || (rest == half && (sticky || (mantissa & 1u)))) ++mantissa;
    // Rounding up may carry to 2^24, which ldexp still represents exactly. Results past the float
    // range become infinity there.
    return std::ldexp(static_cast<float>(mantissa), drop + shift);
}

// Hexadecimal or octal digits as a float.
float binaryDigitsToFloat(std::string_view digits, int bitsPerDigit) {
    std::size_t i = 0;
    while (i < digits.size() && digits[i] == '0') ++i;
    digits.remove_prefix(i);
    if (digits.empty()) return 0.0f;
    // 2^128 and more is infinity; such a number has more than 129 bits.
    if (digits.size() > static_cast<std::size_t>(129 / bitsPerDigit + 1)) return std::numeric_limits<float>::infinity();
    // Keeps the first 15 hex or 21 octal digits, at most 60 or 63 bits, in m. Later digits only
    // add to the shift and the sticky flag.
    const std::size_t kept = std::min<std::size_t>(digits.size(), static_cast<std::size_t>(63 / bitsPerDigit));
    std::uint64_t m = 0;
    for (std::size_t k = 0; k < kept; ++k) m = (m << bitsPerDigit) | static_cast<std::uint64_t>(digitValue(byteAt(digits, k)));
    bool sticky = false;
    for (std::size_t k = kept; k < digits.size(); ++k) sticky = sticky || digits[k] != '0';
    return roundBinary(m, static_cast<int>((digits.size() - kept)) * bitsPerDigit, sticky);
}

// Parsed parts of a decimal token.
struct Decimal {
    // Both are views into the token's text, and either may be empty.
    std::string_view intDigits, fracDigits;
    std::int64_t exponent = 0;  // saturated at +-4e9
};

Decimal splitDecimal(std::string_view s) {
    Decimal d;
    std::size_t i = 0;
    while (i < s.size() && isDigit(byteAt(s, i))) ++i;
    d.intDigits = s.substr(0, i);
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        while (j < s.size() && isDigit(byteAt(s, j))) ++j;
        d.fracDigits = s.substr(i + 1, j - i - 1);
        i = j;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
        std::int64_t e = 0;
        // Clamping to 4e9 keeps e times 10 far from overflow for any number of exponent digits.
        for (; i < s.size(); ++i) e = std::min<std::int64_t>(e * 10 + (s[i] - '0'), 4'000'000'000);
        d.exponent = negative ? -e : e;
    }
    return d;
}

float decimalToFloat(std::string_view s) {
    // A short token is converted directly by from_chars, which rounds correctly. An out-of-range
    // or incomplete result falls through to the path below.
    if (s.size() <= 40) {
        float v = 0.0f;
        auto res = std::from_chars(s.data(), s.data() + s.size(), v);
        if (res.ec == std::errc{} && res.ptr == s.data() + s.size()) return v;
    }
    // Long tokens and results out of range: find the magnitude first, so that
    // far-out exponents and long runs of zeros cost no more than a scan.
    const Decimal d = splitDecimal(s);
    std::size_t lead = 0;
    while (lead < d.intDigits.size() && d.intDigits[lead] == '0') ++lead;
    std::int64_t magnitude = 0;  // the value lies in [10^magnitude, 10^(magnitude + 1))
    std::string digits;
    auto take = [&](std::string_view run) {
        for (char c : run) {
            // Up to 200 significant digits are kept. The first nonzero digit after them adds one
            // '1' and stops, which is enough to break a rounding tie upward.
            if (digits.size() < 200)
                digits.push_back(c);
            else if (c != '0') {
                digits.push_back('1');  // a sticky digit beyond what any float needs
                return false;
            }
        }
        return true;
    };
    if (lead < d.intDigits.size()) {
        // For "123.4e5": three integer digits give magnitude 3 - 1 + 5 = 7, and indeed 1.234e7
        // lies in [10^7, 10^8).
        magnitude = static_cast<std::int64_t>(d.intDigits.size() - lead) - 1 + d.exponent;
        // The fraction is taken only if the integer digits did not already hit the limit.
        if (take(d.intDigits.substr(lead))) take(d.fracDigits);
    } else {
        std::size_t f = 0;
        while (f < d.fracDigits.size() && d.fracDigits[f] == '0') ++f;
        // Only zeros, whatever the exponent, give 0.
        if (f == d.fracDigits.size()) return 0.0f;
        // For "0.00123": two leading zeros give magnitude -2 - 1 = -3, and 1.23e-3 lies in [10^-3,
        // 10^-2).
        magnitude = -static_cast<std::int64_t>(f) - 1 + d.exponent;
        take(d.fracDigits.substr(f));
    }
    // 10^39 and above is past the largest float. Below 10^-46 is under half the smallest
    // subnormal, so it rounds to zero.
    if (magnitude > 38) return std::numeric_limits<float>::infinity();
    if (magnitude < -46) return 0.0f;
    // The text is rebuilt as "0.<digits>e<magnitude + 1>", so "123.4e5" becomes "0.1234e8" and the
    // exponent stays small.
    digits.insert(0, "0.");
    digits.push_back('e');
    char e[24];
    digits.append(e, std::to_chars(e, e + sizeof e, magnitude + 1).ptr);
    float v = 0.0f;
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // Out of range between those bounds means overflow for a magnitude of 0 or more and underflow
    // otherwise.
    if (res.ec == std::errc::result_out_of_range) return magnitude >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return v;
}

}  // namespace

// ------------------------------------------------------------ printing

void showFloat(std::string& out, float x, int prec) { appendNumber(out, x, prec); }
void showDouble(std::string& out, double x, int prec) { appendNumber(out, x, prec); }

std::string showFloat(float x) {
    std::string out;
    // Precedence 0 never parenthesises, so a negative value prints as "-...".
    appendNumber(out, x, 0);
    return out;
}

std::string showDouble(double x) {
    std::string out;
    appendNumber(out, x, 0);
    return out;
}

void showInteger(std::string& out, std::int64_t n, int prec) {
    char buf[24];
    char* p = buf;
    const bool paren = n < 0 && prec > 6;
    if (paren) *p++ = '(';
    // One byte is reserved for ')'. The 20 characters of the most negative int64 still fit after
    // '('.
    p = std::to_chars(p, buf + sizeof buf - 1, n).ptr;
    if (paren) *p++ = ')';
    out.append(buf, static_cast<std::size_t>(p - buf));
}

void showBool(std::string& out, bool b) { out.append(b ? "True" : "False"); }

void showStringLiteral(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // A run of characters that print as themselves.
        std::size_t j = i;
        while (j < n && byteAt(s, j) >= 32 && byteAt(s, j) < 127 && s[j] != '"' && s[j] != '\\') ++j;
        out.append(s.data() + i, j - i);
        if (j == n) break;
        const unsigned char c = byteAt(s, j);
        const bool nextIsDigit = j + 1 < n && isDigit(byteAt(s, j + 1));
        out.push_back('\\');
        if (c == '"' || c == '\\') {
            out.push_back(static_cast<char>(c));
        } else if (c > 127) {
            char buf[4];
            // A byte above 127 is written as a decimal escape. "\&" follows when a digit comes
            // next, so that byte 200 before '5' does not read back as \2005.
            out.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(c)).ptr);
            if (nextIsDigit) out.append("\\&");
        } else if (c == 127) {
            out.append("DEL");
        } else if (c >= 7 && c <= 13) {
            // Codes 7 through 13 use the letter escapes, for example 10 as \n.
            out.push_back("abtnvfr"[c - 7]);
        } else {
            // Other control bytes use their names, 0 as \NUL.
            out.append(controlNames[c]);
            // \SO followed by 'H' would read back as \SOH, so "\&" separates them.
            if (c == 14 && j + 1 < n && s[j + 1] == 'H') out.append("\\&");
        }
        i = j + 1;
    }
    out.push_back('"');
}

std::string quoted(std::string_view s) {
    std::string out;
    showStringLiteral(out, s);
    return out;
}

// ---------------------------------------------------------------- tokens

namespace {

// Lexes the token after any whitespace from offset i; returns the offset
// after it. At the end of the text the token is End; a byte that starts no
// token gives an Invalid token to the end of the text.
std::size_t lexToken(std::string_view text, std::size_t i, Token& t) {
    const std::size_t n = text.size();
    while (i < n && isSpace(byteAt(text, i))) ++i;
    // Whatever follows, the token starts after the whitespace, with its end equal to its begin and
    // its kind End.
    t = Token{static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i), TokenKind::End, 0, 0};
    if (i == n) return n;
    const unsigned char c = byteAt(text, i);
    // Keeping the first byte lets punctuation be matched without rereading the text.
    t.first = static_cast<char>(c);
    std::size_t j = failed;
    // Whitespace cannot occur here, so a byte of class Other ends up Invalid.
    switch (classes.start[c]) {
        case Letter:
            j = i + 1;
            while (j < n && classes.identifierPart[byteAt(text, j)]) ++j;
            t.kind = TokenKind::Identifier;
            break;
        case Digit:
            j = lexNumber(text, i, t.flags);
            t.kind = TokenKind::Number;
            break;
        case Punct:
            j = i + 1;
            t.kind = TokenKind::Punctuation;
            break;
        case Sym:
            j = i + 1;
            while (j < n && classes.start[byteAt(text, j)] == Sym) ++j;
            t.kind = TokenKind::Symbol;
            break;
        case Quote: {
            bool escapes = false;
            j = lexString(text, i, escapes, nullptr);
            t.kind = TokenKind::String;
            // With no escapes, stringValue can take the text between the quotes as it is.
            if (escapes) t.flags = tokenflag::escapes;
            break;
        }
        case Apostrophe: {
            int code = 0;
            j = lexChar(text, i, code);
            t.kind = TokenKind::Char;
            break;
        }
        default: break;
    }
    // An Invalid token runs to the end of the text, so the next token lexed there is End.
    if (j == failed) {
        t.kind = TokenKind::Invalid;
        t.flags = 0;
        j = n;
    }
    t.end = static_cast<std::uint32_t>(j);
    return j;
}

}  // namespace

std::vector<Token> tokenize(std::string_view text, std::size_t from) {
    Reader in(text, from);
    std::vector<Token> tokens;
    for (;;) {
        // Called before peek so that a "(" is lexed ahead to its match and its flags are final
        // before the token is copied.
        in.atExtraParen();  // settles the flags of a "("
        tokens.push_back(in.peek());
        // The returned list always ends with the End token.
        if (tokens.back().kind == TokenKind::End) return tokens;
        in.skip();
    }
}

std::string stringValue(std::string_view text, const Token& token) {
    // With no escapes, the value is the text between the two quotes.
    if (!(token.flags & tokenflag::escapes)) return std::string(text.substr(token.begin + 1, token.end - token.begin - 2));
    std::string value;
    bool escapes = false;
    // The escaped form is lexed again, this time appending the characters it yields.
    lexString(text, token.begin, escapes, &value);
    return value;
}

char charValue(std::string_view text, const Token& token) {
    int code = 0;
    lexChar(text, token.begin, code);
    return static_cast<char>(code);
}

float floatValue(std::string_view text, const Token& token) {
    std::string_view s = text.substr(token.begin, token.end - token.begin);
    // Skips the two-character prefix, 0x or 0o, before the digits.
    if (token.flags & tokenflag::hexadecimal) return binaryDigitsToFloat(s.substr(2), 4);
    if (token.flags & tokenflag::octal) return binaryDigitsToFloat(s.substr(2), 3);
    return decimalToFloat(s);
}

std::optional<std::uint64_t> integerMagnitude(std::string_view text, const Token& token, std::uint64_t limit) {
    // Numbers with a point or a negative exponent are not integers, even when the value would be
    // whole.
    if (token.kind != TokenKind::Number || (token.flags & (tokenflag::point | tokenflag::negativeExponent)))
        return std::nullopt;
    std::string_view s = text.substr(token.begin, token.end - token.begin);
    std::uint64_t value = 0;
    if (token.flags & (tokenflag::hexadecimal | tokenflag::octal)) {
        const unsigned base = (token.flags & tokenflag::hexadecimal) ? 16 : 8;
        // The digits start after the two-character prefix.
        for (std::size_t k = 2; k < s.size(); ++k) {
            value = value * base + static_cast<unsigned>(digitValue(byteAt(s, k)));
            if (value > limit) return std::nullopt;
        }
        return value;
    }
    const Decimal d = splitDecimal(s);
    for (char c : d.intDigits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit) return std::nullopt;
    }
    // Zero is returned before the exponent loop, which could otherwise run billions of times.
    if (value == 0) return value;
    // The value is at least 1 here, so the limit check ends the loop within about 20 steps. "12e3"
    // gives 12000.
    for (std::int64_t e = 0; e < d.exponent; ++e) {
        if (value > limit / 10) return std::nullopt;
        value *= 10;
    }
    return value;
}

// ---------------------------------------------------------------- reader

Reader::Reader(std::string_view text, std::size_t from) : text_(text) {
    // An offset past the end is clamped, so lexing starts at the end and yields End.
    lexAt_ = lastEnd_ = std::min(from, text.size());
    // Offsets are stored in 32 bits, so a larger text reads as one Invalid token.
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
        buffer_.push_back(Token{0, 0, TokenKind::Invalid, 0, 0});
        lexAt_ = text.size();
    }
}

void Reader::lexMore() {
    if (lexedEnd_) return;
    Token t;
    lexAt_ = lexToken(text_, lexAt_, t);
    // The absolute number of this token, counted from the first one lexed; base_ is the number of
    // buffer_[0].
    const std::size_t number = base_ + buffer_.size();
    if (t.kind == TokenKind::Punctuation) {
        const char c = t.first;
        if (c == '(' || c == '[' || c == '{') {
            open_.push_back(Open{number, c});
        } else if (c == ',') {
            // Only a comma directly inside the innermost open bracket counts, so "(a, b)" is a
            // tuple but "([a, b])" is not.
            if (!open_.empty() && open_.back().bracket == '(')
                if (Token* p = buffered(open_.back().token)) p->flags |= tokenflag::tupleParen | tokenflag::resolved;
        } else if (c == ')' || c == ']' || c == '}') {
            // A closing bracket that does not match the innermost open one changes nothing.
            if (!open_.empty() && closes(open_.back().bracket, c)) {
                if (Token* p = buffered(open_.back().token)) p->flags |= tokenflag::resolved;
                open_.pop_back();
            }
        }
    } else if (t.kind == TokenKind::End) {
        // What is still open never closes.
        lexedEnd_ = true;
        // At the end, every bracket still open becomes resolved, so atExtraParen stops waiting on
        // it.
        for (const Open& o : open_)
            if (Token* p = buffered(o.token)) p->flags |= tokenflag::resolved;
        open_.clear();
    }
    buffer_.push_back(t);
}

void Reader::compact() {
    // Drops the tokens before next_, which must not be below base_.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(next_ - base_));
    base_ = next_;
}

bool Reader::atExtraParen() {
    const Token& t = peek();
    if (t.kind != TokenKind::Punctuation || t.first != '(') return false;
    // The index is kept rather than a reference, because lexMore may reallocate the buffer.
    const std::size_t at = next_ - base_;
    while (!(buffer_[at].flags & tokenflag::resolved) && !lexedEnd_) lexMore();
    // True when no comma was found directly inside: "(1)" gives true and "(1, 2)" gives false.
    return !(buffer_[at].flags & tokenflag::tupleParen);
}

bool Reader::identifier(std::string_view word) {
    const Token& t = peek();
    // Each of these three matches consumes the token only on success. A symbol must match the
    // whole run, so symbol("-") fails on "--".
    if (t.kind != TokenKind::Identifier || spelling(t) != word) return false;
    skip();
    return true;
}

bool Reader::punctuation(char c) {
    const Token& t = peek();
    if (t.kind != TokenKind::Punctuation || t.first != c) return false;
    skip();
    return true;
}

bool Reader::symbol(std::string_view s) {
    const Token& t = peek();
    if (t.kind != TokenKind::Symbol || spelling(t) != s) return false;
    skip();
    return true;
}

// ------------------------------------------------------ primitive forms

bool readFloat(Reader& in, int prec, float& value) {
    return parens(in, prec, [&](int) {
        // The minus is its own symbol token, so whitespace may come between it and the number.
        const bool negative = in.symbol("-");
        const Token& t = in.peek();
        float v = 0.0f;
        if (t.kind == TokenKind::Number) {
            // Hexadecimal and octal numbers are read as floats too.
            v = floatValue(in.text(), t);
        } else if (t.kind == TokenKind::Identifier && in.spelling(t) == "NaN") {
            v = std::numeric_limits<float>::quiet_NaN();
        } else if (t.kind == TokenKind::Identifier && in.spelling(t) == "Infinity") {
            v = std::numeric_limits<float>::infinity();
        } else {
            return false;
        }
        in.skip();
        value = negative ? -v : v;
        return true;
    });
}

bool readInt32(Reader& in, int prec, std::int32_t& value) {
    return parens(in, prec, [&](int) {
        const bool negative = in.symbol("-");
        // The negative side allows one more, so -2147483648 is accepted but 2147483648 is not.
        const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
        std::optional<std::uint64_t> m = integerMagnitude(in.text(), in.peek(), limit);
        if (!m) return false;
        in.skip();
        // Negating in 64 bits keeps 2^31 from overflowing before the narrowing.
        value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(*m)) : static_cast<std::int32_t>(*m);
        return true;
    });
}

bool readBool(Reader& in, int prec, bool& value) {
    static constexpr std::pair<std::string_view, bool> names[] = {{"False", false}, {"True", true}};
    return readName(in, prec, names, value);
}

bool readString(Reader& in, int prec, std::string& value) {
    return parens(in, prec, [&](int) {
        if (in.peek().kind == TokenKind::String) {
            value = stringValue(in.text(), in.peek());
            in.skip();
            return true;
        }
        // Otherwise the value is read as a list of character literals, each of which may stand in
        // parentheses.
        value.clear();
        return readSequence(in, 0, [&](Reader& r) {
            return parens(r, 0, [&](int) {
                if (r.peek().kind != TokenKind::Char) return false;
                value.push_back(charValue(r.text(), r.peek()));
                r.skip();
                return true;
            });
        });
    });
}

// --------------------------------------------------------- whole readings

bool onlyWhitespaceFrom(std::string_view text, std::size_t pos) {
    // True also when pos is at or past the end.
    for (std::size_t i = pos; i < text.size(); ++i)
        if (!isSpace(byteAt(text, i))) return false;
    return true;
}

void reportRefusal(Refusal refusal) {
    failure::errorReport(refusal == Refusal::Ambiguous ? ambiguousMessage : noReadingMessage);
}

}  // namespace textform
