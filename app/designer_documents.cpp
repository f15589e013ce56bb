#include "app/designer_documents.h"

#include "document/coefficient_import.h"
#include "document/text_file.h"

namespace sonteva {

ReadResult<DesignDocument> DocumentDesign(const std::string& designFile,
                                          const std::string& importFile,
                                          std::optional<int> postShift, std::optional<double> fs) {
    const bool design = !designFile.empty();
    const std::string option = design ? "--design" : "--import";
    const std::string& path = design ? designFile : importFile;
    const ReadResult<std::string> text = ReadTextFile(path);
    if (!text)
        return {std::nullopt, option + ": cannot read \"" + path + "\" (" + text.error + ")"};
    if (design) {
        ReadResult<DesignDocument> doc = ReadDesignDocument(*text.value);
        if (!doc) doc.error = "--design " + path + ": " + doc.error;
        return doc;
    }
    ImportOptions options;
    options.postShift = postShift;
    const ReadResult<ImportedCoefficients> imported = ImportCoefficients(*text.value, options);
    if (!imported) return {std::nullopt, "--import " + path + ": " + imported.error};
    ReadResult<DesignDocument> doc = ImportedDesign(*imported.value, fs);
    if (!doc) doc.error = "--import " + path + " (" + imported.value->source + "): " + doc.error;
    return doc;
}

const std::string_view kDocumentHelp =
    "\n\n"
    "Designs in files:\n"
    "  --format design  a design document (JSON, format \"sonteva-design\", version 1 for\n"
    "              low- and high-pass designs, 2 for band designs with their band type,\n"
    "              corners or F0 and Q) of the design: parameters, all five stages' analog\n"
    "              and digital tables, the marks and the window's view; every number reads\n"
    "              back to the same double.\n"
    "  --design FILE  takes a design document (or a json export) as it is, hand edits\n"
    "              included, for every --format and --response; the design options\n"
    "              (--prototype, --order, --type, --fc, --fs, --ripple, --q) are then refused.\n"
    "  --import FILE  reads the stages of another tool's coefficient text; they become the\n"
    "              digital stages, marked as hand edits, and the order is twice their number\n"
    "              (or as this program's own export header states it). --fs gives or\n"
    "              replaces the sample frequency (else the text's, else 48000 Hz).\n"
    "              Conventions read (this design: a0 = 1, feedback SUBTRACTED,\n"
    "              y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]):\n"
    "    scipy / NumPy sos   rows [b0 b1 b2 a0 a1 a2] (print, repr, np.savetxt, CSV),\n"
    "                        feedback subtracted, divided by a0\n"
    "    C arrays [N][6]     the scipy rows (this program's c-double / c-float)\n"
    "    CMSIS-DSP           float32_t, q31_t, q15_t arrays, {b0, b1, b2, a1, a2} per stage\n"
    "                        (q15_t: {b0, 0, b1, b2, a1, a2}) with the feedback ADDED, so\n"
    "                        a1, a2 are negated; fixed point is integer / 2^31 or / 2^15\n"
    "                        times 2^postShift, postShift from the text or --post-shift N\n"
    "    MATLAB SOS and G    the command window's \"SOS =\" / \"G =\" display or mat2str\n"
    "                        text; rows [b0 b1 b2 a0 a1 a2], feedback subtracted, divided by\n"
    "                        a0; G(k) scales section k's numerator, an (L+1)-th value the\n"
    "                        last section's, a single value the first section's\n"
    "    biquad blocks       biquad1, b0=..., b1=..., b2=..., a1=..., a2=... with the\n"
    "                        feedback ADDED (a1, a2 are negated), a0 = 1\n"
    "    design documents and json exports: the whole design they hold\n"
    "              At most five stages. Example:\n"
    "                sonteva-design --import sos.txt --fs 44100 --format design > sos.json\n";

}  // namespace sonteva
