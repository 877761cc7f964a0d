// The handlers of the system library's routines, grouped by theme; each is a machine callback
// that reads its arguments from the running machine and hands its result back. They keep no
// state: the registration (system_library_routines.cpp) binds them as free callbacks.
#pragma once

namespace dral {

class TdiVirtualMachine;

namespace system_library {

// --- strings (system_strings.cpp) ---
void UpperCaseProc(TdiVirtualMachine& m);
void LowerCaseProc(TdiVirtualMachine& m);
void CompareStrProc(TdiVirtualMachine& m);
void CompareTextProc(TdiVirtualMachine& m);
void AnsiUpperCaseProc(TdiVirtualMachine& m);
void AnsiLowerCaseProc(TdiVirtualMachine& m);
void AnsiCompareStrProc(TdiVirtualMachine& m);
void AnsiCompareTextProc(TdiVirtualMachine& m);
void TrimProc(TdiVirtualMachine& m);
void TrimLeftProc(TdiVirtualMachine& m);
void TrimRightProc(TdiVirtualMachine& m);
void IsValidIdentProc(TdiVirtualMachine& m);
void CopyProc(TdiVirtualMachine& m);
void DeleteProc(TdiVirtualMachine& m);
void InsertProc(TdiVirtualMachine& m);
void PosProc(TdiVirtualMachine& m);
void LengthProc(TdiVirtualMachine& m);
void ChrProc(TdiVirtualMachine& m);
void OrdProc(TdiVirtualMachine& m);
void VarToStrProc(TdiVirtualMachine& m);

// --- number conversion and Format (system_conversions.cpp) ---
void IntToStrProc(TdiVirtualMachine& m);
void IntToHexProc(TdiVirtualMachine& m);
void StrToIntProc(TdiVirtualMachine& m);
void StrToIntDefProc(TdiVirtualMachine& m);
void FloatToStrProc(TdiVirtualMachine& m);
void FormatProc(TdiVirtualMachine& m);
void FormatFloatProc(TdiVirtualMachine& m);
void StrToFloatProc(TdiVirtualMachine& m);

// --- dates and times (system_dates.cpp) ---
void EncodeDateProc(TdiVirtualMachine& m);
void EncodeTimeProc(TdiVirtualMachine& m);
void DecodeDateProc(TdiVirtualMachine& m);
void DecodeTimeProc(TdiVirtualMachine& m);
void DayOfWeekProc(TdiVirtualMachine& m);
void DateProc(TdiVirtualMachine& m);
void TimeProc(TdiVirtualMachine& m);
void NowProc(TdiVirtualMachine& m);
void IncMonthProc(TdiVirtualMachine& m);
void IsLeapYearProc(TdiVirtualMachine& m);
void DateToStrProc(TdiVirtualMachine& m);
void TimeToStrProc(TdiVirtualMachine& m);
void DateTimeToStrProc(TdiVirtualMachine& m);
void StrToDateProc(TdiVirtualMachine& m);
void StrToTimeProc(TdiVirtualMachine& m);
void StrToDateTimeProc(TdiVirtualMachine& m);
void FormatDateTimeProc(TdiVirtualMachine& m);

// --- arithmetic and elementary functions (system_arithmetic.cpp) ---
void RoundProc(TdiVirtualMachine& m);
void TruncProc(TdiVirtualMachine& m);
void RandomProc(TdiVirtualMachine& m);
void SinProc(TdiVirtualMachine& m);
void CosProc(TdiVirtualMachine& m);
void AbsProc(TdiVirtualMachine& m);
void ArcTanProc(TdiVirtualMachine& m);
void ExpProc(TdiVirtualMachine& m);
void FracProc(TdiVirtualMachine& m);
void IntProc(TdiVirtualMachine& m);
void LnProc(TdiVirtualMachine& m);
void OddProc(TdiVirtualMachine& m);
void SqrProc(TdiVirtualMachine& m);
void SqrtProc(TdiVirtualMachine& m);
void IncProc(TdiVirtualMachine& m);
void DecProc(TdiVirtualMachine& m);

// --- values, arrays and sets (system_values.cpp) ---
void VarIsNullProc(TdiVirtualMachine& m);
void AssignedProc(TdiVirtualMachine& m);
void HighProc(TdiVirtualMachine& m);
void LowProc(TdiVirtualMachine& m);
void VarArrayHighBoundProc(TdiVirtualMachine& m);
void VarArrayLowBoundProc(TdiVirtualMachine& m);
void VarArrayCreateProc(TdiVirtualMachine& m);
void SetOfProc(TdiVirtualMachine& m);

// --- dialogs, errors, the engine and the environment (system_environment.cpp) ---
void BeepProc(TdiVirtualMachine& m);
void ShowMessageProc(TdiVirtualMachine& m);
void InputQueryProc(TdiVirtualMachine& m);
void RaiseProc(TdiVirtualMachine& m);
void CreateOleObjectProc(TdiVirtualMachine& m);
void GetActiveOleObjectProc(TdiVirtualMachine& m);
void MachineProc(TdiVirtualMachine& m);
void ScripterProc(TdiVirtualMachine& m);
void InterpretProc(TdiVirtualMachine& m);
void ChdirProc(TdiVirtualMachine& m);
void LastExceptionMessageProc(TdiVirtualMachine& m);
void LastExceptionHelpContextProc(TdiVirtualMachine& m);
void LastExceptionClassNameProc(TdiVirtualMachine& m);
void LastExceptionLineProc(TdiVirtualMachine& m);
void LastExceptionColProc(TdiVirtualMachine& m);

// --- TObject (system_objects.cpp) ---
void TObjectCreateProc(TdiVirtualMachine& m);
void TObjectFreeProc(TdiVirtualMachine& m);

// --- text files (system_files.cpp) ---
void AssignFileProc(TdiVirtualMachine& m);
void ResetProc(TdiVirtualMachine& m);
void RewriteProc(TdiVirtualMachine& m);
void AppendProc(TdiVirtualMachine& m);
void CloseFileProc(TdiVirtualMachine& m);
void WriteProc(TdiVirtualMachine& m);
void WriteLnProc(TdiVirtualMachine& m);
void ReadLnProc(TdiVirtualMachine& m);
void EOFProc(TdiVirtualMachine& m);
void FilePosProc(TdiVirtualMachine& m);
void FileSizeProc(TdiVirtualMachine& m);

}  // namespace system_library
}  // namespace dral
