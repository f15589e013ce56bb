// The stages as second-order-section tables: a scipy sos array, C headers in double and float
// and CSV, each row b0, b1, b2, a0, a1, a2 with a0 = 1 and the feedback terms subtracted.
#pragma once

#include <string>

#include "core/design_marks.h"
#include "core/design_state.h"
#include "export/export.h"

namespace sonteva {

// Python: "sos = np.array([[b0, b1, b2, 1.0, a1, a2], ...])" for scipy.signal.sosfilt.
std::string ScipySosText(const DesignState& s, const DesignMarks& marks);

// C99 header: "#define SONTEVA_STAGES n" and "static const double sonteva_sos[SONTEVA_STAGES][6]".
std::string CDoubleText(const DesignState& s, const DesignMarks& marks);

// The same array in float with an f suffix (the stages scaled for `headroom`), the float32
// quantisation report and the target check.
std::string CFloatText(const DesignState& s, const DesignMarks& marks,
                       const ExportOptions& options);

// "stage,b0,b1,b2,a0,a1,a2" and one row per stage, after '#' comment lines.
std::string CsvText(const DesignState& s, const DesignMarks& marks);

}  // namespace sonteva
