// The design document: the whole state of a design as versioned JSON, written so that every
// number reads back to the same double, and read back with every value checked against the
// rules the window applies when a user types it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/design_marks.h"
#include "core/design_state.h"

namespace sonteva {

inline constexpr std::string_view kDocumentFormatName = "sonteva-design";
// The version of documents that hold a low- or high-pass design, and of those that hold a band
// design (band-pass, band-stop, notch: the band type, its corners or F0 and Q, and the family).
// Each design is written in the version that holds it, so a low- or high-pass design still opens
// in programs that read version 1 only.
inline constexpr int kDocumentVersion = 1;
inline constexpr int kBandDocumentVersion = 2;
inline constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;

// What a saved design holds: the record (parameters, prewarp factor, the four tables of all
// five stages, shown stage, view, axes, group-delay scale) and the window's choices.
struct DesignDocument {
    DesignState state;
    DesignMarks marks;
    bool autoRecalc = true;  // "Re-Calc Digital after Analog Changements" is ticked

    bool operator==(const DesignDocument& o) const {
        return state == o.state && marks.lowPass == o.marks.lowPass &&
               marks.analogModified == o.marks.analogModified &&
               marks.digitalModified == o.marks.digitalModified && autoRecalc == o.autoRecalc;
    }
};

// A value or one message that names the field at fault ("design.fc_hz: -1 is not above 0").
template <class T>
struct ReadResult {
    std::optional<T> value;
    std::string error;

    explicit operator bool() const { return value.has_value(); }
};

// A message as one line: control characters that a document or a foreign text put into a
// field's name or value (a key with an escaped line feed, say) are written as \xNN.
std::string OneLineMessage(std::string_view text);

// The document text (UTF-8, LF line ends, 2-blank indentation, ends with a line feed).
// CalculationRun, NextGDFit and the last redraw's group-delay extremes are not written: no
// saved window is inside a calculation, and the redraw that follows an opening finds them again.
std::string WriteDesignDocument(const DesignDocument& doc);

// A document of any version this program knows, or a `json` export (whose window fields take
// the start-up values). Nothing but a complete, valid document comes back.
ReadResult<DesignDocument> ReadDesignDocument(std::string_view text);

// The checks the reader applies after the fields are read, for documents made elsewhere (an
// import): the window's acceptance rules for the parameters and the view, finite tables.
// Empty when the document is one the window can hold.
std::string DocumentProblem(const DesignDocument& doc);

// A state that the window's start-up flow would give for these parameters (the start-up view,
// stage 1), with `filter`'s preset designed and transformed: the ground an import builds on.
DesignDocument StartUpDocument(const std::string& filter, int order, bool lowPass, double Fc,
                               double Fs, double ChebydB);

}  // namespace sonteva
