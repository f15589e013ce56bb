// The design document: every state the window can hold survives write -> read bit for bit, a
// `json` export opens as the design it describes, the version-1 example keeps opening, and bad
// documents are refused with the field named.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/design.h"
#include "core/factored.h"
#include "document/design_document.h"
#include "export/export.h"
#include "export/export_test_support.h"

namespace sonteva {
namespace {

using testing::Request;

// The braces fill the marks in the order lowPass, analogModified, digitalModified, so a fresh
// design starts with both edit marks off. The autoRecalc choice keeps the document's default until
// a case changes it.
DesignDocument Designed(const DesignRequest& r) {
    DesignDocument doc;
    doc.state = DesignFilter(r);
    doc.marks = {r.lowPass, false, false};
    return doc;
}

// Every double of the state compared by its bits, so that -0.0 against 0.0 or a last-digit
// difference shows.
void ExpectBitIdentical(const DesignState& want, const DesignState& got) {
    // The bit pattern is compared because == calls -0.0 and 0.0 equal.
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    // The tuples hold pointers to the four tables, so no table is copied, and a failure names the
    // table and the flat index of the cell.
    for (const auto& [w, g, name] :
         {std::tuple{&want.d, &got.d, "d"}, std::tuple{&want.c, &got.c, "c"},
          std::tuple{&want.b, &got.b, "b"}, std::tuple{&want.a, &got.a, "a"}}) {
        for (std::size_t i = 0; i < w->cells.size(); ++i)
            EXPECT_EQ(bits(w->cells[i]), bits(g->cells[i])) << name << " cell " << i;
    }
    for (const auto& [w, g, name] :
         {std::tuple{want.Fc, got.Fc, "Fc"}, std::tuple{want.Fs, got.Fs, "Fs"},
          std::tuple{want.ChebydB, got.ChebydB, "ChebydB"}, std::tuple{want.g, got.g, "g"},
          std::tuple{want.FLeft, got.FLeft, "FLeft"}, std::tuple{want.ATop, got.ATop, "ATop"},
          std::tuple{want.ASpan, got.ASpan, "ASpan"}})
        EXPECT_EQ(bits(w), bits(g)) << name;
    // The loops above look at doubles only. Fields such as Order, Filter, Stage and the view flags
    // rest on the state's own equality here.
    EXPECT_TRUE(want == got);
}

// One row serves two suites: DocumentRoundTrip writes and reads the whole document,
// JsonExportOpens goes through the export. An edit must therefore make sense for both.
struct RoundTripCase {
    // Becomes the test's name in the suite, so it must be unique and hold only letters, digits or
    // underscores.
    const char* label;
    DesignRequest request;
    // Runs after DesignFilter and before the text is written. Nothing recalculates afterwards, so
    // the edited cells go into the text as they are set here.
    std::function<void(DesignDocument&)> edit;  // hand edits and window choices
};

// gtest prints a parameter through this operator. Without it a failing case would show as raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const RoundTripCase& c) { return os << c.label; }

// The table is built on the first call and then shared, so a row added here joins both suites that
// take their values from it.
const std::vector<RoundTripCase>& RoundTripTable() {
    static const std::vector<RoundTripCase> table = {
        {"StartUp", DesignRequest{}, [](DesignDocument&) {}},
        {"AnalogCellsEdited", Request(kPresetButterworth, 4, true, 1000, 48000),
         [](DesignDocument& d) {
             // Tables are indexed by stage from 1 and by power from 0. One third has no finite
             // decimal form, so the text needs enough digits to lead back to the same double.
             d.state.c(2, 1) = 1.0 / 3.0;
             d.state.d(1, 2) = -0.0;
             // Order 4 uses two stages, so this cell lies beyond the order. The document must
             // still keep it, while a json export does not carry it.
             d.state.c(5, 2) = 4.9406564584124654e-324;  // the smallest subnormal
             d.marks.analogModified = true;
             // Differs from what a json export opens with, which is autoRecalc on.
             d.autoRecalc = false;
         }},
        // As the window leaves it after a hand edit of c1: no preset button bold.
        {"AnalogCellEditedNoPreset", Request(kPresetChebyshev, 6, true, 3500, 48000, 0.5),
         [](DesignDocument& d) {
             d.state.c(2, 1) = 1.2345678901234567e-4;
             d.state.Filter.clear();
             // The shown stage has to be one the order uses: order 6 has stages 1 to 3.
             d.state.Stage = 2;
             d.marks.analogModified = true;
         }},
        {"DigitalCellsEdited", Request(kPresetChebyshev, 10, false, 12000, 44100, 0.1),
         [](DesignDocument& d) {
             // The sum is 0.30000000000000004, not the double nearest 0.3, so a writer that
             // shortens to fewer digits would change it.
             d.state.b(3, 1) = 0.1 + 0.2;
             // The largest finite magnitude. Rounding its last written digit upwards could push
             // the text beyond double, which the reader refuses.
             d.state.a(5, 2) = -1.7976931348623157e308;
             d.state.a(1, 0) = 2.5;  // a0 away from 1
             d.marks.digitalModified = true;
             // The highest stage there is, in use because the order is 10.
             d.state.Stage = 5;
             // The document stores the view as one word, so the flags must name a single view. AR
             // is on in the start-up state and goes off before another flag goes on.
             d.state.AR = false;
             d.state.CT = true;
         }},
        {"FactoredCellsEdited", Request(kPresetBessel, 5, true, 200, 8000),
         [](DesignDocument& d) {
             // Stage 2 of an order 5 design. The edit goes through the factored form, and
             // ApplyFactored puts the result back into the state, which is what gets written.
             FactoredStage f = *FactoredOf(d.state, 2);
             f.k = 0.123456789012345678;
             f.bk1 = -1.999999999999999;
             ApplyFactored(d.state, 2, f);
             d.marks.digitalModified = true;
             d.state.Stage = 2;
             d.state.AR = false;
             d.state.GD = true;
             // A negative index, so the sign has to survive as well.
             d.state.GDScaleIdx = -7;
             d.state.GDScalePos = true;
             d.state.GDScaleNeg = true;
             d.state.NextGDGuess = false;
         }},
        {"BothEditedAndViewMoved", Request(kPresetChebyshev, 2, true, 3500, 48000, 6),
         [](DesignDocument& d) {
             // With the next line this puts very small and very large magnitudes into one
             // document, far outside what fixed-point text with a few decimals could hold.
             d.state.c(1, 0) = 1e-300;
             d.state.b(1, 2) = 6.02214076e23;
             d.marks = {true, true, true};
             // The axis values stay inside what the reader accepts: a left edge above 0 and at
             // most 5 decades, since the malformed table has 0 and 6 refused.
             d.state.FLeft = 0.5;
             d.state.FScaleSpan = 5;
             d.state.ATop = -10.75;
             d.state.ASpan = 1.5;
             d.state.AR = false;
             d.state.BD = true;
         }},
        {"HighPassNoneOrder1", Request(kPresetNone, 1, false, 0.01, 1e9),
         [](DesignDocument& d) {
             // The design itself is the edge here: order 1 uses a single stage, and Fc 0.01 Hz
             // against Fs 1e9 Hz is a ratio of 1e-11 that must still be accepted.
             d.state.AR = false;
             d.state.PR = true;
         }},
    };
    return table;
}

class DocumentRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(DocumentRoundTrip, ReadsBackTheSameStateAndChoices) {
    DesignDocument doc = Designed(GetParam().request);
    // The edit comes before the write, and doc is kept unchanged afterwards as the expected value.
    GetParam().edit(doc);
    const std::string text = WriteDesignDocument(doc);
    const ReadResult<DesignDocument> read = ReadDesignDocument(text);
    // ASSERT stops the test here because the lines below dereference read.value.
    ASSERT_TRUE(read) << read.error;
    ExpectBitIdentical(doc.state, read.value->state);
    EXPECT_EQ(doc.marks.lowPass, read.value->marks.lowPass);
    EXPECT_EQ(doc.marks.analogModified, read.value->marks.analogModified);
    EXPECT_EQ(doc.marks.digitalModified, read.value->marks.digitalModified);
    EXPECT_EQ(doc.autoRecalc, read.value->autoRecalc);
    // Written again, the text is the same: nothing drifts across saves.
    EXPECT_EQ(text, WriteDesignDocument(*read.value));
}

INSTANTIATE_TEST_SUITE_P(Designs, DocumentRoundTrip, ::testing::ValuesIn(RoundTripTable()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DocumentRandomCells, ReadBackBitForBit) {
    // The seed is fixed and printed, and the standard defines the sequence of mt19937_64, so a
    // failing round comes up again on the next run.
    const unsigned seed = 1919;
    std::printf("seed %u\n", seed);
    std::mt19937_64 rng(seed);
    for (int round = 0; round < 200; ++round) {
        // Starting from a valid design keeps the parameters and window fields acceptable, so only
        // the cells are random.
        DesignDocument doc = Designed(DesignRequest{});
        for (StageTable* t : {&doc.state.d, &doc.state.c, &doc.state.b, &doc.state.a}) {
            for (double& cell : t->cells) {
                double v = 0;
                // Random bits reach every exponent, subnormals included, which a uniform range of
                // reals would hardly do. About 1 draw in 2048 has all exponent bits set, meaning
                // infinity or NaN; the reader refuses non-finite numbers, so such a draw is
                // repeated.
                do v = std::bit_cast<double>(rng()); while (!std::isfinite(v));
                cell = v;
            }
        }
        const ReadResult<DesignDocument> read = ReadDesignDocument(WriteDesignDocument(doc));
        ASSERT_TRUE(read) << read.error;
        ExpectBitIdentical(doc.state, read.value->state);
        // The comparison uses EXPECT and does not stop by itself. One bad round already lists its
        // cells, so the remaining rounds are skipped.
        if (::testing::Test::HasFailure()) break;
    }
}

class JsonExportOpens : public ::testing::TestWithParam<RoundTripCase> {};

// A `json` export holds the parameters, the stages in use and the marks: opened, it gives the
// window the design as exported, the stages beyond the order as the design leaves them and the
// start-up view.
TEST_P(JsonExportOpens, AsTheDesignItDescribes) {
    DesignDocument doc = Designed(GetParam().request);
    GetParam().edit(doc);
    // The export goes through the same reader as a saved document; no separate call is needed to
    // open it.
    const ReadResult<DesignDocument> read =
        ReadDesignDocument(ExportText(ExportFormat::Json, doc.state, doc.marks));
    ASSERT_TRUE(read) << read.error;
    const DesignState& got = read.value->state;
    // The same request without the edits: the source of the expected values for stages the export
    // leaves out.
    const DesignState fresh = DesignFilter(GetParam().request);
    for (int k = 1; k <= kStageCount; ++k) {
        // In AnalogCellsEdited the order is 4, so stages 1 and 2 are expected as edited and stages
        // 3 to 5 as designed. The subnormal set in c(5, 2) must therefore not appear in the
        // result.
        const DesignState& want = k <= StagesInUse(doc.state.Order) ? doc.state : fresh;
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(want.b(k, p)),
                      std::bit_cast<std::uint64_t>(got.b(k, p)));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(want.a(k, p)),
                      std::bit_cast<std::uint64_t>(got.a(k, p)));
            // The analog cells are compared by value, so a -0.0 matches 0.0 here, unlike the
            // digital cells above.
            EXPECT_EQ(want.c(k, p), got.c(k, p));
            EXPECT_EQ(want.d(k, p), got.d(k, p));
        }
    }
    EXPECT_EQ(got.Filter, doc.state.Filter);
    EXPECT_EQ(got.Order, doc.state.Order);
    EXPECT_EQ(got.Fc, doc.state.Fc);
    EXPECT_EQ(got.Fs, doc.state.Fs);
    EXPECT_EQ(got.g, doc.state.g);
    EXPECT_EQ(read.value->marks.lowPass, doc.marks.lowPass);
    EXPECT_EQ(read.value->marks.analogModified, doc.marks.analogModified);
    EXPECT_EQ(read.value->marks.digitalModified, doc.marks.digitalModified);
    // Holds even for AnalogCellsEdited, which switched it off: the choice is not taken from the
    // exported document.
    EXPECT_TRUE(read.value->autoRecalc);
    // From here on the values are the start-up view, whatever the case set.
    // BothEditedAndViewMoved, for one, has FLeft 0.5 and ASpan 1.5 and must come back with 100 and
    // 12.
    EXPECT_EQ(got.Stage, 1);
    EXPECT_TRUE(got.AR);
    EXPECT_EQ(got.FLeft, 100);
    EXPECT_EQ(got.ASpan, 12);
}

