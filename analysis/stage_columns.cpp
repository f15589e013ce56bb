#include "analysis/stage_columns.h"

#include <algorithm>
#include <cmath>

#if defined(SONTEVA_HAVE_SLEEF)
#include <sleef.h>
#endif

// Loops worth a wider instruction set get a second copy for AVX2, chosen once at load time by
// the processor the program runs on; every other processor runs the baseline copy. Neither
// copy fuses a multiply and an add (the file is compiled with -ffp-contract=off), and
// division and square root are exactly rounded in every instruction set, so both give the
// same bits.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(SONTEVA_BASELINE_ISA)
#define SONTEVA_WIDE_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define SONTEVA_WIDE_LOOP
#endif

namespace sonteva {

AnalogStageCoefficients AnalogStage(const DesignState& s, int k) {
    return {s.d(k, 0), s.d(k, 1), s.d(k, 2), s.c(k, 0), s.c(k, 1), s.c(k, 2)};
}

DigitalStageCoefficients DigitalStage(const DesignState& s, int k) {
    return {s.b(k, 0), s.b(k, 1), s.b(k, 2), s.a(k, 1), s.a(k, 2)};
}

namespace {

// Once a stage has a zero, the cascade has one there whatever follows.
inline double TimesStageMagnitude(double m, double nr, double ni, double dr, double di) {
    const double n2 = nr * nr + ni * ni;
    const double d2 = dr * dr + di * di;
    return m != 0 && n2 != 0 && d2 != 0 ? m * std::sqrt(n2 / d2) : 0;
}

// Group delay is the negative derivative of the phase: denominator minus numerator.
inline double PlusStageDelay(double t, double nr, double ni, double dr, double di, double nrD,
                             double niD, double drD, double diD) {
    const double n2 = nr * nr + ni * ni;
    const double d2 = dr * dr + di * di;
    t = d2 != 0 ? t + (dr * diD - di * drD) / d2 : t;
    t = n2 != 0 ? t - (nr * niD - ni * nrD) / n2 : t;
    return t;
}

// The one-argument arctangent rule gives a factor a phase when its real part is above or
// below 0, or when it is 0 and its imaginary part is not.
// Written with & and | so that the loops stay free of branches.
inline bool HasPhase(double re, double im) {
    return (re > 0) | (re < 0) | ((re == 0) & ((im > 0) | (im < 0)));
}

// Each stage's product stays within 1E-60..1E60 (largest part), so five of them multiplied
// stay well inside the normal doubles and the angle keeps every bit it can.
constexpr double kSmallestProduct = 1E-60;
constexpr double kLargestProduct = 1E60;

inline void TimesStagePhase(double& zr, double& zi, double& irregular, double nr, double ni,
                            double dr, double di) {
    const bool numerator = HasPhase(nr, ni);
    const bool denominator = HasPhase(dr, di);
    nr = numerator ? nr : 1.0;
    ni = numerator ? ni : 0.0;
    dr = denominator ? dr : 1.0;
    di = denominator ? di : 0.0;
    // N times the conjugate of D: its angle is the numerator's minus the denominator's.
    const double pr = nr * dr + ni * di;
    const double pi = ni * dr - nr * di;
    const double size = std::max(std::abs(pr), std::abs(pi));
    const bool exact = (size >= kSmallestProduct) & (size <= kLargestProduct);
    const double r = zr * pr - zi * pi;
    const double i = zr * pi + zi * pr;
    zr = r;
    zi = i;
    irregular = exact ? irregular : 1.0;
}

}  // namespace

SONTEVA_WIDE_LOOP
void AnalogMagnitudeStage(const AnalogStageCoefficients& c, const double* omega,
                          const double* omega2, double* m, std::size_t n) {
    const double d0 = c.d0, d1 = c.d1, d2 = c.d2, c0 = c.c0, c1 = c.c1, c2 = c.c2;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = omega[i], w2 = omega2[i];
        m[i] = TimesStageMagnitude(m[i], d0 - w2 * d2, w * d1, c0 - w2 * c2, w * c1);
    }
}

