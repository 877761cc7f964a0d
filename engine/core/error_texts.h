// Every error text the engine raises, declared once so that code and tests use the same bytes.
// Texts are kept exactly as scripts and hosts see them ("\r\n" included). Each component keeps
// its own section; add a line as X(Name, "text") in the section of the component that raises it.
#pragma once

#define DRAL_ENGINE_ERROR_TEXTS(X)                                                             \
    /* --- errors and raisers --- */                                                           \
    X(InternalErrorHeader, "INTERNAL ERROR\r\n")                                               \
    X(DefinitionErrorHeader, "Definition ERROR\r\n")                                           \
    X(ScriptInfoErrorHeader, "ScriptInfo ERROR\r\n")                                           \
    /* --- script values --- */                                                                \
    /* --- compiled code and virtual machine --- */                                            \
    /* --- instruction set --- */                                                              \
    /* --- class registry, members and default instances --- */                                \
    /* --- symbol information and script unit --- */                                           \
    /* --- syntax parser --- */                                                                \
    /* --- Pascal compiler --- */                                                              \
    /* --- linking and late binding --- */                                                     \
    /* --- scripter --- */                                                                     \
    /* end */

namespace dral::error_text {
#define DRAL_DECLARE_ERROR_TEXT(name, text) inline constexpr char name[] = text;
DRAL_ENGINE_ERROR_TEXTS(DRAL_DECLARE_ERROR_TEXT)
#undef DRAL_DECLARE_ERROR_TEXT
}  // namespace dral::error_text
