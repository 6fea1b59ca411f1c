#pragma once

#include <cstdint>

namespace platform::screen {

// A digest of what a reading of the screen is made from: every view's place, looks and words in the
// windows and in the alert views and action sheets shown beside them, the state its kind shows (a
// switch, a tick, a chosen row, a picture), the front screen and the first responder. Far cheaper than the reading itself: the program between
// commands reads the screen again only when this changed, so a turn of the main loop that left
// every view as it was (a heartbeat, a timer's end) costs a walk of the views and no reading.
std::uint64_t screenDigest();

}  // namespace platform::screen
