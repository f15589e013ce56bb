/*
 * Turns a design into JSON text and back, and checks that a design held in memory is one the
 * window can show. Reading checks size and encoding, builds a tree through ExactTreeBuilder, takes
 * the version, reads the parameters, computes a complete design from them with StartUpDocument,
 * overwrites it with the window and stage values of the text, and ends with DocumentProblem. The
 * readers in between stop at the first bad field by throwing FieldError, which ReadDesignDocument
 * turns into a message. Field paths such as "stages[2].digital.b[1]" tie the steps together: the
 * tree builder records under them which numbers were written "-0", and the readers look them up by
 * the same spelling.
 */
#include "document/design_document.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "core/bands.h"
#include "core/bilinear.h"
#include "core/design.h"
#include "core/design_check.h"
#include "core/presets.h"
#include "core/tolerance.h"
#include "document/number_literal.h"
#include "document/text_file.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// The group-delay full scales the plot can draw (the ladder index), and the amplitude view's
// reach: the window's steps keep ATop within -11..11 (units of 20 dB) and ASpan within
// 0.5..13.5 (units of 10 dB).
constexpr int kMinGDScaleIdx = -111;
constexpr int kMaxGDScaleIdx = 113;
// DocumentProblem takes ATop from -11 to 11, which is 220 dB to either side of 0 dB.
constexpr double kATopReach = 11;
// A little above the 13.5 that the window's steps reach, so a span set in the window passes the
// check; 14 stands for 140 dB.
constexpr double kASpanReach = 14;
// ExactTreeBuilder::Open counts the containers already open, so 32 levels are taken and the 33rd
// is refused. A design document needs five: the root, "stages", one stage, its "digital" object
// and the "b" array.
constexpr int kMaxDepth = 32;  // nesting beyond this is no design document

// The order must stay that of the flags AR, PR, GD, BD, CT in ReadWindow and ViewName, which pair
// names and flags by index. A name moved here alone would open documents in another view.
constexpr std::array<std::string_view, 5> kViewNames = {"amplitude", "phase", "group_delay",
                                                        "block_diagram", "listing"};

// Not derived from std::exception, so ReadDesignDocument can tell it from library errors: its
// message already begins with the field's path, while theirs get "document: " put in front.
struct FieldError {
    std::string message;
};

// Never returns, so a reader may use the value it has just tested on the next line without an else
// branch.
[[noreturn]] void Fail(const std::string& field, const std::string& what) {
    throw FieldError{field + ": " + what};
}

// Builds the JSON tree like nlohmann's own DOM parser, with three differences that matter for a
// design: every floating-point text is read with std::from_chars (correctly rounded and
// independent of the C locale on every platform), a number beyond the double range becomes
// NaN so that the field that holds it is named as not finite, and a key given twice or nesting
// deeper than kMaxDepth is refused.
class ExactTreeBuilder : public nlohmann::json_sax<Json> {
public:
    // Complete only after sax_parse has returned true. During the parse stack_ and member_ point
    // into this tree, so the builder must not be copied or moved then.
    Json root;
    // Set by the handler that returns false, before it does so; Read throws this text as the
    // reason of the failure.
    std::string error;

    // The fields whose number is written "-0": 0 where a whole number is read, -0.0 where a
    // coefficient is.
    std::set<std::string> negativeZeros;

    // The ordinals must come from the very text that is then parsed, since a number is recognised
    // by its position in the count and by nothing else.
    explicit ExactTreeBuilder(std::set<std::size_t> negativeZeroNumbers)
        : negativeZeroNumbers_(std::move(negativeZeroNumbers)) {}

    // In nlohmann's SAX interface a handler's true lets the parse go on and false ends it, making
    // sax_parse return false.
    bool null() override { return Add(nullptr); }
    bool boolean(bool v) override { return Add(v); }
    // Whole numbers with a minus sign arrive here, "-0" among them as plain 0. The path is taken
    // before Add, because inside an array ChildPath uses the current size as the index: in [1, -0]
    // the second number has ordinal 1 and the path ends in "[1]" only until it is appended.
    bool number_integer(number_integer_t v) override {
        if (negativeZeroNumbers_.count(numbers_++) != 0) negativeZeros.insert(ChildPath());
        return Add(v);
    }
    // An unsigned number cannot be "-0", yet it must be counted: otherwise the ordinals of later
    // numbers would fall behind those of NegativeZeroNumbers and the sign would go to the wrong
    // field.
    bool number_unsigned(number_unsigned_t v) override {
        ++numbers_;
        return Add(v);
    }
    // Numbers written with a fraction or an exponent arrive here. The parser's own double is
    // ignored and the literal is read again from its text.
    bool number_float(number_float_t, const string_t& text) override {
        ++numbers_;
        double v = 0;
        // A non-empty result is ReadDecimal's complaint. The NaN put in its place passes through
        // the tree and is refused by the isfinite tests of Number and ReadTriple, which know the
        // field.
        if (!ReadDecimal(text, Precision::Double, v).empty())
            v = std::numeric_limits<double>::quiet_NaN();
        return Add(v);
    }
    bool string(string_t& v) override { return Add(v); }
    bool binary(binary_t& v) override { return Add(Json::binary(v)); }
    bool start_object(std::size_t) override { return Open(Json::object()); }
    bool key(string_t& k) override {
        // nlohmann's objects would silently keep one of two equal keys, so the test has to come
        // before operator[] creates or finds the member.
        if (stack_.back()->contains(k)) {
            error = ChildPath() + ": the key \"" + k + "\" appears twice in one object";
            return false;
        }
        // operator[] creates the member as null, and the value that follows is written into it by
        // Place. The pointer stays good because these objects are std::map based, whose nodes do
        // not move.
        member_ = &(*stack_.back())[k];
        keys_.back() = k;
        return true;
    }
    // The three stacks grow together in Open and must shrink together here; arrays have the same
    // three entries, so end_array can share this.
    bool end_object() override {
        stack_.pop_back();
        paths_.pop_back();
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return Open(Json::array()); }
    bool end_array() override { return end_object(); }
    bool parse_error(std::size_t, const std::string& token,
                     const nlohmann::detail::exception& e) override {
        std::string what = e.what();
        // nlohmann reports a literal such as 1e999 as an error of its own, recognised here by the
        // wording of its message; a library release that words it differently would make this fall
        // through to the "not JSON" message.
        if (what.find("number overflow") != std::string::npos) {
            // A number beyond the double range: the field is named like any other that is
            // not finite.
            error = ChildPath() + ": is not a finite number (" + token + ")";
            return false;
        }
        if (const auto p = what.find("] "); p != std::string::npos) what.erase(0, p + 2);
        error = "document: not JSON (" + what + ")";
        return false;
    }

private:
    std::set<std::size_t> negativeZeroNumbers_;  // the ordinals of the "-0" numbers
    std::size_t numbers_ = 0;                    // the numbers met so far
    // The open containers, outermost first, pointing into root. An element of an array stays where
    // it is while it is open, because its parent gets no further element until it is closed.
    std::vector<Json*> stack_;
    std::vector<std::string> paths_;  // the field path of each open container
    std::vector<std::string> keys_;   // the last key met in each open container
    // The member made by the latest key() call, waiting for its value. It is used only when the
    // innermost open container is an object, and there a key has always come just before.
    Json* member_ = nullptr;