INSTANTIATE_TEST_SUITE_P(Designs, JsonExportOpens, ::testing::ValuesIn(RoundTripTable()),
                         [](const auto& info) { return std::string(info.param.label); });

std::string FileText(const std::string& path) {
    // Binary mode hands the reader the bytes as stored, without line-end translation. A file that
    // cannot be opened yields an empty string, so the caller has to check for that.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The example of version 1 in the repository: what a saved design of that version looks like.
// It must keep opening with every value as saved, whatever later versions add.
TEST(DocumentVersion1, ExampleKeepsOpening) {
    // The directory macro must expand to a string literal, because it is joined to the file name
    // at compile time.
    const std::string text = FileText(SONTEVA_DOCUMENT_TEST_DIR "/design-v1.json");
    // Tells a missing file apart from a document the reader refuses.
    ASSERT_FALSE(text.empty());
    const ReadResult<DesignDocument> read = ReadDesignDocument(text);
    ASSERT_TRUE(read) << read.error;
    const DesignDocument& doc = *read.value;
    EXPECT_EQ(doc.state.Filter, kPresetChebyshev);
    EXPECT_EQ(doc.state.Order, 5);
    EXPECT_EQ(doc.state.Fc, 1200);
    EXPECT_EQ(doc.state.Fs, 44100);
    EXPECT_EQ(doc.state.ChebydB, 0.5);
    EXPECT_FALSE(doc.marks.lowPass);
    EXPECT_FALSE(doc.marks.analogModified);
    EXPECT_TRUE(doc.marks.digitalModified);
    EXPECT_FALSE(doc.autoRecalc);
    EXPECT_EQ(doc.state.Stage, 2);
    EXPECT_TRUE(doc.state.PR);
    EXPECT_EQ(doc.state.FLeft, 20);
    EXPECT_EQ(doc.state.FScaleSpan, 4);
    EXPECT_EQ(doc.state.b(2, 1), -1.25);  // the hand edit
    // Every other cell is the design's own.
    DesignState designed = DesignFilter(Request(kPresetChebyshev, 5, false, 1200, 44100, 0.5));
    // The comparison below is exact, so it also pins the arithmetic of DesignFilter: a change
    // there in the last digit of a cell fails this test although the reader is untouched.
    designed.b(2, 1) = -1.25;
    EXPECT_TRUE(designed.a == doc.state.a && designed.b == doc.state.b &&
                designed.c == doc.state.c && designed.d == doc.state.d);
}

// What editors and other programs write: a byte order mark first, a number below the smallest
// subnormal (read as 0, correctly rounded), a coefficient written "-0" (its sign kept) and a
// subnormal.
TEST(DesignDocument, ReadsAByteOrderMarkUnderflowAndNegativeZero) {
    const std::string valid = WriteDesignDocument(Designed(DesignRequest{}));
    std::string text = "\xEF\xBB\xBF" + valid;
    const std::string b = "\"b\": [";
    // Nothing is replaced, only inserted. The first "b" array, stage 1's, becomes the three new
    // numbers, and its old values end up under an extra key "x", which the reader has to pass
    // over.
    text.replace(text.find(b) + b.size(), 0, "-0, 1e-400, 4.9406564584124654e-324], \"x\": [");
    const std::string top = "\"top_20db\": ";
    const std::size_t at = text.find(top) + top.size();
    // Overwrites the number up to the next comma, so this relies on top_20db not being the last
    // key of its object.
    text.replace(at, text.find(',', at) - at, "-0");
    const ReadResult<DesignDocument> read = ReadDesignDocument(text);
    ASSERT_TRUE(read) << read.error;
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    // An integer has no negative zero, so "-0" taken as a whole number would lose its sign. Only
    // the bits show that it did not.
    EXPECT_EQ(bits(read.value->state.b(1, 0)), bits(-0.0));
    EXPECT_EQ(bits(read.value->state.b(1, 1)), bits(0.0));
    EXPECT_EQ(read.value->state.b(1, 2), 4.9406564584124654e-324);
    EXPECT_EQ(bits(read.value->state.ATop), bits(-0.0));
}

// A document with one field replaced (or removed: nullopt) in the example's JSON.
std::string Edited(const std::string& pointer, const std::optional<nlohmann::json>& value) {
    // The json type keeps object keys sorted, so the dumped text can order its fields differently
    // from the writer's. The refusals must not depend on field order.
    nlohmann::json j = nlohmann::json::parse(WriteDesignDocument(Designed(DesignRequest{})));
    const nlohmann::json::json_pointer p(pointer);
    if (value) {
        // Assigning through a pointer creates a missing object key. A misspelt path would add a
        // field and leave the real one valid.
        j[p] = *value;
    } else {
        // Removal has to go through the parent, and arrays erase by index while objects erase by
        // key: "/stages/4" drops the fifth stage and leaves 4, "/version" drops a key of the root.
        nlohmann::json& parent = j[p.parent_pointer()];
        if (parent.is_array()) {
            parent.erase(std::stoul(p.back()));
        } else {
            parent.erase(p.back());
        }
    }
    return j.dump(1);
}

struct MalformedCase {
    const char* label;
    std::string text;
    std::string field;  // the message starts with it
};

std::ostream& operator<<(std::ostream& os, const MalformedCase& c) { return os << c.label; }

std::vector<MalformedCase> MalformedTable() {
    using nlohmann::json;
    // The start-up design, whose figures show up in the expected messages: it has order 3 and so
    // two stages, which is why shown stage 3 is refused. Numbers such as 1e400 are spliced into
    // this raw text, because a json value could not hold them as finite doubles.
    const std::string valid = WriteDesignDocument(Designed(DesignRequest{}));
    std::string tooLarge = valid;
    // Blanks after the opening brace leave the JSON valid, so size is the only ground for refusing
    // it.
    tooLarge.insert(1, kMaxDocumentBytes, ' ');
    // The brackets are never closed either, but the expected message is the one about depth, so
    // the nesting limit must be met before the end of the text.
    std::string deep(100, '[');
    return {
        {"NotJson", "order = 3", "document: not JSON"},
        {"Truncated", valid.substr(0, valid.size() / 2), "document: not JSON"},
        {"Empty", "", "document: not JSON"},
        {"NotUtf8", "{\"format\": \"sonteva-design\xff\"}", "document: is not UTF-8 text (byte 26)"},
        {"OverlongUtf8", "{\"a\": \"\xc0\xaf\"}", "document: is not UTF-8"},
        {"TooLarge", tooLarge, "document: is larger than 1 MB, the limit (1048576 bytes)"},
        // A document followed by a NUL byte and more text.
        {"NulByte", valid + std::string("\0{\"a\"", 5),
         "document: byte " + std::to_string(valid.size() + 1) + " (line " +
             std::to_string(std::count(valid.begin(), valid.end(), '\n') + 1) +
             ") is a NUL byte, which no text holds"},
        {"Utf16", std::string("\xFF\xFE{\0}\0", 6),
         "document: the text is UTF-16; save it as UTF-8"},
        {"TooDeep", deep, "document: nested deeper"},
        {"NotAnObject", "[1, 2]", "document: is not a JSON object"},
        {"DuplicateKey", "{\"format\": \"sonteva-design\", \"format\": \"x\"}", "format: the key \"format\" appears twice"},
        // A key with an escaped line feed is named on one line.
        {"KeyWithLineFeed", "{\"a\\nb\": 1e999}", "a\\x0Ab: is not a finite number"},
        {"UnknownFormat", Edited("/format", "other-tool"), "format:"},
        {"NewerVersion", Edited("/version", 2), "version: 2 is not a version"},
        {"VersionZero", Edited("/version", 0), "version: 0"},
        {"VersionText", Edited("/version", "1"), "version: is not a whole number"},
        {"NoVersion", Edited("/version", std::nullopt), "version: is missing"},
        {"NoDesign", Edited("/design", std::nullopt), "design: is missing"},
        {"NoFc", Edited("/design/fc_hz", std::nullopt), "design.fc_hz: is missing"},
        {"FcText", Edited("/design/fc_hz", "3500"), "design.fc_hz: is not a number"},
        {"FcZero", Edited("/design/fc_hz", 0), "design.fc_hz: 0 is not above 0 Hz"},
        {"FcNegative", Edited("/design/fc_hz", -1.5), "design.fc_hz: -1.5 is not above 0 Hz"},
        {"FcBeyondDouble", std::string(valid).replace(valid.find("3500.0"), 6, "1e400"),
         "design.fc_hz: is not a finite number"},
        {"FsZero", Edited("/design/fs_hz", 0.0), "design.fs_hz: 0 is not above 0 Hz"},
        {"FcTooSmall", Edited("/design/fc_hz", 1e-300), "design.fc_hz: 1e-300 Hz with fs_hz"},
        {"RippleZero", Edited("/design/ripple_db", 0), "design.ripple_db: 0 is not above 0 dB"},
        {"RippleRule", Edited("/design/ripple_db", 4), "design.ripple_db: 4 with order 3: Cheby"},
        {"OrderZero", Edited("/design/order", 0), "design.order: 0 is not a whole number from 1"},
        {"OrderEleven", Edited("/design/order", 11), "design.order: 11"},
        {"OrderFraction", Edited("/design/order", 2.5), "design.order: is not a whole number"},
        {"OrderWrittenWithAFraction", Edited("/design/order", 3.0),
         "design.order: 3.0 is written with a fraction part or an exponent; a whole number is "
         "expected, written without them (3)"},
        {"OrderHuge", Edited("/design/order", 18446744073709551615u), "design.order:"},
        {"UnknownPrototype", Edited("/design/prototype", "Elliptic"), "design.prototype:"},
        {"UnknownType", Edited("/design/type", "bandpass"), "design.type:"},
        {"MarkNotBool", Edited("/design/digital_modified", 1), "design.digital_modified:"},
        {"NoWindow", Edited("/window", std::nullopt), "window: is missing"},
        {"StageBeyondOrder", Edited("/window/shown_stage", 3), "window.shown_stage: 3"},
        {"UnknownView", Edited("/window/view", "nyquist"), "window.view:"},
        {"SpanSix", Edited("/window/frequency_axis/decades", 6), "window.frequency_axis.decades"},
        {"LeftZero", Edited("/window/frequency_axis/left_hz", 0), "window.frequency_axis.left_hz"},
        {"TopFar", Edited("/window/amplitude_axis/top_20db", 50), "window.amplitude_axis.top_20db"},
        {"GDIndexFar", Edited("/window/group_delay_axis/scale_index", 40000),
         "window.group_delay_axis.scale_index"},
        {"FourStages", Edited("/stages/4", std::nullopt), "stages: holds 4 stages, not 5"},
        {"StageNumber", Edited("/stages/1/stage", 7), "stages[1].stage: 7 is not a whole number from 2 to 2"},
        {"CellBeyondDouble",
         std::string(valid).insert(valid.find("\"c\": [", valid.find("\"stage\": 3")) + 6, "-1e999, "),
         "stages[2].analog.c[0]: is not a finite number (-1e999)"},
        {"TwoCells", Edited("/stages/2/digital/b", json::array({1, 2})),
         "stages[2].digital.b: is not an array of 3"},
        {"CellNull", Edited("/stages/0/analog/c/1", nullptr), "stages[0].analog.c[1]: is not a number"},
        {"CellText", Edited("/stages/4/digital/a/2", "0.5"), "stages[4].digital.a[2]"},
        {"StagesNotArray", Edited("/stages", json::object()), "stages: is not an array"},
        {"ExportWithoutDesign", "{\"stages\": []}", "format: is missing"},
    };
}

class MalformedDocument : public ::testing::TestWithParam<MalformedCase> {};

// Three things are checked: the document is refused, the message begins with the field, and it
// fits on one line.
TEST_P(MalformedDocument, IsRefusedNamingTheField) {
    const ReadResult<DesignDocument> read = ReadDesignDocument(GetParam().text);
    EXPECT_FALSE(read);
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. A field named later in the message does not count.
    EXPECT_EQ(read.error.rfind(GetParam().field, 0), 0u) << read.error;
    // A key from the document can itself hold a line feed, as in KeyWithLineFeed, and must reach
    // the message escaped.
    EXPECT_EQ(read.error.find('\n'), std::string::npos) << read.error;
}

INSTANTIATE_TEST_SUITE_P(Documents, MalformedDocument, ::testing::ValuesIn(MalformedTable()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace sonteva
