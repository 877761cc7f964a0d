// The program's start: the application object, the screen binding, the windows in their order,
// and the message loop. A start that fails (a local database that cannot be opened, for one)
// shows one message and ends the program with exit code 1.
#pragma once

#include <memory>

namespace dral {

class TFormMain;

inline constexpr int kStartFailedExitCode = 1;

// Registers the types of the model, local database and project layers with the run-time type
// system, in that order; the first thing a program does before it makes anything of them.
// Later calls do nothing.
void OpenTypeLayers();

// Creates the main window and runs its creation handler; nil after the failure was shown.
std::unique_ptr<TFormMain> CreateFormMain();

// Makes the tool windows after the main window, in their order, each hidden until a command
// shows it, and makes those commands available. The main window owns them.
void CreateToolWindows(TFormMain& formMain);

// Runs the workbench on the application object already made, the type layers opened first;
// answers the exit code.
int RunWorkbench();

}  // namespace dral
