// The printed text form of the program's values: one printer and one reader
// that every record's text form is written over (colours, pack records,
// parameter events, orbit frames, scenes and the scene store, waves, vectors).
//
// API
//   A type T has a form when Form<T> has
//       static void show(std::string& out, const T& value, int prec);
//       static bool read(Reader& in, int prec, T& value);
//   Forms exist here for float, std::int32_t, bool, std::string, std::vector
//   (lists), std::array, std::pair and std::tuple (tuples), std::map
//   ("fromList [...]"), std::optional ("Nothing", "Just x"), Vec2, Vec3,
//   Vec4 and Mat4.
//       show(out, v, prec)        appends v's text at precedence prec
//       shown(v, prec)            the same as a new string
//       read(in, prec, v)         reads v from the token stream: true, or false
//                                 with the stream's position unspecified
//       readPrefix<T>(text, pos, prec)
//                                 v and the offset just after its last token,
//                                 or none
//       readWhole<T>(text)        exactly one v followed only by whitespace, or
//                                 Refusal::NoReading / Refusal::Ambiguous
//       readWholeOrReport<T>(text)
//                                 the same with the refusals raised as error
//                                 reports (noReadingMessage, ambiguousMessage)
//   A new record is a few lines:
//       template <> struct textform::Form<Frame> : textform::RecordForm<Frame> {
//           static constexpr std::string_view name = "Frame";
//           static auto fields(auto& f) {
//               return std::tuple{textform::field("frame_pos", f.frame_pos),
//                                 textform::field("frame_len", f.frame_len)};
//           }
//       };
//   prints "Frame {frame_pos = Vec2 0.0 1.0, frame_len = 2.5}" (parenthesised
//   at precedence 11 or more) and reads it back. Positional constructors use
//   showApplication / readApplication ("Vec2 0.0 (-1.0)"), enumerations
//   showName / readName, tuples showTuple / readTuple, and any other reader
//   builds on the token stream Reader with parens() and readSequence().
//
// Precedence. Every printer and reader takes the precedence of its context:
// 0 at the top, for record fields, tuple components and list elements; 11
// (argumentPrecedence) for a constructor's arguments. Records print in
// parentheses at 11 or more and read unparenthesised only at 11 or less;
// constructor applications and the map form at 11 or more / 10 or less; a
// negative number is parenthesised above 6 and reads at any precedence.
// Every reader accepts its form inside any number of extra parentheses,
// inside which the precedence is 0 again.
//
// Tokens. Whitespace (codes 9 to 13, 32 and 160) may stand before any token.
// Identifiers: a letter or "_", then letters, digits, "_" and "'". The
// punctuation , ; ( ) [ ] { } and ` stands alone. Symbols: the longest run of
// ! @ # $ % & * + . / < = > ? \ ^ | : - ~ (so "=-" is one symbol, not "=").
// Numbers: digits with an optional fraction (a point between digits) and an
// optional exponent (e or E, optional sign, digits); 0x/0X with hexadecimal
// or 0o/0O with octal digits; the identifiers NaN and Infinity read as
// numbers. String literals "..." and character literals 'c' with the escapes
// \a \b \t \n \v \f \r \\ \" \', decimal \233, octal \o351, hexadecimal
// \xe9 (all at most 255; text is 8-bit), \^@ .. \^_, the ASCII control names
// \NUL .. \US, \SP and \DEL (longest name first, so \SOH is 1), and inside
// strings the empty escape \& and gaps of whitespace between two
// backslashes.
//
// Numbers read exactly: a decimal token is rounded to the nearest
// single-precision value (ties to even), hexadecimal and octal tokens the
// same; far out-of-range exponents and very long tokens give infinity or
// zero without big-number arithmetic. An integer is a number token without a
// point and without a negative exponent (2e0 is 2, 3e2 is 300, 2.0 is
// refused) whose value fits the field; any other value is refused, never
// wrapped.
//
// Nesting: a reading may hold at most maxNesting open brackets at any point;
// deeper text gives no reading.
//
// Deferred failures: a reader that finds a value it cannot build (an array
// index outside its bounds) defers the failure with Reader::defer and reads
// on; readPrefix and readWhole raise it only when they have a reading (for
// readWhole, one followed only by whitespace). A text that gives no reading
// therefore never raises it.
//
// Printing floats: the shortest digits that read back to the same value, of
// these the closest, the upper one when two are exactly equally close; fixed
// notation from 0.1 to below 10^7 ("0.5", "100.0"), otherwise
// "d.ddde<exp>" ("5.0e-2", "1.0e7"); "NaN", "Infinity", "-0.0".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "util/Vectors.hpp"

