// The design's digital stages as texts for real code: Python (scipy), C headers, CMSIS-DSP
// arrays in float and fixed point, CSV and JSON. Pure functions of the state; LF line ends.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/design_marks.h"
#include "core/design_state.h"

namespace sonteva {

enum class ExportFormat { Scipy, CDouble, CFloat, CmsisF32, CmsisQ31, CmsisQ15, Csv, Json };

struct ExportFormatInfo {
    ExportFormat format;
    std::string_view name;   // as the command line and the menu name it: "cmsis-q31"
    std::string_view title;  // a short description for menus and help
};

inline constexpr std::array<ExportFormatInfo, 8> kExportFormats = {{
    {ExportFormat::Scipy, "scipy", "Python / scipy sos array"},
    {ExportFormat::CDouble, "c-double", "C header, double"},
    {ExportFormat::CFloat, "c-float", "C header, float"},
    {ExportFormat::CmsisF32, "cmsis-f32", "CMSIS-DSP float32_t"},
    {ExportFormat::CmsisQ31, "cmsis-q31", "CMSIS-DSP q31_t"},
    {ExportFormat::CmsisQ15, "cmsis-q15", "CMSIS-DSP q15_t"},
    {ExportFormat::Csv, "csv", "CSV"},
    {ExportFormat::Json, "json", "JSON"},
}};

// The format of a name of kExportFormats (exact, lower case), or nothing.
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);

// The text of one format for the digital stages 1..ceil(Order/2) of `s`, with the comment
// header that states the design, the convention and, where precision is lost, the
// quantisation report.
std::string ExportText(ExportFormat format, const DesignState& s, const DesignMarks& marks);

}  // namespace sonteva
