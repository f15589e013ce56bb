// The listing of a band design: its header states the band in place of the pass type and the
// corner frequency; the stages follow as for any design.
#include "listing/coefficient_listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/bands.h"

namespace sonteva {
namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

BandRequest Request(BandType type, const char* family, int order, double F1, double F2,
                    double Fs, double ripple = 1) {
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

BandRequest Notch(double F0, double Q, double Fs) {
    BandRequest r;
    r.type = BandType::Notch;
    r.F0 = F0;
    r.Q = Q;
    r.Fs = Fs;
    return r;
}

struct HeaderCase {
    const char* label;
    BandRequest request;
    std::vector<std::string> header;
};

TEST(BandListing, HeaderStatesTheBandAndTheStagesFollow) {
    const std::vector<HeaderCase> cases = {
        {"BandPass", Request(BandType::BandPass, "Butterworth", 2, 300, 3400, 8000),
         {"//   Analog Prototype: Butterworth, BPF, Order = 4 (prototype order 2)",
          "//   Corner Frequencies = 300 Hz, 3.4 kHz", "//   Centre Frequency = 1.5588 kHz",
          "//   Sample Rate = 8 kHz"}},
        {"BandStop", Request(BandType::BandStop, "Chebycheff", 2, 45, 55, 1000, 0.5),
         {"//   Analog Prototype: Chebycheff .5 dB, BSF, Order = 4 (prototype order 2)",
          "//   Corner Frequencies = 45 Hz, 55 Hz", "//   Centre Frequency = 49.7576 Hz",
          "//   Sample Rate = 1 kHz"}},
        {"Notch", Notch(50, 30, 1000),
         {"//   Notch Filter, Order = 2", "//   Notch Frequency = 50 Hz, Q = 30",
          "//   Sample Rate = 1 kHz"}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<BandDesign> d = DesignBand(c.request);
        ASSERT_TRUE(d.has_value());
        // The window's pass type option is not the band: either choice lists the same.
        const std::string listing = WriteCoefficientListing(d->state, ListingMarks{});
        EXPECT_EQ(listing, WriteCoefficientListing(d->state, ListingMarks{false, false, false}));
        const std::vector<std::string> lines = Lines(listing);
        ASSERT_GT(lines.size(), c.header.size());
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.header.size()),
                  c.header);
        EXPECT_EQ(lines[c.header.size()], "//   Analog Transfer Function Coefficients:");
        int gains = 0;
        for (const std::string& line : lines) gains += line.rfind("k(", 0) == 0;
        EXPECT_EQ(gains, StagesInUse(d->state.Order));
    }
}

}  // namespace
}  // namespace sonteva
