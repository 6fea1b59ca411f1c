#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/foundation/Clock.h"

// Lets the main run loop work until the screen is still: what the text display waits for before
// it prints and before the next command. On the system clock it waits in real time; on a manual
// clock (tests) it moves the clock instead, so the same commands run without sleeping.
namespace MZIdleLoop {

// The screen unchanged this long counts as still: longer than a screen transition (0.35 s), so a
// push or a dismissal has ended, and than a loopback server's reply usually takes. Work that goes
// on without changing the screen (a heartbeat, a repeating timer) does not keep it from resting.
inline constexpr std::chrono::milliseconds kQuietTime{400};
inline constexpr std::chrono::milliseconds kLookEvery{40};
// A request on its way keeps the screen from resting this long at most: a loopback reply comes well
// within it; a reply held longer (a slow platform) is what a person waits for, with `wait until`,
// and acts on the screen meanwhile.
inline constexpr std::chrono::seconds kRequestWait{1};
// A screen that never rests (an animation without end) is left after this long.
inline constexpr std::chrono::seconds kSettleLimit{5};

// `look` answers what the screen shows now. At rest: unchanged for kQuietTime with no HTTP exchange
// on its way (for kRequestWait), and not empty (at launch the splash covers the guide until its
// buttons come). Answers whether it came to rest (false: it gave up after kSettleLimit).
bool settle(const std::function<std::string()>& look);
// Whether nothing is on its way that could change a screen at rest within kQuietTime: no posted
// work, no timer due within it, no HTTP exchange unfinished. A screen that rested and whose views
// are as they were then, with nothing due, is still without another rest.
bool nothingDue();
void wait(platform::Duration duration);
// Waits until `done` answers true, at most `bound`; answers `done()`.
bool waitUntil(const std::function<bool()>& done, platform::Duration bound);

}  // namespace MZIdleLoop
