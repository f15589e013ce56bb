// The resident memory of this process, for the window's tools and benchmarks that watch it.
#pragma once

namespace sonteva {

// Resident memory in kB: the resident set on Linux, the working set on Windows; 0 when the
// system does not tell.
long ResidentKiloBytes();

}  // namespace sonteva
