/*
 * Turns a text of filter coefficients, in one of several notations, into second-order stages, and
 * those stages into a design document. Read checks the text, chooses its notation from a copy with
 * the comments blanked, and hands the text itself to one reader, which cuts it into tokens,
 * evaluates the numbers through ValueReader and normalises the rows to a0 = 1. Problems are thrown
 * by Fail and become an error result in ImportCoefficients. Tokens, defines and declarations are
 * views into the caller's text, which has to outlive them. ImportedDesign then lays the stages
 * over a start-up document.
 */
#include "document/coefficient_import.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "core/bilinear.h"
#include "core/presets.h"
#include "document/number_literal.h"
#include "document/text_file.h"

namespace sonteva {

namespace {

// Carries a message from the place of a problem up to ImportCoefficients. It derives from no
// standard exception, so a handler for std::exception would let it pass. Two places catch it on
// the way: SosRows, which adds the position and throws again, and IntegerExpression::Evaluate,
// which takes it to mean "no constant".
struct ImportError {
    std::string message;
};

// The noreturn attribute lets functions such as ValueReader::Primary end in a failure without a
// return statement after it.
[[noreturn]] void Fail(const std::string& message) { throw ImportError{message}; }

constexpr int kMaxStages = kStageCount;
// Bounds the recursion in ValueReader and in IntegerExpression, so that a long run of '(' or a
// #define that names itself ends in a refusal and not in an exhausted stack.
constexpr int kMaxNesting = 32;  // parentheses in a value, #define names within names

// Shown by ReadNumberLines, the reader that gets whatever no other test in Read has claimed, when
// its first line with content begins with a word and is no known header.
const std::string kNoFormat =
    "the text matches no format this program reads: scipy/NumPy sos, np.savetxt or CSV rows, "
    "C arrays, CMSIS-DSP arrays, MATLAB SOS and G, biquad blocks, design documents and json "
    "exports";

// Unlike the <cctype> functions, these tests do not depend on the locale and accept a negative
// char, so the bytes of UTF-8 text can be passed to them directly.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsDigit(c) || IsIdentStart(c); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = Lower(c);
    return out;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Gives at least one line: "" yields one empty line, and "a\n" yields "a" and an empty one. A '\r'
// before the '\n' stays in the line, so callers that compare line ends trim first.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string Line(int line) { return "line " + std::to_string(line); }

std::string Values(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }

// A token as a message shows it: quoted, on one line, at most 40 characters.
std::string Quoted(std::string_view text) {
    // The text is cut before it is made into one line, so a token of any length costs no more than
    // its first 40 bytes.
    std::string shown = OneLineMessage(text.substr(0, 40));
    if (text.size() > 40) shown += "...";
    return "'" + shown + "'";
}

// --- Tokens -------------------------------------------------------------------------------

// How a text writes its comments: C (/* */ and //; '#' at the start of a line begins a
// preprocessor line) or the script languages (#, % and // to the end of the line).
enum class Style { C, Script };

// Punct is the catch-all: operators, brackets, a quote without a partner, and characters no other
// kind takes. End closes a token list, so a reader can look at the current token without first
// testing for the end.
enum class Kind { Number, Word, String, Punct, Directive, Newline, End };

// The text is a view into the source and not a copy. Code further down relies on this: it takes
// the addresses of two tokens and shows or evaluates everything written between them, blanks
// included.
struct Token {
    Kind kind;
    std::string_view text;
    int line;

    bool Is(std::string_view punct) const { return kind == Kind::Punct && text == punct; }
};

// Both the lexer, to judge the suffix, and the evaluators, to choose the base, take a number apart
// through ShapeOf, so the two cannot disagree on where the digits end.
struct NumberShape {
    bool hex = false;
    bool fraction = false;    // a point or an exponent: a floating literal
    std::string_view digits;  // without the suffix
    std::string_view suffix;
};

bool IsIntegerSuffix(std::string_view s) {
    // A 'u' may stand before or after the l's but is removed once: "10UL" leaves "l" and "10LLU"
    // leaves "ll", both accepted, while "10uu" leaves "u" and is not.
    std::string l = LowerText(s);
    if (!l.empty() && l.front() == 'u')
        l.erase(0, 1);
    else if (!l.empty() && l.back() == 'u')
        l.pop_back();
    return l.empty() || l == "l" || l == "ll";
}

// The parts of a number token as the lexer cut it.
NumberShape ShapeOf(std::string_view text) {
    NumberShape shape;
    std::size_t i = 0;
    if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // The hexadecimal digits take in e and f, so 0x1E has no exponent and 0x1F no suffix: both
        // are digits to the end.
        shape.hex = true;
        i = 2;
        while (i < text.size() && IsHexDigit(text[i])) ++i;
    } else {
        while (i < text.size() && (IsDigit(text[i]) || text[i] == '.')) {
            shape.fraction = shape.fraction || text[i] == '.';
            ++i;
        }
        if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
            shape.fraction = true;
            ++i;
            if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
            while (i < text.size() && IsDigit(text[i])) ++i;
        }
    }
    // For "0.5f" the digits are "0.5" and the suffix "f"; for "0x10UL" the digits keep their
    // prefix, "0x10", and the suffix is "UL". Those who evaluate hexadecimal digits skip the first
    // two characters.
    shape.digits = text.substr(0, i);
    shape.suffix = text.substr(i);
    return shape;
}

// The text as tokens, with a Newline token at each line end and an End token last. Throws on
// what no text of the style may hold: a comment left open, a number cut inside its exponent,
// a number run into letters.
std::vector<Token> Tokenise(std::string_view text, Style style, const std::string& source) {
    std::vector<Token> tokens;
    const std::size_t n = text.size();
    int line = 1;
    // Stays true across blanks and block comments, so a '#' after either still begins a
    // preprocessor line, as in C. Elsewhere on a line '#' becomes an ordinary Punct.
    bool lineStart = true;
    std::size_t i = 0;
    const auto skipToLineEnd = [&] {
        while (i < n && text[i] != '\n') ++i;
    };
    while (i < n) {
        const char c = text[i];
        if (c == '\n') {
            tokens.push_back({Kind::Newline, text.substr(i, 1), line});
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        const bool slashes = c == '/' && i + 1 < n && text[i + 1] == '/';
        if (style == Style::C && c == '/' && i + 1 < n && text[i + 1] == '*') {
            const std::size_t close = text.find("*/", i + 2);
            if (close == std::string_view::npos)
                Fail(source + ": " + Line(line) +
                     ": the comment opened here is not closed (cut short?)");
            // The lines inside the comment are counted so that later messages name the right line.
            // No Newline tokens are made for them; the users of the C style drop those tokens
            // anyway.
            line += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(i),
                                                text.begin() + static_cast<std::ptrdiff_t>(close),
                                                '\n'));
            i = close + 2;
            continue;
        }
        if (slashes || (style == Style::Script && (c == '#' || c == '%'))) {
            skipToLineEnd();
            continue;
        }
        if (style == Style::C && c == '#' && lineStart) {
            // A preprocessor line, up to its end or a comment on it.
            const std::size_t start = i;
            while (i < n && text[i] != '\n' &&
                   !(text[i] == '/' && i + 1 < n && (text[i + 1] == '/' || text[i + 1] == '*')))
                ++i;
            tokens.push_back({Kind::Directive, Trim(text.substr(start, i - start)), line});
            lineStart = false;
            continue;
        }
        lineStart = false;
        if (c == '"' || c == '\'') {
            // Looks for the closing quote on the same line, stepping over a backslash together
            // with the character after it, so an escaped quote does not end the string.
            std::size_t j = i + 1;
            while (j < n && text[j] != c && text[j] != '\n')
                j += text[j] == '\\' && j + 1 < n && text[j + 1] != '\n' ? 2 : 1;
            if (j < n && text[j] == c) {
                tokens.push_back({Kind::String, text.substr(i, j + 1 - i), line});
                i = j + 1;
                continue;
            }
            // A quote without a partner on its line becomes a single character, so the rest of the
            // line is still cut into tokens and a message can point at the quote.
            tokens.push_back({Kind::Punct, text.substr(i, 1), line});
            ++i;
            continue;
        }
        if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text[i + 1]))) {
            const std::size_t start = i;
            if (c == '0' && i + 1 < n && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
                i += 2;
                while (i < n && IsHexDigit(text[i])) ++i;
            } else {
                while (i < n && IsDigit(text[i])) ++i;
                if (i < n && text[i] == '.') {
                    ++i;
                    while (i < n && IsDigit(text[i])) ++i;
                }
                if (i < n && (text[i] == 'e' || text[i] == 'E')) {
                    // An exponent needs a digit after its optional sign. "0.5e-" is what a text
                    // cut off in the middle of a number looks like; reading it as 0.5 would
                    // silently change a coefficient.
                    std::size_t j = i + 1;
                    if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
                    if (j >= n || !IsDigit(text[j])) {
                        while (j < n && IsIdentChar(text[j])) ++j;
                        Fail(source + ": " + Line(line) + ": " +
                             Quoted(text.substr(start, j - start)) +
                             " is a number cut inside its exponent");
                    }
                    i = j;
                    while (i < n && IsDigit(text[i])) ++i;
                }
            }
            // Letters and points that touch the number are drawn into the same token. "12abc" is
            // thus refused as a whole and does not become the number 12 followed by a word.
            const std::size_t end = i;
            while (i < n && (IsIdentChar(text[i]) || text[i] == '.')) ++i;
            const std::string_view token = text.substr(start, i - start);
            const NumberShape shape = ShapeOf(token);
            // Suffixes belong to C alone, and the literal decides which: "0.5f" passes as a
            // floating literal, "5f" does not because it has neither point nor exponent, and "5UL"
            // passes as an integer.
            const bool suffixAllowed =
                shape.suffix.empty() ||
                (style == Style::C && shape.suffix.find('.') == std::string_view::npos &&
                 (shape.fraction ? LowerText(shape.suffix) == "f" || LowerText(shape.suffix) == "l"
                                 : IsIntegerSuffix(shape.suffix)));
            // The digits ended right after the two characters of the prefix: "0x" with nothing
            // behind it.
            if (end == start + 2 && shape.hex)
                Fail(source + ": " + Line(line) + ": " + Quoted(token) + " is not a number");
            if (!suffixAllowed) {
                // A point or a 'p' after hexadecimal digits, as in 0x1.8p3, is valid C and so gets
                // its own message, which tells the user what to write in its place.
                if (shape.hex &&
                    (shape.suffix.front() == '.' || Lower(shape.suffix.front()) == 'p'))
                    Fail(source + ": " + Line(line) + ": " + Quoted(token) +
                         ": hexadecimal floating constants are not read; write the value in "
                         "decimal");
                Fail(source + ": " + Line(line) + ": " + Quoted(token) + " is not a number");
            }
            tokens.push_back({Kind::Number, token, line});
            continue;
        }
        if (IsIdentStart(c)) {
            const std::size_t start = i;
            while (i < n && IsIdentChar(text[i])) ++i;
            tokens.push_back({Kind::Word, text.substr(start, i - start), line});
            continue;
        }
        // Anything else is one character; a UTF-8 sequence is kept whole for the message.
        std::size_t length = 1;
        const auto byte = static_cast<unsigned char>(c);
        // The lead byte tells the length of the sequence: from 0xF0 on four bytes, from 0xE0
        // three, from 0xC0 two. The length is then limited to what is left, so i does not run past
        // the end when the text stops inside a sequence.
        if (byte >= 0xC0) length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
        length = std::min(length, n - i);
        tokens.push_back({Kind::Punct, text.substr(i, length), line});
        i += length;
    }
    tokens.push_back({Kind::End, std::string_view(), line});
    return tokens;
}

// For notations in which a line end means no more than a blank. The tokens keep their line
// numbers, so messages are as exact as before.
std::vector<Token> WithoutNewlines(const std::vector<Token>& tokens) {
    std::vector<Token> out;
    out.reserve(tokens.size());
    for (const Token& t : tokens)
        if (t.kind != Kind::Newline) out.push_back(t);
    return out;
}

// --- Values -------------------------------------------------------------------------------

