// A cascade of second-order stages run sample by sample through every stage, rather than stage
// after stage through the whole block as the documented cascades are written.
//
// Each stage still sees the same inputs in the same order, keeps its own state and does the
// same arithmetic, so every output (and every count of wraps or saturations) is the same. What
// changes is the order in time: the recursions of different stages do not depend on each
// other, and run side by side in the processor instead of one after the other. Groups of up to
// five stages keep their states in registers; a longer cascade (an imported one) runs group
// after group. The states are the caller's, so a long signal can run a block at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace sonteva::target {

namespace cascade_detail {

// A group's states live in registers while it runs a block, and are kept between blocks.
template <class Coefficients, class State, class Sample, class Step, std::size_t... K>
void RunGroup(const Coefficients* first, State* kept, std::size_t firstIndex, Sample* samples,
              std::size_t n, Step& step, std::index_sequence<K...>) {
    const std::array<Coefficients, sizeof...(K)> c{first[K]...};
    std::array<State, sizeof...(K)> state{kept[K]...};
    for (std::size_t i = 0; i < n; ++i) {
        Sample v = samples[i];
        ((v = step(firstIndex + K, c[K], state[K], v)), ...);
        samples[i] = v;
    }
    ((kept[K] = state[K]), ...);
}

}  // namespace cascade_detail

inline constexpr std::size_t kStagesSideBySide = 5;

// Runs `stages[0..count)` over `samples[0..n)` in place, each stage from its state in
// `states[0..count)`, which it leaves as the block leaves it: a long signal can run a block at a
// time. `step(k, c, state, x)` is one sample x through stage k with coefficients c and state; it
// returns the stage's output.
template <class State, class Coefficients, class Sample, class Step>
void RunCascadeFrom(const Coefficients* stages, State* states, std::size_t count, Sample* samples,
                    std::size_t n, Step step) {
    using cascade_detail::RunGroup;
    for (std::size_t first = 0; first < count; first += kStagesSideBySide) {
        const Coefficients* c = stages + first;
        State* s = states + first;
        switch (std::min(count - first, kStagesSideBySide)) {
            case 1: RunGroup(c, s, first, samples, n, step, std::make_index_sequence<1>()); break;
            case 2: RunGroup(c, s, first, samples, n, step, std::make_index_sequence<2>()); break;
            case 3: RunGroup(c, s, first, samples, n, step, std::make_index_sequence<3>()); break;
            case 4: RunGroup(c, s, first, samples, n, step, std::make_index_sequence<4>()); break;
            default: RunGroup(c, s, first, samples, n, step, std::make_index_sequence<5>()); break;
        }
    }
}

}  // namespace sonteva::target
