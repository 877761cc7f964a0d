// The handlers of the system library's routines, grouped by theme; each is a machine callback
// that reads its arguments from the call (TdiMachineCall) and hands its result back. They keep no
// state: the registration (system_library_routines.cpp) binds them as free callbacks.
#pragma once

namespace dral {

// Every handler takes the call by reference, so a forward declaration is enough for this header.
class TdiMachineCall;

namespace system_library {

// --- strings (system_strings.cpp) ---
void UpperCaseProc(TdiMachineCall& m);
void LowerCaseProc(TdiMachineCall& m);
void CompareStrProc(TdiMachineCall& m);
void CompareTextProc(TdiMachineCall& m);
void AnsiUpperCaseProc(TdiMachineCall& m);
void AnsiLowerCaseProc(TdiMachineCall& m);
void AnsiCompareStrProc(TdiMachineCall& m);
void AnsiCompareTextProc(TdiMachineCall& m);
void TrimProc(TdiMachineCall& m);
void TrimLeftProc(TdiMachineCall& m);
void TrimRightProc(TdiMachineCall& m);
void IsValidIdentProc(TdiMachineCall& m);
// Copy is registered with its last argument optional, so the handler may see two arguments or
// three.
void CopyProc(TdiMachineCall& m);
// Delete and Insert change a string in place: Delete's argument 0 and Insert's argument 1 are
// registered as by reference.
void DeleteProc(TdiMachineCall& m);
void InsertProc(TdiMachineCall& m);
void PosProc(TdiMachineCall& m);
void LengthProc(TdiMachineCall& m);
void ChrProc(TdiMachineCall& m);
void OrdProc(TdiMachineCall& m);
void VarToStrProc(TdiMachineCall& m);

// --- number conversion and Format (system_conversions.cpp) ---
void IntToStrProc(TdiMachineCall& m);
// IntToHex reads the value as 32 unsigned bits and pads to a digit count clamped to 0..32, so -1
// with 2 digits gives FFFFFFFF and 255 with 4 digits gives 00FF.
void IntToHexProc(TdiMachineCall& m);
void StrToIntProc(TdiMachineCall& m);
// StrToIntDef returns argument 1 whenever argument 0 does not parse as an integer.
void StrToIntDefProc(TdiMachineCall& m);
void FloatToStrProc(TdiMachineCall& m);
void FormatProc(TdiMachineCall& m);
void FormatFloatProc(TdiMachineCall& m);
void StrToFloatProc(TdiMachineCall& m);

// --- dates and times (system_dates.cpp) ---
void EncodeDateProc(TdiMachineCall& m);
void EncodeTimeProc(TdiMachineCall& m);
// DecodeDate and DecodeTime return their parts through by-reference arguments, not through a
// result.
void DecodeDateProc(TdiMachineCall& m);
void DecodeTimeProc(TdiMachineCall& m);
void DayOfWeekProc(TdiMachineCall& m);
void DateProc(TdiMachineCall& m);
void TimeProc(TdiMachineCall& m);
void NowProc(TdiMachineCall& m);
// IncMonth keeps the time of day and cuts the day to the length of the new month.
void IncMonthProc(TdiMachineCall& m);
void IsLeapYearProc(TdiMachineCall& m);
void DateToStrProc(TdiMachineCall& m);
void TimeToStrProc(TdiMachineCall& m);
void DateTimeToStrProc(TdiMachineCall& m);
void StrToDateProc(TdiMachineCall& m);
void StrToTimeProc(TdiMachineCall& m);
void StrToDateTimeProc(TdiMachineCall& m);
void FormatDateTimeProc(TdiMachineCall& m);

// --- arithmetic and elementary functions (system_arithmetic.cpp) ---
void RoundProc(TdiMachineCall& m);
void TruncProc(TdiMachineCall& m);
// Random has one optional argument, the range.
void RandomProc(TdiMachineCall& m);
void SinProc(TdiMachineCall& m);
void CosProc(TdiMachineCall& m);
void AbsProc(TdiMachineCall& m);
void ArcTanProc(TdiMachineCall& m);
void ExpProc(TdiMachineCall& m);
void FracProc(TdiMachineCall& m);
void IntProc(TdiMachineCall& m);
void LnProc(TdiMachineCall& m);
void OddProc(TdiMachineCall& m);
void SqrProc(TdiMachineCall& m);
void SqrtProc(TdiMachineCall& m);
// Inc and Dec are registered with argument 0 by reference.
void IncProc(TdiMachineCall& m);
void DecProc(TdiMachineCall& m);

// --- values, arrays and sets (system_values.cpp) ---
void VarIsNullProc(TdiMachineCall& m);
void AssignedProc(TdiMachineCall& m);
void HighProc(TdiMachineCall& m);
void LowProc(TdiMachineCall& m);
void VarArrayHighBoundProc(TdiMachineCall& m);
void VarArrayLowBoundProc(TdiMachineCall& m);
void VarArrayCreateProc(TdiMachineCall& m);
void SetOfProc(TdiMachineCall& m);

// --- dialogs, errors, the engine and the environment (system_environment.cpp) ---
void BeepProc(TdiMachineCall& m);
void ShowMessageProc(TdiMachineCall& m);
// InputQuery writes argument 2 back whether or not the user accepted.
void InputQueryProc(TdiMachineCall& m);
void RaiseProc(TdiMachineCall& m);
void CreateOleObjectProc(TdiMachineCall& m);
void GetActiveOleObjectProc(TdiMachineCall& m);
// Machine and Scripter both return nil.
void MachineProc(TdiMachineCall& m);
void ScripterProc(TdiMachineCall& m);
// Interpret runs the text in the calling routine's frame, with that routine's locals in reach.
void InterpretProc(TdiMachineCall& m);
void ChdirProc(TdiMachineCall& m);
void LastExceptionMessageProc(TdiMachineCall& m);
void LastExceptionHelpContextProc(TdiMachineCall& m);
void LastExceptionClassNameProc(TdiMachineCall& m);
void LastExceptionLineProc(TdiMachineCall& m);
void LastExceptionColProc(TdiMachineCall& m);

// --- TObject (system_objects.cpp) ---
void TObjectCreateProc(TdiMachineCall& m);
// Free looks for the owning unit before it asks the host binding.
void TObjectFreeProc(TdiMachineCall& m);

// --- text files (system_files.cpp) ---
void AssignFileProc(TdiMachineCall& m);
// Each handler from here on raises input-output error 103 when argument 0 is not a file object.
void ResetProc(TdiMachineCall& m);
void RewriteProc(TdiMachineCall& m);
void AppendProc(TdiMachineCall& m);
void CloseFileProc(TdiMachineCall& m);
void WriteProc(TdiMachineCall& m);
void WriteLnProc(TdiMachineCall& m);
void ReadLnProc(TdiMachineCall& m);
void EOFProc(TdiMachineCall& m);
// Positions and sizes above 2147483647 are reported as 2147483647.
void FilePosProc(TdiMachineCall& m);
void FileSizeProc(TdiMachineCall& m);

}  // namespace system_library
}  // namespace dral