// How a text's type stores its values: double, float, or the integers of q31_t or q15_t.
struct ValueType {
    // The name appears in messages and, for C row arrays, becomes the element type of the import.
    // For the fixed-point types the precision stays Double, which holds their 32-bit integers
    // exactly.
    std::string name = "double";
    Precision precision = Precision::Double;
    int fixedBits = 0;  // 31 or 15 for the fixed-point types
    bool c = false;     // C's integer constants: a leading 0 makes them octal
};

const ValueType kDouble{};

// Reads the values of a text, with the reader's name for the messages.
class ValueReader {
public:
    ValueReader(const std::vector<Token>& tokens, std::string source, ValueType type = kDouble)
        : t_(tokens), source_(std::move(source)), type_(std::move(type)) {}

    const Token& Peek(std::size_t ahead = 0) const {
        // Looking beyond the list gives the End token again, so callers may peek one or more
        // tokens ahead without a bounds check.
        return t_[std::min(i_ + ahead, t_.size() - 1)];
    }
    const Token& Next() {
        const Token& token = Peek();
        // The position stops at End, and further calls return End again. A loop that calls Next
        // therefore needs its own test for the end, or it would not finish.
        if (i_ < t_.size() - 1) ++i_;
        last_ = &token;
        return token;
    }
    bool AtEnd() const { return Peek().kind == Kind::End; }
    std::size_t Position() const { return i_; }
    const std::string& Source() const { return source_; }

    [[noreturn]] void FailAt(const Token& at, const std::string& what) const {
        Fail(source_ + ": " + Line(at.line) + ": " + what);
    }

    // One value: signs, then a number or a parenthesised sum of values, as C and MATLAB
    // write them ("(-2147483647 - 1)").
    double Value() {
        const Token& first = Peek();
        // Sums are read inside parentheses only. In "1 -1.2" this call returns 1 and the next one
        // -1.2, which is how rows separated by blanks have to be read; taking the '-' as an
        // operator would merge two columns.
        const double v = Signed(0);
        if (type_.fixedBits > 0) {
            // The range is that of two's complement, one wider below zero: for 31 bits -2147483648
            // to 2147483647. It is tested after the signs and sums are applied, so "(-2147483647 -
            // 1)" passes as the lowest value.
            const double most = std::ldexp(1.0, type_.fixedBits);
            if (v < -most || v >= most) {
                // Both tokens are views into one text, so the span from the start of the first to
                // the end of the last shows the expression as it was written, not its evaluated
                // value.
                const char* end = last_->text.data() + last_->text.size();
                FailAt(first,
                       Quoted(std::string_view(first.text.data(),
                                               static_cast<std::size_t>(end - first.text.data()))) +
                           " is beyond the range of " + type_.name + " (" +
                           std::to_string(-static_cast<long long>(most)) + " to " +
                           std::to_string(static_cast<long long>(most) - 1) + ")");
            }
        }
        return v;
    }

private:
    // A non-finite value is recognised by its usual spellings in any case, so it gets a message
    // that says why it is refused. A null result means that the word is an ordinary one.
    static const char* NonFinite(std::string_view word) {
        const std::string l = LowerText(word);
        if (l == "nan") return "NaN";
        if (l == "inf" || l == "infinity" || l == "huge_val" || l == "huge_valf") return "infinite";
        return nullptr;
    }

    double Signed(int depth) {
        // Each '-' flips the sign and a '+' leaves it, so "- -1" is 1 and "-+1" is -1.
        bool negative = false;
        while (Peek().Is("-") || Peek().Is("+")) negative ^= Next().Is("-");
        const double v = Primary(depth);
        return negative ? -v : v;
    }

    double Primary(int depth) {
        const Token& t = Next();
        if (t.kind == Kind::Number) return Literal(t);
        if (t.Is("(")) {
            // The depth grows by one for each open parenthesis, as signs are taken in a loop and
            // cost no recursion. The failure points at the parenthesis that goes too far.
            if (depth >= kMaxNesting) FailAt(t, "values nested in more than 32 parentheses");
            double v = Signed(depth + 1);
            while (Peek().Is("+") || Peek().Is("-")) {
                const bool minus = Next().Is("-");
                const double w = Signed(depth + 1);
                // Each partial sum is rounded at once and not just the final one, because in a
                // float array the next addition starts from a value already held as float.
                v = Rounded(minus ? v - w : v + w, t);
            }
            if (!Peek().Is(")")) {
                // When the text has run out, the useful place to show is the '(' that was left
                // open; otherwise it is the token that stands where the ')' belongs.
                if (AtEnd()) FailAt(t, "the '(' opened here is not closed (cut short?)");
                FailAt(Peek(), Quoted(Peek().text) + " where ')' belongs");
            }
            Next();
            return v;
        }
        if (t.kind == Kind::Word) {
            if (const char* what = NonFinite(t.text))
                FailAt(t, Quoted(t.text) + " is " + what + ", which no coefficient may be");
        }
        if (t.kind == Kind::End)
            Fail(source_ + ": the text ends where a number belongs (cut short?)");
        if (t.kind == Kind::Newline) FailAt(t, "the line ends where a number belongs (cut short?)");
        FailAt(t, Quoted(t.text) + " where a number belongs");
    }

    // A sum of two values as the type holds it.
    double Rounded(double v, const Token& at) const {
        // The comparison is written as a negated <= so that a NaN fails it too. Values are tested
        // before the cast, since converting a double beyond the range of float is undefined
        // behaviour in C++.
        if (type_.precision == Precision::Float && type_.fixedBits == 0) {
            if (!(std::abs(v) <= std::numeric_limits<float>::max()))
                FailAt(at, "the value is beyond the range of float");
            return static_cast<float>(v);
        }
        if (!std::isfinite(v)) FailAt(at, "the value is not a finite number");
        return v;
    }

    double Literal(const Token& t) const {
        const NumberShape shape = ShapeOf(t.text);
        const std::string what = Quoted(t.text);
        // A fixed-point array holds raw integers that are scaled later. "0.5" in one would be
        // truncated by a C compiler, so it is refused here and not rounded.
        if (type_.fixedBits > 0 && shape.fraction)
            FailAt(t, what + " is not an integer, as a " + type_.name + " value must be");
        // Applies to C texts alone: there "010" is 8, while in the script notations it stays 10. A
        // lone "0" has one digit and takes the decimal path, with the same result.
        const bool octal = type_.c && !shape.hex && !shape.fraction && shape.digits.size() > 1 &&
                           shape.digits.front() == '0';
        if (shape.hex || octal) {
            const unsigned base = shape.hex ? 16 : 8;
            std::uint64_t v = 0;
            // Skips "0x" or the leading 0. For an octal literal an 8 or 9 is refused in the loop;
            // a hexadecimal one cannot fail there, as the lexer let hexadecimal digits through and
            // nothing else.
            for (char c : shape.digits.substr(shape.hex ? 2 : 1)) {
                const unsigned digit = IsDigit(c) ? static_cast<unsigned>(c - '0')
                                                  : static_cast<unsigned>(Lower(c) - 'a' + 10);
                if (digit >= base)
                    FailAt(t, what +
                                  " is not an octal number, which C makes of an integer with a "
                                  "leading 0");
                // Tested before the multiplication: while the top four bits are clear, v * 16 + 15
                // still fits into 64 bits, so v cannot wrap around unnoticed.
                if (v >> 60 != 0) FailAt(t, what + " is beyond 64 bits");
                v = v * base + digit;
            }
            if (type_.fixedBits > 0) {
                // As C stores a constant of the unsigned range in the signed type of its
                // width: 0xC0000000 as a q31_t is -2^30.
                const std::uint64_t width = std::uint64_t{1} << (type_.fixedBits + 1);
                if (v >= width)
                    FailAt(t, what + " is beyond the " + std::to_string(type_.fixedBits + 1) +
                                  " bits of " + type_.name);
                // For q15 the width is 65536: 0x7FFF stays 32767, 0x8000 becomes 32768 - 65536 =
                // -32768 and 0xFFFF becomes -1. Decimal literals do not wrap like this; one beyond
                // the signed range is refused in Value.
                const double signedValue = v >= width / 2
                                               ? static_cast<double>(v) - static_cast<double>(width)
                                               : static_cast<double>(v);
                return signedValue;
            }
            const double value = static_cast<double>(v);
            return type_.precision == Precision::Float ? static_cast<float>(value) : value;
        }
        // A float literal (suffix f) is a float wherever it stands.
        const Precision precision =
            LowerText(shape.suffix) == "f" ? Precision::Float : type_.precision;
        double value = 0;
        // ReadDecimal reports its problem as text, and the empty string stands for success. A text
        // with "beyond" in it is worded below as an overflow, so that word ties the two functions
        // together.
        const std::string problem = ReadDecimal(shape.digits, precision, value);
        if (!problem.empty()) {
            if (problem.find("beyond") != std::string::npos)
                FailAt(t, what + " is not a finite number: it " + problem);
            FailAt(t, what + " " + problem);
        }
        return value;
    }

    // Held by reference, and last_ points into the same list, so the tokens have to outlive the
    // reader and must not be changed while it runs.
    const std::vector<Token>& t_;
    std::size_t i_ = 0;
    const Token* last_ = nullptr;  // the token Next() gave last
    std::string source_;
    ValueType type_;
};

// --- Stages -------------------------------------------------------------------------------

std::array<double, 6> SubtractedStage(double b0, double b1, double b2, double a0, double a1,
                                      double a2, int stage) {
    // The result is {b0, b1, b2, 1, a1, a2} with a1 and a2 as in the denominator 1 + a1 z^-1 + a2
    // z^-2, so a recursion subtracts them. Callers whose source adds the feedback pass negated
    // values. The row 2, 4, 2, 2, -3, 1 becomes 1, 2, 1, 1, -1.5, 0.5.
    if (a0 == 0) Fail("stage " + std::to_string(stage) + ": a0 is 0, no recursion to divide by");
    std::array<double, 6> st{b0 / a0, b1 / a0, b2 / a0, 1, a1 / a0, a2 / a0};
    // A tiny a0 can push a finite coefficient to infinity in the division, so finiteness is tested
    // on the quotients and not on the inputs.
    for (double v : st)
        if (!std::isfinite(v))
            Fail("stage " + std::to_string(stage) + ": a coefficient is not a finite number");
    return st;
}

// Rows [b0 b1 b2 a0 a1 a2] of the scipy / MATLAB / C layout; `lines`, where known, the line
// each row starts on.
std::vector<std::array<double, 6>> SosRows(const std::vector<std::vector<double>>& rows,
                                           std::string_view source,
                                           const std::vector<int>& lines = {}) {
    std::vector<std::array<double, 6>> stages;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::vector<double>& r = rows[k];
        // The line is left out when the caller gave none for this row, so a shorter or empty list
        // of lines is allowed.
        const std::string at =
            std::string(source) + ": " + (k < lines.size() ? Line(lines[k]) + ": " : "");
        if (r.size() != 6)
            Fail(at + "row " + std::to_string(k + 1) + " holds " + Values(r.size()) +
                 ", not 6 (b0, b1, b2, a0, a1, a2)");
        // SubtractedStage knows the number of the stage but not where the text holds it, so its
        // message is caught and thrown again with the source and line in front.
        try {
            stages.push_back(
                SubtractedStage(r[0], r[1], r[2], r[3], r[4], r[5], static_cast<int>(k) + 1));
        } catch (const ImportError& e) {
            Fail(at + e.message);
        }
    }
    return stages;
}

// Stages of a reader that found more than a design holds: only their count is kept, for
// the message.
void KeepRowsOrCount(ImportedCoefficients& out, const std::vector<std::vector<double>>& rows,
                     const std::vector<int>& lines) {
    // The rows are not checked in this case: Read refuses the import by the size of stages, and
    // that is the more useful message than a fault in one of too many rows. The zero-filled stages
    // therefore do not leave Read.
    if (rows.size() > kMaxStages) {
        out.stages.resize(rows.size());
        return;
    }
    out.stages = SosRows(rows, out.source, lines);
}

// --- C -------------------------------------------------------------------------------------

// The #define lines of a C text: name -> replacement, with the line.
struct Define {
    std::string_view replacement;
    int line;
};
using Defines = std::map<std::string, Define, std::less<>>;

