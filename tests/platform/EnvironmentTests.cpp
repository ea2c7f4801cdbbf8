#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace tovix::platform;

TEST(Environment, XdgFoldersWinOverHome)
{
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    setenv("XDG_DATA_HOME", "/x/data", 1);
    EXPECT_EQ(userConfigDir(), "/x/config/tovix-editor");
    EXPECT_EQ(userDataDir(), "/x/data/tovix-editor");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(userConfigDir(), "/home/someone/.config/tovix-editor");
    EXPECT_EQ(userDataDir(), "/home/someone/.local/share/tovix-editor");
}

TEST(Environment, LinkNamespaceFromEnvironment)
{
    setenv("TOVIX_LINK_NAMESPACE", "t42", 1);
    EXPECT_EQ(linkNamespace(), "t42");
    unsetenv("TOVIX_LINK_NAMESPACE");
    EXPECT_EQ(linkNamespace(), "");
}
