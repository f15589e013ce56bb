// What the requirements window asks for, read from its controls, and what it hands the main
// window's session: a band design of core/bands.h, for a low- or high-pass the main window's
// own preset design (core/design.h), or with "minimum order" the least order that meets a
// tolerance scheme (core/tolerance.h). No Qt here: the window shows what these return.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/bands.h"
#include "core/design_state.h"
#include "core/presets.h"

namespace sonteva {

enum class FilterKind { LowPass, HighPass, BandPass, BandStop, Notch };

// The kinds in the order the window lists them, with their names there.
struct FilterKindName {
    FilterKind kind;
    std::string_view name;
};
inline constexpr std::array<FilterKindName, 5> kFilterKinds{{
    {FilterKind::LowPass, "Low-pass"},
    {FilterKind::HighPass, "High-pass"},
    {FilterKind::BandPass, "Band-pass"},
    {FilterKind::BandStop, "Band-stop"},
    {FilterKind::Notch, "Notch"},
}};

// The families the window offers: None (H = 1) is no filter to ask for.
inline constexpr std::array<std::string_view, 5> kRequirementFamilies{
    kPresetBessel, kPresetButterworth, kPresetChebyshev, kFamilyChebyshevII, kFamilyElliptic};

// Whether a family reads the ripple (Chebycheff, elliptic) and the attenuation (Chebycheff II,
// elliptic) when an order is given. A tolerance scheme reads both, as RP and AS, for every
// family.
bool ReadsRipple(std::string_view family);
bool ReadsAttenuation(std::string_view family);

constexpr bool IsBand(FilterKind kind) {
    return kind == FilterKind::BandPass || kind == FilterKind::BandStop ||
           kind == FilterKind::Notch;
}

// The controls as the user left them. Texts are read as the main window reads its boxes
// (TextToNum: "." is the decimal point, a text that does not begin with a number is 0).
struct Requirements {
    FilterKind kind = FilterKind::BandPass;
    std::string family{kPresetButterworth};  // one of kRequirementFamilies
    int order = 2;       // a low- or high-pass's order; a band's prototype order (digital 2N)
    std::string fc;      // Hz, the corner of a low- or high-pass
    std::string f1;      // Hz, the lower -3 dB corner of a band
    std::string f2;      // Hz, the upper -3 dB corner of a band
    std::string f0;      // Hz, the notch frequency
    std::string q;       // the notch's F0 over its -3 dB width
    std::string ripple;  // dB, the passband ripple; a scheme's RP
    std::string attenuation;  // dB, the stopband attenuation; a scheme's AS
    // A tolerance scheme instead of an order and corners: the least order of the family that
    // meets the edges, RP and AS (low-pass, high-pass, band-pass, band-stop; not a notch).
    bool minimumOrder = false;
    std::string pass1;  // Hz, the passband edge (a band's lower one)
    std::string pass2;  // Hz, a band's upper passband edge
    std::string stop1;  // Hz, the stopband edge (a band's lower one)
    std::string stop2;  // Hz, a band's upper stopband edge
};

// Whether the requirements ask for a tolerance scheme's least order.
constexpr bool AsksForScheme(const Requirements& r) {
    return r.minimumOrder && r.kind != FilterKind::Notch;
}

// The controls a refusal is about.
enum class RequirementField {
    Family, Order, Ripple, Attenuation, Fc, F1, F2, F0, Q, Pass1, Pass2, Stop1, Stop2
};

struct RequirementsProblem {
    std::vector<RequirementField> fields;  // the controls to mark
    std::string message;                   // one line
};

// What DesignSession::TakeDesign takes.
struct RequirementsDesign {
    DesignState state;
    bool lowPass = true;
};

// The design of the requirements at the main window's sample frequency (Hz, > 0), or the one
// reason it has none. A tolerance scheme: SchemeProblemOf's reason with the controls of its
// field, else DesignFromScheme's state (its order is the one found). Bands: BandRequestProblem's reason with the controls of its field
// (both corners for a refusal of the pair), else DesignBand's state. Low- and high-pass: a
// corner above 0 and below Fs/2, a Chebycheff ripple above 0 that the ripple rule allows at
// the order, a corner that DesignsAreFinite takes; then DesignFilter's state.
std::variant<RequirementsDesign, RequirementsProblem> DesignOfRequirements(const Requirements& r,
                                                                           double Fs);

// The requirements a band state or a tolerance scheme's state was designed from (BandRequestOf,
// state.scheme), as the window shows them: numbers as their shortest exact texts (ShortestText,
// export/export_common.h). None for a state with neither.
std::optional<Requirements> RequirementsOf(const DesignState& s);

// What the main window shows, for the window's read-out, one line each: the kind, family
// and order with its stages; the band's centre and its -3 dB points measured on the digital
// response (a notch: F0, Q and the measured width), or a low- or high-pass's corner; then
// each stage in use with its pole pair's frequency (Hz) and Q. A state made from a tolerance
// scheme adds the order found and each band's least margin with where it lies. `lowPass`, `edited`: the
// main window's pass type and whether a "modified" mark shows.
std::vector<std::string> DesignReport(const DesignState& s, bool lowPass, bool edited);

}  // namespace sonteva
