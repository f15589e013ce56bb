// The design's digital stages as texts for real code: Python (scipy), C headers, CMSIS-DSP
// arrays in float and fixed point, CSV and JSON. Pure functions of the state; LF line ends.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/design_marks.h"
#include "core/design_state.h"

namespace sonteva {

// In the order of kExportFormats.
enum class ExportFormat {
    Scipy,
    CDouble,
    CFloat,
    CmsisF32,
    CmsisF32Df2T,
    CmsisQ31,
    CmsisQ31x64,
    CmsisQ15,
    CQ15ErrorFeedback,
    CQ31ErrorFeedback,
    Csv,
    Json,
};

struct ExportFormatInfo {
    ExportFormat format;
    std::string_view name;   // as the command line and the menu name it: "cmsis-q31"
    std::string_view title;  // a short description for menus and help
};

inline constexpr std::array<ExportFormatInfo, 12> kExportFormats = {{
    {ExportFormat::Scipy, "scipy", "Python / scipy sos array"},
    {ExportFormat::CDouble, "c-double", "C header, double"},
    {ExportFormat::CFloat, "c-float", "C header, float"},
    {ExportFormat::CmsisF32, "cmsis-f32", "CMSIS-DSP float32_t"},
    {ExportFormat::CmsisF32Df2T, "cmsis-f32-df2t", "CMSIS-DSP float32_t, transposed direct form II"},
    {ExportFormat::CmsisQ31, "cmsis-q31", "CMSIS-DSP q31_t"},
    {ExportFormat::CmsisQ31x64, "cmsis-q31x64", "CMSIS-DSP q31_t, 64-bit state (32x64)"},
    {ExportFormat::CmsisQ15, "cmsis-q15", "CMSIS-DSP q15_t"},
    {ExportFormat::CQ15ErrorFeedback, "c-q15-ef", "C kernel, Q1.15 with error feedback"},
    {ExportFormat::CQ31ErrorFeedback, "c-q31-ef", "C kernel, Q1.31 with error feedback"},
    {ExportFormat::Csv, "csv", "CSV"},
    {ExportFormat::Json, "json", "JSON"},
}};

// The format of a name of kExportFormats (exact, lower case), or nothing.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The entry of kExportFormats for a format.
const ExportFormatInfo& ExportFormatInfoOf(ExportFormat format);

// The names of kExportFormats joined by `separator`: "scipy, c-double, ...".
std::string ExportFormatNames(std::string_view separator);

// Whether the format rounds the coefficients (float or fixed point): its text carries the
// quantisation report and the target check, and --headroom applies to it.
bool IsRoundedFormat(ExportFormat format);

// Whether the format holds float32 values for float arithmetic (c-float, cmsis-f32,
// cmsis-f32-df2t): --fp-contract applies to it, and it cannot overflow.
bool IsFloatFormat(ExportFormat format);

// Where the rounded formats put the gain of the cascade (the other formats ignore it).
enum class Headroom {
    None,  // the stages as designed
    Peak,  // no partial cascade (stages 1..k) peaks above 0 dB or overshoots full scale on the
           // onset of a full-scale sine at a passband peak or on a full-scale step
    L1,    // no partial cascade has an l1 norm above 1: no input of peak 1 can overflow
};

// How the float formats' target is compiled (see target::FloatContraction): whether the
// library's float multiply-adds are fused.
enum class FpContract { Off, On };

struct ExportOptions {
    Headroom headroom = Headroom::None;
    FpContract contract = FpContract::Off;
    // --optimize: the lines that say how the stages were arranged (export/optimize.h), put
    // before the target check of a rounded format's header.
    std::vector<std::string> arrangementLines;
    // --self-test N: the CMSIS-DSP formats carry N test vectors and sonteva_self_test()
    // (export/self_test.h); 0 for none.
    int selfTestSamples = 0;
};

// The text of one format for the digital stages 1..ceil(Order/2) of `s`, with the comment
// header that states the design, the convention and, where precision is lost, the
// quantisation report and the target check.
std::string ExportText(ExportFormat format, const DesignState& s, const DesignMarks& marks,
                       const ExportOptions& options = {});

}  // namespace sonteva