// The directive's name and the rest: "#  define X 1" -> "define", "X 1".
std::pair<std::string_view, std::string_view> DirectiveParts(std::string_view directive) {
    // Removes the '#', which the lexer guarantees as the first character of a directive. Trimming
    // again allows blanks between '#' and the name.
    directive.remove_prefix(1);
    directive = Trim(directive);
    std::size_t k = 0;
    while (k < directive.size() && IsIdentChar(directive[k])) ++k;
    return {directive.substr(0, k), Trim(directive.substr(k))};
}

// The defines of the text; refuses a text cut inside a #if, #ifdef or #ifndef.
Defines ReadDirectives(const std::vector<Token>& tokens, const std::string& source) {
    Defines defines;
    // Holds the conditionals not yet closed, innermost last, so the message can show the one that
    // is missing its #endif. The conditions themselves are not evaluated, and defines from both
    // branches are collected.
    std::vector<const Token*> open;
    for (const Token& t : tokens) {
        if (t.kind != Kind::Directive) continue;
        const auto [name, rest] = DirectiveParts(t.text);
        if (name == "if" || name == "ifdef" || name == "ifndef") open.push_back(&t);
        if (name == "endif" && !open.empty()) open.pop_back();
        if (name == "define") {
            std::size_t k = 0;
            while (k < rest.size() && IsIdentChar(rest[k])) ++k;
            // A parenthesis directly after the name makes a macro with parameters. In "#define N
            // (5)" a blank comes first, so N is kept with the replacement "(5)".
            if (k < rest.size() && rest[k] == '(') continue;  // a function-like macro
            // A later #define of the same name replaces the earlier one, so each name has a single
            // value for the whole text.
            defines[std::string(rest.substr(0, k))] = Define{Trim(rest.substr(k)), t.line};
        }
    }
    if (!open.empty())
        Fail(source + ": " + Line(open.back()->line) + ": " + Quoted(open.back()->text) +
             " is not closed by #endif (cut short?)");
    return defines;
}

// An integer constant expression of C as sizes and shifts are written: integers (decimal or
// hexadecimal, with suffixes), names of #defines, + - * / and parentheses. Nothing when it
// holds anything else, or a name the text does not define.
class IntegerExpression {
public:
    IntegerExpression(const Defines& defines, const std::string& source)
        : defines_(defines), source_(source) {}

    std::optional<long double> Evaluate(std::string_view text, int depth = 0) {
        // The depth is handed on from one replacement to the next. "#define N N" therefore comes
        // to an end here, with no value, after a bounded number of rounds.
        if (depth > kMaxNesting) return std::nullopt;
        std::vector<Token> tokens;
        // A failure of the lexer means here that the text is no constant, not that the import is
        // bad: the caller decides whether an unknown size or shift matters.
        try {
            tokens = WithoutNewlines(Tokenise(text, Style::C, source_));
        } catch (const ImportError&) {
            return std::nullopt;
        }
        std::size_t i = 0;
        const std::optional<long double> v = Sum(tokens, i, depth);
        // The whole text has to be used up. In "1 << 3" Sum returns 1 and stops at '<', and
        // without this test the size would be taken as 1.
        if (!v || tokens[i].kind != Kind::End) return std::nullopt;
        return v;
    }

private:
    std::optional<long double> Sum(const std::vector<Token>& t, std::size_t& i, int depth) {
        std::optional<long double> v = Product(t, i, depth);
        // Reading t[i] needs no bounds check in these three functions: the list ends in an End
        // token, and they step past a token only after it has proved to be something else.
        while (v && (t[i].Is("+") || t[i].Is("-"))) {
            const bool minus = t[i++].Is("-");
            const std::optional<long double> w = Product(t, i, depth);
            if (!w) return std::nullopt;
            v = minus ? *v - *w : *v + *w;
        }
        return v;
    }
    std::optional<long double> Product(const std::vector<Token>& t, std::size_t& i, int depth) {
        std::optional<long double> v = Unary(t, i, depth);
        while (v && (t[i].Is("*") || t[i].Is("/"))) {
            const bool divide = t[i++].Is("/");
            const std::optional<long double> w = Unary(t, i, depth);
            if (!w || (divide && *w == 0)) return std::nullopt;
            // C divides integers towards zero, so 7 / 2 gives 3 and -7 / 2 gives -3. As just whole
            // numbers enter, and quotients are truncated, the results stay whole. A division by
            // zero has already been turned into "no value".
            v = divide ? std::trunc(*v / *w) : *v * *w;
        }
        return v;
    }
    std::optional<long double> Unary(const std::vector<Token>& t, std::size_t& i, int depth) {
        // Here signs do cost recursion, unlike in ValueReader, so a long run of them is bounded by
        // the same depth as the parentheses.
        if (depth > kMaxNesting) return std::nullopt;
        if (t[i].Is("-") || t[i].Is("+")) {
            const bool minus = t[i++].Is("-");
            const std::optional<long double> v = Unary(t, i, depth + 1);
            if (!v) return std::nullopt;
            return minus ? -*v : *v;
        }
        if (t[i].Is("(")) {
            ++i;
            const std::optional<long double> v = Sum(t, i, depth + 1);
            if (!v || !t[i].Is(")")) return std::nullopt;
            ++i;
            return v;
        }
        if (t[i].kind == Kind::Number) {
            const NumberShape shape = ShapeOf(t[i++].text);
            // A size or a shift written with a point or an exponent is no integer constant, so the
            // whole expression has no value.
            if (shape.fraction) return std::nullopt;
            long double v = 0;
            if (shape.hex) {
                for (char c : shape.digits.substr(2))
                    v = v * 16 + (IsDigit(c) ? c - '0' : Lower(c) - 'a' + 10);
            } else {
                for (char c : shape.digits) v = v * 10 + (c - '0');
            }
            return v;
        }
        if (t[i].kind == Kind::Word) {
            // The transparent comparison of the map allows this lookup with a view into the text,
            // without building a string.
            const auto it = defines_.find(t[i++].text);
            // Names within names are looked up a bounded number of times.
            if (it == defines_.end() || --budget_ < 0) return std::nullopt;
            return Evaluate(it->second.replacement, depth + 1);
        }
        return std::nullopt;
    }

    const Defines& defines_;
    const std::string& source_;
    // The depth alone would not be enough: twenty names, each defined as the next one added to
    // itself, stay within the depth and yet ask for about a million lookups. The budget is shared
    // by all calls on one object and is not refilled.
    int budget_ = 1000;
};

// A declaration with an initialiser at the outermost level of C text:
// "static const q31_t name[5 * N] = {".
struct Declaration {
    // All the words before the name, in order and without a judgement on which is the type:
    // HasWord searches them, so "static const" or an attribute in front does no harm.
    std::vector<std::string_view> words;  // the type and its qualifiers
    std::string_view name;
    std::vector<std::string_view> sizes;  // the text inside each [ ], in order
    std::size_t open = 0;                 // the index of the initialiser's '{'
    int line = 0;
};

// The declarations with an initialiser, in the order of the text, at any depth (an array
// inside a function included).
std::vector<Declaration> Declarations(const std::vector<Token>& t) {
    std::vector<Declaration> found;
    // Moves on behind each ';', '}', preprocessor line and '{'. The last makes the first statement
    // of a function body start cleanly, which is how arrays declared inside functions are found.
    std::size_t statement = 0;  // the first token of the current statement
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Token& tok = t[i];
        if (tok.kind == Kind::Directive || tok.Is(";") || tok.Is("}")) {
            statement = i + 1;
            continue;
        }
        if (!tok.Is("{")) continue;
        // Sets an initialiser apart from the brace of a function, struct or block, which has no
        // '=' before it. Those are entered and searched, not skipped.
        if (i > statement && t[i - 1].Is("=")) {
            Declaration d;
            d.open = i;
            d.line = tok.line;
            // name [size]... = {
            std::size_t k = i - 1;
            // Walks backwards from the '='. In "const q31_t c[10] = {" the tokens are const 0,
            // q31_t 1, c 2, [ 3, 10 4, ] 5, = 6: k starts at 6, sees the ']' and drops to 3, so
            // the name is token 2 and the words are tokens 0 and 1.
            std::vector<std::string_view> sizes;
            while (k > statement && t[k - 1].Is("]")) {
                std::size_t m = k - 1;  // back to the matching '['
                while (m > statement && !t[m].Is("[")) --m;
                if (!t[m].Is("[")) break;
                // Takes the raw text between the two brackets, since an expression like "5 * N"
                // spans several tokens. It is evaluated later, in DeclaredSizes, when the defines
                // are at hand.
                const char* from = t[m].text.data() + 1;
                const char* to = t[k - 1].text.data();
                // The brackets are met from right to left, so inserting at the front restores the
                // order of the text: [2][6] gives the sizes "2" and "6".
                sizes.insert(sizes.begin(),
                             std::string_view(from, static_cast<std::size_t>(to - from)));
                k = m;
            }
            if (k > statement && t[k - 1].kind == Kind::Word) {
                d.name = t[k - 1].text;
                d.sizes = std::move(sizes);
                for (std::size_t w = statement; w + 1 < k; ++w)
                    if (t[w].kind == Kind::Word) d.words.push_back(t[w].text);
            }
            // The declaration is recorded even if no name was found before the '='; its name is
            // then empty and messages speak of "the array".
            found.push_back(std::move(d));
            // The initialiser's own braces start no statement.
            int depth = 0;
            // Runs to the brace that closes the initialiser, leaving i on it. Without this the
            // inner braces would shift the start of the next statement. If the text is cut short
            // the loop stops at End, and ReadInitialiser reports the open brace.
            for (; i < t.size() && t[i].kind != Kind::End; ++i) {
                depth += t[i].Is("{") ? 1 : t[i].Is("}") ? -1 : 0;
                if (depth == 0) break;
            }
        }
        statement = i + 1;
    }
    return found;
}

// The values of a C initialiser from its '{' on, in the order of the text, flattened but for
// the groups of the first level below it (the rows of a two-dimensional array), and the
// position after its ';'.
struct Initialiser {
    // Filled together with rows: a value inside row braces goes into both lists, so the declared
    // total can be compared even when the array is two-dimensional.
    std::vector<double> values;             // all of them, in order
    std::vector<std::vector<double>> rows;  // the braced groups, when there are any
    std::vector<int> rowLines;              // the line of each group's '{'
    bool grouped = false;
};

Initialiser ReadInitialiser(ValueReader& r, const Declaration& d) {
    Initialiser init;
    const std::string name = d.name.empty() ? std::string("the array") : Quoted(d.name);
    // The reader stands on the '{'.
    std::vector<const Token*> opened{&r.Next()};
    // Together with the braces on the stack this is the whole grammar. A '}' is accepted in either
    // state, so the trailing comma in "{1, 2,}" is allowed, as C allows it.
    bool expectValue = true;  // after '{' or ','
    bool ungrouped = false;
    while (!opened.empty()) {
        const Token& t = r.Peek();
        if (t.kind == Kind::End)
            r.FailAt(*opened.back(), "the '{' opened here is not closed (cut short?)");
        if (t.kind == Kind::Directive)
            r.FailAt(t, Quoted(t.text) + " inside the initialiser of " + name);
        if (t.Is("{")) {
            if (!expectValue) r.FailAt(t, "'{' where ',' or '}' belongs");
            // Three braces may be open at once: the array, a row, and one more level inside a row,
            // whose values are added to that same row.
            if (opened.size() >= 3) r.FailAt(t, "braces nested deeper than the rows of an array");
            if (opened.size() == 1) {
                // Refuses a mix such as "{1, 2, {3, 4}}". With the reverse test below, an array is
                // either a plain list or a list of braced rows, so the meaning of rows is clear to
                // the caller.
                if (ungrouped) r.FailAt(t, "'{' after values outside braces; each row is braced");
                init.grouped = true;
                init.rows.emplace_back();
                init.rowLines.push_back(t.line);
            }
            opened.push_back(&r.Next());
            continue;
        }
        if (t.Is("}")) {
            r.Next();
            opened.pop_back();
            // After a closed group a ',' or another '}' has to follow, so "{1, 2} {3, 4}" without
            // the comma is refused at the second '{'.
            expectValue = false;
            continue;
        }
        if (t.Is(",")) {
            if (expectValue) r.FailAt(t, "',' where a value belongs");
            r.Next();
            expectValue = true;
            continue;
        }
        if (!expectValue) r.FailAt(t, Quoted(t.text) + " where ',' or '}' belongs");
        // Reads one element, which can be several tokens, such as a sign or a parenthesised sum. A
        // word that is no number fails inside the call, with its line.
        const double v = r.Value();
        if (opened.size() == 1) {
            if (init.grouped) r.FailAt(t, "a value outside the braces of the rows");
            ungrouped = true;
        } else {
            init.rows.back().push_back(v);
        }
        init.values.push_back(v);
        expectValue = false;
    }
    const Token& after = r.Peek();
    // Braces on their own may simply end with the text. A declaration has to reach its ';',
    // because a text that lacks it may have been cut.
    if (d.name.empty() && after.kind == Kind::End) return init;  // braces without a declaration
    if (!after.Is(";")) {
        if (after.kind == Kind::End)
            Fail(r.Source() + ": the initialiser of " + name + " ends without ';' (cut short?)");
        r.FailAt(after,
                 Quoted(after.text) + " after the initialiser of " + name + ", where ';' belongs");
    }
    r.Next();
    return init;
}

