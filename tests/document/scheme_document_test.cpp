// Chebyshev II and elliptic designs and designs made from a tolerance scheme in documents: the
// later version records the family's attenuation and the scheme, every design reads back as
// saved and as its json export, and bad fields are named.
#include "document/design_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/design.h"
#include "core/presets.h"
#include "core/tolerance.h"
#include "export/export.h"

namespace sonteva {
namespace {

// Builds filter designs in two ways, from a tolerance scheme through DesignFromScheme and straight
// from a DesignRequest through DesignFilter, and wraps each in a DesignDocument. Documents()
// gathers them into one list that both tests draw on. The first test sends every entry through
// write, read and write again, and then through the json export; the second spoils one field at a
// time in the written text of a scheme design and checks how the refusal begins. The second test
// picks entries by index, so the order of the list matters.
ToleranceScheme Scheme(SchemeType type, std::array<double, 2> pass, std::array<double, 2> stop,
                       double rp, double as, double fs) {
    ToleranceScheme t;
    t.type = type;
    t.pass = pass;
    t.stop = stop;
    t.RP = rp;
    t.AS = as;
    t.Fs = fs;
    return t;
}

// The low-pass mark is cleared for a high-pass scheme alone; the band-stop entry therefore carries
// a set mark.
DesignDocument FromScheme(const ToleranceScheme& t, std::string_view family) {
    DesignDocument doc;
    doc.state = DesignFromScheme(t, family)->state;
    doc.marks.lowPass = t.type != SchemeType::HighPass;
    return doc;
}

// The corner and the sample rate are not set here, so they stay at DesignRequest's defaults.
DesignDocument Family(std::string_view family, int order, bool lowPass, double attenuation) {
    DesignRequest r;
    r.filter = std::string(family);
    r.order = order;
    r.lowPass = lowPass;
    r.ChebydB = family == kFamilyElliptic ? 0.5 : 3;  // the start-up ripple where none is read
    r.AttendB = attenuation;
    DesignDocument doc;
    doc.state = DesignFilter(r);
    doc.marks.lowPass = lowPass;
    return doc;
}

// BadFieldsAreNamed uses index 2 (elliptic low-pass) and index 3 (Butterworth high-pass), so add
// new entries at the end. A low-pass or high-pass scheme has one edge per band and leaves the
// second array element 0; the band-stop fills both.
std::vector<DesignDocument> Documents() {
    return {
        Family(kFamilyChebyshevII, 5, true, 50),
        Family(kFamilyElliptic, 6, false, 70),
        FromScheme(Scheme(SchemeType::LowPass, {3400, 0}, {4000, 0}, 0.5, 60, 16000), kFamilyElliptic),
        FromScheme(Scheme(SchemeType::HighPass, {1000, 0}, {300, 0}, 1, 40, 48000), kPresetButterworth),
        FromScheme(Scheme(SchemeType::BandStop, {40, 60}, {48, 52}, 1, 30, 1000), kFamilyElliptic),
    };
}

TEST(SchemeDocument, WrittenAsTheLaterVersionAndReadBackAsSaved) {
    for (const DesignDocument& doc : Documents()) {
        SCOPED_TRACE(doc.state.Filter);
        const std::string text = WriteDesignDocument(doc);
        EXPECT_EQ(nlohmann::json::parse(text).at("version"), kBandDocumentVersion);
        const ReadResult<DesignDocument> read = ReadDesignDocument(text);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(*read.value, doc);
        // Comparing the text as well pins the key order and number formatting, which equal
        // documents alone would not show.
        EXPECT_EQ(WriteDesignDocument(*read.value), text);
        // The json export opens as the same design too.
        const ReadResult<DesignDocument> exported =
            ReadDesignDocument(ExportText(ExportFormat::Json, doc.state, doc.marks));
        ASSERT_TRUE(exported) << exported.error;
        // Only the state is compared for the export, not the whole document as above.
        EXPECT_EQ(exported.value->state, doc.state);
    }
}

// Works on a copy, so one base serves many cases. A value replaces what the pointer names, and
// nullopt removes it. Removal goes by key name, so the pointer's parent has to be an object, not
// an array.
std::string Edited(const nlohmann::ordered_json& base, const std::string& pointer,
                   const std::optional<nlohmann::json>& value) {
    nlohmann::ordered_json j = base;
    const nlohmann::json_pointer<std::string> p(pointer);
    if (value) {
        j[p] = *value;
    } else {
        j[p.parent_pointer()].erase(p.back());
    }
    return j.dump(2);
}

TEST(SchemeDocument, BadFieldsAreNamed) {
    const auto elliptic = nlohmann::ordered_json::parse(WriteDesignDocument(Documents()[2]));
    // The expected texts depend on the scheme at index 2: with Fs 16000 an edge must stay below
    // 8000, so 9000 is refused, and a ripple of 70 exceeds its stop-band loss of 60.
    const struct {
        const char* label;
        std::string text;
        std::string message;  // the message starts with it
    } cases[] = {
        {"FamilyInVersion1", Edited(elliptic, "/version", 1),
         "design.prototype: \"Elliptic\" is not one of None, Bessel, Butterworth, Chebycheff"},
        {"NoAttenuation", Edited(elliptic, "/design/attenuation_db", std::nullopt),
         "design.attenuation_db: is missing"},
        {"AttenuationZero", Edited(elliptic, "/design/attenuation_db", 0),
         "design.attenuation_db: 0 is not above 0 dB"},
        {"SchemeType", Edited(elliptic, "/design/scheme/type", "allpass"),
         "design.scheme.type: \"allpass\" is not lowpass, highpass, bandpass or bandstop"},
        {"SchemeEdges", Edited(elliptic, "/design/scheme/pass_hz", nlohmann::json::array({1, 2})),
         "design.scheme.pass_hz: is not an array of 1 edge"},
        {"SchemeEdgeAboveHalfFs", Edited(elliptic, "/design/scheme/stop_hz/0", 9000),
         "design.scheme.stop_hz: 9000 Hz is not between 0 and fs_hz / 2"},
        {"SchemeLosses", Edited(elliptic, "/design/scheme/rp_db", 70),
         "design.scheme.rp_db: 70 is not above 0 and below as_db 60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ReadResult<DesignDocument> read = ReadDesignDocument(c.text);
        ASSERT_FALSE(read);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and the message may go on after it.
        EXPECT_EQ(read.error.rfind(c.message, 0), 0u) << read.error;
    }
    // A preset's low-pass with a scheme is a later-version document like any scheme design.
    const ReadResult<DesignDocument> butterworth = ReadDesignDocument(WriteDesignDocument(Documents()[3]));
    EXPECT_TRUE(butterworth) << butterworth.error;
}

}  // namespace
}  // namespace sonteva
