// The columns of SLEEF's functions in AVX2, compiled for AVX2 and FMA alone (SLEEF declares its
// 256-bit functions only there) and called only on a processor that has both. Nothing from the
// C++ library is used here: an inline function compiled for AVX2 could otherwise be picked by
// the linker for the whole program and run on a processor without it. Compiled without AVX2 (a
// target that takes the library's sources as they are, such as a fuzzer), it holds nothing and
// the baseline path is used.
//
// Error bounds of every function used: https://sleef.org/x86.xhtml (all at most 1 ulp).
#include <cstddef>

#if defined(__AVX2__) && defined(__FMA__)
#include <sleef.h>

namespace sonteva {

namespace {

// Runs `four` over n points, four at a time: four(in, i) reads in[i..i+3] and writes its
// results there. The last, partial group is copied out and padded with `pad`, so that every
// point goes through the same vector code whatever its place.
template <class Four>
void Columns(const double* in, std::size_t n, double pad, Four four) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) four(in + i, i, 4);
    if (i == n) return;
    alignas(32) double a[4] = {pad, pad, pad, pad};
    for (std::size_t k = 0; i + k < n; ++k) a[k] = in[i + k];
    four(a, i, n - i);
}

// Stores the first `count` lanes of v at out.
inline void Store(double* out, __m256d v, std::size_t count) {
    if (count == 4) {
        _mm256_storeu_pd(out, v);
        return;
    }
    alignas(32) double b[4];
    _mm256_store_pd(b, v);
    for (std::size_t k = 0; k < count; ++k) out[k] = b[k];
}

}  // namespace

void Atan2ColumnsAvx2(const double* y, const double* x, double* angle, std::size_t n) {
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm256_storeu_pd(angle + i,
                         Sleef_atan2d4_u10avx2(_mm256_loadu_pd(y + i), _mm256_loadu_pd(x + i)));
    for (; i < n; ++i) angle[i] = Sleef_atan2_u10(y[i], x[i]);
}

void Exp10ColumnsAvx2(const double* x, double* out, std::size_t n) {
    Columns(x, n, 0.0, [out](const double* in, std::size_t i, std::size_t count) {
        Store(out + i, Sleef_exp10d4_u10avx2(_mm256_loadu_pd(in)), count);
    });
}

void Log10ColumnsAvx2(const double* v, double* out, std::size_t n) {
    Columns(v, n, 1.0, [out](const double* in, std::size_t i, std::size_t count) {
        Store(out + i, Sleef_log10d4_u10avx2(_mm256_loadu_pd(in)), count);
    });
}

void SinCosColumnsAvx2(const double* theta, double* sin, double* cos, std::size_t n) {
    Columns(theta, n, 0.0, [sin, cos](const double* in, std::size_t i, std::size_t count) {
        const Sleef___m256d_2 sc = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(in));
        Store(sin + i, sc.x, count);
        Store(cos + i, sc.y, count);
    });
}

}  // namespace sonteva

#endif
