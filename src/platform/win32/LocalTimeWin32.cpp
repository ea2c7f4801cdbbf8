/*
 * Converts a time to local calendar time with localtime_s and leaves out untouched if that fails.
 */
#include "platform/LocalTime.h"

namespace tovix::platform {

bool localTime(std::time_t time, std::tm &out)
{
    std::tm local{};
    if (localtime_s(&local, &time) != 0)
        return false;
    out = local;
    return true;
}

} // namespace tovix::platform
