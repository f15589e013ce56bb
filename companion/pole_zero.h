// What a pole-zero plot of the cascade shows: per stage in use its roots (z of the digital
// stage, or s of the analog one), placed once per place with their multiplicity, the stages
// whose roots cannot be drawn, the extent of a view that fits them, and the read-out of a root.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "core/design_state.h"
#include "core/roots.h"

namespace sonteva::companion {

enum class Plane { Z, S };

struct StageMarks {
    int stage = 0;                     // 1..5
    std::vector<RootCluster> places;   // the finite roots, coinciding ones merged
    bool drawable = true;              // false: some root is undefined (or, in z, infinite)
    int zerosAtInfinity = 0;           // s-plane: the zeros a low-pass stage has at infinity
};

struct PoleZeroMap {
    Plane plane = Plane::Z;
    double Fs = 0;                     // Hz, for the read-out of z roots
    std::vector<StageMarks> stages;    // stages 1..StagesInUse(Order)
    // The finite roots of all stages merged where they coincide, for the multiplicity of a
    // place (the zeros of a Butterworth low-pass all sit at z = -1).
    std::vector<RootCluster> allPlaces;
    // One per stage that cannot be drawn ("stage 3: roots not finite") or is unstable
    // ("stage 2: unstable, a pole at |z| >= 1", a pole its zeros do not all cancel).
    std::vector<std::string> notes;
};

// The roots of the stages in use, from the tables as they stand (hand edits included). In z
// any root that is not finite marks its stage; in s a zero at infinity belongs to every
// low-pass stage and is counted, only undefined roots mark a stage.
PoleZeroMap MapRoots(const DesignState& s, Plane plane);

// A rectangle of the plane, re horizontal, im vertical.
struct PlaneRect {
    double left = -1.25;
    double right = 1.25;
    double bottom = -1.25;
    double top = 1.25;

    double Width() const { return right - left; }
    double Height() const { return top - bottom; }
    bool Contains(std::complex<double> v) const {
        return v.real() >= left && v.real() <= right && v.imag() >= bottom && v.imag() <= top;
    }
    bool operator==(const PlaneRect&) const = default;
};

// Largest half-width a view takes: a root farther out than this is left out of a fit (and
// named in the notes by the view), so the scale stays readable and finite.
inline constexpr double kLargestViewHalfWidth = 1e9;

// A square view centred on the middle of the marks (in z including the unit circle, in s the
// origin), with a margin of 15 % around them; the unit circle view in z is [-1.25, 1.25]^2.
// In s without marks, [-1, 1]^2 times 2 pi Fc (rad/s) is the fallback.
PlaneRect FitView(const PoleZeroMap& map, double Fc);
PlaneRect UnitCircleView();

// Roots of the map that lie outside `view`.
int RootsOutside(const PoleZeroMap& map, const PlaneRect& view);

// The read-out of one place of a stage: what sits there, its value, radius, angle in
// degrees, frequency in Hz and, where poles sit, Q; one item a line.
std::string RootReadout(const PoleZeroMap& map, int stage, const RootCluster& place);

// The place of allPlaces at `value` (within kRootTolerance), if any.
const RootCluster* PlaceAt(const PoleZeroMap& map, std::complex<double> value);

// The multiplicity label of a place of allPlaces: "" for a single root, "2" for two poles or
// two zeros, "\u00d71 \u25cb1" (poles and zeros) where a pair cancels.
std::string MultiplicityLabel(const RootCluster& place);

// Grid steps of a view: a 1-2-5 step that puts 4..10 lines across `span`.
double GridStep(double span);

}  // namespace sonteva::companion
