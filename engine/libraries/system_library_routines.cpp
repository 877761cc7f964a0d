// The registration records of the system library in registration order. The table keeps each
// routine's name, argument counts, result kind, by-reference positions and hints exactly as
// scripts and code insight see them; the kinds are the registered ones, which for some routines
// differ from the value returned (Int returns a float, InputQuery a Boolean).
#include "engine/libraries/system_library_routines.h"

#include <vector>

#include "engine/core/class_registry.h"
#include "engine/core/machine_proc.h"
#include "engine/libraries/library_routines.h"
#include "engine/libraries/system_procs.h"
#include "engine/libraries/text_file_class.h"
#include "platform/rt/type_of.h"

namespace dral {

namespace {

using namespace system_library;

// Built after RegisterFileClass, which AssignFile's result class needs.
std::vector<LibraryRoutine> SystemRoutines() {
    // Each record gives the script name, the argument count, how many trailing arguments may be
    // left out, the registered result kind, the handler and the parameter hint. Some records add
    // the by-reference positions, and AssignFile also adds its result class. Only Copy and Random
    // have an optional argument, so Copy takes 2 or 3 arguments and Random takes 0 or 1. The
    // by-reference lists name the arguments a handler writes back: DecodeDate {1, 2, 3},
    // DecodeTime {1, 2, 3, 4}, Delete {0}, Insert {1}, InputQuery {2}, Dec and Inc {0}, and
    // AssignFile {0}.
    return {
        {"UpperCase", 1, 0, tkString, MakeMachineProc<&UpperCaseProc>(), "S: string"},
        {"LowerCase", 1, 0, tkString, MakeMachineProc<&LowerCaseProc>(), "S: string"},
        {"CompareStr", 2, 0, tkInteger, MakeMachineProc<&CompareStrProc>(), "S1:string;S2:string"},
        {"CompareText", 2, 0, tkInteger, MakeMachineProc<&CompareTextProc>(), "S1:string;S2:string"},
        {"AnsiUpperCase", 1, 0, tkString, MakeMachineProc<&AnsiUpperCaseProc>(), "S: string"},
        {"AnsiLowerCase", 1, 0, tkString, MakeMachineProc<&AnsiLowerCaseProc>(), "S: string"},
        {"AnsiCompareStr", 2, 0, tkInteger, MakeMachineProc<&AnsiCompareStrProc>(), "S1:string;S2:string"},
        {"AnsiCompareText", 2, 0, tkInteger, MakeMachineProc<&AnsiCompareTextProc>(), "S1:string;S2:string"},
        {"Trim", 1, 0, tkString, MakeMachineProc<&TrimProc>(), "S: string"},
        {"TrimLeft", 1, 0, tkString, MakeMachineProc<&TrimLeftProc>(), "S: string"},
        {"TrimRight", 1, 0, tkString, MakeMachineProc<&TrimRightProc>(), "S: string"},
        {"IsValidIdent", 1, 0, tkInteger, MakeMachineProc<&IsValidIdentProc>(), "Ident: string"},
        {"IntToStr", 1, 0, tkString, MakeMachineProc<&IntToStrProc>(), "Value: integer"},
        {"IntToHex", 2, 0, tkString, MakeMachineProc<&IntToHexProc>(), "Value: integer; Digits: integer"},
        {"StrToInt", 1, 0, tkInteger, MakeMachineProc<&StrToIntProc>(), "S: string"},
        {"StrToIntDef", 2, 0, tkInteger, MakeMachineProc<&StrToIntDefProc>(), "S: string; Default: integer"},
        {"FloatToStr", 1, 0, tkString, MakeMachineProc<&FloatToStrProc>(), "Value: extended"},
        {"Format", 2, 0, tkString, MakeMachineProc<&FormatProc>(), "Format: string; Args: VariantArray"},
        {"FormatFloat", 2, 0, tkString, MakeMachineProc<&FormatFloatProc>(), "Format: string; Value: extended"},
        {"StrToFloat", 1, 0, tkFloat, MakeMachineProc<&StrToFloatProc>(), "S: string"},
        {"EncodeDate", 3, 0, tkFloat, MakeMachineProc<&EncodeDateProc>(), "Year: Word; Month: Word; Day: Word"},
        {"EncodeTime", 4, 0, tkFloat, MakeMachineProc<&EncodeTimeProc>(),
            "Hour: Word; Min: Word; Sec: Word; MSec: Word"},
        {"DecodeDate", 4, 0, tkInteger, MakeMachineProc<&DecodeDateProc>(),
            "DateTime: TDateTime; Year: Word; Month: Word; Day: Word", {1, 2, 3}},
        {"DecodeTime", 5, 0, tkInteger, MakeMachineProc<&DecodeTimeProc>(),
            "DateTime: TDateTime; Hour: Word; Min: Word; Sec: Word; MSec: Word", {1, 2, 3, 4}},
        {"DayOfWeek", 1, 0, tkInteger, MakeMachineProc<&DayOfWeekProc>(), "Datetime: TDateTime"},
        {"Date", 0, 0, tkFloat, MakeMachineProc<&DateProc>(), ""},
        {"Time", 0, 0, tkFloat, MakeMachineProc<&TimeProc>(), ""},
        {"Now", 0, 0, tkFloat, MakeMachineProc<&NowProc>(), ""},
        {"IncMonth", 2, 0, tkFloat, MakeMachineProc<&IncMonthProc>(), "DateTime: TDateTime; NumberOfMonths: integer"},
        {"IsLeapYear", 1, 0, tkInteger, MakeMachineProc<&IsLeapYearProc>(), "Year: Word"},
        {"DateToStr", 1, 0, tkString, MakeMachineProc<&DateToStrProc>(), "DateTime: TDateTime"},
        {"TimeToStr", 1, 0, tkString, MakeMachineProc<&TimeToStrProc>(), "DateTime: TDateTime"},
        {"DateTimeToStr", 1, 0, tkString, MakeMachineProc<&DateTimeToStrProc>(), "DateTime: TDateTime"},
        {"StrToDate", 1, 0, tkFloat, MakeMachineProc<&StrToDateProc>(), "S: string"},
        {"StrToTime", 1, 0, tkFloat, MakeMachineProc<&StrToTimeProc>(), "S: string"},
        {"StrToDateTime", 1, 0, tkFloat, MakeMachineProc<&StrToDateTimeProc>(), "S: string"},
        {"FormatDateTime", 2, 0, tkString, MakeMachineProc<&FormatDateTimeProc>(),
            "Format: string; DateTime: TDateTime"},
        {"Beep", 0, 0, tkNone, MakeMachineProc<&BeepProc>(), ""},
        {"VarIsNull", 1, 0, tkInteger, MakeMachineProc<&VarIsNullProc>(), "V: Variant"},
        {"Round", 1, 0, tkInt64, MakeMachineProc<&RoundProc>(), "X: Real"},
        {"Trunc", 1, 0, tkInt64, MakeMachineProc<&TruncProc>(), "X: Real"},
        {"Copy", 3, 1, tkString, MakeMachineProc<&CopyProc>(), "S: string; Index: integer; Count: integer"},
        {"Delete", 3, 0, tkString, MakeMachineProc<&DeleteProc>(), "S: string; Index: integer; Count: integer", {0}},
        {"Insert", 3, 0, tkString, MakeMachineProc<&InsertProc>(),
            "SubStr: string; Dest: string; Index: integer", {1}},
        {"Pos", 2, 0, tkInteger, MakeMachineProc<&PosProc>(), "SubStr: string; Str: string"},
        {"Length", 1, 0, tkInteger, MakeMachineProc<&LengthProc>(), "S: string or array"},
        {"ShowMessage", 1, 0, tkString, MakeMachineProc<&ShowMessageProc>(), "Msg: string"},
        {"InputQuery", 3, 0, tkString, MakeMachineProc<&InputQueryProc>(),
            "ACaption: string; APrompt: string; Value: string", {2}},
        {"Raise", 1, 0, tkNone, MakeMachineProc<&RaiseProc>(), "ExceptionMsg: string"},
        {"CreateOleObject", 1, 0, tkVariant, MakeMachineProc<&CreateOleObjectProc>(), "ClassName: string"},
        {"GetActiveOleObject", 1, 0, tkVariant, MakeMachineProc<&GetActiveOleObjectProc>(), "ClassName: string"},
        {"VarToStr", 1, 0, tkString, MakeMachineProc<&VarToStrProc>(), "V: Variant"},
        {"Dec", 1, 0, tkInteger, MakeMachineProc<&DecProc>(), "X: Ordinal", {0}},
        {"Inc", 1, 0, tkInteger, MakeMachineProc<&IncProc>(), "X: Ordinal", {0}},
        {"High", 1, 0, tkInteger, MakeMachineProc<&HighProc>(), "X: VariantArray or Array"},
        {"Low", 1, 0, tkInteger, MakeMachineProc<&LowProc>(), "X: VariantArray or Array"},
        {"VarArrayHighBound", 2, 0, tkInteger, MakeMachineProc<&VarArrayHighBoundProc>(), "A: variant; Dim: integer"},
        {"VarArrayLowBound", 2, 0, tkInteger, MakeMachineProc<&VarArrayLowBoundProc>(), "A: variant; Dim: integer"},
        {"VarArrayCreate", 2, 0, tkVariant, MakeMachineProc<&VarArrayCreateProc>(),
            "Bounds: VariantArray; AVarType: integer"},
        {"Random", 1, 1, tkFloat, MakeMachineProc<&RandomProc>(), "ARange: integer"},
        {"Machine", 0, 0, tkClass, MakeMachineProc<&MachineProc>(), ""},
        {"Scripter", 0, 0, tkClass, MakeMachineProc<&ScripterProc>(), ""},
        {"Assigned", 1, 0, tkInteger, MakeMachineProc<&AssignedProc>(), "P: Variant"},
        {"Interpret", 1, 0, tkNone, MakeMachineProc<&InterpretProc>(), "ScriptCode: string"},
        {"SetOf", 1, 0, tkSet, MakeMachineProc<&SetOfProc>(), "Values: VariantArray"},
        {"Sin", 1, 0, tkFloat, MakeMachineProc<&SinProc>(), "X: extended"},
        {"Cos", 1, 0, tkFloat, MakeMachineProc<&CosProc>(), "X: extended"},
        {"Abs", 1, 0, tkFloat, MakeMachineProc<&AbsProc>(), "X: Real"},
        {"ArcTan", 1, 0, tkFloat, MakeMachineProc<&ArcTanProc>(), "X: extended"},
        {"Chdir", 1, 0, tkNone, MakeMachineProc<&ChdirProc>(), "S: string"},
        {"Chr", 1, 0, tkString, MakeMachineProc<&ChrProc>(), "X: Byte"},
        {"Exp", 1, 0, tkFloat, MakeMachineProc<&ExpProc>(), "X: extended"},
        {"Frac", 1, 0, tkFloat, MakeMachineProc<&FracProc>(), "X: extended"},
        {"Int", 1, 0, tkInteger, MakeMachineProc<&IntProc>(), "X: extended"},
        {"Ln", 1, 0, tkFloat, MakeMachineProc<&LnProc>(), "X: extended"},
        {"Odd", 1, 0, tkEnumeration, MakeMachineProc<&OddProc>(), "X: integer"},
        {"Ord", 1, 0, tkInteger, MakeMachineProc<&OrdProc>(), "X: Ordinal"},
        {"Sqr", 1, 0, tkFloat, MakeMachineProc<&SqrProc>(), "X: Real"},
        {"Sqrt", 1, 0, tkFloat, MakeMachineProc<&SqrtProc>(), "X: extended"},
        {"AssignFile", 2, 0, tkClass, MakeMachineProc<&AssignFileProc>(),
            "F: File; FileName: string", {0}, &rt::classOf<TFileClass>()},
        {"Reset", 1, 0, tkNone, MakeMachineProc<&ResetProc>(), "F: File"},
        {"Rewrite", 1, 0, tkNone, MakeMachineProc<&RewriteProc>(), "F: File"},
        {"Append", 1, 0, tkNone, MakeMachineProc<&AppendProc>(), "F: File"},
        {"CloseFile", 1, 0, tkNone, MakeMachineProc<&CloseFileProc>(), "F: File"},
        {"Write", 2, 0, tkNone, MakeMachineProc<&WriteProc>(), "F: File; Value"},
        {"WriteLn", 2, 0, tkNone, MakeMachineProc<&WriteLnProc>(), "F: File; Value"},
        {"ReadLn", 1, 0, tkVariant, MakeMachineProc<&ReadLnProc>(), "F: File"},
        {"EOF", 1, 0, tkVariant, MakeMachineProc<&EOFProc>(), "F: File"},
        {"FilePos", 1, 0, tkInteger, MakeMachineProc<&FilePosProc>(), "F: File"},
        {"FileSize", 1, 0, tkInteger, MakeMachineProc<&FileSizeProc>(), "F: File"},
    };
}

}  // namespace

// Order matters here: the file class is registered first, then the routines, then the properties
// that read the last exception.
void DefineSystemRoutines(TdiClass& libraryClass) {
    // AssignFile's record carries rt::classOf<TFileClass>(), so the class must be built before
    // SystemRoutines runs. RegisterFileClass builds it only once, behind a function-local static,
    // so calling it again does no further work.
    RegisterFileClass();
    // A new list of records is built on each call and handed to DefineLibraryRoutines together
    // with the library's class.
    DefineLibraryRoutines(libraryClass, SystemRoutines());
    // This default-constructed proc is passed in the second proc position of each property, so
    // none of the five has a writer.
    const TMachineProc none{};
    // Each getter reads one value the machine keeps about its last exception; the message and the
    // class name come back as text.
    libraryClass.DefineProp("LastExceptionMessage", tkString, MakeMachineProc<&LastExceptionMessageProc>(), none);
    // The help context, line and column come back as integers, read from the machine at each
    // access rather than copied here.
    libraryClass.DefineProp("LastExceptionHelpContext", tkInteger, MakeMachineProc<&LastExceptionHelpContextProc>(), none);
    // LastExceptionClassNameProc returns the machine's class name as it stands, wrapped as text.
    libraryClass.DefineProp("LastExceptionClassName", tkString, MakeMachineProc<&LastExceptionClassNameProc>(), none);
    libraryClass.DefineProp("LastExceptionLine", tkInteger, MakeMachineProc<&LastExceptionLineProc>(), none);
    // Like the other four, this property takes no argument; its getter asks the machine each time
    // it is read.
    libraryClass.DefineProp("LastExceptionCol", tkInteger, MakeMachineProc<&LastExceptionColProc>(), none);
}

// Both members go on the class of rt::Object. TdiSystemLibrary::Init defines that class in the
// scripter and passes it in, after defining the library's own class.
void DefineTObjectMembers(TdiClass& objectClass) {
    // Create takes no argument and has result kind tkClass, and the final true marks it as a class
    // method. Its handler raises CannotCreateClass for a class with no registered factory;
    // otherwise the running unit adopts the new object.
    objectClass.DefineMethod("Create", 0, tkClass, nullptr, MakeMachineProc<&TObjectCreateProc>(), true);
    // Free takes no argument and returns nothing, and false marks it as an instance method. Its
    // handler does nothing for nil and raises for a stale handle. For an object no unit owns, it
    // asks the host binding, and it raises CannotFreeHostObject if the binding refuses as well.
    objectClass.DefineMethod("Free", 0, tkNone, nullptr, MakeMachineProc<&TObjectFreeProc>(), false);
}

}  // namespace dral
