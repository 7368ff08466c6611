// The program.
#include "dialogs/dialogs_init.h"
#include "editor/program.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, InitializeDialogsModule); }
