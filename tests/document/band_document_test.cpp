// Band designs in documents: version 2 records the band type, the corners (or F0 and Q) and the
// family; a low- or high-pass design is still written as version 1; the version-2 example keeps
// opening; a band's json export opens as the band design; bad band fields are named.
#include "document/design_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/bands.h"
#include "core/design.h"
#include "export/export.h"

namespace sonteva {
namespace {

// Checks that band designs survive being saved and opened, by building requests, designing them,
// writing the document as JSON text and comparing what the reader returns. Band and Notch fill the
// requests, BandDocument turns one into a document, and Bands supplies the shared samples. The
// same samples go through the JSON export, whose text the document reader must also accept. A
// stored example file pins the saved format, and Edited spoils one field of a valid document at a
// time to test the reader's error messages.
BandRequest Band(BandType type, const char* family, int order, double F1, double F2, double Fs,
                 double ripple = 1) {
    BandRequest r;
    r.type = type;
    r.family = family;
    r.order = order;
    r.F1 = F1;
    r.F2 = F2;
    r.Fs = Fs;
    r.ChebydB = ripple;
    return r;
}

// A notch is given by its centre F0 and its Q in place of two corners; family, order and corners
// keep the defaults of BandRequest.
BandRequest Notch(double F0, double Q, double Fs) {
    BandRequest r;
    r.type = BandType::Notch;
    r.F0 = F0;
    r.Q = Q;
    r.Fs = Fs;
    return r;
}

// The request must be one that DesignBand accepts, because its result is dereferenced at once. The
// marks keep their defaults, as for a design without hand edits.
DesignDocument BandDocument(const BandRequest& r) {
    DesignDocument doc;
    doc.state = DesignBand(r)->state;
    return doc;
}

// The sequence matters: BadBandFieldsAreNamed takes the band-pass, the band-stop with ripple and
// the notch by index 0, 1 and 2.
const std::vector<BandRequest>& Bands() {
    static const std::vector<BandRequest> bands = {
        Band(BandType::BandPass, "Bessel", 5, 300, 3400, 8000),
        Band(BandType::BandStop, "Chebycheff", 3, 45, 55, 1000, 0.5),
        Notch(50, 30, 1000),
    };
    return bands;
}

// Parses the text independently of the document reader. A missing version throws, which fails the
// test.
int VersionOf(const std::string& text) { return nlohmann::json::parse(text).at("version"); }

TEST(BandDocument, WrittenAsVersionTwoAndReadBackAsSaved) {
    for (const BandRequest& r : Bands()) {
        SCOPED_TRACE(std::string(BandTypeName(r.type)));
        const DesignDocument doc = BandDocument(r);
        const std::string text = WriteDesignDocument(doc);
        EXPECT_EQ(VersionOf(text), kBandDocumentVersion);
        const ReadResult<DesignDocument> read = ReadDesignDocument(text);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(*read.value, doc);
        EXPECT_EQ(read.value->state.band, doc.state.band);
        // Writing what was read must give the identical text, so repeated saving and opening
        // cannot make the numbers drift.
        EXPECT_EQ(WriteDesignDocument(*read.value), text);
    }
    // A low- or high-pass design stays version 1, which older programs read.
    DesignDocument lowPass;
    lowPass.state = DesignFilter(DesignRequest{});
    EXPECT_EQ(VersionOf(WriteDesignDocument(lowPass)), kDocumentVersion);
}

TEST(BandDocument, JsonExportOfABandOpensAsTheBandDesign) {
    for (const BandRequest& r : Bands()) {
        SCOPED_TRACE(std::string(BandTypeName(r.type)));
        const DesignDocument doc = BandDocument(r);
        // The exporter receives the state and the marks, not a document, yet its text has to open
        // like a saved file. Only the state is compared here.
        const ReadResult<DesignDocument> read =
            ReadDesignDocument(ExportText(ExportFormat::Json, doc.state, doc.marks));
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(read.value->state, doc.state);
    }
}

// Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty string,
// which the caller has to check.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The example of version 2 in the repository: a band-stop with a hand-edited digital cell. It
// must keep opening with every value as saved, whatever later versions add.
TEST(BandDocument, Version2ExampleKeepsOpening) {
    // The macro must expand to a string literal, since the compiler joins it with the file name.
    const std::string text = FileText(SONTEVA_DOCUMENT_TEST_DIR "/design-v2.json");
    ASSERT_FALSE(text.empty());
    const ReadResult<DesignDocument> read = ReadDesignDocument(text);
    ASSERT_TRUE(read) << read.error;
    const DesignState& s = read.value->state;
    ASSERT_TRUE(s.band.has_value());
    // A band-stop is described by its corners, 45 and 55 Hz; the last two members stay 0.
    EXPECT_EQ(*s.band, (BandShape{BandType::BandStop, 45, 55, 0, 0}));
    EXPECT_EQ(s.Filter, kPresetChebyshev);
    EXPECT_EQ(s.ChebydB, 0.5);
    // The saved order is that of the finished band design, twice the prototype order 3 used for
    // the rebuild below.
    EXPECT_EQ(s.Order, 6);
    EXPECT_EQ(s.Fs, 1000);
    EXPECT_TRUE(read.value->marks.digitalModified);
    EXPECT_EQ(s.Stage, 2);
    EXPECT_TRUE(s.PR);
    EXPECT_EQ(s.b(2, 1), -1.875);  // the hand edit
    // Every other cell is the design's own.
    DesignState designed = DesignBand(Band(BandType::BandStop, "Chebycheff", 3, 45, 55, 1000, 0.5))->state;
    // The same edit is applied to the fresh design, so the comparison can cover whole coefficient
    // tables. They are compared exactly, so a change in the design arithmetic that alters even the
    // last bit of a coefficient fails here.
    designed.b(2, 1) = -1.875;
    EXPECT_TRUE(designed.a == s.a && designed.b == s.b && designed.c == s.c && designed.d == s.d);
    EXPECT_EQ(designed.Fc, s.Fc);
}

// A valid document of `r` with the field at `pointer` replaced (or removed, for nullopt).
std::string Edited(const BandRequest& r, const std::string& pointer,
                   const std::optional<nlohmann::json>& value) {
    // The ordered JSON type keeps the keys in written sequence, so the result differs from a valid
    // document only in the edited field.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(WriteDesignDocument(BandDocument(r)));
    const nlohmann::json_pointer<std::string> p(pointer);
    if (value) {
        j[p] = *value;
    } else {
        // Erasing works on the enclosing object: for "/design/q" the parent is "/design" and the
        // key removed is "q".
        j[p.parent_pointer()].erase(p.back());
    }
    return j.dump(1);
}

struct BadCase {
    const char* label;
    std::string text;
    std::string message;  // the message starts with it
};

TEST(BandDocument, BadBandFieldsAreNamed) {
    const BandRequest pass = Bands()[0];
    const BandRequest notch = Bands()[2];
    // Each text has a single change, so the message must name that field or the one it
    // contradicts. Type and version are checked against each other in both directions: a band type
    // in version 1 blames design.type, while a low-pass in version 2 blames version. Order 9 fails
    // because a band's order is twice its prototype's, and f2_hz 200 fails against the untouched
    // f1_hz of 300.
    const std::vector<BadCase> cases = {
        {"BandInVersion1", Edited(pass, "/version", 1),
         "design.type: \"bandpass\" is a band design, which documents of version 2 hold"},
        {"LowPassInVersion2", Edited(pass, "/design/type", "lowpass"),
         "version: 2 is not a version of low- or high-pass designs"},
        {"UnknownVersion", Edited(pass, "/version", 3),
         "version: 3 is not a version this program reads (1 to 1) for low- and high-pass "
         "designs, 2 for band designs"},
        {"UnknownType", Edited(pass, "/design/type", "allpass"),
         "design.type: \"allpass\" is not lowpass, highpass, bandpass, bandstop or notch"},
        {"NoCorner", Edited(pass, "/design/f2_hz", std::nullopt), "design.f2_hz: is missing"},
        {"CornerText", Edited(pass, "/design/f1_hz", "300"), "design.f1_hz: is not a number"},
        {"CornerZero", Edited(pass, "/design/f1_hz", 0), "design.f1_hz: 0 is not above 0 Hz"},
        {"CornersSwapped", Edited(pass, "/design/f2_hz", 200),
         "design.f2_hz: 200 is not above f1_hz 300 Hz"},
        {"OddOrder", Edited(pass, "/design/order", 9), "design.order: 9 is not even"},
        {"NonePrototype", Edited(pass, "/design/prototype", "None"),
         "design.prototype: a bandpass has no None prototype"},
        {"RippleThree",
         Edited(Bands()[1], "/design/ripple_db", 3), "design.ripple_db: 3 is not below 3 dB"},
        {"NotchOrder", Edited(notch, "/design/order", 4), "design.order: 4 is not 2"},
        {"NotchPrototype", Edited(notch, "/design/prototype", "Butterworth"),
         "design.prototype: \"Butterworth\" is not \"\": a notch has no prototype"},
        {"NotchNoQ", Edited(notch, "/design/q", std::nullopt), "design.q: is missing"},
        {"NotchQZero", Edited(notch, "/design/q", 0), "design.q: 0 is not above 0"},
        {"NotchF0Negative", Edited(notch, "/design/f0_hz", -50), "design.f0_hz: -50 is not above"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ReadResult<DesignDocument> read = ReadDesignDocument(c.text);
        ASSERT_FALSE(read);
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // must open with the field's name but may go on after the expected part.
        EXPECT_EQ(read.error.rfind(c.message, 0), 0u) << read.error;
    }
}

}  // namespace
}  // namespace sonteva
