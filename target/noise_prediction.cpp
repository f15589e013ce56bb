#include "target/noise_prediction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "target/target_measures.h"

namespace sonteva::target {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A square matrix of n x n doubles, row by row.
struct Square {
    std::size_t n = 0;
    std::vector<double> v;

    explicit Square(std::size_t size) : n(size), v(size * size, 0.0) {}
    double& operator()(std::size_t r, std::size_t c) { return v[r * n + c]; }
    double operator()(std::size_t r, std::size_t c) const { return v[r * n + c]; }
};

Square Product(const Square& a, const Square& b) {
    Square out(a.n);
    for (std::size_t r = 0; r < a.n; ++r)
        for (std::size_t k = 0; k < a.n; ++k) {
            const double x = a(r, k);
            if (x == 0) continue;
            for (std::size_t c = 0; c < a.n; ++c) out(r, c) += x * b(k, c);
        }
    return out;
}

Square Transposed(const Square& a) {
    Square out(a.n);
    for (std::size_t r = 0; r < a.n; ++r)
        for (std::size_t c = 0; c < a.n; ++c) out(c, r) = a(r, c);
    return out;
}

double Largest(const Square& a) {
    double m = 0;
    for (double x : a.v) m = std::max(m, std::abs(x));
    return m;
}

// The cascade in state-space form, two states per stage (transposed direct form II, whose
// output is b0 u + d1, so that an error added to a stage's output before its feedback enters
// the states as -a1 e, -a2 e), and for a Shaped path two more per stage after them, e[n-1] and
// e[n-2] of its error. Inputs: column 0 the cascade's input, column k the error added at stage
// k's output. `nodes[k]`: the row that gives stage k's output (k = 1..n) from the
// states and the inputs.
struct StateSpace {
    std::size_t states = 0;
    Square A{0};
    std::vector<std::vector<double>> B;  // by input column
    struct Row {
        std::vector<double> x;  // on the states
        std::vector<double> w;  // on the inputs
    };
    std::vector<Row> nodes;  // nodes[0]: the cascade's input; nodes.back(): its output
};

StateSpace Build(const std::vector<Biquad>& stages, ErrorPath path) {
    const bool shaped = path == ErrorPath::Shaped;
    const std::size_t n = (shaped ? 4 : 2) * stages.size();
    const std::size_t inputs = stages.size() + 1;
    StateSpace ss;
    ss.states = n;
    ss.A = Square(n);
    ss.B.assign(inputs, std::vector<double>(n, 0.0));
    StateSpace::Row u{std::vector<double>(n, 0.0), std::vector<double>(inputs, 0.0)};
    u.w[0] = 1;
    ss.nodes.push_back(u);
    for (std::size_t k = 0; k < stages.size(); ++k) {
        const Biquad& q = stages[k];
        const std::size_t r = 2 * k;
        const double gain[2] = {q.b1 - q.a1 * q.b0, q.b2 - q.a2 * q.b0};
        // d1' = -a1 d1 + d2 + (b1 - a1 b0) u, d2' = -a2 d1 + (b2 - a2 b0) u, u the stage's input.
        ss.A(r, r) += -q.a1;
        ss.A(r, r + 1) += 1;
        ss.A(r + 1, r) += -q.a2;
        for (std::size_t i = 0; i < 2; ++i) {
            for (std::size_t c = 0; c < n; ++c) ss.A(r + i, c) += gain[i] * u.x[c];
            for (std::size_t c = 0; c < inputs; ++c) ss.B[c][r + i] += gain[i] * u.w[c];
        }
        // The error as it enters: e_k alone, or e_k - 2 e_k[n-1] + e_k[n-2] from the states
        // s, s + 1 that keep its past.
        const std::size_t s = 2 * stages.size() + 2 * k;
        if (path != ErrorPath::PassedOn) {
            ss.B[k + 1][r] += -q.a1;
            ss.B[k + 1][r + 1] += -q.a2;
            if (shaped) {
                ss.A(r, s) += 2 * q.a1;
                ss.A(r, s + 1) += -q.a1;
                ss.A(r + 1, s) += 2 * q.a2;
                ss.A(r + 1, s + 1) += -q.a2;
            }
        }
        if (shaped) {
            ss.B[k + 1][s] += 1;
            ss.A(s + 1, s) += 1;
        }
        // The stage's output b0 u + d1 + e_k is the next stage's input.
        StateSpace::Row y{std::vector<double>(n, 0.0), std::vector<double>(inputs, 0.0)};
        for (std::size_t c = 0; c < n; ++c) y.x[c] = q.b0 * u.x[c];
        for (std::size_t c = 0; c < inputs; ++c) y.w[c] = q.b0 * u.w[c];
        y.x[r] += 1;
        y.w[k + 1] += 1;
        if (shaped) {
            y.x[s] += -2;
            y.x[s + 1] += 1;
        }
        ss.nodes.push_back(y);
        u = std::move(y);
    }
    return ss;
}

// sum over k of (A^T)^k C^T C A^k (observe: rows `c`) or A^k B B^T (A^T)^k (control: columns),
// by doubling: G += M_j^T G M_j (or M_j G M_j^T), M_{j+1} = M_j^2, until M_j has died away.
// False where it does not (a pole on or outside the unit circle).
bool Gramian(const Square& A, const std::vector<std::vector<double>>& vectors, bool observe,
             Square& G) {
    const std::size_t n = A.n;
    G = Square(n);
    for (const std::vector<double>& c : vectors)
        for (std::size_t r = 0; r < n; ++r)
            for (std::size_t s = 0; s < n; ++s) G(r, s) += c[r] * c[s];
    Square M = A;
    for (int j = 0; j < 64; ++j) {
        const double size = Largest(M);
        if (!std::isfinite(size) || size > 1e150) return false;
        if (size < 1e-17) return true;
        const Square T = Transposed(M);
        const Square step = observe ? Product(Product(T, G), M) : Product(Product(M, G), T);
        for (std::size_t i = 0; i < G.v.size(); ++i) G.v[i] += step.v[i];
        M = Product(M, M);
    }
    return Largest(M) < 1e-12;
}

double Quadratic(const Square& G, const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t r = 0; r < G.n; ++r) {
        double row = 0;
        for (std::size_t c = 0; c < G.n; ++c) row += G(r, c) * b[c];
        sum += a[r] * row;
    }
    return sum;
}

