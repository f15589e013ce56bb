#include "app/designer_window_flow.h"

#include "session/design_session.h"
#include "text/number_text.h"

namespace sonteva {

ReadResult<DesignDocument> DesignedAsInTheWindow(const DesignRequest& request) {
    // Its own boxes take what it writes at once. Nothing is plotted, so the redraws leave the
    // curves out: the state, the listing and every export come out as with them.
    DesignSession session(RedrawWithoutCurves);
    session.Load();
    session.Activate();
    const DesignState& s = session.State();
    if (request.order != s.Order) session.PickOrder(std::to_string(request.order));

    // Each box is taken only when the design at its new value and the other two values in
    // force is finite; a box refused on the first pass is typed again once the others hold
    // their new values, as a user would.
    struct Entry {
        Box box;
        double wanted;
        const double* inForce;
    };
    const std::array<Entry, 3> entries = {{{Box::ChebydB, request.ChebydB, &s.ChebydB},
                                           {Box::Fs, request.Fs, &s.Fs},
                                           {Box::Fc, request.Fc, &s.Fc}}};
    for (int pass = 0; pass < 3; ++pass) {
        int taken = 0;
        int missing = 0;
        for (const Entry& e : entries) {
            if (*e.inForce == e.wanted) continue;
            session.EditText(e.box, ShortestText(e.wanted));
            (*e.inForce == e.wanted ? taken : missing) += 1;
        }
        if (missing == 0 || taken == 0) break;
    }
    for (const Entry& e : entries) {
        if (*e.inForce != e.wanted)
            return {std::nullopt, "--fc " + ShortestText(request.Fc) + " --fs " + ShortestText(request.Fs) +
                                      " --ripple " + ShortestText(request.ChebydB) +
                                      ": the window does not take these values together"};
    }
    session.SelectPassType(request.lowPass);
    if (s.Filter != request.filter) session.ChoosePreset(request.filter);
    return {session.Document(), {}};
}

}  // namespace sonteva
