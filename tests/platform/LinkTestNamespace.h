// The link namespace of the platform test program: set once, before the link's first use
// in this process, and removed (folder, registry, sockets) when the program ends, so that
// every suite may use the link in any order.
#pragma once

#include "platform/Environment.h"
#include "platform/posix/LinkRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace tovix::testing {

inline std::string UseLinkTestNamespace()
{
    static const std::string ns = [] {
        const std::string value = "wmtest" + std::to_string(getpid()) + "-";
        setenv("TOVIX_LINK_NAMESPACE", value.c_str(), 1);
        struct Cleanup : ::testing::Environment
        {
            void TearDown() override
            {
                std::filesystem::remove_all(platform::posix::LinkFolder(value));
            }
            std::string value;
        };
        auto *cleanup = new Cleanup;
        cleanup->value = value;
        ::testing::AddGlobalTestEnvironment(cleanup);
        return value;
    }();
    return ns;
}

} // namespace tovix::testing
