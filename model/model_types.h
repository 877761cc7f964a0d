// The model layer's types for the run-time type system: every entity family, the business-object
// base and the documents scripts see. Opened once, before anything looks a model type up (the
// program's start, the test environment); constructors register nothing.
#pragma once

namespace dral {

// Registers the model layer's types in their fixed order; later calls do nothing.
void RegisterModelTypes();

}  // namespace dral
