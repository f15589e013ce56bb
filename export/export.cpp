#include "export/export.h"

#include "export/cmsis.h"
#include "export/json_export.h"
#include "export/sos_text.h"

namespace sonteva {

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
    for (const ExportFormatInfo& info : kExportFormats)
        if (info.name == name) return info.format;
    return std::nullopt;
}

std::string ExportText(ExportFormat format, const DesignState& s, const DesignMarks& marks) {
    switch (format) {
        case ExportFormat::Scipy: return ScipySosText(s, marks);
        case ExportFormat::CDouble: return CDoubleText(s, marks);
        case ExportFormat::CFloat: return CFloatText(s, marks);
        case ExportFormat::CmsisF32: return CmsisF32Text(s, marks);
        case ExportFormat::CmsisQ31: return CmsisQ31Text(s, marks);
        case ExportFormat::CmsisQ15: return CmsisQ15Text(s, marks);
        case ExportFormat::Csv: return CsvText(s, marks);
        case ExportFormat::Json: return JsonText(s, marks);
    }
    return {};
}

}  // namespace sonteva
