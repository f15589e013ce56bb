#include "target/error_feedback.h"


#include "target/cascade_run.h"

namespace sonteva::target {

std::int64_t RunErrorFeedbackFrom(const CmsisFixedCascade& cascade, int sampleBits,
                                  ErrorFeedbackState* states, std::int32_t* samples, std::size_t n) {
    // Q1.31 coefficients times Q1.b samples are Q2.(31 + b); the output keeps b fraction bits.
    const int shift = 31 - cascade.postShift;
    const std::int64_t mask = (std::int64_t{1} << shift) - 1;
    const std::int64_t most = (std::int64_t{1} << sampleBits) - 1;
    const std::int64_t least = -most - 1;
    std::int64_t saturations = 0;
    RunCascadeFrom(cascade.stages.data(), states, cascade.stages.size(), samples, n,
                   [&](std::size_t, const CmsisFixedStage& c, ErrorFeedbackState& s, std::int32_t v) {
                       // Modulo 2^64, as the kernel sums in uint64_t.
                       const auto term = [](std::int64_t a, std::int64_t b) {
                           return static_cast<std::uint64_t>(a * b);
                       };
                       const std::int64_t acc = static_cast<std::int64_t>(
                           term(c.b0, v) + term(c.b1, s.x1) + term(c.b2, s.x2) + term(c.a1, s.y1) +
                           term(c.a2, s.y2) + static_cast<std::uint64_t>(2 * s.e1 - s.e2));
                       // The low bits as the two's complement word holds them: 0 <= e < 2^shift.
                       std::int64_t e = acc & mask;
                       std::int64_t y = (acc - e) >> shift;  // exact: a whole multiple
                       if (y > most || y < least) {
                           y = y > most ? most : least;
                           e = 0;
                           ++saturations;
                       }
                       s.x2 = s.x1;
                       s.x1 = v;
                       s.y2 = s.y1;
                       s.y1 = y;
                       s.e2 = s.e1;
                       s.e1 = e;
                       return static_cast<std::int32_t>(y);
                   });
    return saturations;
}

}  // namespace sonteva::target