SONTEVA_WIDE_LOOP
void AnalogDelayStage(const AnalogStageCoefficients& c, const double* omega, const double* omega2,
                      double* t, std::size_t n) {
    const double d0 = c.d0, d1 = c.d1, d2 = c.d2, c0 = c.c0, c1 = c.c1, c2 = c.c2;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = omega[i], w2 = omega2[i];
        t[i] = PlusStageDelay(t[i], d0 - w2 * d2, w * d1, c0 - w2 * c2, w * c1, -2 * w * d2, d1,
                              -2 * w * c2, c1);
    }
}

SONTEVA_WIDE_LOOP
void AnalogPhaseStage(const AnalogStageCoefficients& c, const double* omega, const double* omega2,
                      PhaseProduct& z, std::size_t n) {
    const double d0 = c.d0, d1 = c.d1, d2 = c.d2, c0 = c.c0, c1 = c.c1, c2 = c.c2;
    double* zr = z.re.data();
    double* zi = z.im.data();
    double* odd = z.irregular.data();
    for (std::size_t i = 0; i < n; ++i) {
        const double w = omega[i], w2 = omega2[i];
        TimesStagePhase(zr[i], zi[i], odd[i], d0 - w2 * d2, w * d1, c0 - w2 * c2, w * c1);
    }
}

SONTEVA_WIDE_LOOP
void DigitalMagnitudeStage(const DigitalStageCoefficients& c, const UnitCircleColumns& u,
                           double* m, std::size_t n) {
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    for (std::size_t i = 0; i < n; ++i) {
        const double cos1 = u.cos1[i], sin1 = u.sin1[i], cos2 = u.cos2[i], sin2 = u.sin2[i];
        m[i] = TimesStageMagnitude(m[i], b0 + b1 * cos1 + b2 * cos2, -b1 * sin1 - b2 * sin2,
                                   1 + a1 * cos1 + a2 * cos2, -a1 * sin1 - a2 * sin2);
    }
}

SONTEVA_WIDE_LOOP
void DigitalDelayStage(const DigitalStageCoefficients& c, const UnitCircleColumns& u, double* t,
                       std::size_t n) {
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    for (std::size_t i = 0; i < n; ++i) {
        const double cos1 = u.cos1[i], sin1 = u.sin1[i], cos2 = u.cos2[i], sin2 = u.sin2[i];
        t[i] = PlusStageDelay(t[i], b0 + b1 * cos1 + b2 * cos2, -b1 * sin1 - b2 * sin2,
                              1 + a1 * cos1 + a2 * cos2, -a1 * sin1 - a2 * sin2,
                              -b1 * sin1 - 2 * b2 * sin2, -b1 * cos1 - 2 * b2 * cos2,
                              -a1 * sin1 - 2 * a2 * sin2, -a1 * cos1 - 2 * a2 * cos2);
    }
}

SONTEVA_WIDE_LOOP
void DigitalPhaseStage(const DigitalStageCoefficients& c, const UnitCircleColumns& u,
                       PhaseProduct& z, std::size_t n) {
    const double b0 = c.b0, b1 = c.b1, b2 = c.b2, a1 = c.a1, a2 = c.a2;
    double* zr = z.re.data();
    double* zi = z.im.data();
    double* odd = z.irregular.data();
    for (std::size_t i = 0; i < n; ++i) {
        const double cos1 = u.cos1[i], sin1 = u.sin1[i], cos2 = u.cos2[i], sin2 = u.sin2[i];
        TimesStagePhase(zr[i], zi[i], odd[i], b0 + b1 * cos1 + b2 * cos2, -b1 * sin1 - b2 * sin2,
                        1 + a1 * cos1 + a2 * cos2, -a1 * sin1 - a2 * sin2);
    }
}

#if defined(SONTEVA_HAVE_SLEEF) && defined(__x86_64__)

// SLEEF's functions (error at most 1 ulp, https://sleef.org/x86.xhtml): AVX2 where the
// processor has it, else two points at a time with SLEEF's own choice of SSE2 or SSE4.1.

