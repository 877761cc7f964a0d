// `TdiStrUtilsLibrary`: the string-utility library ("StrUtils"): containment, replacement, parts of strings, buffer search, Soundex.
#pragma once

#include <string>

#include "engine/core/scripter_library.h"

namespace dral {

class TdiStrUtilsLibrary : public TdiRarorezoLibrary {
    DRAL_RT_CLASS(TdiStrUtilsLibrary)
public:
    using TdiRarorezoLibrary::TdiRarorezoLibrary;

    // Defines the library's own class and registers its members on it.
    void Init() override;

    static std::string ClassLibraryName() { return "StrUtils"; }
    static void DefineRtClass();
};

}  // namespace dral
