// The local database layer's types for the run-time type system: the start-up object. Opened once
// after the model layer's (the program's start, the test environment); constructors register
// nothing.
#pragma once

namespace dral {

// Registers the local database layer's types; later calls do nothing.
void RegisterLocalDatabaseTypes();

}  // namespace dral