// "[5 * N]" as the message shows it.
std::string SizesText(const Declaration& d) {
    std::string text;
    for (std::string_view s : d.sizes) text += "[" + std::string(Trim(s)) + "]";
    return text;
}

// The declared count of each dimension, where the text states it (nothing for "[]" or a name
// defined elsewhere).
std::vector<std::optional<long double>> DeclaredSizes(const Declaration& d, const Defines& defines,
                                                      const std::string& source) {
    // One evaluator serves all dimensions of the array, so they share its budget of lookups. A
    // dimension that cannot be evaluated is passed on as unknown and is not an error.
    IntegerExpression expression(defines, source);
    std::vector<std::optional<long double>> sizes;
    for (std::string_view s : d.sizes)
        sizes.push_back(Trim(s).empty() ? std::nullopt : expression.Evaluate(s));
    return sizes;
}

// The C tokens of the text, its defines, and the reader's position at the initialiser.
struct CText {
    // The declarations refer to these tokens by index, so a reader must be built on this same list
    // for Declaration::open to point at the right brace.
    std::vector<Token> tokens;
    Defines defines;
    std::vector<Declaration> declarations;
};

CText ReadC(std::string_view text, const std::string& source) {
    CText c;
    // The order matters: the newlines are dropped before the declarations are searched, so that
    // their indexes fit the list the reader walks.
    c.tokens = WithoutNewlines(Tokenise(text, Style::C, source));
    c.defines = ReadDirectives(c.tokens, source);
    c.declarations = Declarations(c.tokens);
    return c;
}

bool HasWord(const Declaration& d, std::string_view word) {
    return std::find(d.words.begin(), d.words.end(), word) != d.words.end();
}

// --- CMSIS-DSP -----------------------------------------------------------------------------
// Layout and scaling as the CMSIS-DSP documentation of the biquad cascades states
// (https://arm-software.github.io/CMSIS-DSP/latest/group__BiquadCascadeDF1.html): pCoeffs
// holds {b10, b11, b12, a11, a12, b20, ...} with the feedback coefficients added,
// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] + a1 y[n-1] + a2 y[n-2]; the q15 cascade takes
// {b10, 0, b11, b12, a11, a12, ...}; fixed-point coefficients are scaled down by 2^postShift and
// the accumulator shifted left by postShift.

// int32_t: the Q1.31 coefficients of this program's error-feedback kernels (c-q15-ef,
// c-q31-ef), in the CMSIS layout with a stated postShift.
constexpr std::array<std::string_view, 4> kCmsisTypes = {"q15_t", "q31_t", "float32_t", "int32_t"};

// Any name that contains the word counts, in either spelling and any case, so FILTER_POST_SHIFT
// and postShift are both found.
bool NamesPostShift(std::string_view name) {
    const std::string l = LowerText(name);
    return l.find("postshift") != std::string::npos || l.find("post_shift") != std::string::npos;
}

struct StatedShift {
    long double value;
    int line;
};

// The postShifts the text states: "#define ..._POST_SHIFT 1", "postShift = 1", or the last
// argument of an arm_biquad_..._init_q31 / _q15 call written as a constant. A statement whose
// value is no whole number is refused by name.
std::vector<StatedShift> StatedPostShifts(const CText& c, const std::string& source) {
    std::vector<StatedShift> stated;
    IntegerExpression expression(c.defines, source);
    // The defines come first and in the order of their names, then the code in the order of the
    // text. ReadCmsis demands that all statements agree, so the order shows up in its messages but
    // not in the result.
    for (const auto& [name, define] : c.defines) {
        if (!NamesPostShift(name)) continue;
        const std::optional<long double> v = expression.Evaluate(define.replacement);
        if (!v)
            Fail(source + ": " + Line(define.line) + ": #define " + name + " " +
                 Quoted(define.replacement) + " is not a whole number");
        stated.push_back({*v, define.line});
    }
    const std::vector<Token>& t = c.tokens;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].kind != Kind::Word) continue;
        if (NamesPostShift(t[i].text) && t[i + 1].Is("=")) {
            std::size_t k = i + 2;
            // The lexer cuts "==" into two '=' tokens, so a second one here marks a comparison,
            // which states no value.
            if (t[k].Is("=")) continue;  // a comparison
            const char* from = t[k].text.data();
            // Collects everything up to the end of the assignment, initialiser or argument, so
            // that an expression or a defined name can be evaluated as a whole.
            while (t[k].kind != Kind::End && !t[k].Is(";") && !t[k].Is(",") && !t[k].Is(")") &&
                   !t[k].Is("}"))
                ++k;
            if (k == i + 2)
                Fail(source + ": " + Line(t[i].line) + ": " + std::string(t[i].text) +
                     " = has no value (cut short?)");
            const std::string_view text(
                from, static_cast<std::size_t>(t[k - 1].text.data() + t[k - 1].text.size() - from));
            const std::optional<long double> v = expression.Evaluate(text);
            if (!v)
                Fail(source + ": " + Line(t[i].line) + ": " + std::string(t[i].text) + " = " +
                     Quoted(text) + " is not a whole number");
            stated.push_back({*v, t[i].line});
        }
        const std::string l = LowerText(t[i].text);
        if (l.rfind("arm_", 0) == 0 &&
            (l.find("_init_q31") != std::string::npos ||
             l.find("_init_q15") != std::string::npos) &&
            t[i + 1].Is("(")) {
            std::size_t k = i + 2;
            // Remembers the last comma outside inner parentheses. In
            // "arm_biquad_cascade_df1_init_q31(&S, 2, c, state, 1)" it is the one before "1"; the
            // commas of a nested call such as f(a, b) are passed over.
            std::size_t lastComma = 0;
            int depth = 0;
            while (t[k].kind != Kind::End && !(depth == 0 && t[k].Is(")"))) {
                if (t[k].Is("(")) ++depth;
                if (t[k].Is(")")) --depth;
                if (depth == 0 && t[k].Is(",")) lastComma = k;
                ++k;
            }
            // Passed over are calls that are not closed, that have a single argument, or whose
            // last argument is empty. Index 0 can stand for "no comma", as the search starts at
            // token 2 or later.
            if (t[k].kind == Kind::End || lastComma == 0 || lastComma + 1 == k) continue;
            const char* from = t[lastComma + 1].text.data();
            const std::string_view text(
                from, static_cast<std::size_t>(t[k - 1].text.data() + t[k - 1].text.size() - from));
            // A variable of the program: the text does not state it.
            if (const std::optional<long double> v = expression.Evaluate(text))
                stated.push_back({*v, t[i].line});
        }
    }
    return stated;
}

std::string ShiftText(long double v) {
    // The limit keeps the cast within the range of long long. A larger number can come out of a
    // declared size such as 9999999999 * 9999999999 and still has to appear in a message.
    if (std::abs(v) < 1e18L) return std::to_string(static_cast<long long>(v));
    return "beyond 10^18";
}

ImportedCoefficients ReadCmsis(std::string_view text, const std::string& typeName,
                               const ImportOptions& options) {
    ImportedCoefficients out;
    out.format = ImportFormat::Cmsis;
    out.source = typeName == "int32_t" ? "Q1.31 int32_t array (error-feedback kernel)"
                                       : "CMSIS-DSP " + typeName + " array";
    out.elementType = typeName;
    const CText c = ReadC(text, out.source);
    // CmsisType saw the type followed by brackets and a brace in the raw text; here the
    // declaration is sought among the parsed ones, so a match there does not guarantee one here.
    const auto d = std::find_if(c.declarations.begin(), c.declarations.end(),
                                [&](const Declaration& x) { return HasWord(x, typeName); });
    if (d == c.declarations.end()) Fail(out.source + ": no initialiser { ... } after " + typeName);
    const bool q15 = typeName == "q15_t";
    ValueType type;
    type.name = typeName;
    type.c = true;
    if (typeName == "float32_t")
        type.precision = Precision::Float;
    else
        type.fixedBits = q15 ? 15 : 31;
    const bool fixed = type.fixedBits > 0;
    // A q15 stage has a sixth value, the zero after b0.
    const std::size_t perStage = q15 ? 6 : 5;

    ValueReader r(c.tokens, out.source, type);
    while (r.Position() < d->open) r.Next();
    const Initialiser init = ReadInitialiser(r, *d);
    const std::vector<double>& values = init.values;

    const std::vector<std::optional<long double>> sizes = DeclaredSizes(*d, c.defines, out.source);
    // The dimensions are multiplied, so q31_t c[2][5] declares 10 values. If one of them is
    // unknown the comparison is left out, as the product would mean nothing.
    long double declared = 1;
    bool known = !sizes.empty();
    for (const auto& s : sizes) {
        if (!s)
            known = false;
        else
            declared *= *s;
    }
    // Tested before the division into stages: an array declared with 10 values that holds 7 is
    // then reported with both counts, which points to a cut text.
    if (known && declared != static_cast<long double>(values.size()))
        Fail(out.source + ": " + Line(d->line) + ": " + Quoted(d->name) + SizesText(*d) +
             " declares " + ShiftText(declared) + " values and holds " +
             std::to_string(values.size()) + (declared > values.size() ? " (cut short?)" : ""));
    if (values.empty() || values.size() % perStage != 0)
        Fail(out.source + ": " + std::to_string(values.size()) + " values, not a multiple of " +
             std::to_string(perStage) +
             (q15 ? " ({b0, 0, b1, b2, a1, a2} per stage)" : " ({b0, b1, b2, a1, a2} per stage)"));
    double scale = 1;
    if (fixed) {
        const std::vector<StatedShift> stated = StatedPostShifts(c, out.source);
        // Two statements that differ would give two different filters, so neither is preferred and
        // the message shows both with their lines.
        for (const StatedShift& s : stated)
            if (s.value != stated.front().value)
                Fail(out.source + ": the text states postShift " + ShiftText(stated.front().value) +
                     " (" + Line(stated.front().line) + ") and " + ShiftText(s.value) + " (" +
                     Line(s.line) + ")");
        // The range is checked on the long double, before the cast to int below, where a value too
        // large for int would be undefined.
        if (!stated.empty() && (stated.front().value < 0 || stated.front().value > type.fixedBits))
            Fail(out.source + ": " + Line(stated.front().line) + ": postShift " +
                 ShiftText(stated.front().value) + " is out of range (0 to " +
                 std::to_string(type.fixedBits) + ")");
        const std::optional<int> inText =
            stated.empty() ? std::nullopt
                           : std::optional<int>(static_cast<int>(stated.front().value));
        // A shift given by the caller fills in for a missing one and may repeat the stated one,
        // but it does not override the text.
        if (inText && options.postShift && *inText != *options.postShift)
            Fail(out.source + ": the text states postShift " + std::to_string(*inText) +
                 ", the option gives " + std::to_string(*options.postShift));
        const std::optional<int> shift = inText ? inText : options.postShift;
        if (!shift) Fail(out.source + ": no postShift in the text; give it (--post-shift N)");
        if (*shift < 0 || *shift > type.fixedBits)
            Fail(out.source + ": postShift " + std::to_string(*shift) + " is out of range (0 to " +
                 std::to_string(type.fixedBits) + ")");
        // For q31 with postShift 1 the scale is 2^(1-31) = 2^-30, so the integer 0x40000000 = 2^30
        // becomes 1.0 and 0x60000000 becomes 1.5. It is a power of two, so the products are exact
        // in double.
        scale = std::ldexp(1.0, *shift - type.fixedBits);
        out.postShift = shift;
    }
    // Returns nothing but the count, as KeepRowsOrCount does for the other readers, and leaves the
    // refusal to Read.
    if (values.size() / perStage > kMaxStages) {
        out.stages.resize(values.size() / perStage);
        return out;
    }
    for (std::size_t s = 0; s * perStage < values.size(); ++s) {
        const int k = static_cast<int>(s) + 1;
        std::vector<double> v(values.begin() + static_cast<std::ptrdiff_t>(s * perStage),
                              values.begin() + static_cast<std::ptrdiff_t>((s + 1) * perStage));
        if (q15) {
            // A number other than 0 in this place suggests a layout of five values per stage, in
            // which the rest would be assigned to the wrong coefficients. The pad is then removed,
            // so both layouts continue with the same indexes.
            if (v[1] != 0)
                Fail(out.source + ": stage " + std::to_string(k) +
                     ": the second value is the q15 cascade's pad and must be 0");
            v.erase(v.begin() + 1);
        }
        for (double& x : v) x *= scale;
        // This layout adds the feedback terms, so their signs are turned: a stored a1 of 1.5
        // becomes -1.5 in the stage. The layout has no a0, and 1 is passed for it.
        out.stages.push_back(SubtractedStage(v[0], v[1], v[2], 1, -v[3], -v[4], k));
    }
    return out;
}

