// What a report of the design reads from the window besides the state: the pass type and the
// two hand-edit marks.
#pragma once

namespace sonteva {

struct DesignMarks {
    bool lowPass = true;          // "Low-Pass" is selected
    bool analogModified = false;  // the analog "modified" marker is visible
    bool digitalModified = false; // the digital "modified" marker is visible
};

}  // namespace sonteva