    // The path of the value being read, as the messages name fields: "stages[2].digital.b[1]".
    std::string ChildPath() const {
        // No container is open: the value is the whole text, which has no field name.
        if (stack_.empty()) return "document";
        // The size is the index the next element will get, so this is right only before the
        // element is placed.
        if (stack_.back()->is_array())
            return paths_.back() + "[" + std::to_string(stack_.back()->size()) + "]";
        // The root object's path is empty, and its fields are named without a leading dot:
        // "design", then "design.order".
        return paths_.back().empty() ? keys_.back() : paths_.back() + "." + keys_.back();
    }

    template <class V>
    Json* Place(V&& v) {
        // Puts a value where the parse stands: as the root, at the end of the open array, or into
        // the member the last key made. The returned address is what Open pushes on the stack for
        // the values inside.
        if (stack_.empty()) {
            root = Json(std::forward<V>(v));
            return &root;
        }
        if (stack_.back()->is_array()) {
            stack_.back()->emplace_back(std::forward<V>(v));
            return &stack_.back()->back();
        }
        *member_ = Json(std::forward<V>(v));
        return member_;
    }
    template <class V>
    bool Add(V&& v) {
        Place(std::forward<V>(v));
        return true;
    }
    bool Open(Json container) {
        if (stack_.size() >= kMaxDepth) {
            error = "document: nested deeper than " + std::to_string(kMaxDepth) + " levels";
            return false;
        }
        // Taken before Place: for the third stage the array still holds two elements and the path
        // is "stages[2]", while after Place it would read "stages[3]".
        std::string path = stack_.empty() ? std::string() : ChildPath();
        stack_.push_back(Place(std::move(container)));
        paths_.push_back(std::move(path));
        // An empty key that key() replaces for an object; for an array it is never read, but it
        // keeps the three stacks equally long.
        keys_.emplace_back();
        return true;
    }
};

// The ordinals, among the numbers of a JSON text, of those written "-0": the parser gives them
// as the integer 0, without their sign.
std::set<std::size_t> NegativeZeroNumbers(std::string_view text) {
    // A light scan that does not check the syntax. That is enough, because its result matters only
    // when the parser accepts the same text, and in valid JSON the scan and the parser meet the
    // same numbers in the same order.
    std::set<std::size_t> found;
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // Digits and minus signs inside strings are not numbers and must not be counted. The
        // character after a backslash is skipped, so that an escaped quote does not end the string
        // early.
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const std::size_t start = i;
            ++i;
            // Takes the literal to its end, signs of exponents included, so that "1e-0" counts as
            // one number and its tail is not mistaken for "-0".
            while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' ||
                                       text[i] == 'e' || text[i] == 'E' || text[i] == '+' ||
                                       text[i] == '-'))
                ++i;
            // Only the bare "-0" loses its sign in the parser. "-0.0" or "-0e0" are floating-point
            // texts, which number_float reads from their characters.
            if (text.substr(start, i - start) == "-0") found.insert(ordinal);
            ++ordinal;
        } else {
            ++i;
        }
    }
    return found;
}

// Byte offset of the first byte that breaks UTF-8 (overlong forms, surrogates and code points
// beyond U+10FFFF included), or nothing.
std::optional<std::size_t> FirstNonUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        int more = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return i;
        }
        // i + more is the index of the sequence's last byte. A sequence cut off by the end of the
        // text is refused at its lead byte, before the loop reads past the end.
        if (i + static_cast<std::size_t>(more) >= text.size()) return i;
        for (int k = 1; k <= more; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The bytes E0 80 AF give 0x2F, which one byte can write, so they are overlong. Two-byte
        // forms need no such test, because the lowest lead byte taken, C2, already gives 0x80.
        const bool overlong = (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000);
        // F4 is a valid lead byte, but F4 90 80 80 gives 0x110000, so the upper limit has to be
        // tested on the finished value.
        if (overlong || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return i;
        i += static_cast<std::size_t>(more) + 1;
    }
    return std::nullopt;
}