// x with (I - A) x = b, by elimination with partial pivoting; NaN where I - A is singular.
std::vector<double> SolveUnitMinus(const Square& A, std::vector<double> b) {
    const std::size_t n = A.n;
    Square m(n);
    for (std::size_t r = 0; r < n; ++r)
        for (std::size_t c = 0; c < n; ++c) m(r, c) = (r == c ? 1.0 : 0.0) - A(r, c);
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r)
            if (std::abs(m(r, col)) > std::abs(m(pivot, col))) pivot = r;
        if (m(pivot, col) == 0) return std::vector<double>(n, kNaN);
        if (pivot != col) {
            for (std::size_t c = 0; c < n; ++c) std::swap(m(col, c), m(pivot, c));
            std::swap(b[col], b[pivot]);
        }
        for (std::size_t r = col + 1; r < n; ++r) {
            const double f = m(r, col) / m(col, col);
            if (f == 0) continue;
            for (std::size_t c = col; c < n; ++c) m(r, c) -= f * m(col, c);
            b[r] -= f * b[col];
        }
    }
    std::vector<double> x(n);
    for (std::size_t i = n; i-- > 0;) {
        double sum = b[i];
        for (std::size_t c = i + 1; c < n; ++c) sum -= m(i, c) * x[c];
        x[i] = sum / m(i, i);
    }
    return x;
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

// The power of the check's noise: uniform on multiples of 2^-15 from -kNoisePeak to
// kNoisePeak, of variance peak^2 / 3 (the grid's own share, 2^-30 / 12 of it, is below
// every figure here).
constexpr double kNoisePower = kNoisePeak * kNoisePeak / 3;

// The mean share of a float's rounding to nearest in its square, ulp^2 / 12 over v^2 for
// mantissas spread evenly on a logarithmic scale: 2^-46 (3 / (8 ln 2)) / 12.
const double kFloatRoundingShare = std::ldexp(3.0 / (8.0 * std::log(2.0)) / 12.0, -46);

}  // namespace

double NoiseInputPower() { return kNoisePower; }

ErrorPath ErrorPathOf(Arithmetic arithmetic) {
    switch (arithmetic) {
        case Arithmetic::Q31x64Df1: return ErrorPath::PassedOn;
        case Arithmetic::Q15ErrorFeedback:
        case Arithmetic::Q31ErrorFeedback: return ErrorPath::Shaped;
        default: return ErrorPath::FedBack;
    }
}

