/*
 * Converts a time_t to local broken-down time with the reentrant localtime_r and leaves out
 * untouched on failure.
 */
#include "platform/LocalTime.h"

namespace tovix::platform {

bool localTime(std::time_t time, std::tm &out)
{
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return false;
    out = local;
    return true;
}

} // namespace tovix::platform