// Field access that names the field on every failure.
const Json& Member(const Json& object, const std::string& path, std::string_view key) {
    // The object test comes before the lookup, so that "design": 5 is reported as not an object
    // and not as a missing member. The returned reference points into the tree and lives as long
    // as it does.
    const std::string field = path.empty() ? std::string(key) : path + "." + std::string(key);
    if (!object.is_object()) Fail(path.empty() ? "document" : path, "is not an object");
    const auto it = object.find(key);
    if (it == object.end()) Fail(field, "is missing");
    return *it;
}

// Must spell paths as ExactTreeBuilder::ChildPath does, since Number searches the set of "-0"
// fields with the result. A different spelling would lose the sign without any error.
std::string Join(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// The fields written "-0", whose value keeps its sign.
using NegativeZeros = std::set<std::string>;

// Takes whole numbers as well as fractions, so 48000 and 48000.0 read alike. Its range is not
// checked here; that is left to DocumentProblem, which sees the whole design.
double Number(const Json& object, const std::string& path, std::string_view key,
              const NegativeZeros& zeros) {
    const Json& v = Member(object, path, key);
    if (!v.is_number()) Fail(Join(path, key), "is not a number");
    const double x = v.get<double>();
    if (!std::isfinite(x)) Fail(Join(path, key), "is not a finite number");
    return zeros.count(Join(path, key)) != 0 ? -0.0 : x;
}

// Reads a whole number from lo to hi, both included. hi must not be negative, because it is
// converted to unsigned for the comparison.
std::int64_t Integer(const Json& object, const std::string& path, std::string_view key,
                     std::int64_t lo, std::int64_t hi) {
    const Json& v = Member(object, path, key);
    const std::string field = Join(path, key);
    if (v.is_number_float()) {
        const double x = v.get<double>();
        // 3.0 and 3e0 are refused too, but with the hint to write 3. The limit of 1e15 keeps the
        // conversion to long long within its range.
        if (std::isfinite(x) && x == std::trunc(x) && std::abs(x) < 1e15)
            Fail(field, v.dump() + " is written with a fraction part or an exponent; a whole "
                                   "number is expected, written without them (" +
                            std::to_string(static_cast<long long>(x)) + ")");
        Fail(field, "is not a whole number (" + v.dump() + ")");
    }
    if (!v.is_number_integer()) Fail(field, "is not a whole number");
    // A number above the signed range is compared as unsigned first. Converted at once,
    // 18446744073709551615 would become -1 and could pass where lo is negative, as it is for the
    // group-delay index.
    const bool within = v.is_number_unsigned()
                            ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi) &&
                                  static_cast<std::int64_t>(v.get<std::uint64_t>()) >= lo
                            : v.get<std::int64_t>() >= lo && v.get<std::int64_t>() <= hi;
    if (!within)
        Fail(field, v.dump() + " is not a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    return v.get<std::int64_t>();
}

// The numbers 0 and 1 are not taken for false and true.
bool Flag(const Json& object, const std::string& path, std::string_view key) {
    const Json& v = Member(object, path, key);
    if (!v.is_boolean()) Fail(Join(path, key), "is not true or false");
    return v.get<bool>();
}

std::string Text(const Json& object, const std::string& path, std::string_view key) {
    const Json& v = Member(object, path, key);
    if (!v.is_string()) Fail(Join(path, key), "is not a text");
    return v.get<std::string>();
}

// Fills one row of a table: stages count from 1, coefficients from 0. A failure at the third
// number leaves the first two written, which does no harm since the exception discards the whole
// document.
void ReadTriple(const Json& object, const std::string& path, std::string_view key,
                StageTable& table, int stage, const NegativeZeros& zeros) {
    const Json& v = Member(object, path, key);
    const std::string field = Join(path, key);
    if (!v.is_array() || v.size() != 3) Fail(field, "is not an array of 3 numbers");
    for (int p = 0; p < 3; ++p) {
        const Json& x = v[static_cast<std::size_t>(p)];
        // The same spelling as the tree builder's, for example "stages[0].digital.b[1]", because
        // the "-0" lookup below depends on it.
        const std::string cell = field + "[" + std::to_string(p) + "]";
        if (!x.is_number()) Fail(cell, "is not a number");
        const double value = x.get<double>();
        if (!std::isfinite(value)) Fail(cell, "is not a finite number");
        table(stage, p) = zeros.count(cell) != 0 ? -0.0 : value;
    }
}

// Reads the stages array into the tables; `count` entries numbered 1..count.
void ReadStages(const Json& root, int count, DesignState& s, const NegativeZeros& zeros) {
    const Json& stages = Member(root, "", "stages");
    if (!stages.is_array()) Fail("stages", "is not an array");
    if (stages.size() != static_cast<std::size_t>(count))
        Fail("stages", "holds " + std::to_string(stages.size()) + " stages, not " +
                           std::to_string(count));
    for (int k = 1; k <= count; ++k) {
        // Paths count from 0 as JSON arrays do, while the stage number inside the entry counts
        // from 1: stage 3 is "stages[2]".
        const std::string path = "stages[" + std::to_string(k - 1) + "]";
        const Json& st = stages[static_cast<std::size_t>(k - 1)];
        if (!st.is_object()) Fail(path, "is not an object");
        // With both limits at k, the entry must carry exactly its own number. Swapped or repeated
        // stages are refused instead of being read into the wrong rows.
        Integer(st, path, "stage", k, k);
        const Json& analog = Member(st, path, "analog");
        ReadTriple(analog, path + ".analog", "d", s.d, k, zeros);
        ReadTriple(analog, path + ".analog", "c", s.c, k, zeros);
        const Json& digital = Member(st, path, "digital");
        ReadTriple(digital, path + ".digital", "b", s.b, k, zeros);
        ReadTriple(digital, path + ".digital", "a", s.a, k, zeros);
    }
}

// What ReadParameters collects before a design exists. Members that a text may leave out keep the
// values given here, such as the 3 dB ripple of a json export without "ripple_db".
struct Parameters {
    std::string filter;
    bool lowPass = true;
    std::optional<BandShape> band;
    int order = 3;
    double Fc = 3500;
    double Fs = 48000;
    double ChebydB = 3;
    double AttendB = 0;
    std::optional<ToleranceScheme> scheme;
    bool analogModified = false;
    bool digitalModified = false;
};

// The prototypes beyond the window's preset buttons, whose stages hold finite zeros and whose
// designs documents of the later version hold.
bool IsFiniteZeroFamily(std::string_view filter) {
    return filter == kFamilyChebyshevII || filter == kFamilyElliptic;
}

// The tolerance scheme of a design's "design" object: its type, edges and losses.
ToleranceScheme ReadScheme(const Json& d, const NegativeZeros& zeros) {
    const Json& j = Member(d, "design", "scheme");
    const std::string type = Text(j, "design.scheme", "type");
    static constexpr std::array<std::pair<std::string_view, SchemeType>, 4> kTypes = {{
        {"lowpass", SchemeType::LowPass},
        {"highpass", SchemeType::HighPass},
        {"bandpass", SchemeType::BandPass},
        {"bandstop", SchemeType::BandStop},
    }};
    // Fs is not part of the "scheme" object; ReadParameters fills it in afterwards, and the edge
    // check in SchemeStateProblem needs it.
    ToleranceScheme t;
    bool known = false;
    for (const auto& [name, value] : kTypes) {
        if (type == name) {
            t.type = value;
            known = true;
        }
    }
    if (!known) Fail("design.scheme.type", "\"" + type + "\" is not lowpass, highpass, bandpass or bandstop");
    // Band schemes have two edges on each side, the others one. With one edge the second element
    // of pass and stop keeps its default and is not looked at.
    const std::size_t edges = t.type == SchemeType::BandPass || t.type == SchemeType::BandStop ? 2 : 1;
    for (const auto& [key, values] : {std::pair{"pass_hz", &t.pass}, std::pair{"stop_hz", &t.stop}}) {
        const Json& a = Member(j, "design.scheme", key);
        const std::string path = std::string("design.scheme.") + key;
        if (!a.is_array() || a.size() != edges)
            Fail(path, "is not an array of " + std::to_string(edges) + (edges == 1 ? " edge" : " edges"));
        for (std::size_t i = 0; i < edges; ++i) {
            // Only the kind is tested here. NaN and edges outside the band are caught later by
            // SchemeStateProblem.
            if (!a[i].is_number()) Fail(path + "[" + std::to_string(i) + "]", "is not a number");
            (*values)[i] = a[i].get<double>();
        }
    }
    t.RP = Number(j, "design.scheme", "rp_db", zeros);
    t.AS = Number(j, "design.scheme", "as_db", zeros);
    return t;
}

// The band of a band design's "design" object: its type and its corners, or F0 and Q.
BandShape ReadBand(const Json& d, BandType type, const NegativeZeros& zeros) {
    BandShape band;
    band.type = type;
    // The members read follow the type, and the pair that does not belong to it keeps its
    // defaults. Whether the values make sense is decided in BandStateProblem.
    if (type == BandType::Notch) {
        band.F0 = Number(d, "design", "f0_hz", zeros);
        band.Q = Number(d, "design", "q", zeros);
    } else {
        band.F1 = Number(d, "design", "f1_hz", zeros);
        band.F2 = Number(d, "design", "f2_hz", zeros);
    }
    return band;
}

// The "design" object, shared by documents and `json` exports. A `json` export writes the
// ripple only for the Chebyshev prototype; `rippleRequired` says whether it must be there.
// Version 1 holds low- and high-pass designs, version 2 band designs; a `json` export
// (version 0) either.
Parameters ReadParameters(const Json& root, int version, const NegativeZeros& zeros) {
    const bool rippleRequired = version >= 1;
    const Json& d = Member(root, "", "design");
    Parameters p;
    p.filter = Text(d, "design", "prototype");
    // Empty: an analog cell was edited by hand, and no preset button is bold.
    bool known = p.filter.empty();
    for (std::string_view name : kPresetNames) known = known || p.filter == name;
    // The finite-zero families are taken from version 2 documents and from json exports, but not
    // from version 1.
    const bool laterFamily = version != kDocumentVersion && IsFiniteZeroFamily(p.filter);
    if (!known && !laterFamily)
        Fail("design.prototype", "\"" + p.filter +
                                     "\" is not one of None, Bessel, Butterworth, Chebycheff or "
                                     "\"\" (none after a hand edit)");
    const std::string type = Text(d, "design", "type");
    const std::optional<BandType> bandType = BandTypeNamed(type);
    if (type != "lowpass" && type != "highpass" && !bandType)
        Fail("design.type",
             "\"" + type + "\" is not lowpass, highpass, bandpass, bandstop or notch");
    if (bandType && version == kDocumentVersion)
        Fail("design.type", "\"" + type + "\" is a band design, which documents of version " +
                                std::to_string(kBandDocumentVersion) + " hold, not version " +
                                std::to_string(kDocumentVersion));
    const bool scheme = d.contains("scheme");
    // Keeps one version per kind of design: version 2 must hold a band, a finite-zero family or a
    // scheme. The condition mirrors the one WriteDesignDocument uses to choose the version, so the
    // two must change together.
    if (!bandType && version == kBandDocumentVersion && !laterFamily && !scheme)
        Fail("version", std::to_string(kBandDocumentVersion) +
                            " is not a version of low- or high-pass designs, which documents of "
                            "version " + std::to_string(kDocumentVersion) + " hold");
    // True for band designs as well, as their type is not "highpass"; for them the band member
    // decides.
    p.lowPass = type != "highpass";
    p.order = static_cast<int>(Integer(d, "design", "order", 1, kMaxOrder));
    if (bandType) p.band = ReadBand(d, *bandType, zeros);
    p.Fc = Number(d, "design", "fc_hz", zeros);
    p.Fs = Number(d, "design", "fs_hz", zeros);
    // Left out by a json export, the ripple stays at the default of 3; if it is present it is read
    // for any prototype.
    if (rippleRequired || d.contains("ripple_db"))
        p.ChebydB = Number(d, "design", "ripple_db", zeros);
    if (laterFamily) p.AttendB = Number(d, "design", "attenuation_db", zeros);
    if (scheme) {
        if (version == kDocumentVersion)
            Fail("design.scheme", "is held by documents of version " +
                                      std::to_string(kBandDocumentVersion) + ", not version " +
                                      std::to_string(kDocumentVersion));
        p.scheme = ReadScheme(d, zeros);
        // Taken from the design, so that the scheme's edges are measured against the same sampling
        // rate as the filter.
        p.scheme->Fs = p.Fs;
    }
    p.analogModified = Flag(d, "design", "analog_modified");
    p.digitalModified = Flag(d, "design", "digital_modified");
    return p;
}

void ReadWindow(const Json& root, DesignDocument& doc, const NegativeZeros& zeros) {
    DesignState& s = doc.state;
    const Json& w = Member(root, "", "window");
    doc.autoRecalc = Flag(w, "window", "auto_recalc");
    // The wide limit here only keeps the number within the tables. DocumentProblem narrows it to
    // the stages the order uses.
    s.Stage = static_cast<std::int16_t>(Integer(w, "window", "shown_stage", 1, kStageCount));
    const std::string view = Text(w, "window", "view");
    // Listed in the order of kViewNames. As the names differ, at most one flag becomes true, and
    // every other one is cleared whatever the start-up design had set.
    bool* flags[] = {&s.AR, &s.PR, &s.GD, &s.BD, &s.CT};
    bool known = false;
    for (std::size_t k = 0; k < kViewNames.size(); ++k) {
        *flags[k] = view == kViewNames[k];
        known = known || *flags[k];
    }
    if (!known)
        Fail("window.view", "\"" + view +
                                "\" is not one of amplitude, phase, group_delay, block_diagram, "
                                "listing");
    const Json& f = Member(w, "window", "frequency_axis");
    s.FLeft = Number(f, "window.frequency_axis", "left_hz", zeros);
    s.FScaleSpan = static_cast<int>(Integer(f, "window.frequency_axis", "decades", 1, 5));
    const Json& a = Member(w, "window", "amplitude_axis");
    s.ATop = Number(a, "window.amplitude_axis", "top_20db", zeros);
    s.ASpan = Number(a, "window.amplitude_axis", "span_10db", zeros);
    const Json& g = Member(w, "window", "group_delay_axis");
    const std::string gPath = "window.group_delay_axis";
    s.GDScaleIdx = static_cast<std::int16_t>(
        Integer(g, gPath, "scale_index", kMinGDScaleIdx, kMaxGDScaleIdx));
    s.GDScalePos = Flag(g, gPath, "positive");
    s.GDScaleNeg = Flag(g, gPath, "negative");
    s.NextGDGuess = Flag(g, gPath, "guess_from_fc");
}

OrderedJson Triple(const StageTable& t, int stage) {
    return OrderedJson::array({t(stage, 0), t(stage, 1), t(stage, 2)});
}

// "none" is not among kViewNames, so ReadWindow would refuse it; a state that passes
// DocumentProblem shows exactly one view and does not get there.
std::string ViewName(const DesignState& s) {
    const bool flags[] = {s.AR, s.PR, s.GD, s.BD, s.CT};
    for (std::size_t k = 0; k < kViewNames.size(); ++k)
        if (flags[k]) return std::string(kViewNames[k]);
    return "none";
}

DesignDocument Read(std::string_view text) {
    // Tested first, so that an oversized text costs no scan and no tree.
    if (text.size() > kMaxDocumentBytes) Fail("document", TooLargeMessage(text.size()));
    if (std::string problem = EncodingProblem(text); !problem.empty()) Fail("document", problem);
    text = WithoutByteOrderMark(text);
    if (const auto at = FirstNonUtf8(text))
        Fail("document", "is not UTF-8 text (byte " + std::to_string(*at) + ")");
    // Given the text without its byte order mark, exactly as sax_parse gets it in the next
    // statement, so that both count the same numbers.
    ExactTreeBuilder builder(NegativeZeroNumbers(text));
    // The last argument makes the parser demand the end of the text after the value, so anything
    // following the closing brace is an error.
    const bool parsed = Json::sax_parse(text, &builder, Json::input_format_t::json, true);
    if (!parsed) throw FieldError{builder.error.empty() ? "document: not JSON" : builder.error};
    const Json& root = builder.root;
    if (!root.is_object()) Fail("document", "is not a JSON object");

    int version = 0;  // 0: a `json` export, which names no format
    if (root.contains("format")) {
        const std::string format = Text(root, "", "format");
        if (format != kDocumentFormatName)
            Fail("format", "\"" + format + "\" is not " + std::string(kDocumentFormatName));
        const Json& v = Member(root, "", "version");
        if (!v.is_number_integer()) Fail("version", "is not a whole number");
        // Unsigned values are compared as unsigned, so that a huge number cannot wrap into the
        // accepted range.
        const bool known =
            v.is_number_unsigned()
                ? v.get<std::uint64_t>() >= 1 &&
                      v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kBandDocumentVersion)
                : v.get<std::int64_t>() >= 1 && v.get<std::int64_t>() <= kBandDocumentVersion;
        if (!known) {
            Fail("version", v.dump() + " is not a version this program reads (1 to " +
                                std::to_string(kDocumentVersion) +
                                ") for low- and high-pass designs, " +
                                std::to_string(kBandDocumentVersion) + " for band designs");
        }
        version = static_cast<int>(v.get<std::int64_t>());
    } else if (!root.contains("design") || !root.contains("stages")) {
        Fail("format", "is missing (neither a design document nor a json export)");
    }

    const Parameters p = ReadParameters(root, version, builder.negativeZeros);
    // Computes a full design first, so that what the text does not hold has a value: for a json
    // export that is the window's view and the stages beyond the order. The assignments below then
    // replace what the text states, and must therefore follow this call.
    DesignDocument doc = StartUpDocument(p.filter, p.order, p.lowPass, p.Fc, p.Fs, p.ChebydB);
    doc.marks = {p.lowPass, p.analogModified, p.digitalModified};
    doc.state.band = p.band;
    doc.state.AttendB = p.AttendB;
    doc.state.scheme = p.scheme;
    if (version >= 1) {
        ReadWindow(root, doc, builder.negativeZeros);
        ReadStages(root, kStageCount, doc.state, builder.negativeZeros);
    } else {
        // A `json` export holds the stages in use exactly as the window held them; the others
        // are the designed pass-through stages the window keeps beyond the order.
        ReadStages(root, StagesInUse(p.order), doc.state, builder.negativeZeros);
    }
    // Runs last because its rules join several parts, for example the shown stage with the order
    // or the scheme with the sampling rate.
    if (std::string problem = DocumentProblem(doc); !problem.empty()) throw FieldError{problem};
    return doc;
}

