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
    X(CircularReference, "Circular variable reference")                                        \
    /* (end of script values) */                                                           \
    /* --- compiled code and virtual machine --- */                                            \
    X(EmptyCompileStack, "Empty stack when trying to pop element ")\
    X(UnknownMethodOrSubroutine, "Unknown method ou subroutine: '%s'")\
    X(ExecutionBeingHalted, "Script execution is being halted. A new execution can only start after the current execution finishes.")\
    X(SubroutineDoesNotExist, "Subroutine '%s' does not exist in script")\
    X(InvalidSubroutineCall, "Invalid subroutine call. Entry point should be a \"Prepare\" instruction")\
    X(ArgumentExpectedByReference, "Method expects argument %d as variable reference")\
    X(UndefinedInstruction, "Undefined instruction")\
    X(StackOverflow, "Stack overflow")\
    X(StackUnderflow, "Stack underflow")\
    X(UnknownOperationCode, "Unknown operation code")\
    X(DebugScriptNotCompiled, "Debugger script not compiled")\
    X(NotRunningForDebug, "Script is not running for debug")\
    /* (end of compiled code and virtual machine) */                                       \
    /* --- instruction set --- */                                                              \
    X(InvalidClassReference, "Invalid class reference '%s'")\
    X(VariableIsNotAnArray, "Variable is not an array")\
    X(StringHasOneDimension, "String variable has only one dimension")\
    X(UseMethodsInstead, "Use methods instead of obsolete user functions")\
    X(InvalidTypeCast, "Invalid type cast. Class '%s' is not valid")\
    X(InvalidObjectToTypeCast, "Invalid object to type cast (nil)")\
    X(ObjectNotOfExpectedClass, "Object is not of expected class '%s'")\
    X(OperationAborted, "Operation aborted")\
    X(ObjectRequiredForProperty, "Object or Record required to access property: '%s'")\
    X(ObjectRequiredForMethod, "Object or Record required to access method: '%s'")\
    X(MethodNotDefined, "Method '%s' was not defined")\
    /* (end of instruction set) */                                                         \
    /* --- class registry, members and default instances --- */                                \
    X(InvalidTypeInfoAddEnumeration, "Invalid type information on call to AddEnumeration")    \
    X(VariableUnassignedOrNotVariant, "Variable is unassigned or not a variant")              \
    X(InvalidDefaultInstance, "Invalid diVariru default instance")                             \
    X(UndefinedDefaultInstanceClass, "Undefined default instance class '%s'")                  \
    /* (end of class registry, members and default instances) */                           \
    /* --- symbol information and script unit --- */                                           \
    X(VariableOnlyWhileRunning, "Variable '%s' is only available while routine '%s' is running")\
    X(VariableOfRoutineNotAvailable, "Variable '%s' of routine '%s' is not available during execution of routine '%s'")\
    X(VariableNotAvailable, "Variable '%s' is not available during execution of routine '%s'")\
    X(CannotCompileWhileRunning, "Cannot compile script while script is running.")\
    X(CannotClearWhileRunning, "Cannot clear script while script is running.")\
    X(CannotChangeSourceWhileRunning, "Cannot change script source code while script is running.")\
    X(SyntaxError, "Syntax error")\
    X(RedeclarationOfGlobal, "Redeclaration of global identifier '%s'")\
    X(RedeclarationOfIdentifier, "Redeclaration of identifier '%s'")\
    X(UndeclaredVariable, "Undeclared variable '%s'")\
    X(CannotAssignToConstant, "Cannot assign a value to constant '%s'")\
    X(StoreGlobalVarRef, "Internal error: Trying to generate StoreGlobalVarRef(%s)")\
    /* (end of symbol information and script unit) */                                      \
    /* --- syntax parser --- */                                                                \
    X(CannotClearWhenParsing, "Cannot clear parser when parsing") \
    X(GrammarLiteralNotTerminated, "Incorrect grammar. Literal string not terminated on '%s'") \
    X(GrammarSubexpressionNotTerminated, "Incorrect grammar. Subexpression not terminated on '%s'") \
    X(GrammarSubexpressionEmpty, "Incorrect grammar. Subexpression is empty on '%s'") \
    X(ContinueOnRemarksRefused, "SetContinueOnRemarks should only be called when processing input remarks") \
    X(CurrentInputPosRefused, "SetCurrentInputPos should only be called when processing input remarks") \
    X(CurrentMaxInputPosRefused, "SetCurrentMaxInputPos should only be called when processing input remarks") \
    X(InputRefused, "SetInput should only be called when processing input remarks") \
    X(IncludeInputRefused, "IncludeInput should only be called when processing input remarks") \
    X(InvalidIncludedInputBuffer, "Invalid included input buffer. Each nodes must begin and end on the same input buffer") \
    X(NonexistentSourcePosition, "Tentativa de acessar uma posição inexistente no fonte") \
    X(ParserListIndexOutOfBounds, "List index out of bounds (%d)") \
    /* (end of syntax parser) */                                                           \
    /* --- Pascal compiler --- */                                                              \
    X(IllegalRedeclarationOfRoutine, "Illegal redeclaration of routine '%s'") \
    X(IllegalReimplementationOfRoutine, "Illegal reimplementation of routine '%s'.\r\nUse forward clause for prototyping") \
    X(ImplementationDiffersFromDeclaration, "Implementation of routine '%s' differs from previous declaration") \
    X(InvalidFormDirective, "Invalid FORM directive syntax. Correct syntax is: \"$FORM CLASSNAME, FILENAME\"") \
    X(InvalidClassDirective, "Invalid CLASS directive syntax. Correct syntax is \"$CLASS CLASSNAME\"") \
    X(InvalidNumber, "Invalid number \"%s\"") \
    X(VariableCannotBeCalled, "Variable '%s' cannot be called as a function or routine") \
    X(AssignToRoutine, "Assign to routine '%s' is not allowed") \
    X(NotEnoughParametersForSubroutine, "Not enough actual parameters for subroutine '%s'. Expected %d parameters") \
    X(TooManyParametersForSubroutine, "Too many parameters for subroutine '%s'. Expected %d parameters") \
    X(ArgumentListTooLong, "Too many arguments for '%s': a call or index list takes at most 255") \
    X(MethodArgumentListTooLong, "Too many arguments for method '%s': a method call on an object takes at most 254") \
    X(SubroutineExpectsVariableReference, "Subroutine '%s' expects variable reference") \
    X(CallIndexationNotSupported, "Call indexation as an array is not supported") \
    X(UnknownMemberMethod, "Unknown member method: '%s'") \
    X(ObjectRequiredForMemberMethod, "Object required to access member method: '%s'") \
    X(UnknownMemberIdentifier, "Unknown member identifier: '%s'") \
    X(ObjectRequiredForMember, "Object required to access member: '%s'") \
    X(UnknownMethodOrRoutine, "Unknown method or routine: '%s'") \
    X(UnknownIdentifier, "Unknown identifier or variable is not declared: '%s'") \
    X(PropertyNotReadable, "Property '%s' cannot be read") \
    X(InvalidPropertyIndexing, "Invalid array indexing for property '%s'. Expected %d dimensions") \
    X(MethodHasNoResult, "Method '%s' not result any value") \
    X(MethodResultNotObject, "Method '%s' not result an object") \
    X(MethodExpectsVariableReference, "Method '%s' expects variable reference") \
    X(MethodIndexationNotSupported, "Method indexation as an array is not supported") \
    X(InvalidUseOfClassReference, "Invalid use of class reference '%s'") \
    X(ObjectRequiredToCast, "Object required to cast to '%s'") \
    X(WithNotSupportingVariables, "\"With\" clause is not supporting variables yet") \
    X(ObjectRequiredInWith, "Object required in \"with\" clause") \
    X(UndefinedClassInWith, "Undefined class in \"with\" clause. \r\nCast the expression to a known class or use a variable that was declared with a defined class") \
    X(BreakOutsideLoop, "BREAK allowed only inside FOR, WHILE or REPEAT") \
    X(TooManyTryStatementsLeft, "BREAK, CONTINUE or EXIT leaves more than 255 try statements at once") \
    X(ContinueOutsideLoop, "CONTINUE allowed only inside FOR, WHILE or REPEAT") \
    /* (end of Pascal compiler) */                                                         \
    /* --- Basic compiler --- */                                                               \
    X(BasicInvalidFormDirective, "Invalid FORM directive syntax. Correct syntax is: \"#FORM CLASSNAME, FILENAME\"") \
    X(BasicInvalidClassDirective, "Invalid CLASS directive syntax. Correct syntax is \"#CLASS CLASSNAME\"") \
    X(RoutineVisibilityDiffers, "Cannot redeclare routine \"%s\" with a different visibility (public/private) than its prototype.") \
    X(InvalidExit, "Invalid EXIT") \
    X(ReturnValueFromSub, "RETURN statement cannot return a value from SUB") \
    X(UnknownClassOrCreateMethod, "Unknown class or create method not found in class: '%s'") \
    X(ObjectOrVariableRequiredInWith, "Object or variable required in \"with\" clause") \
    /* (end of Basic compiler) */                                                          \
    /* --- linking and late binding --- */                                                     \
    X(LoadedClassNotRegistered, "Error in loaded compiled code: Class \"%s\" not registered")\
    X(LoadedMethodNotRegistered, "Error in loaded compiled code: Method \"%s.%s\" not registered")\
    X(LoadedPropertyNotRegistered, "Error in loaded compiled code: Property \"%s.%s\" not registered")\
    X(PropertyCalledAsMethod, "Property '%s' cannot be called as a method")\
    X(PropertyCannotBeRead, "Property '%s' cannot be readed")\
    X(UnknownPropertyOrMethod, "Unknown property or method: '%s'")\
    X(PropertyCannotBeWritten, "Property '%s' cannot be written")\
    X(AssignToMethodNotAllowed, "Assign to method '%s' is not allowed")\
    X(UnknownProperty, "Unknown property: '%s'")\
    X(NotEnoughParametersRange, "Not enough actual parameters for method '%s'. Expected %d to %d parameters")\
    X(NotEnoughParameters, "Not enough actual parameters for method '%s'. Expected %d parameters")\
    X(TooManyParameters, "Too many parameters for method '%s'. Expected %d parameters")\
    X(UnknownMethod, "Unknown method: '%s'")\
    /* (end of linking and late binding) */                                                \
    /* --- automation and native calls --- */                                               \
    X(AutomationStatus, "Status code: %s\r\nSource: %s\r\nDescription: %s")                  \
    X(TooManyAutomationArguments, "Too many arguments for automation call")                   \
    X(CannotLoadLibrary, "Cannot load library %s")                                            \
    X(FunctionNotFoundInLibrary, "Function %s not found in library %s")                       \
    X(NativeArgumentCountMismatch, "%d argument values but %d types")                         \
    X(NativeArgumentNotSupported, "Argument #%d value (%s) not supported")                    \
    X(SafecallNotSupported, "Calling convention safecall is not supported")                   \
    X(DllCallsNotAllowed, "Cannot call external function \"%s\". DLL calls not allowed in scripter.") \
    /* (end of automation and native calls) */                                             \
    /* --- library routines --- */                                                            \
    X(IntegerOverflow, "Integer overflow")                                                     \
    X(RangeCheckError, "Range check error")                                                    \
    X(OutOfMemory, "Out of memory")                                                            \
    X(FormatExpectsVector, "Format function expects second argument as a variant vector")     \
    X(IllegalFormatArgument, "Illegal argument to Format function")                            \
    X(InvalidArrayDimension, "Invalid array dimension")                                        \
    X(InvalidClassString, "Invalid class string")                                              \
    X(OperationUnavailable, "Operation unavailable")                                           \
    X(CannotCreateClass, "Class '%s' cannot be created by a script")                           \
    X(InvalidObjectHandle, "Invalid object handle")                                            \
    /* (end of library routines) */                                                        \
    /* --- compiled-code stream --- */                                                      \
    X(CannotLoadCodeWhileRunning, "Cannot load code from stream while script is running.")     \
    X(InvalidExecutableSignature, "Invalid executable file signature")                         \
    X(InvalidExecutableVersion, "%d not is a valid executable file version, expected %d")      \
    X(UnableToReadStream, "Unable to read stream (%s)")                                        \
    X(UnableToWriteStream, "Unable to write stream (%s)")                                      \
    X(UnableToSaveFile, "Unable to save file %s")                                              \
    X(ErrorLoadingImplicitClassRef, "Error loading implicit class reference.\r\n")             \
    X(InvalidPropertyValue, "Invalid property value")                                          \
    X(InvalidInstructionCode, "Invalid instruction code %d")                                   \
    X(InvalidInstructionTarget, "Invalid target %d of instruction %d")                         \
    X(InvalidInstructionOperand, "Invalid operand %d of instruction %d")                       \
    /* (end of compiled-code stream) */                                                    \
    /* --- scripter --- */                                                                     \
    X(DefaultScriptNotAvailable, "Default script is not available")                            \
    X(CannotChangeCompiledWhileRunning, "Cannot change compiled property while script is running.") \
    X(UseSetProcInstead, "Use SetProc instead")                                                \
    X(PCodeTruncated, "Stream read error")                                                     \
    /* (end of scripter) */                                                                \
    /* --- host registration and libraries --- */                                             \
    X(LibraryNotFound, "Library '%s' not found")                                               \
    X(CircularUnitReference, "Circular reference for unit %s.")                                \
    X(FormWithoutName, "Cannot add form without a name")                                       \
    X(DataModuleWithoutName, "Cannot add data module without a name")                          \
    /* (end of host registration and libraries) */                                         \
    /* --- host binding --- */                                                                \
    X(IndexedPropertyAccessorMissing, "Could not find getter or setter for indexed property.") \
    X(RecordMethodWithoutTypeInfo, "Cannot execute record method. No type info available.") \
    X(HostMemberNotFound, "Member '%s' not found in host class '%s'") \
    X(HostClassRequired, "No host class to call method '%s' on") \
    X(CannotFreeHostObject, "Object of class '%s' belongs to the host and cannot be freed") \
    /* (end of host binding) */                                                            \
    /* --- event broker --- */                                                                \
    X(CannotSetEvent, "Cannot set event without an instance and a published property name") \
    X(CannotUnsetEvent, "Cannot unset event without an instance and a published property name") \
    X(CannotUnsetEvents, "Cannot unset events without an instance and a published property name") \
    X(InvalidEventPropInfo, "Invalid property (event) information or property is not published") \
    X(EventAdapterNotDefined, "Event adapter not defined for '%s' property (%s)") \
    X(InvalidAdapterTypeInfo, "Invalid procedure type information on DefineEventAdapter") \
    X(InvalidAdapterClass, "Invalid class reference on DefineEventAdapter") \
    X(InvalidAdapterMethod, "Invalid method pointer on DefineEventAdapter") \
    /* (end of event broker) */                                                            \
    /* --- script-based libraries --- */                                   \
    X(ScriptMethodNotSpecified, "Could not execute script-based method. Property/method not specified.") \
    X(NullObjectReference, "Access Violation: Object reference in null") \
    /* --- script classes and forms: run units --- */                                   \
    X(ScriptObjectNoScripter, "Cannot creat script-based object: Scripter property of machine is not specified.") \
    X(ScriptObjectNoCurrentClass, "Cannot create script-based object: CurrentClass not specified.") \
    X(ScriptObjectNoBaseScript, "Cannot create script-based object: BaseScript not assigned.") \
    X(ScriptFormNoScripter, "Cannot creat script form: Scripter property of machine is not specified.") \
    X(ScriptFormNoCurrentClass, "Cannot create script form: CurrentClass not specified.") \
    X(ScriptFormNoBaseScript, "Cannot create script form: BaseScript not assigned.") \
    X(ScriptBasedFormNotFound, "IScriptBasedForm not found in ScriptFormClass") \
    X(InvalidScriptFormClass,                                                                       \
      "Invalid value for property ScriptFormClass. Class %s does not implement interface IScriptBasedForm") \
    /* (end of script-based libraries) */                               \
    /* --- script forms --- */                                                                 \
    X(FormFileNotFound, "Cannot find form file \"%s\".")                                     \
    X(NoScriptFormFactory, "Script forms cannot be created: no script form factory")           \
    X(NotAScriptFormClass, "Class %s is not a script form class")                              \
    /* (end of script forms) */                                                            \
    /* end */

namespace dral::error_text {
// Each entry becomes an inline constexpr char array, so every file that includes the header shares
// one definition. For example, X(OutOfMemory, "Out of memory") gives error_text::OutOfMemory as a
// char[14]: 13 characters plus the terminator.
#define DRAL_DECLARE_ERROR_TEXT(name, text) inline constexpr char name[] = text;
// Expanding here puts every text name into dral::error_text, and the helper macro is undefined
// right after so it does not leak.
DRAL_ENGINE_ERROR_TEXTS(DRAL_DECLARE_ERROR_TEXT)
#undef DRAL_DECLARE_ERROR_TEXT
}  // namespace dral::error_text
