// RandomId: 32 lowercase hex digits from the system's random source (install, session and
// batch ids). Never derived from the machine or the player, and never from the game's
// seeded random numbers, so a headless run's play is the same with uploads on or off.
#pragma once

#include <string>

namespace engine {

std::string randomId();

}  // namespace engine
