#include "core/factored.h"

#include <gtest/gtest.h>

namespace sonteva {
namespace {

DesignState StartUp() {
    DesignState s;
    FormLoadDefaults(s);
    s.b(2, 0) = 0.25;
    s.b(2, 1) = 0.5;
    s.b(2, 2) = -0.125;
    s.a(2, 0) = 1;
    s.a(2, 1) = -1.5;
    s.a(2, 2) = 0.75;
    return s;
}

TEST(Factored, ShowsGainAndRatios) {
    const auto f = FactoredOf(StartUp(), 2);
    ASSERT_TRUE(f);
    EXPECT_EQ(*f, (FactoredStage{0.25, 2, -0.5, -1.5, 0.75}));
}

TEST(Factored, UnavailableWithoutGainOrFrequencies) {
    DesignState s = StartUp();
    s.b(2, 0) = 0;
    EXPECT_FALSE(FactoredOf(s, 2));
    s.b(2, 0) = 1e-310;  // b1/b0 overflows
    EXPECT_FALSE(FactoredOf(s, 2));
    s = StartUp();
    s.Fs = 0;
    EXPECT_FALSE(FactoredOf(s, 2));
}

TEST(Factored, ApplyWritesBackAndRoundTrips) {
    DesignState s = StartUp();
    const DesignState before = s;
    ASSERT_TRUE(ApplyFactored(s, 2, *FactoredOf(s, 2)));
    EXPECT_EQ(s, before);

    ASSERT_TRUE(ApplyFactored(s, 2, {2, 3, 4, 5, 6}));
    EXPECT_EQ(s.b(2, 0), 2);
    EXPECT_EQ(s.b(2, 1), 6);
    EXPECT_EQ(s.b(2, 2), 8);
    EXPECT_EQ(s.a(2, 0), 1);  // a0 is never touched
    EXPECT_EQ(s.a(2, 1), 5);
    EXPECT_EQ(s.a(2, 2), 6);

    ASSERT_TRUE(ApplyFactored(s, 2, {0, 3, 4, 5, 6}));  // k = 0 zeroes the numerator
    EXPECT_EQ(s.b(2, 1), 0);
}

TEST(Factored, ApplyRefusesWhatWouldNotBeFinite) {
    DesignState s = StartUp();
    const DesignState before = s;
    EXPECT_FALSE(ApplyFactored(s, 2, {1e300, 1e300, 0, 0, 0}));
    s.Fc = 0;
    EXPECT_FALSE(ApplyFactored(s, 2, {1, 1, 1, 1, 1}));
    s.Fc = before.Fc;
    EXPECT_EQ(s, before);
}

}  // namespace
}  // namespace sonteva
