// The main of every GoogleTest program of the project that needs no QApplication: the
// test environment first, then the tests.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    tovix::testing::prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
