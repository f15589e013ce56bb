// The one record of design state: design parameters, prewarp factor, the four coefficient
// tables, the view settings of the three plots and the flags that coordinate recalculation.
// Plain data; the window owns one instance and every routine reads and writes it directly.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sonteva {

// pi as the system uses it everywhere (15 digits, not the double nearest to pi).
inline constexpr double kPi = 3.14159265358979;

inline constexpr int kStageCount = 5;
inline constexpr int kMaxOrder = 10;

// Coefficients of the five second-order stages, indexed (stage 1..5, power 0..2),
// so code reads like the maths: s.c(i, 1) = c1 / wc.
struct StageTable {
    std::array<double, kStageCount * 3> cells{};

    double& operator()(int stage, int power) { return cells.at(Index(stage, power)); }
    double operator()(int stage, int power) const { return cells.at(Index(stage, power)); }

    bool operator==(const StageTable&) const = default;

private:
    static std::size_t Index(int stage, int power) {
        return static_cast<std::size_t>((stage - 1) * 3 + power);
    }
};

// The kinds of band design (core/bands.h): the low-pass prototype turned into a band-pass or a
// band-stop, and the second-order notch.
enum class BandType { BandPass, BandStop, Notch };

// What a band design was made for, beside the fields that hold the rest of it: the family is
// Filter, the prototype order Order / 2 and the Chebyshev ripple ChebydB; Fc is the centre.
struct BandShape {
    BandType type = BandType::BandPass;
    double F1 = 0;  // Hz, the lower -3 dB corner of a band-pass or band-stop
    double F2 = 0;  // Hz, the upper -3 dB corner of a band-pass or band-stop
    double F0 = 0;  // Hz, the frequency a notch removes
    double Q = 0;   // a notch's F0 over its -3 dB width

    bool operator==(const BandShape&) const = default;
};

// A tolerance scheme: the band edges and the two losses a design must keep, measured against
// the highest gain of its passband. Low-pass: pass[0] < stop[0]; high-pass: stop[0] < pass[0];
// band-pass: stop[0] < pass[0] < pass[1] < stop[1]; band-stop: pass[0] < stop[0] < stop[1] <
// pass[1]. The second edges are read for the bands only.
enum class SchemeType { LowPass, HighPass, BandPass, BandStop };

struct ToleranceScheme {
    SchemeType type = SchemeType::LowPass;
    std::array<double, 2> pass{};  // passband edges, Hz
    std::array<double, 2> stop{};  // stopband edges, Hz
    double RP = 1;                 // dB, the largest passband loss, > 0
    double AS = 40;                // dB, the smallest stopband loss, > RP
    double Fs = 48000;             // Hz, sample frequency

    bool operator==(const ToleranceScheme&) const = default;
};

struct DesignState {
    double Fc = 0;           // corner frequency, Hz, > 0
    double Fs = 0;           // sample frequency, Hz, > 0
    double ChebydB = 0;      // Chebyshev passband ripple, dB, > 0
    double g = 0;            // prewarp factor 1/tan(pi*Fc/Fs)
    double GrpDelayMax = 0;  // seconds, largest group delay met by the last redraw
    double GrpDelayMin = 0;  // seconds, smallest group delay met by the last redraw
    int Order = 0;           // filter order 1..10
    std::int16_t Stage = 0;  // shown stage 1..ceil(Order/2)
    double FLeft = 0;        // Hz, left edge of the three plots
    int FScaleSpan = 0;      // decades, 1..5
    double ATop = 0;         // top of the amplitude plot, units of 20 dB
    double ASpan = 0;        // height of the amplitude plot, units of 10 dB
    std::int16_t GDScaleIdx = 0;  // index of the group delay full scale on the 1-2-5 ladder
    bool AR = false;         // amplitude view
    bool PR = false;         // phase view
    bool GD = false;         // group delay view
    bool BD = false;         // block diagram view
    bool CT = false;         // coefficient listing view
    std::string Filter;      // one of kPresetNames (core/presets.h), or empty
    bool CalculationRun = false;  // re-entrancy guard for programmatic box writes
    bool NextGDGuess = false;     // next redraw guesses the group delay scale from 1/Fc
    bool NextGDFit = false;       // next redraw fits the group delay scale to the last extremes
    bool GDScalePos = false;      // group delay axis shows positive delays
    bool GDScaleNeg = false;      // group delay axis shows negative delays

    StageTable a;  // digital denominator, coefficient of z^-k
    StageTable b;  // digital numerator, coefficient of z^-k
    StageTable c;  // analog denominator, coefficient of s^k
    StageTable d;  // analog numerator, coefficient of s^k

    // The band the tables were designed for; none for the low- and high-pass presets, whose
    // design clears it.
    std::optional<BandShape> band;

    // Stopband attenuation of a Chebycheff II or elliptic design, dB (the elliptic passband
    // ripple is ChebydB); 0 for the other families.
    double AttendB = 0;

    // The tolerance scheme the design was made to meet (core/tolerance.h); none for a design
    // made from an order.
    std::optional<ToleranceScheme> scheme;

    bool operator==(const DesignState&) const = default;
};

// Number of second-order stages a filter of this order uses: ceil(order/2), kept within 0..5
// so that no loop over stages can leave the tables.
int StagesInUse(int order);

// The start-up defaults (Fc 3500 Hz, Fs 48000 Hz, order 3, stage 1, Chebyshev 3 dB,
// left edge 100 Hz over 3 decades, amplitude view from +20 dB over 120 dB) and the prewarp
// factor for them. Designs nothing; the tables stay as they are (zero in a new record).
void FormLoadDefaults(DesignState& s);

}  // namespace sonteva