NoiseGains CascadeNoiseGains(const std::vector<Biquad>& stages, ErrorPath path) {
    NoiseGains gains;
    const std::size_t count = stages.size();
    gains.energy.assign(count, kNaN);
    gains.dc.assign(count, kNaN);
    gains.signalEnergy = kNaN;
    if (count == 0) {
        gains.signalEnergy = 1;
        return gains;
    }
    const StateSpace ss = Build(stages, path);
    const StateSpace::Row& out = ss.nodes.back();
    Square Q(0);
    if (!Gramian(ss.A, {out.x}, true, Q)) return gains;
    const auto energy = [&](std::size_t column) {
        return Quadratic(Q, ss.B[column], ss.B[column]) + out.w[column] * out.w[column];
    };
    gains.signalEnergy = energy(0);
    std::vector<std::vector<double>> v(count);
    gains.settle.assign(count, 0.0);
    for (std::size_t k = 0; k < count; ++k) {
        gains.energy[k] = energy(k + 1);
        v[k] = SolveUnitMinus(ss.A, ss.B[k + 1]);
        gains.dc[k] = Dot(out.x, v[k]) + out.w[k + 1];
        gains.settle[k] = Dot(out.x, SolveUnitMinus(ss.A, v[k]));
    }
    gains.transient.assign(count, std::vector<double>(count, 0.0));
    for (std::size_t j = 0; j < count; ++j)
        for (std::size_t k = 0; k < count; ++k) gains.transient[j][k] = Quadratic(Q, v[j], v[k]);
    return gains;
}

double OffsetPower(const NoiseGains& gains, const std::vector<double>& means, int samples) {
    // y[n] = M - C A^n x from rest: sum over n < N of y^2 is N M^2 - 2 M C (I - A)^-1 x +
    // x' Q x, the transient taken as over within the run.
    double steady = 0, settle = 0, transient = 0;
    for (std::size_t j = 0; j < means.size(); ++j) {
        steady += means[j] * gains.dc[j];
        settle += means[j] * gains.settle[j];
        for (std::size_t k = 0; k < means.size(); ++k)
            transient += means[j] * means[k] * gains.transient[j][k];
    }
    const double n = samples;
    return std::max(0.0, steady * steady - 2 * steady * settle / n + transient / n);
}

std::array<double, 3> ImpulseAutocorrelation(const std::vector<Biquad>& stages) {
    // From energies alone: h through 1 + z^-m has the energy 2 r[0] + 2 r[m].
    const auto energy = [&stages](const Biquad& fir) {
        std::vector<Biquad> with = stages;
        with.push_back(fir);
        return CascadeNoiseGains(with, ErrorPath::FedBack).signalEnergy;
    };
    const double r0 = energy({1, 0, 0, 0, 0});
    return {r0, energy({1, 1, 0, 0, 0}) / 2 - r0, energy({1, 0, 1, 0, 0}) / 2 - r0};
}

double FirEnergy(const std::array<double, 3>& r, const std::array<double, 3>& e) {
    return r[0] * (e[0] * e[0] + e[1] * e[1] + e[2] * e[2]) + 2 * r[1] * (e[0] * e[1] + e[1] * e[2]) +
           2 * r[2] * e[0] * e[2];
}

double DifferenceEnergy(const std::vector<Biquad>& a, const std::vector<Biquad>& b) {
    // The two impulse responses side by side in extended precision and their difference summed:
    // rounded coefficients of Q1.31 differ from the exact ones by parts in 10^10, which a
    // difference of the two cascades' energies (or of their Gramians) in double cannot resolve.
    // Run until a whole block adds no more than a part in 10^9 and both responses have died
    // away to that, or for at most 2^21 samples.
    using Wide = long double;
    struct State {
        Wide x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    const auto step = [](const std::vector<Biquad>& stages, std::vector<State>& states, Wide v) {
        for (std::size_t k = 0; k < stages.size(); ++k) {
            const Biquad& q = stages[k];
            State& st = states[k];
            const Wide y = Wide{q.b0} * v + Wide{q.b1} * st.x1 + Wide{q.b2} * st.x2 -
                           Wide{q.a1} * st.y1 - Wide{q.a2} * st.y2;
            st.x2 = st.x1;
            st.x1 = v;
            st.y2 = st.y1;
            st.y1 = y;
            v = y;
        }
        return v;
    };
    std::vector<State> sa(a.size()), sb(b.size());
    constexpr std::size_t kBlock = 4096;
    constexpr std::size_t kMost = std::size_t{1} << 21;
    Wide total = 0, signal = 0;
    for (std::size_t done = 0; done < kMost; done += kBlock) {
        Wide block = 0, blockSignal = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            const Wide input = done + i == 0 ? 1 : 0;
            const Wide ya = step(a, sa, input);
            const Wide yb = step(b, sb, input);
            block += (ya - yb) * (ya - yb);
            blockSignal += ya * ya + yb * yb;
        }
        total += block;
        signal += blockSignal;
        if (!std::isfinite(static_cast<double>(total))) return kNaN;
        if (done > 0 && block <= 1e-9L * total && blockSignal <= 1e-9L * total * 1e-9L + 1e-30L * signal)
            break;
        if (done > 0 && total == 0 && blockSignal <= 1e-30L * signal) break;
    }
    return static_cast<double>(total);
}

