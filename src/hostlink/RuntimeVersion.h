// The runtime's version as the block reports it, and the comparisons the editor makes.
//
// Versions compare as the triple (year, quarter, patch); the beta number is shown but not
// compared. Each feature that needs a recent runtime states its minimum next to its use,
// with the constants below for the ones the link itself checks.
#pragma once

#include <compare>
#include <cstdint>
#include <tuple>

namespace tovix::hostlink {

struct RuntimeVersionNumber
{
    std::uint32_t year = 0;
    std::uint32_t quarter = 0;
    std::uint32_t patch = 0;
    std::uint32_t beta = 0; // 0 for a release

    bool AtLeast(std::uint32_t y, std::uint32_t q, std::uint32_t p) const
    {
        return std::tie(year, quarter, patch) >= std::tie(y, q, p);
    }
    bool GreaterThan(std::uint32_t y, std::uint32_t q, std::uint32_t p) const
    {
        return std::tie(year, quarter, patch) > std::tie(y, q, p);
    }
};

// The editor publishes its main window from 2020 Q1 patch 2 on.
constexpr RuntimeVersionNumber kPublishEditorWindowSince{2020, 1, 2, 0};
// Debugging is switched on at start and off at exit from 2024 Q4 patch 1 on.
constexpr RuntimeVersionNumber kDebuggingFlagSince{2024, 4, 1, 0};

inline bool AtLeast(const RuntimeVersionNumber &v, const RuntimeVersionNumber &minimum)
{
    return v.AtLeast(minimum.year, minimum.quarter, minimum.patch);
}

} // namespace tovix::hostlink