#if defined(SONTEVA_SLEEF_AVX2)
// In columns_avx2.cpp, compiled for AVX2 and FMA (SLEEF's AVX2 functions use both).
void Atan2ColumnsAvx2(const double* y, const double* x, double* angle, std::size_t n);
void Exp10ColumnsAvx2(const double* x, double* out, std::size_t n);
void Log10ColumnsAvx2(const double* v, double* out, std::size_t n);
void SinCosColumnsAvx2(const double* theta, double* sin, double* cos, std::size_t n);

namespace {
bool Wide() {
    static const bool wide = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return wide;
}
}  // namespace
#else
namespace {
constexpr bool Wide() { return false; }
}  // namespace
#endif

namespace {

// Runs `two` over n points, two at a time: two(in, i, count) reads in[i], in[i+1] and writes
// the first `count` results there. A last, single point is padded with `pad`, so that every
// point goes through the same vector code whatever its place.
template <class Two>
void PairColumns(const double* in, std::size_t n, double pad, Two two) {
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) two(in + i, i, 2);
    if (i == n) return;
    const double last[2] = {in[i], pad};
    two(last, i, 1);
}

inline void Store(double* out, __m128d v, std::size_t count) {
    if (count == 2) {
        _mm_storeu_pd(out, v);
    } else {
        _mm_store_sd(out, v);
    }
}

}  // namespace

void Atan2Columns(const double* y, const double* x, double* angle, std::size_t n) {
#if defined(SONTEVA_SLEEF_AVX2)
    if (Wide()) {
        Atan2ColumnsAvx2(y, x, angle, n);
        return;
    }
#endif
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd(angle + i, Sleef_atan2d2_u10(_mm_loadu_pd(y + i), _mm_loadu_pd(x + i)));
    for (; i < n; ++i) angle[i] = Sleef_atan2_u10(y[i], x[i]);
}

namespace {

using WideColumns = void (*)(const double* in, double* out, std::size_t n);

// A function of one argument over a column: its AVX2 copy `wide` where the processor has it,
// else SLEEF's two-point function `two`.
template <class Two>
void UnaryColumns(const double* in, double* out, std::size_t n, double pad,
                  [[maybe_unused]] WideColumns wide, Two two) {
#if defined(SONTEVA_SLEEF_AVX2)
    if (Wide()) {
        wide(in, out, n);
        return;
    }
#endif
    PairColumns(in, n, pad, [out, two](const double* p, std::size_t i, std::size_t count) {
        Store(out + i, two(_mm_loadu_pd(p)), count);
    });
}

#if !defined(SONTEVA_SLEEF_AVX2)
constexpr WideColumns Exp10ColumnsAvx2 = nullptr;
constexpr WideColumns Log10ColumnsAvx2 = nullptr;
#endif

}  // namespace

void Exp10Columns(const double* x, double* out, std::size_t n) {
    UnaryColumns(x, out, n, 0.0, Exp10ColumnsAvx2, Sleef_exp10d2_u10);
}

void Log10Columns(const double* v, double* out, std::size_t n) {
    UnaryColumns(v, out, n, 1.0, Log10ColumnsAvx2, Sleef_log10d2_u10);
}

void SinCosColumns(const double* theta, double* sin, double* cos, std::size_t n) {
#if defined(SONTEVA_SLEEF_AVX2)
    if (Wide()) {
        SinCosColumnsAvx2(theta, sin, cos, n);
        return;
    }
#endif
    PairColumns(theta, n, 0.0, [sin, cos](const double* in, std::size_t i, std::size_t count) {
        const Sleef___m128d_2 sc = Sleef_sincosd2_u10(_mm_loadu_pd(in));
        Store(sin + i, sc.x, count);
        Store(cos + i, sc.y, count);
    });
}

#else

// Without SLEEF: the standard library's functions, one point at a time.
void Atan2Columns(const double* y, const double* x, double* angle, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) angle[i] = std::atan2(y[i], x[i]);
}

void Exp10Columns(const double* x, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::pow(10.0, x[i]);
}

void Log10Columns(const double* v, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::log10(v[i]);
}

void SinCosColumns(const double* theta, double* sin, double* cos, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        sin[i] = std::sin(theta[i]);
        cos[i] = std::cos(theta[i]);
    }
}

#endif

}  // namespace sonteva
