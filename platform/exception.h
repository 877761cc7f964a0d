// The platform's exception base and the platform error classes that values, conversions and
// number text raise. Scripts see an exception's message and class name (a script's except block
// reads both), so every class reports its own name through ClassName().
#pragma once

#include <exception>
#include <string>

#include "platform/ustring.h"

namespace dral {

// Base of every error the platform, the engine and host code raise towards scripts.
class Exception : public std::exception {
public:
    explicit Exception(UString message, int help_context = 0);
    explicit Exception(std::string_view utf8_message) : Exception(UString::FromUtf8(utf8_message)) {}

    const UString& Message() const { return message_; }
    int HelpContext() const { return help_context_; }
    // UTF-8 form of the message.
    const char* what() const noexcept override { return utf8_.c_str(); }
    virtual const char* ClassName() const { return "Exception"; }

private:
    UString message_;
    std::string utf8_;
    int help_context_;
};

#define DRAL_DECLARE_EXCEPTION(Name, Base)                    \
    class Name : public Base {                                \
    public:                                                   \
        using Base::Base;                                     \
        const char* ClassName() const override { return #Name; } \
    }

// The silent abort: unwinds without a message being shown; user-interface wrappers swallow it.
DRAL_DECLARE_EXCEPTION(EAbort, Exception);
// A call of an operation that a class leaves to its descendants ("Abstract Error").
DRAL_DECLARE_EXCEPTION(EAbstractError, Exception);
// Text that does not read as the number or date asked for.
DRAL_DECLARE_EXCEPTION(EConvertError, Exception);

// Errors of the tagged script value.
DRAL_DECLARE_EXCEPTION(EVariantError, Exception);
// A value whose kind cannot be converted to the kind asked for (Null to a number, letters to a
// number, an array to text).
DRAL_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// A value converted to a kind too narrow for it (3e9 to a 32-bit integer).
DRAL_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
// An operator applied to kinds that have no such operation (arrays, automation objects).
DRAL_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
// An array index outside the array's bounds.
DRAL_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);

// Integer arithmetic errors.
DRAL_DECLARE_EXCEPTION(EIntError, Exception);
// Integer division or remainder by zero (div, mod).
DRAL_DECLARE_EXCEPTION(EDivByZero, EIntError);
// An integer result outside the range of its type.
DRAL_DECLARE_EXCEPTION(EIntOverflow, EIntError);
// A value outside the range its parameter allows (a digit count beyond what rounding supports).
DRAL_DECLARE_EXCEPTION(ERangeError, EIntError);

// Floating-point errors: the platform reports these instead of producing infinities or NaNs.
DRAL_DECLARE_EXCEPTION(EMathError, Exception);
// An invalid floating-point operation (0/0, the square root of -1).
DRAL_DECLARE_EXCEPTION(EInvalidOp, EMathError);
// Floating-point division of a non-zero number by zero.
DRAL_DECLARE_EXCEPTION(EZeroDivide, EMathError);
// A floating-point result too large for a double.
DRAL_DECLARE_EXCEPTION(EOverflow, EMathError);

}  // namespace dral
