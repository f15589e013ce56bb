// What the companion tests share: a design by its parameters, at the start-up Fc and Fs unless
// given.
#pragma once

#include <string_view>

#include "core/design.h"
#include "tests/export/export_test_support.h"

namespace sonteva::companion {

inline DesignState Design(std::string_view filter, int order, bool lowPass, double Fc = 3500,
                          double Fs = 48000) {
    return DesignFilter(testing::Request(filter, order, lowPass, Fc, Fs));
}

}  // namespace sonteva::companion
