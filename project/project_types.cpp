// The project layer's registration table.
#include "project/project_types.h"

#include "project/data_accessor.h"

namespace dral {

namespace {

// RegisterProjectTypes calls each entry once, in array order, on its first call; a further layer's
// registration function is added here.
constexpr void (*kProjectRegistrations[])() = {
    RegisterDataAccessorClasses,
};

}  // namespace

void RegisterProjectTypes() {
    // The initializer of a function-local static runs exactly once, even when first calls race, so
    // later calls register nothing again.
    static const bool opened = [] {
        for (const auto registration : kProjectRegistrations) registration();
        return true;
    }();
    (void)opened;
}

}  // namespace dral