// --- C arrays of sos rows ------------------------------------------------------------------

ImportedCoefficients ReadCRows(std::string_view text) {
    ImportedCoefficients out;
    out.format = ImportFormat::CRows;
    out.source = "C array of sos rows";
    const CText c = ReadC(text, out.source);
    Declaration d;
    // The first declaration with an initialiser is read and later ones are ignored, so the
    // coefficients have to come first in a text with several arrays.
    if (!c.declarations.empty()) {
        d = c.declarations.front();
    } else {
        // Braces without a declaration: the initialiser alone.
        const auto open = std::find_if(c.tokens.begin(), c.tokens.end(),
                                       [](const Token& t) { return t.Is("{"); });
        if (open == c.tokens.end()) Fail(out.source + ": no initialiser { ... }");
        // Builds a declaration without name, words or sizes around the brace. The empty name later
        // allows the text to end without a ';'.
        d.open = static_cast<std::size_t>(open - c.tokens.begin());
        d.line = open->line;
    }
    // A float array holds each literal rounded to float, as the compiler stores it.
    ValueType type;
    type.c = true;
    // Without the word float the values are read as double, whatever other type name stands there.
    if (HasWord(d, "float")) {
        type.name = "float";
        type.precision = Precision::Float;
    }
    out.elementType = type.name;
    ValueReader r(c.tokens, out.source, type);
    while (r.Position() < d.open) r.Next();
    const Initialiser init = ReadInitialiser(r, d);
    // Values without inner braces count as a single row, so such an array is accepted if it holds
    // the 6 values of one stage. An empty list is turned into no rows, so that Read reports the
    // missing stage and not a row of 0 values.
    std::vector<std::vector<double>> rows =
        init.grouped ? init.rows : std::vector<std::vector<double>>{init.values};
    if (!init.grouped && init.values.empty()) rows.clear();
    const std::vector<std::optional<long double>> sizes = DeclaredSizes(d, c.defines, out.source);
    // Compares one dimension with what was found and does nothing if that dimension is absent or
    // could not be evaluated.
    const auto disagrees = [&](std::size_t dim, std::size_t count, const std::string& what) {
        if (dim < sizes.size() && sizes[dim] && *sizes[dim] != static_cast<long double>(count))
            Fail(out.source + ": " + Line(d.line) + ": " + Quoted(d.name) + SizesText(d) +
                 " declares " + ShiftText(*sizes[dim]) + " " + what + " and holds " +
                 std::to_string(count) + (*sizes[dim] > count ? " (cut short?)" : ""));
    };
    // For double sos[2][6] the first size is held against the number of rows and the second
    // against the length of each row. An array with one size is held against the total of its
    // values.
    if (sizes.size() >= 2 && init.grouped) {
        disagrees(0, rows.size(), "rows");
        for (const std::vector<double>& row : rows) disagrees(1, row.size(), "values a row");
    } else if (sizes.size() == 1) {
        disagrees(0, init.values.size(), "values");
    }
    KeepRowsOrCount(out, rows, init.grouped ? init.rowLines : std::vector<int>{d.line});
    return out;
}

// --- Audio DSP biquad blocks ---------------------------------------------------------------

ImportedCoefficients ReadBiquadBlocks(std::string_view text) {
    ImportedCoefficients out;
    out.format = ImportFormat::BiquadBlocks;
    out.source = "biquad blocks";
    const std::vector<Token> tokens = WithoutNewlines(Tokenise(text, Style::Script, out.source));
    ValueReader r(tokens, out.source);
    // The position in this list is also the position in a block's slots, so the keys may come in
    // any order inside a block.
    constexpr std::array<std::string_view, 5> keys = {"b0", "b1", "b2", "a1", "a2"};
    std::vector<std::array<std::optional<double>, 5>> blocks;
    // Checks the latest block for gaps. It runs when the next block begins and once more at the
    // end of the text, where a gap is likely to come from a cut, hence the extra words.
    const auto complete = [&](bool last) {
        if (blocks.empty()) return;
        const auto& v = blocks.back();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!v[i])
                Fail("biquad blocks: block " + std::to_string(blocks.size()) + " has no " +
                     std::string(keys[i]) + "=number" + (last ? " (cut short?)" : ""));
    };
    while (!r.AtEnd()) {
        const Token& t = r.Next();
        const std::string word = t.kind == Kind::Word ? LowerText(t.text) : std::string();
        // The number behind the word is compared as text with the count so far plus one. A
        // missing, repeated or misplaced block is therefore refused, and so is "biquad01".
        if (word.rfind("biquad", 0) == 0 && word.size() > 6 &&
            std::all_of(word.begin() + 6, word.end(), IsDigit)) {
            const std::string expected = "biquad" + std::to_string(blocks.size() + 1);
            if (word != expected) r.FailAt(t, Quoted(t.text) + " where " + expected + " belongs");
            // Has to run before the new block is added, because it looks at the last one in the
            // list.
            complete(false);
            blocks.emplace_back();
            if (r.Peek().Is(",") || r.Peek().Is(":")) r.Next();
            continue;
        }
        // A token that is not a word was turned into an empty string above, which matches no key,
        // so it ends in one of the two messages here.
        const auto key = std::find(keys.begin(), keys.end(), word);
        if (key == keys.end() || blocks.empty()) {
            if (blocks.empty()) r.FailAt(t, Quoted(t.text) + " before biquad1");
            r.FailAt(t,
                     Quoted(t.text) + " is not part of a biquad block (b0=, b1=, b2=, a1=, a2=)");
        }
        if (!r.Peek().Is("=")) r.FailAt(t, Quoted(t.text) + " without '=' and a value");
        r.Next();
        // An empty slot means "not given yet", which tells a repeated key from a first one even
        // when the value is 0.
        std::optional<double>& slot = blocks.back()[static_cast<std::size_t>(key - keys.begin())];
        if (slot)
            r.FailAt(t,
                     std::string(*key) + " given twice in biquad" + std::to_string(blocks.size()));
        slot = r.Value();
        if (r.Peek().Is(",") || r.Peek().Is(";")) r.Next();
    }
    complete(true);
    if (blocks.size() > kMaxStages) {
        out.stages.resize(blocks.size());
        return out;
    }
    int k = 0;
    for (const auto& v : blocks) {
        ++k;
        // The blocks are written for a recursion that adds its feedback, so a1 and a2 change sign;
        // "a1=1.8, a2=-0.9" becomes -1.8 and 0.9. The values can be dereferenced because complete
        // has proved that each slot is filled.
        out.stages.push_back(SubtractedStage(*v[0], *v[1], *v[2], 1, -*v[3], -*v[4], k));
    }
    return out;
}

// --- MATLAB ------------------------------------------------------------------------------

struct Matrix {
    // Serves the messages and nothing else: which matrix is SOS and which is G is decided by their
    // shapes in SosAndG.
    std::string name;  // empty when the text gives none
    int line = 0;
    std::vector<std::vector<double>> rows;
    std::vector<int> rowLines;
};

// The SOS rows and the scale values G (1, L or L+1 values) into stages.
void MatlabStages(ImportedCoefficients& out, const Matrix& matrix, const std::vector<double>& g) {
    const std::vector<std::vector<double>>& sos = matrix.rows;
    // The test comes before the gains are looked at, so a text with too many sections is refused
    // for that and not for the length of its G.
    if (sos.size() > kMaxStages) {
        out.stages.resize(sos.size());
        return;
    }
    std::vector<std::vector<double>> rows = sos;
    const std::size_t L = rows.size();
    if (!g.empty()) {
        // L gains belong to one section each, and L+1 add an output gain. A single value is an
        // overall gain, which is put into the first section alone, as scaling every section would
        // apply it L times.
        if (g.size() != 1 && g.size() != L && g.size() != L + 1)
            Fail(out.source + ": G holds " + std::to_string(g.size()) + " values for " +
                 std::to_string(L) + " sections, not 1, L or L+1");
        // Multiplies the numerator alone, which scales the section's output. The test on the row
        // size guards rows that are too short; SosRows refuses them afterwards with their line.
        for (std::size_t k = 0; k < std::min(g.size(), L); ++k)
            for (std::size_t i = 0; i < 3 && i < rows[k].size(); ++i) rows[k][i] *= g[k];
        // The output gain goes into the last section: with L = 2 and G = [0.1; 0.5; 2], the first
        // numerator is multiplied by 0.1 and the second by 0.5 * 2 = 1.
        if (g.size() == L + 1 && L > 0)
            for (std::size_t i = 0; i < 3 && i < rows[L - 1].size(); ++i) rows[L - 1][i] *= g[L];
    }
    out.stages = SosRows(rows, out.source, matrix.rowLines);
}

// Of the matrices of a text, the first of 6 columns is SOS and the one other, a vector, is G.
std::pair<const Matrix*, const Matrix*> SosAndG(const std::vector<Matrix>& matrices,
                                                const std::string& source) {
    const Matrix* sos = nullptr;
    const Matrix* g = nullptr;
    // G for five sections can be a row of 6 values and then has the width of SOS. It is taken as G
    // once SOS has been found, so the order of the text settles which is which.
    for (const Matrix& m : matrices) {
        const std::string name = m.name.empty() ? std::string("the matrix") : Quoted(m.name);
        if (sos == nullptr && !m.rows.empty() && m.rows.front().size() == 6) {
            sos = &m;
        } else if (g == nullptr) {
            // Passes a single row or a single column; with more than one of both, the matrix
            // cannot be a list of gains.
            if (m.rows.size() != 1 && !m.rows.empty() && m.rows.front().size() != 1)
                Fail(source + ": " + Line(m.line) + ": " + name + " is a " +
                     std::to_string(m.rows.size()) + "x" + std::to_string(m.rows.front().size()) +
                     " matrix; besides SOS the text may hold the scale values G, a vector");
            g = &m;
        } else {
            Fail(source + ": " + Line(m.line) + ": a third matrix, " + name +
                 "; the text holds SOS and G only");
        }
    }
    if (sos == nullptr) Fail(source + ": no matrix of 6 columns (SOS)");
    return {sos, g};
}

// Reads row by row, which gives the same list for a row and for a column vector. A null pointer,
// meaning no G in the text, gives an empty list, and MatlabStages then leaves the numerators
// alone.
std::vector<double> Flattened(const Matrix* m) {
    std::vector<double> values;
    if (m != nullptr)
        for (const auto& r : m->rows) values.insert(values.end(), r.begin(), r.end());
    return values;
}

