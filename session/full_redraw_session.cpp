// The session as the window and the tests drive it: with the full redraw of the three plots.
// A file of its own, so that a program without plots links the rules without the curves.
#include "session/design_session.h"

namespace sonteva {

DesignSession::DesignSession() : DesignSession(FullRedraw) {}

}  // namespace sonteva
