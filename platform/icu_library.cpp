// Binding of ICU's entry points by name from the library the headers belong to.
#include "platform/icu_library.h"

#include <dlfcn.h>

#include <string>

#include "platform/exception.h"

// ICU's headers rename every entry point to carry the library's major version (u_isalpha is
// u_isalpha_72); stringifying after one expansion gives the name the library exports.
#define DRAL_ICU_STRINGIFY(name) #name
// Use the second macro: its argument is macro-expanded before it reaches DRAL_ICU_STRINGIFY,
// whereas # inside a single macro would stringify the bare, unexpanded token.
#define DRAL_ICU_SYMBOL(name) DRAL_ICU_STRINGIFY(name)

namespace dral {

namespace {

// dlerror returns null when no loader error is pending, so the message falls back to a fixed
// reason.
std::string LoaderError() {
    const char* text = ::dlerror();
    return text ? text : "unknown error";
}

void* OpenLibrary(const char* file) {
    // RTLD_NOW resolves the library's own references at load, so a broken installation fails here
    // rather than inside a later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards. The handle is not kept, and nothing closes it, so the bound pointers stay valid
    // for the life of the process.
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) throw Exception("Cannot load the Unicode library " + std::string(file) + ": " + LoaderError());
    return library;
}

template <class Function>
void Bind(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    if (!function) throw Exception("Cannot bind the Unicode function " + std::string(name) + ": " + LoaderError());
}

}  // namespace

const IcuCommonFunctions& IcuCommon() {
    // If a Bind throws, the static stays uninitialised and the next call tries the whole load
    // again.
    static const IcuCommonFunctions functions = [] {
        void* library = OpenLibrary("libicuuc.so." U_ICU_VERSION_SHORT);
        IcuCommonFunctions f{};
        Bind(library, DRAL_ICU_SYMBOL(u_isalpha), f.isAlpha);
        Bind(library, DRAL_ICU_SYMBOL(u_isdigit), f.isDigit);
        Bind(library, DRAL_ICU_SYMBOL(u_toupper), f.toUpper);
        Bind(library, DRAL_ICU_SYMBOL(u_foldCase), f.foldCase);
        Bind(library, DRAL_ICU_SYMBOL(u_strToLower), f.strToLower);
        Bind(library, DRAL_ICU_SYMBOL(u_strToUpper), f.strToUpper);
        Bind(library, DRAL_ICU_SYMBOL(u_strFromUTF8WithSub), f.strFromUtf8);
        Bind(library, DRAL_ICU_SYMBOL(u_strToUTF8WithSub), f.strToUtf8);
        Bind(library, DRAL_ICU_SYMBOL(uloc_getDefault), f.defaultLocale);
        return f;
    }();
    return functions;
}

const IcuCollationFunctions& IcuCollation() {
    static const IcuCollationFunctions functions = [] {
        // Collation is in a second library, opened only by the first collation call.
        void* library = OpenLibrary("libicui18n.so." U_ICU_VERSION_SHORT);
        IcuCollationFunctions f{};
        Bind(library, DRAL_ICU_SYMBOL(ucol_open), f.open);
        Bind(library, DRAL_ICU_SYMBOL(ucol_setStrength), f.setStrength);
        Bind(library, DRAL_ICU_SYMBOL(ucol_strcoll), f.compare);
        Bind(library, DRAL_ICU_SYMBOL(ucol_close), f.close);
        return f;
    }();
    return functions;
}

}  // namespace dral
