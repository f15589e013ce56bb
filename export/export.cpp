/*
 * Looks formats up in kExportFormats and sends each export request to the function that writes its
 * text. The table serves the lookups by name and by value, while the two classifying functions and
 * the dispatch list the formats themselves, so a new format has to be considered in each of them.
 */
#include "export/export.h"

#include "export/cmsis.h"
#include "export/ef_kernel.h"
#include "export/json_export.h"
#include "export/sos_text.h"

namespace sonteva {

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
    for (const ExportFormatInfo& info : kExportFormats)
        if (info.name == name) return info.format;
    return std::nullopt;
}

const ExportFormatInfo& ExportFormatInfoOf(ExportFormat format) {
    for (const ExportFormatInfo& info : kExportFormats)
        if (info.format == format) return info;
    // A value outside the table gets the first entry, scipy, so the returned reference is always
    // valid.
    return kExportFormats.front();
}

std::string ExportFormatNames(std::string_view separator) {
    std::string names;
    for (const ExportFormatInfo& info : kExportFormats) {
        if (!names.empty()) names += separator;
        names += info.name;
    }
    return names;
}

// A format not listed here counts as unrounded. The three formats of IsFloatFormat are all among
// these.
bool IsRoundedFormat(ExportFormat format) {
    switch (format) {
        case ExportFormat::CFloat:
        case ExportFormat::CmsisF32:
        case ExportFormat::CmsisF32Df2T:
        case ExportFormat::CmsisQ31:
        case ExportFormat::CmsisQ31x64:
        case ExportFormat::CmsisQ15:
        case ExportFormat::CQ15ErrorFeedback:
        case ExportFormat::CQ31ErrorFeedback: return true;
        default: return false;
    }
}

bool IsFloatFormat(ExportFormat format) {
    return format == ExportFormat::CFloat || format == ExportFormat::CmsisF32 ||
           format == ExportFormat::CmsisF32Df2T;
}

std::string ExportText(ExportFormat format, const DesignState& s, const DesignMarks& marks,
                       const ExportOptions& options) {
    // Only the rounded formats receive the options; the others are written from the state and
    // marks alone. There is no default case, so a compiler that warns about unhandled enumerators
    // can point to a format added without one.
    switch (format) {
        case ExportFormat::Scipy: return ScipySosText(s, marks);
        case ExportFormat::CDouble: return CDoubleText(s, marks);
        case ExportFormat::CFloat: return CFloatText(s, marks, options);
        case ExportFormat::CmsisF32:
        case ExportFormat::CmsisF32Df2T:
        case ExportFormat::CmsisQ31:
        case ExportFormat::CmsisQ31x64:
        case ExportFormat::CmsisQ15: return CmsisText(format, s, marks, options);
        case ExportFormat::CQ15ErrorFeedback: return ErrorFeedbackKernelText(15, s, marks, options);
        case ExportFormat::CQ31ErrorFeedback: return ErrorFeedbackKernelText(31, s, marks, options);
        case ExportFormat::Csv: return CsvText(s, marks);
        case ExportFormat::Json: return JsonText(s, marks);
    }
    return {};
}

}  // namespace sonteva
