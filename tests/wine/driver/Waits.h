// How long the driver and the suite wait for something that must happen
// before they call the target stuck. Every wait for an event ends as soon as
// it happens; this bound only tells a hang from a slow machine, so it lies far
// beyond any step of the tests, emulated 32-bit runs included. Shared by both
// ends.
#pragma once

namespace driver {

constexpr unsigned long kHangMs = 60000;

}  // namespace driver
