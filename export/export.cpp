#include "export/export.h"

namespace sonteva {

std::optional<ExportFormat> ExportFormatNamed(std::string_view name) {
    for (const ExportFormatInfo& info : kExportFormats)
        if (info.name == name) return info.format;
    return std::nullopt;
}

std::string ExportText(ExportFormat /*format*/, const DesignState& /*s*/,
                       const DesignMarks& /*marks*/) {
    // Filled in by the export formats.
    return {};
}

}  // namespace sonteva
