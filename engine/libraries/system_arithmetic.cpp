// The system library's rounding, random numbers, elementary functions and the script forms of
// Inc and Dec. Floating-point results follow the libraries' error policy: NaN or an infinity
// from finite arguments raises instead of being returned.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/core/error_texts.h"
#include "engine/core/machine_call.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/system_procs.h"
#include "platform/exception.h"
#include "platform/random.h"

namespace dral::system_library {

using library::ReturnFloat;

namespace {

[[noreturn]] void InvalidOp() { throw EInvalidOp(std::string_view(error_text::FloatInvalidOp)); }

// NaN from a finite argument is an invalid operation; an infinity a division by zero when the
// function has a pole there (the logarithm of 0), else an overflow.
double Checked(double result, double arg, bool pole = false) {
    if (std::isfinite(result) || !std::isfinite(arg)) return result;
    if (std::isnan(result)) InvalidOp();
    if (pole) throw EZeroDivide(std::string_view(error_text::FloatZeroDivide));
    throw EOverflow(std::string_view(error_text::FloatOverflow));
}

// A whole number as a 64-bit integer; NaN, infinities and values outside the 64-bit range have
// none and raise the invalid-operation error.
std::int64_t ToInt64(double whole) {
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0)) InvalidOp();
    return static_cast<std::int64_t>(whole);
}

// Inc and Dec: the variable moves by one within the 32-bit range.
void Step(TdiMachineCall& m, std::int32_t delta) {
    const std::int64_t result = std::int64_t{m.GetInputArgAsInteger(0)} + delta;
    if (result < std::numeric_limits<std::int32_t>::min() || result > std::numeric_limits<std::int32_t>::max())
        throw EIntOverflow(std::string_view(error_text::IntegerOverflow));
    m.SetInputArg(0, ScriptValue::Integer(static_cast<std::int32_t>(result)));
}

}  // namespace

// nearbyint rounds ties to even in the default rounding mode, which the engine never changes.
void RoundProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Int64(ToInt64(std::nearbyint(m.GetInputArgAsFloat(0))))); }
void TruncProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Int64(ToInt64(std::trunc(m.GetInputArgAsFloat(0))))); }

void RandomProc(TdiMachineCall& m) {
    if (m.InputArgCount() == 0)
        ReturnFloat(m, RandomFloat());
    else
        m.ReturnOutputArg(ScriptValue::Integer(RandomInt(m.GetInputArgAsInteger(0))));
}

void SinProc(TdiMachineCall& m) {
    const double x = m.GetInputArgAsFloat(0);
    ReturnFloat(m, Checked(std::sin(x), x));
}
void CosProc(TdiMachineCall& m) {
    const double x = m.GetInputArgAsFloat(0);
    ReturnFloat(m, Checked(std::cos(x), x));
}
void AbsProc(TdiMachineCall& m) { ReturnFloat(m, std::fabs(m.GetInputArgAsFloat(0))); }
void ArcTanProc(TdiMachineCall& m) { ReturnFloat(m, std::atan(m.GetInputArgAsFloat(0))); }
void ExpProc(TdiMachineCall& m) {
    const double x = m.GetInputArgAsFloat(0);
    ReturnFloat(m, Checked(std::exp(x), x));
}
void FracProc(TdiMachineCall& m) {
    const double x = m.GetInputArgAsFloat(0);
    ReturnFloat(m, Checked(x - std::trunc(x), x));
}
void IntProc(TdiMachineCall& m) { ReturnFloat(m, std::trunc(m.GetInputArgAsFloat(0))); }
void LnProc(TdiMachineCall& m) {
    const double x = m.GetInputArgAsFloat(0);
    ReturnFloat(m, Checked(std::log(x), x, x == 0));
}
void OddProc(TdiMachineCall& m) { m.ReturnOutputArg(ScriptValue::Boolean((m.GetInputArgAsInteger(0) & 1) != 0)); }
void SqrProc(TdiMachineCall& m) {
    const double x = m.GetInputArgAsFloat(0);
    ReturnFloat(m, Checked(x * x, x));
}
void SqrtProc(TdiMachineCall& m) {
    const double x = m.GetInputArgAsFloat(0);
    ReturnFloat(m, Checked(std::sqrt(x), x));
}

void IncProc(TdiMachineCall& m) { Step(m, 1); }
void DecProc(TdiMachineCall& m) { Step(m, -1); }

}  // namespace dral::system_library
