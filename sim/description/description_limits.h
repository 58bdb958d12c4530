// What a board description may hold at most. The limits keep loading in proportion to
// the file (a few short keys cannot ask for millions of channels), every text within the
// driver's text buffers, and every step of the run clock to a bounded number of ticks.
#ifndef VXSIM_DESCRIPTION_LIMITS_H
#define VXSIM_DESCRIPTION_LIMITS_H

#include <cstddef>

namespace vxsim {

// The description text and its JSON values (every number, text, true, false, null,
// array and object counts one).
constexpr std::size_t kLargestDescriptionBytes = 4u << 20;
constexpr std::size_t kMostJsonValues = 262144;

constexpr std::size_t kMostBoards = 64;
constexpr std::size_t kMostSubsystems = 64;  // on one board
constexpr int kMostChannels = 4096;          // of one subsystem
constexpr long long kMostChannelsInAll = 65536;
constexpr std::size_t kMostGains = 256;
constexpr std::size_t kMostValuePairs = 4096;  // in one capability's value list

// Events of a scenario, the description's and VXSIM_SCENARIO's together.
constexpr std::size_t kMostScenarioEvents = 4096;

// Board names and texts are handed out in the host's 64-byte text buffers, zero included.
constexpr std::size_t kLongestBoardText = 63;

// Model seconds per real second, and the clock: frequencies up to 1 GHz, and an analog
// clocked run may make at most kMostTicksPerSecond ticks per real second (its clock's
// largest frequency times the speed, speed 0 counting as 1), so each step of the clock
// thread covers a bounded number of ticks, each at a time a double tells apart.
constexpr double kFastestSpeed = 1000.0;
constexpr double kHighestClockHz = 1e9;
constexpr double kMostTicksPerSecond = 1e9;

}  // namespace vxsim

#endif
