/*
 * Checks how the platform layer derives per-user folders and the link namespace from environment
 * variables, which each test sets and clears through a ScopedEnvironment.
 */
#include "platform/Environment.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tovix::platform;

TEST(Environment, XdgFoldersWinOverHome)
{
    tovix::testing::ScopedEnvironment env(
        {{"XDG_CONFIG_HOME", "/x/config"}, {"XDG_DATA_HOME", "/x/data"}});
    EXPECT_EQ(userConfigDir(), "/x/config/tovix-editor");
    EXPECT_EQ(userDataDir(), "/x/data/tovix-editor");
    env.set("XDG_CONFIG_HOME", std::nullopt);
    env.set("XDG_DATA_HOME", std::nullopt);
    // Set explicitly, so the fallback paths do not depend on the runner's own home.
    env.set("HOME", "/home/someone");
    EXPECT_EQ(userConfigDir(), "/home/someone/.config/tovix-editor");
    EXPECT_EQ(userDataDir(), "/home/someone/.local/share/tovix-editor");
}

TEST(Environment, LinkNamespaceFromEnvironment)
{
    tovix::testing::ScopedEnvironment env({{"TOVIX_LINK_NAMESPACE", "t42"}});
    EXPECT_EQ(linkNamespace(), "t42");
    env.set("TOVIX_LINK_NAMESPACE", std::nullopt);
    // An unset variable yields an empty namespace, not a default name.
    EXPECT_EQ(linkNamespace(), "");
}
