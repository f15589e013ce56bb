// Readers of coefficient texts written by other tools (and by this program's own exports): each
// finds the second-order stages in its text and brings them to this design's convention,
//   H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2),
//   y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]   (feedback subtracted),
// stage 1 first. The conventions of the sources, as their tools document them:
//   scipy sos (NumPy print or repr text, np.savetxt text with any delimiter, our scipy and csv
//     exports): rows [b0, b1, b2, a0, a1, a2], feedback subtracted; each row divided by a0.
//   C arrays [N][6] (our c-double and c-float exports): the scipy row order.
//   CMSIS-DSP biquad cascades (float32_t, q31_t, q15_t; df1, df2T and the 32x64 q31 cascade
//     share the layout): per stage {b0, b1, b2, a1, a2} with the feedback ADDED, so a1 and a2
//     are negated here; q15_t stages are {b0, 0, b1, b2, a1, a2}; fixed-point values are
//     integer / 2^31 (q31_t) or / 2^15 (q15_t) times 2^postShift. Our error-feedback kernels'
//     int32_t arrays hold the q31_t layout and scaling.
//   MATLAB SOS matrix with the scale values G: rows [b0 b1 b2 a0 a1 a2], feedback subtracted,
//     divided by a0; G(k) multiplies the numerator of section k, and an (L+1)-th value (the
//     output gain) multiplies the numerator of the last section; one value alone scales the
//     first section. Read from the command window's display ("SOS =" rows, with its
//     "Columns ... through ..." blocks and a common factor line such as "1.0e+03 *") or from
//     mat2str text ([1 2 1 1 -1.5 0.6;...]).
//   Audio DSP biquad blocks (biquad1, b0=..., b1=..., b2=..., a1=..., a2=...): the feedback
//     ADDED (a1 and a2 are the terms added to the output), so negated here; a0 is 1.
// Each reader takes a text whole or not at all: a text cut short where its own syntax shows it
// (a bracket, brace, comment or #if left open, a row shorter than the rows before it, a number
// cut inside its exponent, a C array holding another count of values than it declares, a
// stage count other than our own header states), a token the format does not hold, NaN,
// infinity and values beyond the range of the text's type are refused with the line and the
// token. Values are rounded as the text's type stores them (float arrays to float); a value
// below the smallest subnormal reads as 0 with its sign. A UTF-8 byte order mark is skipped;
// UTF-16 and NUL bytes are refused.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/design_document.h"

namespace sonteva {

struct ImportOptions {
    std::optional<int> postShift;  // for CMSIS fixed-point texts that do not state it
};

// The kinds of text the readers take.
enum class ImportFormat {
    Document,       // a design document or a `json` export
    ScipyArray,     // NumPy print or repr text, a Python list, our scipy export
    CRows,          // a C array of rows of 6, our c-double and c-float exports
    Cmsis,          // a CMSIS-DSP float32_t, q31_t or q15_t array, our cmsis exports
    MatlabDisplay,  // the command window's display of SOS and G
    Mat2str,        // mat2str text of SOS and G
    BiquadBlocks,   // biquad1, b0=..., ...
    NumberRows,     // np.savetxt text, CSV rows, our csv export
};

struct ImportedCoefficients {
    ImportFormat format = ImportFormat::Document;
    std::string source;  // the reader that took the text: "scipy / NumPy sos array", ...
    // The element type a C or CMSIS-DSP array declares ("double", "float", "q31_t", ...; for a
    // NumPy array "float32" where its dtype says so), and the postShift a fixed-point array
    // was read with.
    std::string elementType;
    std::optional<int> postShift;
    // b0, b1, b2, a0 (= 1), a1, a2 in this design's convention, stage 1 first (1..5 stages).
    std::vector<std::array<double, 6>> stages;
    std::optional<double> Fs;  // Hz, where the text states it
    // What this program's own export headers state besides the stages.
    std::optional<std::string> filter;
    std::optional<double> ChebydB;
    std::optional<bool> lowPass;
    std::optional<int> order;
    std::optional<double> Fc;
    // A design document or a `json` export: the whole design it holds.
    std::optional<DesignDocument> design;
};

// The one reader whose format the text is in, or a message saying why none takes it.
ReadResult<ImportedCoefficients> ImportCoefficients(std::string_view text,
                                                    const ImportOptions& options = {});

// The design an import gives the window: the stages become the digital stages 1..n, marked as
// hand edits (the analog tables are the preset's, of the parameters the text states or the
// start-up ones); the order is what our own headers state, else 2n; Fs is `fs` when given,
// else the text's, else 48000 Hz. A design document or `json` export gives its own design
// (with `fs` replacing its Fs when given).
ReadResult<DesignDocument> ImportedDesign(const ImportedCoefficients& imported,
                                          std::optional<double> fs = std::nullopt);

}  // namespace sonteva