namespace textform {

inline constexpr int argumentPrecedence = 11;
inline constexpr int maxNesting = 1000;

// ------------------------------------------------------------- printing

// The number rules above; a negative value (negative zero and -Infinity
// included) is parenthesised when prec > 6.
void showFloat(std::string& out, float x, int prec);
void showDouble(std::string& out, double x, int prec);
std::string showFloat(float x);
std::string showDouble(double x);
// Decimal digits, "-" when negative, parenthesised when negative and prec > 6.
void showInteger(std::string& out, std::int64_t n, int prec);
void showBool(std::string& out, bool b);
// A double quote, every byte escaped as above (printable ASCII apart from "
// and \ as itself, \& where a decimal escape meets a digit or \SO meets an
// H), a double quote.
void showStringLiteral(std::string& out, std::string_view s);
std::string quoted(std::string_view s);

// ---------------------------------------------------------------- tokens

enum class TokenKind : std::uint8_t { End, Identifier, Punctuation, Symbol, Number, String, Char, Invalid };

namespace tokenflag {
inline constexpr std::uint8_t hexadecimal = 1;
inline constexpr std::uint8_t octal = 2;
inline constexpr std::uint8_t point = 4;             // a decimal with a fraction
inline constexpr std::uint8_t exponent = 8;          // a decimal with an exponent
inline constexpr std::uint8_t negativeExponent = 16;
inline constexpr std::uint8_t escapes = 32;          // a string literal with a backslash
inline constexpr std::uint8_t tupleParen = 64;       // a "(" whose group holds a top-level ","
inline constexpr std::uint8_t resolved = 128;        // a "(" whose tupleParen flag is final
}  // namespace tokenflag

// One token: bytes [begin, end) of the text. `first` is the first byte.
struct Token {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    TokenKind kind = TokenKind::End;
    std::uint8_t flags = 0;
    char first = 0;
};

// The tokens of text from offset `from`, closed by an End token at the end of
// the text. Lexing stops at the first byte that starts no token (an Invalid
// token to the end of the text), since no reading can pass it. A text longer
// than 2^32 - 1 bytes is one Invalid token.
std::vector<Token> tokenize(std::string_view text, std::size_t from = 0);

// The value of a string literal token (escapes resolved) and of a character
// literal token.
std::string stringValue(std::string_view text, const Token& token);
char charValue(std::string_view text, const Token& token);

// The value of a number token as a single-precision float, and its value as
// an integer when it is one (no point, no negative exponent) of at most limit.
float floatValue(std::string_view text, const Token& token);
std::optional<std::uint64_t> integerMagnitude(std::string_view text, const Token& token, std::uint64_t limit);

// Raises a failure (never returns).
using DeferredFailure = void (*)();

// The token stream of one text: a cursor that lexes on demand and keeps only
// the tokens it has not consumed yet, so that a reading runs in memory
// independent of the text's length (a "(" is looked ahead of only as far as
// its first top-level comma or its closing parenthesis). A token reference
// from peek() is valid until the next call on the Reader.
class Reader {
public:
    explicit Reader(std::string_view text, std::size_t from = 0);

    const Token& peek() {
        if (next_ == base_ + buffer_.size()) lexMore();
        return buffer_[next_ - base_];
    }
    std::string_view spelling(const Token& t) const { return text_.substr(t.begin, t.end - t.begin); }
    std::string_view text() const { return text_; }
    // Consumes the next token (none at the end).
    void skip() {
        const Token& t = peek();
        if (t.kind == TokenKind::End) return;
        lastEnd_ = t.end;
        ++next_;
        if (next_ - base_ >= 4096 && 2 * (next_ - base_) >= buffer_.size()) compact();
    }

    // Each consumes the next token and returns true when it is the one asked
    // for; otherwise it consumes nothing and returns false.
    bool identifier(std::string_view word);
    bool punctuation(char c);
    bool symbol(std::string_view s);

