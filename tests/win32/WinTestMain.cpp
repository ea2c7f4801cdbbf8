// The main of the Windows test programs: GoogleTest with nothing to prepare (each program
// picks its own link namespace, see support/SimProcess.h).
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
