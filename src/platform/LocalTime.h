// The calendar time of the user's time zone, safe to call from any thread.
#pragma once

#include <ctime>

namespace tovix::platform {

// False (and out untouched) when the time cannot be converted.
bool localTime(std::time_t time, std::tm &out);

} // namespace tovix::platform
