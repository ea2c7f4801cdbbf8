// The Tovix Script Editor.
#include "shell/app/EditorApplication.h"

int main(int argc, char **argv)
{
    return tovix::shell::runEditor(argc, argv);
}
