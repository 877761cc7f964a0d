// `TdiMathLibrary`: the Math library: extended mathematics, financial formulas, value tests and constants.
#pragma once

#include <string>

#include "engine/core/scripter_library.h"

namespace dral {

class TdiMathLibrary : public TdiRarorezoLibrary {
    DRAL_RT_CLASS(TdiMathLibrary)
public:
    using TdiRarorezoLibrary::TdiRarorezoLibrary;

    // Defines the library's own class and registers its members on it.
    void Init() override;

    static std::string ClassLibraryName() { return "Math"; }
    static void DefineRtClass();
};

}  // namespace dral