// What a band state must hold to be shown as one: an order of two stages' poles per prototype
// order (a notch: 2), a prototype that designs bands (none after a hand edit, always none for a
// notch), a Chebyshev ripple below 3 dB, and corners or F0 and Q that are numbers of their kind.
// What a recorded tolerance scheme must hold: edges inside 0..Fs/2 in the order of its type and
// losses with RP below AS. A design that no longer meets it (after a hand edit) is still a
// design: the headers measure how it meets it.
std::string SchemeStateProblem(const ToleranceScheme& t) {
    const bool band = t.type == SchemeType::BandPass || t.type == SchemeType::BandStop;
    const std::size_t edges = band ? 2 : 1;
    for (std::size_t i = 0; i < edges; ++i) {
        for (const auto& [value, name] : {std::pair{t.pass[i], "pass_hz"}, std::pair{t.stop[i], "stop_hz"}}) {
            // Written as a negated range so that NaN, for which every comparison is false, is
            // refused as well. With fs_hz 48000 an edge of 23999 passes and 24000 does not.
            if (!(value > 0 && value < t.Fs / 2) || !std::isfinite(value))
                return std::string("design.scheme.") + name + ": " + ShortestText(value) +
                       " Hz is not between 0 and fs_hz / 2";
        }
    }
    // AS is tested for infinity because RP < AS would let it through; RP, being below a finite AS,
    // needs no such test.
    if (!(t.RP > 0 && t.RP < t.AS) || !std::isfinite(t.AS))
        return "design.scheme.rp_db: " + ShortestText(t.RP) + " is not above 0 and below as_db " +
               ShortestText(t.AS);
    return {};
}