    // True when the next token is a "(" that opens no tuple: its group holds
    // no top-level comma.
    bool atExtraParen();

    // True when only whitespace is left.
    bool atEnd() { return peek().kind == TokenKind::End; }
    // The offset just after the last token consumed (the start offset before any).
    std::size_t offset() const { return lastEnd_; }

    // Opens one level of nesting; false (and nothing opened) beyond maxNesting.
    bool enter() {
        if (depth_ >= maxNesting) return false;
        ++depth_;
        return true;
    }
    void leave(int levels = 1) { depth_ -= levels; }

    // A failure found in a value already read (one that cannot be built),
    // held back until the whole reading has succeeded: a text that gives no
    // reading gives no message. The first one deferred is the one raised.
    void defer(DeferredFailure raise) {
        if (!deferred_) deferred_ = raise;
    }
    // Raises the deferred failure, if there is one.
    void raiseDeferred() const {
        if (deferred_) deferred_();
    }

private:
    struct Open {
        std::size_t token;  // its number in the stream
        char bracket;
    };
    void lexMore();
    void compact();
    Token* buffered(std::size_t token) { return token >= base_ ? &buffer_[token - base_] : nullptr; }

    std::string_view text_;
    std::vector<Token> buffer_;  // tokens base_, base_ + 1, ...
    std::size_t base_ = 0;
    std::size_t next_ = 0;       // the number of the next token
    std::size_t lexAt_ = 0;      // where lexing goes on
    bool lexedEnd_ = false;
    std::vector<Open> open_;     // the unclosed brackets lexed so far
    std::size_t lastEnd_ = 0;
    int depth_ = 0;
    DeferredFailure deferred_ = nullptr;
};

// One level of nesting for the lifetime of the guard; check ok.
struct Nest {
    explicit Nest(Reader& in) : in_(in), ok(in.enter()) {}
    ~Nest() {
        if (ok) in_.leave();
    }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

private:
    Reader& in_;

public:
    const bool ok;
};

// ---------------------------------------------------------------- forms

template <class T>
struct Form;

template <class T>
void show(std::string& out, const T& value, int prec = 0) {
    Form<T>::show(out, value, prec);
}

template <class T>
std::string shown(const T& value, int prec = 0) {
    std::string out;
    Form<T>::show(out, value, prec);
    return out;
}

template <class T>
bool read(Reader& in, int prec, T& value) {
    return Form<T>::read(in, prec, value);
}

// Runs body(p) inside any number of extra parentheses: p is prec without
// parentheses and 0 inside them. A "(" that opens a tuple's own group is
// left to the body.
template <class Body>
bool parens(Reader& in, int prec, Body&& body) {
    int opened = 0;
    while (in.atExtraParen()) {
        if (!in.enter()) {
            in.leave(opened);
            return false;
        }
        in.skip();
        ++opened;
    }
    bool ok = body(opened > 0 ? 0 : prec);
    for (int i = 0; ok && i < opened; ++i) ok = in.punctuation(')');
    in.leave(opened);
    return ok;
}

// "[", then "]" or elements separated by "," and closed by "]"; element(in)
// reads one element at precedence 0. The list may stand in parentheses.
template <class Element>
bool readSequence(Reader& in, int prec, Element&& element) {
    return parens(in, prec, [&](int) {
        if (!in.punctuation('[')) return false;
        Nest nest(in);
        if (!nest.ok) return false;
        if (in.punctuation(']')) return true;
        do {
            if (!element(in)) return false;
        } while (in.punctuation(','));
        return in.punctuation(']');
    });
}

template <class Range>
void showSequence(std::string& out, const Range& items) {
    out.push_back('[');
    bool first = true;
    for (const auto& item : items) {
        if (!first) out.push_back(',');
        first = false;
        show(out, item, 0);
    }
    out.push_back(']');
}

// Tuples: "(", the parts at precedence 0 separated by ",", ")".
template <class... T>
void showTuple(std::string& out, const T&... parts) {
    out.push_back('(');
    bool first = true;
    ((first ? void(first = false) : out.push_back(','), show(out, parts, 0)), ...);
    out.push_back(')');
}

template <class... T>
bool readTuple(Reader& in, int prec, T&... parts) {
    return parens(in, prec, [&](int) {
        if (!in.punctuation('(')) return false;
        Nest nest(in);
        if (!nest.ok) return false;
        bool first = true;
        bool ok = ((((first ? (first = false, true) : in.punctuation(',')) && read(in, 0, parts))) && ...);
        return ok && in.punctuation(')');
    });
}

// A record field: its label and (a reference to) its value.
template <class T>
struct Field {
    std::string_view label;
    T& value;
};
template <class T>
Field<T> field(std::string_view label, T& value) {
    return {label, value};
}

// "Name {label = value, label = value}" (values at precedence 0), in
// parentheses when prec >= 11.
template <class... T>
void showRecord(std::string& out, int prec, std::string_view name, const Field<T>&... fields) {
    if (prec >= argumentPrecedence) out.push_back('(');
    out.append(name);
    out.append(" {");
    bool first = true;
    ((first ? void(first = false) : void(out.append(", ")), out.append(fields.label), out.append(" = "),
      show(out, fields.value, 0)),
     ...);
    out.push_back('}');
    if (prec >= argumentPrecedence) out.push_back(')');
}

// Every field in order, by name, none left out; unparenthesised only at
// prec <= 11.
template <class... T>
bool readRecord(Reader& in, int prec, std::string_view name, const Field<T>&... fields) {
    return parens(in, prec, [&](int p) {
        if (p > argumentPrecedence || !in.identifier(name) || !in.punctuation('{')) return false;
        Nest nest(in);
        if (!nest.ok) return false;
        bool first = true;
        bool ok = (((first ? (first = false, true) : in.punctuation(',')) && in.identifier(fields.label) &&
                    in.symbol("=") && read(in, 0, fields.value)) &&
                   ...);
        return ok && in.punctuation('}');
    });
}

// The form of a record type T whose Form<T> names `name` and `fields(auto&)`.
template <class T>
struct RecordForm {
    static void show(std::string& out, const T& value, int prec) {
        std::apply([&](const auto&... f) { showRecord(out, prec, Form<T>::name, f...); }, Form<T>::fields(value));
    }
    static bool read(Reader& in, int prec, T& value) {
        return std::apply([&](const auto&... f) { return readRecord(in, prec, Form<T>::name, f...); },
                          Form<T>::fields(value));
    }
};

// A constructor applied to its arguments: "Name a b", the arguments at
// precedence 11, in parentheses when prec >= 11.
template <class... A>
void showApplication(std::string& out, int prec, std::string_view name, const A&... args) {
    bool paren = sizeof...(A) > 0 && prec >= argumentPrecedence;
    if (paren) out.push_back('(');
    out.append(name);
    ((out.push_back(' '), show(out, args, argumentPrecedence)), ...);
    if (paren) out.push_back(')');
}

// Unparenthesised only at prec <= 10 (a constructor without arguments at any
// precedence).
template <class... A>
bool readApplication(Reader& in, int prec, std::string_view name, A&... args) {
    return parens(in, prec, [&](int p) {
        if ((sizeof...(A) > 0 && p > argumentPrecedence - 1) || !in.identifier(name)) return false;
        return (read(in, argumentPrecedence, args) && ...);
    });
}

// Enumerations: a bare name, never parenthesised; read at any precedence.
template <class E, std::size_t N>
void showName(std::string& out, const std::pair<std::string_view, E> (&names)[N], E value) {
    for (const auto& [word, v] : names)
        if (v == value) {
            out.append(word);
            return;
        }
}
template <class E, std::size_t N>
bool readName(Reader& in, int prec, const std::pair<std::string_view, E> (&names)[N], E& value) {
    return parens(in, prec, [&](int) {
        for (const auto& [word, v] : names)
            if (in.identifier(word)) {
                value = v;
                return true;
            }
        return false;
    });
}

// ------------------------------------------------------- primitive forms

bool readFloat(Reader& in, int prec, float& value);
bool readInt32(Reader& in, int prec, std::int32_t& value);
bool readBool(Reader& in, int prec, bool& value);
// A string literal, or a list of character literals.
bool readString(Reader& in, int prec, std::string& value);

template <>
struct Form<float> {
    static void show(std::string& out, float x, int prec) { showFloat(out, x, prec); }
    static bool read(Reader& in, int prec, float& x) { return readFloat(in, prec, x); }
};
template <>
struct Form<std::int32_t> {
    static void show(std::string& out, std::int32_t n, int prec) { showInteger(out, n, prec); }
    static bool read(Reader& in, int prec, std::int32_t& n) { return readInt32(in, prec, n); }
};
template <>
struct Form<bool> {
    static void show(std::string& out, bool b, int) { showBool(out, b); }
    static bool read(Reader& in, int prec, bool& b) { return readBool(in, prec, b); }
};
template <>
struct Form<std::string> {
    static void show(std::string& out, const std::string& s, int) { showStringLiteral(out, s); }
    static bool read(Reader& in, int prec, std::string& s) { return readString(in, prec, s); }
};

template <class T>
struct Form<std::vector<T>> {
    static void show(std::string& out, const std::vector<T>& items, int) { showSequence(out, items); }
    static bool read(Reader& in, int prec, std::vector<T>& items) {
        items.clear();
        return readSequence(in, prec, [&](Reader& r) {
            T item{};
            if (!textform::read(r, 0, item)) return false;
            items.push_back(std::move(item));
            return true;
        });
    }
};

template <class T, std::size_t N>
struct Form<std::array<T, N>> {
    static void show(std::string& out, const std::array<T, N>& a, int) {
        std::apply([&](const auto&... parts) { showTuple(out, parts...); }, a);
    }
    static bool read(Reader& in, int prec, std::array<T, N>& a) {
        return std::apply([&](auto&... parts) { return readTuple(in, prec, parts...); }, a);
    }
};

template <class A, class B>
struct Form<std::pair<A, B>> {
    static void show(std::string& out, const std::pair<A, B>& p, int) { showTuple(out, p.first, p.second); }
    static bool read(Reader& in, int prec, std::pair<A, B>& p) { return readTuple(in, prec, p.first, p.second); }
};

template <class... T>
struct Form<std::tuple<T...>> {
    static void show(std::string& out, const std::tuple<T...>& t, int) {
        std::apply([&](const auto&... parts) { showTuple(out, parts...); }, t);
    }
    static bool read(Reader& in, int prec, std::tuple<T...>& t) {
        return std::apply([&](auto&... parts) { return readTuple(in, prec, parts...); }, t);
    }
};

// "fromList [(k,v),...]" in key order, parenthesised when prec > 10. Reading
// inserts the pairs in text order; a later pair of the same key wins.
template <class K, class V>
struct Form<std::map<K, V>> {
    static void show(std::string& out, const std::map<K, V>& m, int prec) {
        if (prec > argumentPrecedence - 1) out.push_back('(');
        out.append("fromList [");
        bool first = true;
        for (const auto& [k, v] : m) {
            if (!first) out.push_back(',');
            first = false;
            showTuple(out, k, v);
        }
        out.push_back(']');
        if (prec > argumentPrecedence - 1) out.push_back(')');
    }
    static bool read(Reader& in, int prec, std::map<K, V>& m) {
        m.clear();
        return parens(in, prec, [&](int p) {
            if (p > argumentPrecedence - 1 || !in.identifier("fromList")) return false;
            return readSequence(in, p, [&](Reader& r) {
                std::pair<K, V> entry{};
                if (!textform::read(r, 0, entry)) return false;
                m.insert_or_assign(std::move(entry.first), std::move(entry.second));
                return true;
            });
        });
    }
};

// "Nothing", or "Just x" with x at precedence 11 (parenthesised at 11 or more).
template <class T>
struct Form<std::optional<T>> {
    static void show(std::string& out, const std::optional<T>& o, int prec) {
        if (o)
            showApplication(out, prec, "Just", *o);
        else
            out.append("Nothing");
    }
    static bool read(Reader& in, int prec, std::optional<T>& o) {
        return parens(in, prec, [&](int p) {
            if (in.identifier("Nothing")) {
                o.reset();
                return true;
            }
            T value{};
            if (!readApplication(in, p, "Just", value)) return false;
            o = std::move(value);
            return true;
        });
    }
};

// "Vec2 x y", "Vec3 x y z", "Vec4 x y z w"; "Mat4" and its four rows (a Mat4
// m holds row i in m[i]) as Vec4 arguments.
template <>
struct Form<vectors::Vec2> {
    static void show(std::string& out, const vectors::Vec2& v, int prec) { showApplication(out, prec, "Vec2", v.x, v.y); }
    static bool read(Reader& in, int prec, vectors::Vec2& v) { return readApplication(in, prec, "Vec2", v.x, v.y); }
};
template <>
struct Form<vectors::Vec3> {
    static void show(std::string& out, const vectors::Vec3& v, int prec) {
        showApplication(out, prec, "Vec3", v.x, v.y, v.z);
    }
    static bool read(Reader& in, int prec, vectors::Vec3& v) {
        return readApplication(in, prec, "Vec3", v.x, v.y, v.z);
    }
};
template <>
struct Form<vectors::Vec4> {
    static void show(std::string& out, const vectors::Vec4& v, int prec) {
        showApplication(out, prec, "Vec4", v.x, v.y, v.z, v.w);
    }
    static bool read(Reader& in, int prec, vectors::Vec4& v) {
        return readApplication(in, prec, "Vec4", v.x, v.y, v.z, v.w);
    }
};
template <>
struct Form<vectors::Mat4> {
    static void show(std::string& out, const vectors::Mat4& m, int prec) {
        showApplication(out, prec, "Mat4", m[0], m[1], m[2], m[3]);
    }
    static bool read(Reader& in, int prec, vectors::Mat4& m) {
        return readApplication(in, prec, "Mat4", m[0], m[1], m[2], m[3]);
    }
};

// --------------------------------------------------------- whole readings

// A value read from the start of a text and the offset just after it.
template <class T>
struct Parsed {
    T value;
    std::size_t end = 0;
};

enum class Refusal { NoReading, Ambiguous };

inline constexpr const char* noReadingMessage = "read: no reading of the text";
inline constexpr const char* ambiguousMessage = "read: ambiguous reading of the text";

template <class T>
struct Whole {
    std::optional<T> value;
    Refusal refusal = Refusal::NoReading;  // why value is absent
};

// A reader in the style of Form<T>::read: bool(Reader&, int prec, T&).
template <class T, class ReadFn>
std::optional<Parsed<T>> readPrefix(std::string_view text, std::size_t pos, int prec, ReadFn&& reader) {
    Reader in(text, pos);
    T value{};
    if (!reader(in, prec, value)) return std::nullopt;
    in.raiseDeferred();
    return Parsed<T>{std::move(value), in.offset()};
}
template <class T>
std::optional<Parsed<T>> readPrefix(std::string_view text, std::size_t pos = 0, int prec = 0) {
    return readPrefix<T>(text, pos, prec, [](Reader& in, int p, T& v) { return read(in, p, v); });
}

// True when text from pos on is whitespace only.
bool onlyWhitespaceFrom(std::string_view text, std::size_t pos);

// Of every reading of a text (a reader that gives all of them), the one that
// ends where only whitespace follows: none is NoReading, more than one is
// Ambiguous.
template <class T>
Whole<T> wholeOf(std::string_view text, std::vector<Parsed<T>> readings) {
    Whole<T> whole;
    for (Parsed<T>& r : readings) {
        if (!onlyWhitespaceFrom(text, r.end)) continue;
        if (whole.value) {
            whole.value.reset();
            whole.refusal = Refusal::Ambiguous;
            return whole;
        }
        whole.value = std::move(r.value);
    }
    return whole;
}

template <class T, class ReadFn>
Whole<T> readWhole(std::string_view text, ReadFn&& reader) {
    Whole<T> whole;
    Reader in(text);
    T value{};
    if (reader(in, 0, value) && in.atEnd()) {
        in.raiseDeferred();
        whole.value = std::move(value);
    }
    return whole;
}
template <class T>
Whole<T> readWhole(std::string_view text) {
    return readWhole<T>(text, [](Reader& in, int p, T& v) { return read(in, p, v); });
}

// Raises the refusal of a whole reading as an error report.
[[noreturn]] void reportRefusal(Refusal refusal);

template <class T>
T valueOrReport(Whole<T>&& whole) {
    if (!whole.value) reportRefusal(whole.refusal);
    return std::move(*whole.value);
}
template <class T, class ReadFn>
T readWholeOrReport(std::string_view text, ReadFn&& reader) {
    return valueOrReport(readWhole<T>(text, reader));
}
template <class T>
T readWholeOrReport(std::string_view text) {
    return valueOrReport(readWhole<T>(text));
}

}  // namespace textform
