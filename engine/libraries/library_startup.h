// The start-up of the script libraries: registers the system, math and string-utility libraries
// with the engine, in that order, so every scripter created afterwards has all three.
#pragma once

namespace dral {

// Runs once per process; later calls do nothing. Hosts call it before creating scripters.
void StartEngineLibraries();

}  // namespace dral