// Requires s.band to be set; DocumentProblem calls it only then. A notch is settled completely in
// the first block, so the rules after it concern the two-corner types.
std::string BandStateProblem(const DesignState& s) {
    const BandShape& band = *s.band;
    const std::string type(BandTypeName(band.type));
    if (band.type == BandType::Notch) {
        if (s.Order != 2)
            return "design.order: " + std::to_string(s.Order) + " is not 2, the order of a notch";
        if (!s.Filter.empty())
            return "design.prototype: \"" + s.Filter + "\" is not \"\": a notch has no prototype";
        if (!(band.F0 > 0)) return "design.f0_hz: " + ShortestText(band.F0) + " is not above 0 Hz";
        if (!(band.Q > 0)) return "design.q: " + ShortestText(band.Q) + " is not above 0";
        return {};
    }
    // A band-pass of prototype order 3 is held with order 6; an order of 5 has no prototype order.
    if (s.Order % 2 != 0)
        return "design.order: " + std::to_string(s.Order) + " is not even, as a " + type +
               " of prototype order N has order 2N";
    if (s.Filter == kPresetNone)
        return "design.prototype: a " + type + " has no None prototype";
    if (s.Filter == kPresetChebyshev && !(s.ChebydB < 3))
        return "design.ripple_db: " + ShortestText(s.ChebydB) + " is not below 3 dB, as a " + type +
               " needs";
    if (!(band.F1 > 0)) return "design.f1_hz: " + ShortestText(band.F1) + " is not above 0 Hz";
    // Equal corners are refused too, as they would leave a band of no width.
    if (!(band.F1 < band.F2))
        return "design.f2_hz: " + ShortestText(band.F2) + " is not above f1_hz " +
               ShortestText(band.F1) + " Hz";
    return {};
}

}  // namespace