// True for "SOS =" with nothing after the sign, the mark by which Read knows the display of the
// command window. "SOS = [1 2 ...]" is not such a line and goes on to the bracket tests.
bool IsNameEqualsLine(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.back() != '=') return false;
    line = Trim(line.substr(0, line.size() - 1));
    if (line.empty() || IsDigit(line.front())) return false;
    return std::all_of(line.begin(), line.end(), IsIdentChar);
}

// The tokens of each line, each line ending in an End token of its own.
std::vector<std::vector<Token>> TokenLines(const std::vector<Token>& tokens) {
    // Each line can then be given to a ValueReader of its own, whose AtEnd means the end of the
    // line. Empty lines are kept as a lone End token.
    std::vector<std::vector<Token>> lines(1);
    for (const Token& t : tokens) {
        if (t.kind == Kind::Newline || t.kind == Kind::End) {
            lines.back().push_back({Kind::End, std::string_view(), t.line});
            if (t.kind == Kind::End) break;
            lines.emplace_back();
        } else {
            lines.back().push_back(t);
        }
    }
    return lines;
}

// The command window's display: "NAME =", then rows, with "Columns 1 through 4" blocks and a
// common factor line "1.0e+03 *" where MATLAB writes them; a scalar also as "NAME = 0.5".
ImportedCoefficients ReadMatlabDisplay(std::string_view text) {
    ImportedCoefficients out;
    out.format = ImportFormat::MatlabDisplay;
    out.source = "MATLAB SOS display";
    const std::string& source = out.source;
    std::vector<Matrix> matrices;
    // The state of the matrix being read.
    double factor = 1;
    int columnsFrom = 0;
    int columnsTo = 0;
    int headingLine = 0;
    std::size_t blockRows = 0;  // rows in the current column block
    std::size_t firstBlockRows = 0;
    bool headings = false;
    bool oneLine = false;        // the matrix was shown as "NAME = values" on one line
    std::size_t widthSoFar = 0;  // values of each row in the blocks before this one
    // Closes a block of columns. The first block sets the number of rows, and a later one with
    // fewer rows would leave some of them too short. Too many rows are caught earlier, as they are
    // read.
    const auto endBlock = [&] {
        if (matrices.empty() || !headings) return;
        if (columnsFrom == 1) {
            firstBlockRows = blockRows;
        } else if (blockRows < firstBlockRows) {
            Fail(source + ": " + Line(headingLine) + ": columns " + std::to_string(columnsFrom) +
                 " to " + std::to_string(columnsTo) + " show " + std::to_string(blockRows) +
                 " of the " + std::to_string(firstBlockRows) + " rows (cut short?)");
        }
    };
    // Called when the next name appears and at the end of the text, so a name with nothing below
    // it is reported in both places.
    const auto endMatrix = [&] {
        if (matrices.empty()) return;
        endBlock();
        if (matrices.back().rows.empty())
            Fail(source + ": " + Line(matrices.back().line) + ": '" + matrices.back().name +
                 " =' shows no values (cut short?)");
    };
    const auto startMatrix = [&](std::string_view name, int line) {
        // The previous matrix is checked first, since the state it is judged by is reset just
        // below.
        endMatrix();
        matrices.push_back({std::string(name), line, {}, {}});
        factor = 1;
        columnsFrom = columnsTo = 0;
        blockRows = firstBlockRows = widthSoFar = 0;
        headings = false;
        oneLine = false;
    };
    const std::vector<std::vector<Token>> lines = TokenLines(Tokenise(text, Style::Script, source));
    for (const std::vector<Token>& line : lines) {
        ValueReader r(line, source);
        if (r.AtEnd()) continue;
        const Token& first = r.Peek();
        if (first.Is(">") && r.Peek(1).Is(">")) continue;  // a command typed at the prompt
        // A new name starts a new matrix wherever it stands, so this test comes before those that
        // treat the line as part of the current one.
        if (first.kind == Kind::Word && r.Peek(1).Is("=")) {
            startMatrix(first.text, first.line);
            r.Next();
            r.Next();
            if (r.AtEnd()) continue;
            // "G = 0.5": the value on the line of the name.
            std::vector<double> row;
            while (!r.AtEnd()) row.push_back(r.Value());
            matrices.back().rows.push_back(std::move(row));
            matrices.back().rowLines.push_back(first.line);
            endMatrix();
            oneLine = true;
            continue;
        }
        if (matrices.empty()) r.FailAt(first, Quoted(first.text) + " before the first 'NAME ='");
        // Without this, a row below "G = 0.5" would be added to G as a second row.
        if (oneLine)
            r.FailAt(first, Quoted(first.text) + " after '" + matrices.back().name +
                                " = ...', which MATLAB writes on one line");
        Matrix& m = matrices.back();
        const std::string lower = first.kind == Kind::Word ? LowerText(first.text) : std::string();
        if (lower == "columns" || lower == "column") {
            r.Next();
            const auto number = [&] {
                const Token& t = r.Next();
                // The limit of six characters keeps std::stoi within the range of int, and the
                // other tests leave it with plain digits.
                if (t.kind != Kind::Number || ShapeOf(t.text).fraction || ShapeOf(t.text).hex ||
                    t.text.size() > 6)
                    r.FailAt(t, Quoted(t.text) + " where a column number belongs");
                return std::stoi(std::string(t.text));
            };
            const int from = number();
            int to = from;
            if (lower == "columns") {
                const Token& word = r.Next();
                const std::string w = LowerText(word.text);
                if (word.kind != Kind::Word || (w != "through" && w != "and"))
                    r.FailAt(word, Quoted(word.text) + " where 'through' or 'and' belongs");
                to = number();
            }
            if (r.Peek().Is(":")) r.Next();
            if (!r.AtEnd()) r.FailAt(r.Peek(), Quoted(r.Peek().text) + " after the column heading");
            // The finished block has to be checked before the variables that describe it are
            // overwritten with the new heading.
            endBlock();
            // After "Columns 1 through 4" this is 4, so the next heading has to start at 5. Before
            // the first heading it is 0, which demands a start at column 1. A gap or a repeated
            // block is refused.
            widthSoFar = headings ? static_cast<std::size_t>(columnsTo) : 0;
            if (from != static_cast<int>(widthSoFar) + 1 || to < from)
                r.FailAt(first, "columns " + std::to_string(from) + " to " + std::to_string(to) +
                                    " follow columns 1 to " + std::to_string(widthSoFar) +
                                    " (a block is missing)");
            if (from > 1 && m.rows.empty())
                r.FailAt(first, "columns " + std::to_string(from) + " with no rows before them");
            headings = true;
            columnsFrom = from;
            columnsTo = to;
            headingLine = first.line;
            blockRows = 0;
            continue;
        }
        // A common factor: "1.0e+03 *" alone on its line.
        if (line.size() >= 3 && line[line.size() - 2].Is("*")) {
            const double f = r.Value();
            if (!r.Peek().Is("*") || r.Peek(1).kind != Kind::End)
                r.FailAt(r.Peek(), Quoted(r.Peek().text) + " in the line of a common factor");
            // Rows are multiplied as they are read, so a factor that came later would miss those
            // already stored. With "1.0e+03 *" a shown 1.2346 is stored as 1234.6.
            if (!m.rows.empty()) r.FailAt(first, "a common factor after the rows it scales");
            factor = f;
            continue;
        }
        std::vector<double> row;
        while (!r.AtEnd()) row.push_back(r.Value() * factor);
        for (double v : row)
            if (!std::isfinite(v)) r.FailAt(first, "a value times the common factor is not finite");
        if (headings) {
            const std::size_t width = static_cast<std::size_t>(columnsTo - columnsFrom + 1);
            if (row.size() != width)
                r.FailAt(first, "a row of " + Values(row.size()) + " under columns " +
                                    std::to_string(columnsFrom) + " to " +
                                    std::to_string(columnsTo));
            // The first block creates the rows; later blocks append to the row of the same
            // position, so "Columns 5 through 6" turns rows of 4 values into rows of 6.
            if (columnsFrom == 1) {
                m.rows.push_back(std::move(row));
                m.rowLines.push_back(first.line);
            } else {
                if (blockRows >= m.rows.size())
                    r.FailAt(first, "more rows under columns " + std::to_string(columnsFrom) +
                                        " to " + std::to_string(columnsTo) +
                                        " than under columns 1 to " + std::to_string(widthSoFar));
                m.rows[blockRows].insert(m.rows[blockRows].end(), row.begin(), row.end());
            }
            ++blockRows;
        } else {
            // Without column headings the first row sets the width for the matrix, and a shorter
            // one hints at a text cut in the middle of a line.
            if (!m.rows.empty() && row.size() != m.rows.front().size())
                r.FailAt(first, "a row of " + Values(row.size()) + " after rows of " +
                                    std::to_string(m.rows.front().size()) +
                                    (row.size() < m.rows.front().size() ? " (cut short?)" : ""));
            m.rows.push_back(std::move(row));
            m.rowLines.push_back(first.line);
        }
    }
    endMatrix();
    const auto [sos, g] = SosAndG(matrices, source);
    // MATLAB keeps the sections' gains apart in G where it normalises every numerator to a
    // leading 1: such sections without G are a text cut before its G.
    if (g == nullptr && std::all_of(sos->rows.begin(), sos->rows.end(),
                                    [](const std::vector<double>& r) { return r[0] == 1; }))
        Fail(source +
             ": every section's b0 is 1, as MATLAB writes the sections when it keeps "
             "their gains in G, but the text shows no G (cut short?); add the G display, "
             "or 'G = 1' where the gains are 1");
    MatlabStages(out, *sos, Flattened(g));
    return out;
}

// mat2str text: "SOS = [1 2 1 1 -1.2 0.5;1 -2 1 1 -1.5 0.75];" and "G = [0.1;1];" (a scalar
// without brackets), or the bracketed matrices alone.
ImportedCoefficients ReadMat2str(std::string_view text) {
    ImportedCoefficients out;
    out.format = ImportFormat::Mat2str;
    out.source = "MATLAB mat2str SOS";
    const std::vector<Token> tokens = Tokenise(text, Style::Script, out.source);
    ValueReader r(tokens, out.source);
    std::vector<Matrix> matrices;
    while (true) {
        while (r.Peek().kind == Kind::Newline || r.Peek().Is(";") || r.Peek().Is(",")) r.Next();
        if (r.AtEnd()) break;
        const Token& t = r.Peek();
        Matrix m;
        m.line = t.line;
        if (t.kind == Kind::Word && r.Peek(1).Is("=")) {
            m.name = std::string(t.text);
            r.Next();
            r.Next();
            // The value has to begin on the line of the name. Otherwise "G =" at the end of a cut
            // text, or before another statement, would take the next thing it finds.
            if (r.AtEnd() || r.Peek().kind == Kind::Newline || r.Peek().Is(";"))
                r.FailAt(t, "'" + m.name + " =' has no value (cut short?)");
        } else if (!t.Is("[")) {
            r.FailAt(t, Quoted(t.text) + " is not part of a MATLAB matrix text");
        }
        if (!r.Peek().Is("[")) {
            // A scalar becomes a matrix of one row and one column, so SosAndG and Flattened need
            // no separate case for "G = 0.1".
            m.rows.push_back({r.Value()});
            m.rowLines.push_back(m.line);
        } else {
            const Token& open = r.Next();
            std::vector<double> row;
            int rowLine = open.line;
            bool expectValue = true;
            while (!r.Peek().Is("]")) {
                const Token& x = r.Peek();
                if (x.kind == Kind::End)
                    r.FailAt(open, "the '[' opened here is not closed (cut short?)");
                // Both signs end a row, and ending an empty row does nothing, so ";" followed by a
                // line end counts once, as do blank lines inside the brackets.
                if (x.Is(";") || x.kind == Kind::Newline) {
                    r.Next();
                    if (!row.empty()) {
                        if (!m.rows.empty() && row.size() != m.rows.front().size())
                            r.FailAt(x, "row " + std::to_string(m.rows.size() + 1) + " holds " +
                                            std::to_string(row.size()) + " values, row 1 " +
                                            std::to_string(m.rows.front().size()));
                        m.rows.push_back(std::move(row));
                        m.rowLines.push_back(rowLine);
                        row.clear();
                    }
                    expectValue = true;
                    continue;
                }
                if (x.Is(",")) {
                    if (expectValue) r.FailAt(x, "',' where a value belongs");
                    r.Next();
                    expectValue = true;
                    continue;
                }
                // Recorded at the first value, since the row may begin on a later line than the
                // sign that ended the one before.
                if (row.empty()) rowLine = x.line;
                row.push_back(r.Value());
                expectValue = false;
            }
            const Token& close = r.Next();
            // The last row has no ';' behind it, so it is stored here, under the same rule that
            // all rows have the width of the first.
            if (!row.empty()) {
                if (!m.rows.empty() && row.size() != m.rows.front().size())
                    r.FailAt(close, "row " + std::to_string(m.rows.size() + 1) + " holds " +
                                        std::to_string(row.size()) + " values, row 1 " +
                                        std::to_string(m.rows.front().size()));
                m.rows.push_back(std::move(row));
                m.rowLines.push_back(rowLine);
            }
            if (m.rows.empty()) r.FailAt(open, "an empty matrix");
        }
        matrices.push_back(std::move(m));
        const Token& after = r.Peek();
        // The separator itself is left for the top of the loop, which skips any number of them.
        if (!(after.kind == Kind::End || after.kind == Kind::Newline || after.Is(";") ||
              after.Is(",")))
            r.FailAt(after, Quoted(after.text) + " after the matrix");
    }
    const auto [sos, g] = SosAndG(matrices, out.source);
    MatlabStages(out, *sos, Flattened(g));
    return out;
}

