// The scripter's side of the host binding: class and record definitions forwarded to the binding
// it owns, load on demand from type descriptors, and the release of what a machine's runs made
// once that machine is cleared.
#include "engine/core/scripter.h"
#include "engine/core/virtual_machine.h"

namespace dral {

TdiClass* TdiCustomScripter::DefineClassByRTTI(const rt::ClassType* AClass, std::string AClassName,
                                               TMemberVisibilities AVisibilityFilter, bool ARecursive,
                                               TRedefineOption ARedefine) {
    return FHostBinding->DefineClassByRTTI(AClass, std::move(AClassName), AVisibilityFilter, ARecursive, ARedefine);
}

TdiClass* TdiCustomScripter::DefineClassByRTTI(const rt::ClassType* AClass, TRedefineOption ARedefine,
                                               bool ARecursive, std::string AClassName,
                                               TMemberVisibilities AVisibilityFilter) {
    return FHostBinding->DefineClassByRTTI(AClass, std::move(AClassName), AVisibilityFilter, ARecursive, ARedefine);
}

TdiClass* TdiCustomScripter::DefineRecord(const rt::RecordType* ATypeInfo, std::string ARecordName) {
    return FHostBinding->DefineRecord(ATypeInfo, std::move(ARecordName));
}

TdiClass* TdiCustomScripter::DefineRecordByRTTI(const rt::RecordType* ATypeInfo) {
    return FHostBinding->DefineRecordByRTTI(ATypeInfo);
}

TdiClass* TdiCustomScripter::DefineClassByRTTI(const rt::ClassType& AClass) {
    // Under the class's own name whatever name the registry was asked for.
    return FHostBinding->DefineClassByRTTI(&AClass, std::string(), kPublicAndPublished, false, roNone);
}

void TdiCustomScripter::MachineCleared(TdiVirtualMachine& machine) {
    if (FHostBinding) FHostBinding->ReleaseScriptObjects(machine);
}

}  // namespace dral
