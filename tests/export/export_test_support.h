// What the export tests share: a table of designs, a reader that takes the numbers back out
// of an exported array, and straightforward difference-equation runners in double.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/design.h"
#include "core/design_marks.h"
#include "core/presets.h"
#include "export/export_common.h"

namespace sonteva::testing {

struct DesignCase {
    const char* label;
    DesignRequest request;
};

inline std::ostream& operator<<(std::ostream& os, const DesignCase& c) {
    return os << c.label;
}

inline DesignRequest Request(std::string_view filter, int order, bool lowPass, double Fc, double Fs,
                             double ripple = 3) {
    DesignRequest r;
    r.filter = filter;
    r.order = order;
    r.lowPass = lowPass;
    r.Fc = Fc;
    r.Fs = Fs;
    r.ChebydB = ripple;
    return r;
}

// Designs that stress the formats: many stages with high-Q poles, coefficients near 1 (poles
// crowding z = 1, where Q1.15 hurts), high-pass, odd orders with a first-order stage.
inline const std::vector<DesignCase>& DesignTable() {
    static const std::vector<DesignCase> table = {
        {"Chebycheff_0p1dB_LP10", Request(kPresetChebyshev, 10, true, 3500, 48000, 0.1)},
        {"Butterworth_LP4_FsOver1000", Request(kPresetButterworth, 4, true, 48, 48000)},
        {"Bessel_HP5", Request(kPresetBessel, 5, false, 1000, 48000)},
        {"Chebycheff_1dB_HP6", Request(kPresetChebyshev, 6, false, 10000, 44100, 1)},
        {"StartUp_Chebycheff_3dB_LP3", DesignRequest{}},
        {"Butterworth_LP1", Request(kPresetButterworth, 1, true, 200, 8000)},
    };
    return table;
}

inline DesignMarks MarksFor(const DesignRequest& r) {
    DesignMarks marks;
    marks.lowPass = r.lowPass;
    return marks;
}

// The number rows of an exported array: every line indented by four blanks (the C, Python and
// CMSIS arrays) or, after the header line "stage,...", every CSV line. Braces, brackets, commas,
// the float suffix and trailing /* comments */ are skipped; "(-2147483647 - 1)" reads as its value.
// T = float reads the 9-digit texts straight to float, as a C compiler does.
template <class T = double>
std::vector<std::vector<T>> ArrayRows(std::string_view text) {
    std::vector<std::vector<T>> rows;
    bool csv = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.rfind("stage,", 0) == 0) {
            csv = true;
            continue;
        }
        if (!(csv || line.rfind("    ", 0) == 0)) continue;
        if (const auto c = line.find("/*"); c != std::string::npos) line.erase(c);
        for (std::string_view most : {"(-2147483647 - 1)", "(-32767 - 1)"}) {
            if (const auto p = line.find(most); p != std::string::npos) {
                line.replace(p, most.size(), most == "(-32767 - 1)" ? "-32768" : "-2147483648");
            }
        }
        std::vector<T> row;
        const char* p = line.data();
        const char* const last = line.data() + line.size();
        while (p < last) {
            if (std::string_view(" ,[]{}f").find(*p) != std::string_view::npos) {
                ++p;
                continue;
            }
            T v = 0;
            const auto result = std::from_chars(p, last, v);
            if (result.ec != std::errc()) {
                ADD_FAILURE() << "not a number at: " << p;
                break;
            }
            row.push_back(v);
            p = result.ptr;
        }
        if (csv && !row.empty()) row.erase(row.begin());  // the stage number
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

// Impulse response (amplitude 1) of a cascade in double, direct form I, feedback subtracted.
inline std::vector<double> ImpulseResponse(const std::vector<ExportStage>& stages, int n) {
    std::vector<double> signal(static_cast<std::size_t>(n), 0.0);
    if (n > 0) signal[0] = 1;
    for (const ExportStage& st : stages) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : signal) {
            const double y = st.b0 * v + st.b1 * x1 + st.b2 * x2 - st.a1 * y1 - st.a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return signal;
}

inline double L1(const std::vector<double>& h) {
    double sum = 0;
    for (double v : h) sum += std::abs(v);
    return sum;
}

// The stages of a state as they are stored, normalised by nothing (a0 = 1 in a design).
inline std::vector<ExportStage> StoredStages(const DesignState& s) {
    std::vector<ExportStage> stages;
    for (int k = 1; k <= StagesInUse(s.Order); ++k) {
        stages.push_back({s.b(k, 0), s.b(k, 1), s.b(k, 2), s.a(k, 0), s.a(k, 1), s.a(k, 2)});
    }
    return stages;
}

}  // namespace sonteva::testing