// --- scipy / NumPy -------------------------------------------------------------------------

// print(sos), repr(sos), a Python list, or our scipy export: one array of rows of 6 (or one
// row), with the statement around it ("sos = np.array(", "array(", ", dtype=float32)").
ImportedCoefficients ReadScipy(std::string_view text) {
    ImportedCoefficients out;
    out.format = ImportFormat::ScipyArray;
    out.source = "scipy / NumPy sos array";
    const std::vector<Token> tokens = WithoutNewlines(Tokenise(text, Style::Script, out.source));
    ValueReader r(tokens, out.source);
    // Holds the open parentheses of the surrounding call, as pointers into the token list, so that
    // one left open at the end can be shown with its line.
    std::vector<const Token*> parentheses;
    // The statement around the array: "sos = np.array(" before it, ")" after it.
    const auto frame = [&](bool before) {
        // Takes one token of the surrounding statement. Words, '=' and '.' are welcome before the
        // array, where "sos = np.array(" stands, but not after it, where a stray word is refused.
        const Token& t = r.Next();
        if (t.Is("(")) {
            parentheses.push_back(&t);
        } else if (t.Is(")")) {
            if (parentheses.empty()) r.FailAt(t, "')' that closes no '('");
            parentheses.pop_back();
        } else if (!(t.Is(",") || t.Is(";") ||
                     (before && (t.kind == Kind::Word || t.Is("=") || t.Is("."))))) {
            r.FailAt(t, Quoted(t.text) + (before ? " before" : " after") + " the array");
        }
    };
    while (!r.Peek().Is("[")) {
        if (r.AtEnd()) Fail(out.source + ": no array");
        frame(true);
    }
    // The array: rows of values, or one row.
    const Token& open = r.Next();
    std::vector<std::vector<double>> rows;
    std::vector<int> rowLines;  // the line of each row's '['
    std::vector<double> flat;
    bool nested = false;
    bool expectValue = true;
    while (!r.Peek().Is("]")) {
        const Token& t = r.Peek();
        if (t.kind == Kind::End) r.FailAt(open, "the '[' opened here is not closed (cut short?)");
        if (t.Is(",")) {
            if (expectValue) r.FailAt(t, "',' where a value belongs");
            r.Next();
            expectValue = true;
            continue;
        }
        if (t.Is("[")) {
            // Together with the test on nested below, this refuses a mix of bare values and
            // bracketed rows, which has no clear meaning as sos rows.
            if (!flat.empty())
                r.FailAt(t, "'[' after values outside brackets; each row is bracketed");
            nested = true;
            r.Next();
            std::vector<double> row;
            bool rowExpectValue = true;
            while (!r.Peek().Is("]")) {
                const Token& x = r.Peek();
                if (x.kind == Kind::End)
                    r.FailAt(t, "the '[' opened here is not closed (cut short?)");
                if (x.Is("[")) r.FailAt(x, "brackets nested deeper than the rows of an array");
                // A comma needs a value before it, but values need no comma between them: a NumPy
                // print separates them by blanks, a Python list by commas.
                if (x.Is(",")) {
                    if (rowExpectValue) r.FailAt(x, "',' where a value belongs");
                    r.Next();
                    rowExpectValue = true;
                    continue;
                }
                row.push_back(r.Value());
                rowExpectValue = false;
            }
            r.Next();
            rows.push_back(std::move(row));
            rowLines.push_back(t.line);
            expectValue = false;
            continue;
        }
        if (nested) r.FailAt(t, Quoted(t.text) + " between the rows, where ',' or ']' belongs");
        flat.push_back(r.Value());
        expectValue = false;
    }
    r.Next();
    while (!r.AtEnd()) {
        const Token& t = r.Peek();
        if (t.kind == Kind::Word && LowerText(t.text) == "dtype" && r.Peek(1).Is("=")) {
            r.Next();
            r.Next();
            std::string dtype;
            // np.float32 arrives as word, point, word, and 'float32' as a string with its quotes.
            // Joining the pieces lets one search find the type in both.
            while (r.Peek().kind == Kind::Word || r.Peek().kind == Kind::String || r.Peek().Is("."))
                dtype += LowerText(r.Next().text);
            if (dtype.find("float32") != std::string::npos ||
                dtype.find("single") != std::string::npos)
                out.elementType = "float32";
            else if (dtype.find("float16") != std::string::npos ||
                     dtype.find("half") != std::string::npos)
                r.FailAt(t, "a float16 array; the readers take float64 and float32");
            continue;
        }
        if (t.Is("[")) r.FailAt(t, "a second array; the text holds one");
        frame(false);
    }
    if (!parentheses.empty())
        r.FailAt(*parentheses.back(), "the '(' opened here is not closed (cut short?)");
    // Values without inner brackets form one row, which is the shape of a filter with a single
    // stage. An empty pair of brackets gives no row at all, and Read then reports that no stage is
    // held.
    if (!nested) {
        rows = {flat};
        rowLines = {open.line};
    }
    if (!nested && flat.empty()) rows.clear();
    // The type stands behind the array, so the values were already read as double and are rounded
    // to float here, before SosRows divides by a0.
    if (out.elementType == "float32") {
        for (auto& row : rows)
            for (double& v : row) {
                if (!(std::abs(v) <= std::numeric_limits<float>::max()))
                    Fail(out.source + ": a value is beyond the range of float32");
                v = static_cast<float>(v);
            }
    }
    KeepRowsOrCount(out, rows, rowLines);
    return out;
}

// --- Plain rows ---------------------------------------------------------------------------

// np.savetxt text (any delimiter, "#" header lines), CSV and this program's csv export.
ImportedCoefficients ReadNumberLines(std::string_view text) {
    ImportedCoefficients out;
    out.format = ImportFormat::NumberRows;
    out.source = "sos rows (CSV or np.savetxt text)";
    std::vector<std::vector<double>> rows;
    bool stageColumn = false;
    bool header = false;
    std::vector<int> rowLines;
    std::string delimiter;  // ",", ";" or "" for blanks, as the first row has it
    // Taken from the first row before its stage number is removed, so with a stage column it is 7.
    // The later rows are measured at the same point.
    std::size_t width = 0;
    for (const std::vector<Token>& line : TokenLines(Tokenise(text, Style::Script, out.source))) {
        ValueReader r(line, out.source);
        if (r.AtEnd()) continue;
        const Token& first = r.Peek();
        if (first.kind == Kind::Word || first.kind == Kind::String) {
            // A header line of column names: "stage,b0,b1,b2,a0,a1,a2" or "b0,b1,b2,a0,a1,a2".
            std::vector<std::string> names;
            // Quotes are stripped and case is ignored, so "B0" in quotes and a bare b0 both match
            // the expected column names.
            for (const Token& t : line)
                if (t.kind == Kind::Word)
                    names.push_back(LowerText(t.text));
                else if (t.kind == Kind::String)
                    names.push_back(LowerText(t.text.substr(1, t.text.size() - 2)));
            const std::vector<std::string> columns = {"b0", "b1", "b2", "a0", "a1", "a2"};
            std::vector<std::string> withStage = columns;
            withStage.insert(withStage.begin(), "stage");
            const bool onlyNames = std::all_of(line.begin(), line.end(), [](const Token& t) {
                return t.kind == Kind::Word || t.kind == Kind::String || t.kind == Kind::End ||
                       t.Is(",") || t.Is(";");
            });
            // Accepted once, and before any numbers. The names must be complete and in this order;
            // a file with its columns in another order would otherwise be read into the wrong
            // coefficients.
            if (onlyNames && !header && rows.empty() && (names == columns || names == withStage)) {
                header = true;
                stageColumn = names == withStage;
                continue;
            }
            // A word in a later row falls through and is refused by ValueReader with its line, as
            // by then the text is known to hold rows.
            if (rows.empty() && !header)
                Fail(kNoFormat + " (" + Line(first.line) + " is no row of numbers)");
        }
        std::vector<double> row;
        bool expectValue = true;
        const Token* last = &first;
        while (!r.AtEnd()) {
            const Token& t = r.Peek();
            last = &t;
            if (t.Is(",") || t.Is(";")) {
                // Decided by what follows the very first value: a ',' or ';' there becomes the
                // delimiter of the whole text. If a second value comes first, the delimiter stays
                // empty and a later comma is refused.
                if (delimiter.empty() && rows.empty() && row.size() == 1)
                    delimiter = std::string(t.text);
                if (t.text != delimiter)
                    r.FailAt(t,
                             Quoted(t.text) +
                                 (delimiter.empty()
                                      ? " between values the rows before it separate by blanks"
                                      : " where the rows separate values by '" + delimiter + "'"));
                if (expectValue) r.FailAt(t, "an empty field before " + Quoted(t.text));
                r.Next();
                expectValue = true;
                continue;
            }
            // With a delimiter in use, two values with just a blank between them point to a lost
            // comma or a decimal comma, so they are not split silently.
            if (!expectValue && !delimiter.empty())
                r.FailAt(t, Quoted(t.text) + " without the '" + delimiter + "' before it");
            row.push_back(r.Value());
            expectValue = false;
        }
        // Still waiting for a value means that the row ended in a delimiter, which would otherwise
        // hide a missing last coefficient.
        if (expectValue)
            r.FailAt(*last, "the row ends with " + Quoted(last->text) + " and no value after it");
        if (rows.empty()) width = row.size();
        if (row.size() != width)
            r.FailAt(first, "a row of " + Values(row.size()) + " after rows of " +
                                std::to_string(width) +
                                (row.size() < width ? " (cut short?)" : ""));
        // The stage number has to count 1, 2, 3 and so on, which reveals a lost or reordered line.
        // It is then dropped, leaving the six coefficients.
        if (stageColumn) {
            const double stage = static_cast<double>(rows.size() + 1);
            if (row.front() != stage)
                r.FailAt(first, "the row of stage " + ShiftText(rows.size() + 1) + " begins with " +
                                    Quoted(first.text));
            row.erase(row.begin());
        }
        rows.push_back(std::move(row));
        rowLines.push_back(first.line);
    }
    KeepRowsOrCount(out, rows, rowLines);
    return out;
}

// --- Own headers ---------------------------------------------------------------------------

bool IsCommentLine(std::string_view line) {
    // A '#' also takes in C preprocessor lines, so in Read a brace inside a #define does not make
    // the text look like a C array.
    line = Trim(line);
    return !line.empty() && (line.front() == '#' || line.front() == '%' ||
                             (line.size() >= 2 && line[0] == '/' && line[1] == '/'));
}

