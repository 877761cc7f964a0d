// The project layer's types for the run-time type system: the host object `DRAL`, its bulk
// result, utilities and row classes and the TRegEx record, from which a scripter defines them for
// scripts. Opened once after the model layer's (the program's start, the test environment);
// constructors register nothing.
#pragma once

namespace dral {

// Registers the project layer's types; later calls do nothing.
void RegisterProjectTypes();

}  // namespace dral
