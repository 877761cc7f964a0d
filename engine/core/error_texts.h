// Every error text the engine raises, declared once so that code and tests use the same bytes.
// Texts are kept exactly as scripts and hosts see them ("\r\n" included). Each component keeps
// its own section; add a line as X(Name, "text") just above the end line of the section of the component
// that raises it.
#pragma once

#define DRAL_ENGINE_ERROR_TEXTS(X)                                                             \
    /* --- errors and raisers --- */                                                           \
    X(InternalErrorHeader, "INTERNAL ERROR\r\n")                                               \
    X(DefinitionErrorHeader, "Definition ERROR\r\n")                                           \
    X(ScriptInfoErrorHeader, "ScriptInfo ERROR\r\n")                                           \
    X(NoMachine, "Virtual Machine class not specified. Please add unit \"ScripterInit\" to the "  \
                 "uses clause of your application")                                           \
    X(NoScriptFormClass, "DefaultScriptFormClass class not specified. Please add unit "       \
                         "\"ScripterInit\" to the uses clause of your application")            \
    /* (end of errors and raisers) */                                                      \
    /* --- script values --- */                                                                \
    X(VariantCouldNotConvert, "Could not convert variant of type (%s) into type (%s)")         \
    X(VariantConvertOverflow, "Overflow while converting variant of type (%s) into type (%s)") \
    X(VariantInvalidOp, "Invalid variant operation")                                           \
    X(VariantBadIndex, "Variant or safe array index out of bounds")                            \
    X(VariantNotArray, "Variant is not an array")                                              \
    X(VariantArrayCreate, "Error creating variant or safe array")                              \
    X(IntegerDivisionByZero, "Division by zero")                                               \
    X(FloatZeroDivide, "Floating point division by zero")                                      \
    X(FloatOverflow, "Floating point overflow")                                                \
    X(FloatInvalidOp, "Invalid floating point operation")                                      \
    X(UnsupportedVarRecType, "Unsupported parameter type in array of const: %d")               \
    /* (end of script values) */                                                           \
    /* --- compiled code and virtual machine --- */                                            \
    /* (end of compiled code and virtual machine) */                                       \
    /* --- instruction set --- */                                                              \
    /* (end of instruction set) */                                                         \
    /* --- class registry, members and default instances --- */                                \
    /* (end of class registry, members and default instances) */                           \
    /* --- symbol information and script unit --- */                                           \
    /* (end of symbol information and script unit) */                                      \
    /* --- syntax parser --- */                                                                \
    /* (end of syntax parser) */                                                           \
    /* --- Pascal compiler --- */                                                              \
    /* (end of Pascal compiler) */                                                         \
    /* --- linking and late binding --- */                                                     \
    /* (end of linking and late binding) */                                                \
    /* --- scripter --- */                                                                     \
    /* (end of scripter) */                                                                \
    /* end */

namespace dral::error_text {
#define DRAL_DECLARE_ERROR_TEXT(name, text) inline constexpr char name[] = text;
DRAL_ENGINE_ERROR_TEXTS(DRAL_DECLARE_ERROR_TEXT)
#undef DRAL_DECLARE_ERROR_TEXT
}  // namespace dral::error_text