std::optional<double> NumberAfter(std::string_view line, std::string_view label) {
    const std::size_t p = line.find(label);
    if (p == std::string_view::npos) return std::nullopt;
    std::string_view rest = Trim(line.substr(p + label.size()));
    std::size_t k = 0;
    // Accepts a sign at the start or after an 'e', so "48000 Hz" stops at the blank and "1e-3," at
    // the comma. If no valid number results there is no value, and a damaged header does not stop
    // the import.
    while (k < rest.size() &&
           (IsDigit(rest[k]) || rest[k] == '.' || rest[k] == 'e' || rest[k] == 'E' ||
            ((rest[k] == '-' || rest[k] == '+') && (k == 0 || Lower(rest[k - 1]) == 'e'))))
        ++k;
    double v = 0;
    if (!ReadDecimal(rest.substr(0, k), Precision::Double, v).empty()) return std::nullopt;
    return v;
}

// What this program's export headers state: "Analog Prototype: Chebycheff 3 dB, LPF,
// Order = 3", "Corner Frequency = 3500 Hz, Sample Rate = 48000 Hz" and "2 second-order stages
// in cascade"; the count of stages is returned.
std::optional<std::size_t> ReadOwnHeader(std::string_view text, ImportedCoefficients& out) {
    std::optional<std::size_t> stages;
    for (std::string_view line : Lines(text)) {
        if (!IsCommentLine(line)) continue;
        if (const std::size_t p = line.find("Analog Prototype: "); p != std::string_view::npos) {
            // 18 is the length of the label, so rest begins with the name of the prototype.
            const std::string_view rest = line.substr(p + 18);
            for (std::string_view name : kPresetNames) {
                if (rest.substr(0, name.size()) == name) {
                    out.filter = std::string(name);
                    if (name == kPresetChebyshev) out.ChebydB = NumberAfter(rest, name);
                }
            }
            if (rest.find(", LPF,") != std::string_view::npos) out.lowPass = true;
            if (rest.find(", HPF,") != std::string_view::npos) out.lowPass = false;
            // The order is used to choose a design, so a value that is not whole or lies outside 1
            // to kMaxOrder is ignored here, and ImportedDesign derives one from the stages.
            if (const auto order = NumberAfter(rest, "Order = ");
                order && *order >= 1 && *order <= kMaxOrder && *order == std::floor(*order))
                out.order = static_cast<int>(*order);
        }
        if (const auto fc = NumberAfter(line, "Corner Frequency = ")) out.Fc = fc;
        if (const auto fs = NumberAfter(line, "Sample Rate = ")) out.Fs = fs;
        for (std::string_view said :
             {" second-order stages in cascade", " second-order stage in cascade"}) {
            const std::size_t p = line.find(said);
            if (p == std::string_view::npos) continue;
            // Walks back over the digits in front of the phrase: for "2 second-order stages in
            // cascade" it finds "2". No more than five digits are taken, which keeps std::stoi
            // from overflowing.
            std::size_t b = p;
            while (b > 0 && IsDigit(line[b - 1])) --b;
            if (b < p && p - b < 6)
                stages = static_cast<std::size_t>(std::stoi(std::string(line.substr(b, p - b))));
        }
    }
    return stages;
}

// --- The formats ---------------------------------------------------------------------------

// The text without C comments (/* */ and //), comment text replaced by blanks: for finding
// the format, before any reader looks at it.
std::string WithoutCComments(std::string_view text) {
    // The blanks keep the length and the line ends as they were, so the copy has the same lines as
    // the text. A comment left open is blanked to the end; the C lexer reports it later if a C
    // reader is chosen.
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        if (out.compare(i, 2, "/*") == 0) {
            const std::size_t close = out.find("*/", i + 2);
            const std::size_t stop = close == std::string::npos ? out.size() : close + 2;
            for (std::size_t k = i; k < stop; ++k)
                if (out[k] != '\n') out[k] = ' ';
            i = stop;
        } else if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

// The CMSIS-DSP type of the first array declared with it and an initialiser: "q31_t name[...]
// = {" with the '[' and the '{' before the next ';'.
std::optional<std::string> CmsisType(const std::string& code) {
    // The types are tried in the order of the list, each over the whole text, so with arrays of
    // two types the one listed earlier decides, not the one written first.
    for (std::string_view type : kCmsisTypes) {
        // The next ';', '[' and '{' from an occurrence on, found again only when passed.
        std::size_t semicolon = 0, bracket = 0, brace = 0;
        bool first = true;
        // Keeps the last position found and searches again only once it has been passed. Without
        // this, a long text that repeats a type name would be scanned to its end for each
        // occurrence. A character that is missing counts as standing at the end of the text.
        const auto next = [&](std::size_t& cached, char c, std::size_t at) {
            if (first || (cached != std::string::npos && cached < at)) cached = code.find(c, at);
            return cached == std::string::npos ? code.size() : cached;
        };
        std::size_t at = 0;
        while ((at = code.find(type, at)) != std::string::npos) {
            // The type must stand as a whole word: "q15_t" inside "my_q15_t" does not count.
            const bool alone =
                (at == 0 || !IsIdentChar(code[at - 1])) &&
                (at + type.size() >= code.size() || !IsIdentChar(code[at + type.size()]));
            const std::size_t end = next(semicolon, ';', at);
            // The '[' and '{' must come before the next ';', which passes over a parameter or a
            // plain variable of that type. Without a ';' the end of the text is the limit, so a
            // cut array is still recognised and refused with a fitting message.
            const bool declared = next(bracket, '[', at) < end && next(brace, '{', at) < end;
            first = false;
            if (alone && declared) return std::string(type);
            at += type.size();
        }
    }
    return std::nullopt;
}

ImportedCoefficients Read(std::string_view text, const ImportOptions& options) {
    // The limit is tested first, before anything walks over the text or copies it.
    if (text.size() > kMaxDocumentBytes) Fail("the text " + TooLargeMessage(text.size()));
    if (std::string problem = EncodingProblem(text); !problem.empty()) Fail(problem);
    text = WithoutByteOrderMark(text);
    const std::string_view body = Trim(text);
    if (body.empty()) Fail("the text is empty");
    // A text that begins with '{' is taken for JSON. The document reader brings a whole design
    // with it, so the checks on stages and header further down do not apply.
    if (body.front() == '{') {
        ReadResult<DesignDocument> doc = ReadDesignDocument(text);
        if (!doc) Fail("design document / json export: " + doc.error);
        ImportedCoefficients out;
        out.format = ImportFormat::Document;
        out.source = "design document or json export";
        out.Fs = doc.value->state.Fs;
        out.design = std::move(doc.value);
        return out;
    }
    const std::string code = WithoutCComments(text);
    const std::string lower = LowerText(code);
    // Python, shell and MATLAB comment lines say nothing about the numbers.
    std::string plain;
    for (std::string_view line : Lines(code)) {
        if (!IsCommentLine(line)) plain += line;
        plain += '\n';
    }
    const std::vector<std::string_view> plainLines = Lines(plain);
    ImportedCoefficients out;
    // The digit sets "biquad1" apart from names such as arm_biquad_cascade. The tests in this
    // chain run from the most specific mark to the least, so their order matters: a display or a C
    // array may also contain brackets that would suit a later test.
    const std::size_t b = lower.find("biquad");
    if (const std::optional<std::string> type = CmsisType(code)) {
        out = ReadCmsis(text, *type, options);
    } else if (b != std::string::npos && b + 6 < lower.size() && IsDigit(lower[b + 6])) {
        out = ReadBiquadBlocks(text);
    } else if (std::any_of(plainLines.begin(), plainLines.end(), IsNameEqualsLine)) {
        out = ReadMatlabDisplay(text);
    } else if (plain.find('{') != std::string::npos) {
        out = ReadCRows(text);
    } else if (plain.find('[') != std::string::npos) {
        // MATLAB: semicolons inside the brackets (its rows), or after them (its statements,
        // "SOS = [1 2 1 1 -1.5 0.75];").
        bool matlab = false;
        int depth = 0;
        for (std::size_t i = 0; i < plain.size() && !matlab; ++i) {
            const char c = plain[i];
            depth += c == '[' ? 1 : c == ']' ? -1 : 0;
            if (depth > 0 && c == ';') matlab = true;
            if (depth == 0 && c == ']') {
                std::size_t k = i + 1;
                while (k < plain.size() && (plain[k] == ' ' || plain[k] == '\t')) ++k;
                matlab = k < plain.size() && plain[k] == ';';
            }
        }
        // A single bracketed row without semicolons goes to ReadScipy, even from MATLAB; it reads
        // the same six values as one stage.
        out = matlab ? ReadMat2str(text) : ReadScipy(text);
    } else {
        out = ReadNumberLines(text);
    }
    if (out.stages.empty()) Fail(out.source + ": holds no stage");
    // The readers that found too many rows passed on their count alone, and this is where that
    // count is refused.
    if (out.stages.size() > kMaxStages)
        Fail(out.source + ": holds " + std::to_string(out.stages.size()) +
             " stages; a design has at most 5");
    // Runs after the reader, because the reader's result replaced out as a whole and would have
    // wiped what the header states. The stage count is a check against cut texts; the other values
    // are kept for ImportedDesign.
    if (const std::optional<std::size_t> stated = ReadOwnHeader(text, out);
        stated && *stated != out.stages.size())
        Fail(out.source + ": the header states " + std::to_string(*stated) +
             " second-order stages, the text holds " + std::to_string(out.stages.size()) +
             (*stated > out.stages.size() ? " (cut short?)" : ""));
    // A sample rate that cannot be used is dropped and not reported, so ImportedDesign falls back
    // on its default.
    if (out.Fs && !(*out.Fs > 0 && std::isfinite(*out.Fs))) out.Fs.reset();
    return out;
}

}  // namespace

ReadResult<ImportedCoefficients> ImportCoefficients(std::string_view text,
                                                    const ImportOptions& options) {
    try {
        // The one place where a failure becomes a result. Other exceptions, such as a lack of
        // memory, pass through to the caller.
        return {Read(text, options), {}};
    } catch (const ImportError& e) {
        return {std::nullopt, OneLineMessage(e.message)};
    }
}

ReadResult<DesignDocument> ImportedDesign(const ImportedCoefficients& imported,
                                          std::optional<double> fs) {
    DesignDocument doc;
    if (imported.design) {
        doc = *imported.design;
        // The factor g is computed from Fc and Fs, so it has to be renewed together with Fs. The
        // coefficients of the document are left as they are here.
        if (fs) {
            doc.state.Fs = *fs;
            doc.state.g = PrewarpFactor(doc.state.Fc, doc.state.Fs);
        }
    } else {
        const int n = static_cast<int>(imported.stages.size());
        if (n < 1 || n > kStageCount) return {std::nullopt, "the import holds no 1 to 5 stages"};
        // The stated order is kept if it needs just as many stages as were read; otherwise each
        // stage counts as second order, so 3 stages give order 6.
        const int order =
            imported.order && StagesInUse(*imported.order) == n ? *imported.order : 2 * n;
        // Supplies the complete document that the coefficients alone cannot give. What the header
        // did not state is filled with defaults: 3500 Hz corner, 48000 Hz sample rate, low-pass, 3
        // dB. A sample rate passed by the caller comes before that of the header.
        doc =
            StartUpDocument(imported.filter.value_or(std::string(kPresetChebyshev)), order,
                            imported.lowPass.value_or(true), imported.Fc.value_or(3500),
                            fs.value_or(imported.Fs.value_or(48000)), imported.ChebydB.value_or(3));
        // The stages count from 1 in the state and from 0 in the import. The first three values of
        // a row go to b and the last three to a, whose first one is 1 after the normalisation.
        for (int k = 1; k <= n; ++k) {
            const std::array<double, 6>& st = imported.stages[static_cast<std::size_t>(k - 1)];
            for (int p = 0; p < 3; ++p) {
                doc.state.b(k, p) = st[static_cast<std::size_t>(p)];
                doc.state.a(k, p) = st[static_cast<std::size_t>(p) + 3];
            }
        }
        // Records that the digital coefficients are no longer those the start-up design had
        // computed, as they have just been overwritten.
        doc.marks.digitalModified = true;
    }
    // Checked last and for both paths, so a sample rate from the caller or a corner from a header
    // that does not fit the rest is reported here and no such document is returned.
    if (std::string problem = DocumentProblem(doc); !problem.empty())
        return {std::nullopt, problem};
    return {doc, {}};
}

}  // namespace sonteva
