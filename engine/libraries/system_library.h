// `TdiSystemLibrary`: the system library ("General"): string, number and date conversion, rounding, arrays, dialogs, errors, text files.
#pragma once

#include <string>

#include "engine/core/scripter_library.h"

namespace dral {

class TdiSystemLibrary : public TdiRarorezoLibrary {
    DRAL_RT_CLASS(TdiSystemLibrary)
public:
    using TdiRarorezoLibrary::TdiRarorezoLibrary;

    // Defines the library's own class and registers its members on it.
    void Init() override;

    static std::string ClassLibraryName() { return "General"; }
    static void DefineRtClass();
};

}  // namespace dral
