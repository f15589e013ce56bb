#include "listing/coefficient_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace sonteva {
namespace {

// Pass-through stages everywhere: d = c = (1, 0, 0) and b = a = (1, 2, 1), as the "None"
// preset and its bilinear transformation leave them.
DesignState PassThroughState(int order) {
    DesignState s;
    s.Filter = "None";
    s.ChebydB = 3;
    s.Order = order;
    s.Fc = 3500;
    s.Fs = 48000;
    for (int k = 1; k <= kStageCount; ++k) {
        s.d(k, 0) = 1;
        s.c(k, 0) = 1;
        for (int p = 0; p <= 2; ++p) {
            s.b(k, p) = p == 1 ? 2 : 1;
            s.a(k, p) = p == 1 ? 2 : 1;
        }
    }
    return s;
}

// Splits at CR LF; a text after the last CR LF (a line without its end) comes last.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2) {
        lines.push_back(text.substr(start, pos - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool EndsWithCrLf(const std::string& text) {
    return text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

const std::string kAnalogHeading = "//   Analog Transfer Function Coefficients";
const std::string kDigitalHeading = "//   Digital Transfer Function Coefficients, b0 - b2";
const std::string kFactoredHeading = "//   Digital Transfer Function Coefficients, k = b0";
const std::string kNotAvailable = "//   Not available, one or more b0 = 0";

TEST(CoefficientListing, NonePresetExampleByteForByte) {
    const std::vector<std::string> expected = {
        "//   Analog Prototype: None, LPF, Order = 3",
        "//   Corner Frequency = 3.5 kHz",
        "//   Sample Rate = 48 kHz",
        "//   Analog Transfer Function Coefficients:",
        "d(0,1) =  1", "d(1,1) =  0", "d(2,1) =  0", "c(0,1) =  1", "c(1,1) =  0", "c(2,1) =  0",
        "d(0,2) =  1", "d(1,2) =  0", "d(2,2) =  0", "c(0,2) =  1", "c(1,2) =  0", "c(2,2) =  0",
        "//   Digital Transfer Function Coefficients, b0 - b2:",
        "b(0,1) =  1", "b(1,1) =  2", "b(2,1) =  1", "a(0,1) =  1", "a(1,1) =  2", "a(2,1) =  1",
        "b(0,2) =  1", "b(1,2) =  2", "b(2,2) =  1", "a(0,2) =  1", "a(1,2) =  2", "a(2,2) =  1",
        "//   Digital Transfer Function Coefficients, k = b0:",
        "k(1) = 1",
        "b(0,1) =  1", "b(1,1) =  2", "b(2,1) =  1", "a(0,1) =  1", "a(1,1) =  2", "a(2,1) =  1",
        "k(2) = 1",
        "b(0,2) =  1", "b(1,2) =  2", "b(2,2) =  1", "a(0,2) =  1", "a(1,2) =  2", "a(2,2) =  1",
    };
    ASSERT_EQ(expected.size(), 44u);
    std::string text;
    for (const auto& line : expected) text += line + "\r\n";

    EXPECT_EQ(WriteCoefficientListing(PassThroughState(3), ListingMarks{}), text);
    // Order 4 uses the same two stages.
    EXPECT_EQ(WriteCoefficientListing(PassThroughState(4), ListingMarks{}),
              text.replace(text.find("Order = 3"), 9, "Order = 4"));
}

TEST(CoefficientListing, OrderTenListsFiveStagesInEveryBlock) {
    const auto lines = Lines(WriteCoefficientListing(PassThroughState(10), ListingMarks{}));
    ASSERT_EQ(lines.size(), 3u + 1 + 30 + 1 + 30 + 1 + 35);
    EXPECT_EQ(lines[3], kAnalogHeading + ":");
    EXPECT_EQ(lines[34], kDigitalHeading + ":");
    EXPECT_EQ(lines[65], kFactoredHeading + ":");
    EXPECT_EQ(lines[33], "c(2,5) =  0");
    EXPECT_EQ(lines[64], "a(2,5) =  1");
    EXPECT_EQ(lines[94], "k(5) = 1");
    EXPECT_EQ(lines.back(), "a(2,5) =  1");
}

TEST(CoefficientListing, ModifiedMarkersAddTheirLines) {
    const std::string analogModified = "//   (Modified, not representing the Analog Prototype):";
    const std::string digitalModified =
        "//   (Modified, not representing the analog coefficients):";
    const DesignState s = PassThroughState(1);  // one stage: 6 lines per block, 7 factored

    const struct {
        bool analog, digital;
    } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "analog " << c.analog << " digital " << c.digital);
        const auto lines = Lines(WriteCoefficientListing(s, ListingMarks{true, c.analog, c.digital}));
        std::vector<std::string> headings;
        for (const auto& line : lines) {
            if (line.rfind("//", 0) == 0) headings.push_back(line);
        }
        std::vector<std::string> expected = {"//   Analog Prototype: None, LPF, Order = 1",
                                             "//   Corner Frequency = 3.5 kHz",
                                             "//   Sample Rate = 48 kHz"};
        if (c.analog) {
            expected.push_back(kAnalogHeading);
            expected.push_back(analogModified);
        } else {
            expected.push_back(kAnalogHeading + ":");
        }
        for (const auto& heading : {kDigitalHeading, kFactoredHeading}) {
            if (c.digital) {
                expected.push_back(heading);
                expected.push_back(digitalModified);
            } else {
                expected.push_back(heading + ":");
            }
        }
        EXPECT_EQ(headings, expected);
        EXPECT_EQ(lines.size(), expected.size() + 6 + 6 + 7);
    }
}

TEST(CoefficientListing, ZeroGainInAStageInUseEndsTheListing) {
    DesignState s = PassThroughState(3);
    s.b(2, 0) = 0;
    const std::string text = WriteCoefficientListing(s, ListingMarks{true, false, true});
    const auto lines = Lines(text);
    EXPECT_FALSE(EndsWithCrLf(text));
    EXPECT_EQ(lines.back(), kNotAvailable);
    EXPECT_EQ(lines[lines.size() - 3], kFactoredHeading);
    EXPECT_EQ(lines.size(), 3u + 1 + 12 + 2 + 12 + 2 + 1);
    // The digital block still lists the zero.
    EXPECT_NE(text.find("b(0,2) =  0\r\n"), std::string::npos);
}

TEST(CoefficientListing, ZeroGainAboveTheStagesInUseDoesNotMatter) {
    DesignState s = PassThroughState(3);
    s.b(3, 0) = 0;
    s.b(5, 0) = 0;
    const std::string text = WriteCoefficientListing(s, ListingMarks{});
    EXPECT_TRUE(EndsWithCrLf(text));
    EXPECT_EQ(text.find(kNotAvailable), std::string::npos);
    EXPECT_EQ(text, WriteCoefficientListing(PassThroughState(3), ListingMarks{}));
}

TEST(CoefficientListing, HeaderLine) {
    const struct {
        const char* filter;
        double ripple;
        bool lowPass;
        int order;
        const char* header;
    } cases[] = {
        {"Chebycheff", 3, true, 3, "//   Analog Prototype: Chebycheff 3 dB, LPF, Order = 3"},
        {"Chebycheff", 0.5, true, 3, "//   Analog Prototype: Chebycheff .5 dB, LPF, Order = 3"},
        {"Chebycheff", 1E-20, false, 2, "//   Analog Prototype: Chebycheff 1E-20 dB, HPF, Order = 2"},
        {"Butterworth", 3, false, 10, "//   Analog Prototype: Butterworth, HPF, Order = 10"},
        {"Bessel", 0.5, true, 1, "//   Analog Prototype: Bessel, LPF, Order = 1"},
        {"", 3, true, 3, "//   Analog Prototype: , LPF, Order = 3"},
        {"chebycheff", 3, true, 3, "//   Analog Prototype: chebycheff, LPF, Order = 3"},
    };
    for (const auto& c : cases) {
        DesignState s = PassThroughState(c.order);
        s.Filter = c.filter;
        s.ChebydB = c.ripple;
        EXPECT_EQ(Lines(WriteCoefficientListing(s, ListingMarks{c.lowPass, false, false}))[0],
                  c.header);
    }
}

TEST(CoefficientListing, NumberForms) {
    DesignState s = PassThroughState(3);
    s.Fc = 0.25;
    s.Fs = 1234.56789;
    s.d(1, 1) = 1.0 / 3;
    s.b(1, 1) = 0.5;
    s.a(1, 1) = -1.5;
    s.a(1, 2) = -2.5E-7;
    s.b(2, 0) = 0.25;
    s.b(2, 1) = 0.5;
    s.b(2, 2) = 0.125;
    const auto lines = Lines(WriteCoefficientListing(s, ListingMarks{}));
    auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_EQ(lines[1], "//   Corner Frequency = 250 mHz");
    EXPECT_EQ(lines[2], "//   Sample Rate = 1.2346 kHz");
    EXPECT_TRUE(has("d(1,1) =  .333333333333333"));
    EXPECT_TRUE(has("b(1,1) =  .5"));
    EXPECT_TRUE(has("a(1,1) = -1.5"));  // one blank before a minus sign
    EXPECT_TRUE(has("a(2,1) = -2.5E-07"));
    EXPECT_TRUE(has("k(2) = .25"));
    // The factored numerator is divided by its gain, so b0 reads 1.
    EXPECT_TRUE(has("b(0,2) =  1"));
    EXPECT_TRUE(has("b(1,2) =  2"));
    EXPECT_TRUE(has("b(2,2) =  .5"));
}

TEST(CoefficientListing, OrdersOutsideTheRangeStayInsideTheTables) {
    for (int order : {INT_MIN, -1, 0}) {
        const auto lines = Lines(WriteCoefficientListing(PassThroughState(order), ListingMarks{}));
        EXPECT_EQ(lines.size(), 6u) << "order " << order;  // headers only
    }
    for (int order : {11, INT_MAX}) {
        const auto lines = Lines(WriteCoefficientListing(PassThroughState(order), ListingMarks{}));
        EXPECT_EQ(lines.size(), 101u) << "order " << order;  // all five stages
    }
}

}  // namespace
}  // namespace sonteva