std::vector<Biquad> HeldStages(const TargetCascade& cascade) {
    std::vector<Biquad> out;
    const int bits = CoefficientFractionBits(cascade.arithmetic);
    if (bits == 0) {
        for (const CmsisF32Stage& s : cascade.floats)
            out.push_back({s.b0, s.b1, s.b2, -static_cast<double>(s.a1), -static_cast<double>(s.a2)});
        return out;
    }
    // A coefficient is its multiple of 2^-bits times 2^postShift, the shift the accumulator
    // makes; the cascades add their feedback.
    const double unit = std::ldexp(1.0, cascade.fixed.postShift - bits);
    for (const CmsisFixedStage& s : cascade.fixed.stages)
        out.push_back({s.b0 * unit, s.b1 * unit, s.b2 * unit, -s.a1 * unit, -s.a2 * unit});
    return out;
}

StageErrors InjectedErrors(Arithmetic arithmetic, FloatContraction contraction,
                           const std::vector<Biquad>& exact) {
    StageErrors e;
    const int bits = SampleFractionBits(arithmetic);
    if (bits > 0) {
        // Truncation of the accumulator to the sample's step at every stage's output: the
        // error lies in (-step, 0], variance step^2 / 12 and mean -step / 2.
        const double step = std::ldexp(1.0, -bits);
        e.variance.assign(exact.size(), step * step / 12);
        e.mean.assign(exact.size(), -step / 2);
        return e;
    }
    // Float: every product and every partial sum of a stage rounded on its own (a fused
    // multiply-add rounds its product with its sum), each error in proportion to the power of
    // the value it rounds. The products' powers are those of the stage's input and output
    // times the coefficients squared; a partial sum is taken at the power of the larger of the
    // terms summed so far, which for the recursive terms of a narrow stage is the output's.
    std::vector<Biquad> prefix;
    double input = kNoisePower;
    for (const Biquad& q : exact) {
        prefix.push_back(q);
        const double output = kNoisePower * CascadeNoiseGains(prefix, ErrorPath::FedBack).signalEnergy;
        const double products[5] = {q.b0 * q.b0 * input, q.b1 * q.b1 * input, q.b2 * q.b2 * input,
                                    q.a1 * q.a1 * output, q.a2 * q.a2 * output};
        double roundings = 0;
        for (int i = 0; i < 5; ++i)
            if (contraction == FloatContraction::Off || i == 0) roundings += products[i];
        if (arithmetic == Arithmetic::Float32Df2T) {
            // The transposed form's sums: y = b0 x + d1, d1 = b1 x + d2 + a1 y, d2 = b2 x +
            // a2 y; its states carry the recursion at about the output's level.
            roundings += output + std::max(products[1], q.a2 * q.a2 * output) + output +
                         std::max(products[2], products[4]);
        } else {
            double largest = products[0];
            for (int i = 1; i < 5; ++i) {
                largest = std::max(largest, products[i]);
                roundings += largest;
            }
        }
        e.variance.push_back(kFloatRoundingShare * roundings);
        e.mean.push_back(0);
        input = output;
    }
    return e;
}

double PredictRoundoff(Arithmetic arithmetic, FloatContraction contraction,
                       const std::vector<Biquad>& exact, const NoiseGains& gains) {
    const StageErrors e = InjectedErrors(arithmetic, contraction, exact);
    // The variances add; the means, all of one sign, add as offsets through each path's DC gain
    // and ring in as the paths settle, over the check's draw from rest.
    double power = 0;
    for (std::size_t k = 0; k < exact.size(); ++k) power += e.variance[k] * gains.energy[k];
    return power + OffsetPower(gains, e.mean, kNoiseDrawSamples);
}

NoisePrediction PredictNoise(const TargetCascade& cascade, const std::vector<Biquad>& exact) {
    NoisePrediction p;
    const NoiseGains gains = CascadeNoiseGains(exact, ErrorPathOf(cascade.arithmetic));
    p.signal = kNoisePower * gains.signalEnergy;
    p.coefficient = kNoisePower * DifferenceEnergy(HeldStages(cascade), exact);
    p.roundoff = PredictRoundoff(cascade.arithmetic, cascade.contraction, exact, gains);
    const double noise = p.coefficient + p.roundoff;
    p.snrDb = noise > 0 ? LimitedDb(10 * std::log10(p.signal / noise)) : -kFloorDb;
    if (!std::isfinite(p.signal) || !std::isfinite(noise)) p.snrDb = kNaN;
    return p;
}

}  // namespace sonteva::target
