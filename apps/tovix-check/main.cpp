// tovix-check: checks script files and folders from the command line.
#include <cstdio>

int main(int, char **)
{
    std::fprintf(stderr, "tovix-check: not built yet\n");
    return 2;
}
