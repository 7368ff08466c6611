#pragma once
// The program: the application object, the data module and the message
// loop. Everything else happens inside the data module's start.
#include <vector>

#include "platform/rtl/ansi_string.h"

// The registrations of every module below the windows, once.
void InitializeProgramModules();
// The skin's glyphs on the standard bitmap buttons and the window icon.
void InstallSkin();
// Runs the program with its arguments; returns the exit code.
// InitializeUpperModules registers the modules above this one (the dialogs)
// once the lower ones are registered.
int RunProgram(int argc, char** argv, void (*InitializeUpperModules)() = nullptr);
