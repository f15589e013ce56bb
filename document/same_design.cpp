/*
 * Compares two designs field by field, with exact equality for the parameters and choices and a
 * looser test, SameTable, for the four coefficient tables.
 */
#include "document/same_design.h"

#include "text/number_text.h"

namespace sonteva {

namespace {

// Texts are compared only where the doubles differ: 1.0/3 and its echo 0.333333333333333 are
// different doubles but give one text, so they count as equal.
bool SameTable(const StageTable& x, const StageTable& y) {
    for (int i = 1; i <= kStageCount; ++i)
        for (int j = 0; j <= 2; ++j)
            if (x(i, j) != y(i, j) && NumToText(x(i, j)) != NumToText(y(i, j))) return false;
    return true;
}

}  // namespace

bool SameDesign(const DesignDocument& a, const DesignDocument& b) {
    const DesignState& s = a.state;
    const DesignState& t = b.state;
    return s.Fc == t.Fc && s.Fs == t.Fs && s.ChebydB == t.ChebydB && s.AttendB == t.AttendB &&
           s.Order == t.Order && s.Filter == t.Filter && s.band == t.band &&
           s.scheme == t.scheme && SameTable(s.a, t.a) && SameTable(s.b, t.b) &&
           SameTable(s.c, t.c) && SameTable(s.d, t.d) && a.marks.lowPass == b.marks.lowPass &&
           a.marks.analogModified == b.marks.analogModified &&
           a.marks.digitalModified == b.marks.digitalModified && a.autoRecalc == b.autoRecalc;
}

}  // namespace sonteva
