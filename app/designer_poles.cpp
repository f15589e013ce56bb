#include "app/designer_poles.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include "core/roots.h"
#include "text/number_text.h"

namespace sonteva {

namespace {

struct Row {
    bool analog = false;
    int stage = 0;
    StageRoot root;
    RootFigures figures;
};

std::vector<Row> Rows(const DesignState& s, bool analog) {
    std::vector<Row> rows;
    const int stages = StagesInUse(s.Order);
    for (const bool inS : {false, true}) {
        if (inS && !analog) break;
        for (int i = 1; i <= stages; ++i) {
            const StageRootList roots = inS ? AnalogStageRoots(s, i) : DigitalStageRoots(s, i);
            for (const StageRoot& r : roots) {
                Row row{inS, i, r, {}};
                // + 0.0 turns a -0 of a real root's imaginary part into 0.
                row.root.root.value = {r.root.value.real() + 0.0, r.root.value.imag() + 0.0};
                if (r.root.place == RootPlace::Finite)
                    row.figures = inS ? AnalogRootFigures(row.root.root.value)
                                      : DigitalRootFigures(row.root.root.value, s.Fs);
                rows.push_back(row);
            }
        }
    }
    return rows;
}

const char* PlaceName(RootPlace place) {
    switch (place) {
        case RootPlace::Finite: return "finite";
        case RootPlace::Infinity: return "infinity";
        case RootPlace::Undefined: return "undefined";
    }
    return "undefined";
}

const char* KindName(RootKind kind) { return kind == RootKind::Pole ? "pole" : "zero"; }

// Of an angle from atan2: on the scale of the true pi, so -1 reads 180 degrees exactly.
double Degrees(double radians) { return radians * 180 / std::numbers::pi; }


constexpr const char* kHeader =
    "domain,stage,kind,place,real,imaginary,radius,angle_deg,frequency_hz,q\n";

std::string Csv(const std::vector<Row>& rows) {
    std::string out = kHeader;
    for (const Row& r : rows) {
        out += r.analog ? "analog," : "digital,";
        out += std::to_string(r.stage) + ',' + KindName(r.root.kind) + ',' +
               PlaceName(r.root.root.place);
        if (r.root.root.place == RootPlace::Finite) {
            const std::complex<double> v = r.root.root.value;
            for (const double x : {v.real(), v.imag(), r.figures.radius,
                                   Degrees(r.figures.angle), r.figures.frequency})
                out += ',' + RoundTripText(x);
            out += ',' + (r.figures.q ? RoundTripText(*r.figures.q) : std::string());
        } else {
            out += ",,,,,,";
        }
        out += '\n';
    }
    return out;
}

std::string Json(const std::vector<Row>& rows) {
    nlohmann::ordered_json roots = nlohmann::ordered_json::array();
    for (const Row& r : rows) {
        nlohmann::ordered_json j;
        j["domain"] = r.analog ? "analog" : "digital";
        j["stage"] = r.stage;
        j["kind"] = KindName(r.root.kind);
        j["place"] = PlaceName(r.root.root.place);
        const bool finite = r.root.root.place == RootPlace::Finite;
        auto number = [&](double x) { return finite ? nlohmann::ordered_json(x) : nullptr; };
        j["real"] = number(r.root.root.value.real());
        j["imaginary"] = number(r.root.root.value.imag());
        j["radius"] = number(r.figures.radius);
        j["angle_deg"] = number(Degrees(r.figures.angle));
        j["frequency_hz"] = number(r.figures.frequency);
        // JSON has no infinity: an undamped root's Q is the text "inf".
        if (!finite || !r.figures.q)
            j["q"] = nullptr;
        else if (std::isinf(*r.figures.q))
            j["q"] = "inf";
        else
            j["q"] = *r.figures.q;
        roots.push_back(std::move(j));
    }
    nlohmann::ordered_json doc;
    doc["roots"] = std::move(roots);
    return doc.dump(2) + '\n';
}

}  // namespace

std::optional<PoleTableFormat> PoleTableFormatNamed(std::string_view name) {
    std::string lower(name);
    for (char& ch : lower)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    if (lower == "csv") return PoleTableFormat::Csv;
    if (lower == "json") return PoleTableFormat::Json;
    return std::nullopt;
}

std::string PoleZeroTable(const DesignState& s, bool analog, PoleTableFormat format) {
    const std::vector<Row> rows = Rows(s, analog);
    return format == PoleTableFormat::Json ? Json(rows) : Csv(rows);
}

}  // namespace sonteva