// Makes the design of the preset with no hand edits marked. It knows no band, scheme or
// attenuation; Read adds those to the state afterwards.
DesignDocument StartUpDocument(const std::string& filter, int order, bool lowPass, double Fc,
                               double Fs, double ChebydB) {
    DesignRequest request;
    request.filter = filter;
    request.order = order;
    request.lowPass = lowPass;
    request.Fc = Fc;
    request.Fs = Fs;
    request.ChebydB = ChebydB;
    DesignDocument doc;
    doc.state = DesignFilter(request);
    doc.marks = {lowPass, false, false};
    return doc;
}

// Returns the first problem as "field: reason", or an empty text. The order matters: Order, Fc, Fs
// and the ripple are known to be in range before they go into RippleRefusesOrder, DesignsAreFinite
// and StagesInUse.
std::string DocumentProblem(const DesignDocument& doc) {
    const DesignState& s = doc.state;
    bool known = s.Filter.empty() || IsFiniteZeroFamily(s.Filter);  // "": a hand edit
    for (std::string_view name : kPresetNames) known = known || s.Filter == name;
    if (!known) return "design.prototype: \"" + s.Filter + "\" is not a prototype";
    if (IsFiniteZeroFamily(s.Filter) && !(s.AttendB > 0 && std::isfinite(s.AttendB)))
        return "design.attenuation_db: " + ShortestText(s.AttendB) + " is not above 0 dB";
    if (s.scheme) {
        if (std::string problem = SchemeStateProblem(*s.scheme); !problem.empty()) return problem;
    }
    if (s.Order < 1 || s.Order > kMaxOrder)
        return "design.order: " + std::to_string(s.Order) + " is not a whole number from 1 to 10";
    // The negated comparison refuses zero, negative values and NaN; infinity passes it and needs
    // the second test. The same pair is used for the other positive values below.
    if (!(s.Fc > 0) || !std::isfinite(s.Fc))
        return "design.fc_hz: " + ShortestText(s.Fc) + " is not above 0 Hz";
    if (!(s.Fs > 0) || !std::isfinite(s.Fs))
        return "design.fs_hz: " + ShortestText(s.Fs) + " is not above 0 Hz";
    if (!(s.ChebydB > 0) || !std::isfinite(s.ChebydB))
        return "design.ripple_db: " + ShortestText(s.ChebydB) + " is not above 0 dB";
    // Asked for whatever the prototype is, so the ripple must suit the order even in a design that
    // does not use it.
    if (RippleRefusesOrder(s.ChebydB, s.Order))
        return "design.ripple_db: " + ShortestText(s.ChebydB) + " with order " +
               std::to_string(s.Order) + ": " + std::string(kRippleNeedsOrderTwo);
    if (s.band) {
        if (std::string problem = BandStateProblem(s); !problem.empty()) return problem;
    }
    if (!DesignsAreFinite(s.Fc, s.Fs, s.ChebydB))
        return "design.fc_hz: " + ShortestText(s.Fc) + " Hz with fs_hz " + ShortestText(s.Fs) +
               " Hz and ripple_db " + ShortestText(s.ChebydB) +
               ": some design at these values is not finite";
    if (s.Stage < 1 || s.Stage > StagesInUse(s.Order))
        return "window.shown_stage: " + std::to_string(s.Stage) + " is not a stage of order " +
               std::to_string(s.Order) + " (1 to " + std::to_string(StagesInUse(s.Order)) + ")";
    // The flags are separate members, so nothing in the state itself prevents two views or none. A
    // state filled by other means than ReadWindow is checked here.
    if (int(s.AR) + int(s.PR) + int(s.GD) + int(s.BD) + int(s.CT) != 1)
        return "window.view: not exactly one view is shown";
    if (!(s.FLeft > 0) || !std::isfinite(s.FLeft))
        return "window.frequency_axis.left_hz: " + ShortestText(s.FLeft) + " is not above 0 Hz";
    if (s.FScaleSpan < 1 || s.FScaleSpan > 5)
        return "window.frequency_axis.decades: " + std::to_string(s.FScaleSpan) +
               " is not from 1 to 5";
    if (!(std::abs(s.ATop) <= kATopReach))
        return "window.amplitude_axis.top_20db: " + ShortestText(s.ATop) + " is not within -11..11";
    if (!(s.ASpan > 0 && s.ASpan <= kASpanReach))
        return "window.amplitude_axis.span_10db: " + ShortestText(s.ASpan) +
               " is not above 0 and at most 14";
    // ReadWindow already enforces these limits on a text; the test repeats them for designs that
    // were not read from one.
    if (s.GDScaleIdx < kMinGDScaleIdx || s.GDScaleIdx > kMaxGDScaleIdx)
        return "window.group_delay_axis.scale_index: " + std::to_string(s.GDScaleIdx) +
               " is not from -111 to 113";
    const std::pair<const StageTable*, std::string_view> tables[] = {
        {&s.d, "analog.d"}, {&s.c, "analog.c"}, {&s.b, "digital.b"}, {&s.a, "digital.a"}};
    for (const auto& [table, name] : tables) {
        // Goes through every stage, those beyond the order included, because WriteDesignDocument
        // writes them too. nlohmann writes a NaN or infinity as null, which ReadTriple would then
        // refuse as not a number.
        for (int k = 1; k <= kStageCount; ++k) {
            for (int p = 0; p < 3; ++p) {
                if (!std::isfinite((*table)(k, p)))
                    return "stages[" + std::to_string(k - 1) + "]." + std::string(name) + "[" +
                           std::to_string(p) + "]: is not a finite number";
            }
        }
    }
    return {};
}

