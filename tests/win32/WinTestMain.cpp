// The main of the Windows test programs: GoogleTest with nothing to prepare (each program
// picks its own link namespace, see support/SimProcess.h). "--print-arguments ..." prints the
// arguments instead (WinFilesTests.cpp starts the program so): "wide HEX" for each of
// programArguments, then "argv HEX" for each of argv, HEX the UTF-8 bytes.
#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void printHex(const char *kind, const std::string &text)
{
    std::printf("%s ", kind);
    for (unsigned char c : text)
        std::printf("%02x", c);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--print-arguments") == 0) {
        for (const std::string &a : tovix::platform::programArguments(argc, argv))
            printHex("wide", a);
        for (int i = 1; i < argc; ++i)
            printHex("argv", argv[i]);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