// Writes without checking: a state that DocumentProblem refuses may give a text that does not open
// again. The ordered JSON type keeps the members in the order they are assigned here.
std::string WriteDesignDocument(const DesignDocument& doc) {
    const DesignState& s = doc.state;
    OrderedJson j;
    j["format"] = kDocumentFormatName;
    // The oldest version that holds the design: a low- or high-pass design still opens in a
    // program that reads version 1 only.
    const bool later = s.band || s.scheme || IsFiniteZeroFamily(s.Filter);
    j["version"] = later ? kBandDocumentVersion : kDocumentVersion;
    // For a human reader of the file; Read looks at neither "comment" nor "convention".
    j["comment"] = {"Sonteva Multistage design document: the design, every coefficient as the "
                    "window holds it (hand edits included) and the window's view.",
                    "Open it in the window or with: sonteva-design --design FILE"};
    j["convention"] = {
        {"analog", "H(s) = (d0 + d1*s + d2*s^2) / (c0 + c1*s + c2*s^2) per stage, s in rad/s"},
        {"digital",
         "H(z) = (b0 + b1*z^-1 + b2*z^-2) / (a0 + a1*z^-1 + a2*z^-2) per stage, "
         "a0*y[n] = b0*x[n] + b1*x[n-1] + b2*x[n-2] - a1*y[n-1] - a2*y[n-2], feedback terms "
         "SUBTRACTED"},
        {"cascade", "stage 1 first"},
    };
    OrderedJson design;
    design["prototype"] = s.Filter;
    // A band overrides the low-pass mark, so the mark is written only for designs without one.
    design["type"] = s.band ? std::string(BandTypeName(s.band->type))
                            : doc.marks.lowPass ? "lowpass" : "highpass";
    design["order"] = s.Order;
    // The members match what ReadBand requires for the type. A member written under another
    // condition would be missing when the document is read.
    if (s.band && s.band->type == BandType::Notch) {
        design["f0_hz"] = s.band->F0;
        design["q"] = s.band->Q;
    } else if (s.band) {
        design["f1_hz"] = s.band->F1;
        design["f2_hz"] = s.band->F2;
    }
    design["fc_hz"] = s.Fc;
    design["fs_hz"] = s.Fs;
    // Written for every prototype, because ReadParameters demands it from version 1 on.
    design["ripple_db"] = s.ChebydB;
    if (IsFiniteZeroFamily(s.Filter)) design["attenuation_db"] = s.AttendB;
    if (s.scheme) {
        const ToleranceScheme& t = *s.scheme;
        const bool band = t.type == SchemeType::BandPass || t.type == SchemeType::BandStop;
        OrderedJson scheme;
        scheme["type"] = std::string(SchemeTypeName(t.type));
        // array() with one value gives [3400] and not a bare number, which is the form ReadScheme
        // requires of a single edge.
        scheme["pass_hz"] = band ? OrderedJson::array({t.pass[0], t.pass[1]}) : OrderedJson::array({t.pass[0]});
        scheme["stop_hz"] = band ? OrderedJson::array({t.stop[0], t.stop[1]}) : OrderedJson::array({t.stop[0]});
        scheme["rp_db"] = t.RP;
        scheme["as_db"] = t.AS;
        design["scheme"] = scheme;
    }
    // For information: no reader here takes it back, and after opening the document g is what
    // StartUpDocument computed.
    design["prewarp_g"] = s.g;
    design["analog_modified"] = doc.marks.analogModified;
    design["digital_modified"] = doc.marks.digitalModified;
    j["design"] = design;
    OrderedJson window;
    window["auto_recalc"] = doc.autoRecalc;
    window["shown_stage"] = s.Stage;
    window["view"] = ViewName(s);
    window["frequency_axis"] = {{"left_hz", s.FLeft}, {"decades", s.FScaleSpan}};
    window["amplitude_axis"] = {{"top_20db", s.ATop}, {"span_10db", s.ASpan}};
    window["group_delay_axis"] = {{"scale_index", s.GDScaleIdx},
                                  {"positive", s.GDScalePos},
                                  {"negative", s.GDScaleNeg},
                                  {"guess_from_fc", s.NextGDGuess}};
    j["window"] = window;
    OrderedJson stages = OrderedJson::array();
    // Writes the full count of stages whatever the order, since ReadStages is asked for exactly
    // kStageCount entries in a versioned document.
    for (int k = 1; k <= kStageCount; ++k) {
        OrderedJson stage;
        stage["stage"] = k;
        stage["analog"] = {{"d", Triple(s.d, k)}, {"c", Triple(s.c, k)}};
        stage["digital"] = {{"b", Triple(s.b, k)}, {"a", Triple(s.a, k)}};
        stages.push_back(stage);
    }
    j["stages"] = stages;
    return j.dump(2) + "\n";
}

// Keeps a message on one line although it may quote keys or values of the text: a line feed, byte
// 0x0A, becomes the four characters \x0A.
std::string OneLineMessage(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(text.size());
    for (const char ch : text) {
        // Where char is signed, bytes from 0x80 on are negative and would count as below 0x20. As
        // unsigned they pass unchanged, and UTF-8 text stays readable.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F) {
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xF];
        } else {
            line += ch;
        }
    }
    return line;
}

// Holds either a document with an empty message or no document with a message. Library exceptions
// are turned into messages as well, so callers need not catch a malformed text.
ReadResult<DesignDocument> ReadDesignDocument(std::string_view text) {
    try {
        return {Read(text), {}};
    } catch (const FieldError& e) {
        return {std::nullopt, OneLineMessage(e.message)};
    } catch (const std::exception& e) {
        return {std::nullopt, OneLineMessage(std::string("document: ") + e.what())};
    }
}

}  // namespace sonteva
