// The class and record walks of the host binding: which members of a type descriptor become
// registry members, bound to which generic procedure, and what a redefinition does.
#include <algorithm>

#include "engine/core/class_registry.h"
#include "engine/core/host_binding.h"
#include "engine/core/machine_proc.h"
#include "platform/ascii_case.h"

namespace dral {

namespace {

// Argument names and type names of a defined method, in the hint-text form the registry reads.
std::string ParameterHints(const std::vector<rt::Param>& params) {
    // For example, parameters (a: Integer, an unnamed String) give "a: Integer; _: String". A
    // parameter without a type gets no ": " part, and no parameters give "".
    std::string hints;
    for (const rt::Param& p : params) {
        if (!hints.empty()) hints += "; ";
        hints += p.name.empty() ? "_" : p.name;
        if (const rt::Type* type = p.type.get()) hints += ": " + type->name();
    }
    return hints;
}

void MarkByReference(TdiMethod& method, const std::vector<rt::Param>& params) {
    std::vector<std::uint8_t> byRef;
    // This collects the zero-based positions of the by-reference parameters: (a, var b, var c)
    // gives {1, 2}. SetVarArgs is called only when at least one parameter is by reference.
    for (std::size_t i = 0; i < params.size(); ++i)
        if (params[i].byReference()) byRef.push_back(static_cast<std::uint8_t>(i));
    if (!byRef.empty()) method.SetVarArgs(std::span<const std::uint8_t>(byRef));
}

// The record type a member holds, either directly or as the element of a list type. Nested lists
// are unwrapped by the recursion, and any other type gives null.
const rt::RecordType* RecordTypeOf(const rt::Type* type) {
    if (!type) return nullptr;
    if (const auto* rec = type->as<rt::RecordType>()) return rec;
    if (const auto* list = type->as<rt::ListType>()) return RecordTypeOf(list->elementType());
    return nullptr;
}

}  // namespace

TdiClass* TdiHostBinding::DefineClassByRTTI(const rt::ClassType* AClass, std::string AClassName,
                                            TMemberVisibilities AVisibilityFilter, bool ARecursive,
                                            TRedefineOption ARedefine) {
    // Every other option keeps its default, so CustomProperties and CustomFields are off and the
    // descriptor's own member lists are used.
    TDefineClassOptions options;
    options.VisibilityFilter = AVisibilityFilter;
    options.Recursive = ARecursive;
    options.Redefine = ARedefine;
    return DefineClass(AClass, options, std::move(AClassName));
}

TdiClass* TdiHostBinding::DefineClassByRTTI(const rt::ClassType* AClass, TRedefineOption ARedefine, bool ARecursive,
                                            std::string AClassName, TMemberVisibilities AVisibilityFilter) {
    return DefineClassByRTTI(AClass, std::move(AClassName), AVisibilityFilter, ARecursive, ARedefine);
}

TdiClass* TdiHostBinding::DefineClass(const rt::ClassType* AClass, const TDefineClassOptions& Options,
                                      std::string AName) {
    if (!AClass) return nullptr;
    // This scope object stays alive for the whole definition, including the nested definitions of
    // ancestors and referenced types.
    TdiClasses::RegistrationLevel level(FClasses);
    if (AName.empty()) AName = AClass->name();
    // An entry of that name is reused; if there is none, a new one is added and named.
    TdiClass* entry = FClasses.ClassByName(AName);
    if (!entry) {
        entry = FClasses.Add();
        entry->SetName(AName);
    }
    FClasses.SetLibraryContext(entry);
    // A ClassRef marks an entry that has already been defined. roNone returns it unchanged.
    // roOverwrite drops its members and unlinks it from its ancestor. roInclude keeps its members,
    // so the steps below add only the missing ones.
    if (entry->ClassRef()) {
        if (Options.Redefine == roNone) return entry;
        if (Options.Redefine == roOverwrite) {
            entry->ClearMembers();
            if (TdiClass* ancestor = entry->Ancestor()) ancestor->RemoveDescendant(entry);
        }
    }
    entry->SetName(AName);
    entry->SetClassRef(AClass);

    // A name that differs from the descriptor's, ignoring ASCII case, makes an alias. The class is
    // defined under its own name, and the alias inherits from it without members of its own. For
    // example, defining TButton as "Button" defines "TButton" first, and "Button" then inherits
    // it.
    if (!SameAsciiText(AName, AClass->name())) {
        DefineClass(AClass, Options, "");
        entry->SetAncestorName(AClass->name());
        entry->Inherits(entry->AncestorName());
        return entry;
    }

    // Ancestors are defined first, under their own names and with the same options, so the chain
    // up to the class without a parent exists before this entry inherits.
    if (const rt::ClassType* parent = AClass->parent()) {
        DefineClass(parent, Options, parent->name());
        entry->SetAncestorName(parent->name());
        if (!entry->AncestorName().empty()) entry->Inherits(entry->AncestorName());
    }
    // `Free` lets a script free what it made, and only that. The root class may have come in
    // earlier from its published properties alone, so a class without `Free` gets its own.
    if (!entry->MethodByName("Free"))
        entry->DefineMethod("Free", 0, tkNone, nullptr, MakeMachineProc<&TdiHostBinding::ObjectFreeProc>(this));

    // Methods come first, then properties, then fields. Under roInclude, a field is skipped when a
    // property or an earlier field of the same name is already registered.
    DefineClassMethods(*entry, *AClass, Options);
    DefineClassProperties(*entry, *AClass, Options);
    DefineClassFields(*entry, *AClass, Options);
    return entry;
}

// A recursive definition also brings in what a member refers to: an enumeration's values as
// constants, a class not yet registered as a class of its own.
void TdiHostBinding::DefineReferencedType(const rt::Type* type, const TDefineClassOptions& Options) {
    // This does nothing unless the definition is recursive. Enumeration values go to the
    // enumeration target; without one, they are not added. A class is defined only when no
    // registry entry of its name exists.
    if (!Options.Recursive || !type) return;
    if (type->as<rt::EnumType>()) {
        if (FEnumerationTarget) FEnumerationTarget->AddEnumeration(type);
        return;
    }
    if (const auto* cls = type->as<rt::ClassType>(); cls && !FClasses.ClassByName(cls->name()))
        DefineClass(cls, Options, cls->name());
}

// The visible methods, bound to the generic method procedure. With roInclude a method already
// registered stays, except the first constructor, which is always defined again.
void TdiHostBinding::DefineClassMethods(TdiClass& entry, const rt::ClassType& AClass,
                                        const TDefineClassOptions& Options) {
    // One procedure value serves every method, because the procedure finds the method by name at
    // call time. The registry keeps only the name, argument count, kinds and hints.
    const TMachineProc methodProc = MakeMachineProc<&TdiHostBinding::GenericMethodMachineProc>(this);
    bool constructorMet = false;
    for (const auto& method : AClass.methods()) {
        if (!Options.Visible(*method)) continue;
        const bool isConstructor = method->isConstructor();
        bool skip = Options.Redefine == roInclude && entry.MethodByName(method->name());
        // Under roInclude, the first visible constructor is defined again even when its name is
        // already registered. Later constructors of a registered name are skipped.
        if (isConstructor && !constructorMet) {
            constructorMet = true;
            skip = false;
        }
        // A constructor is registered with the kind tkClass, with this class as its result class,
        // and with no result type. Constructors and class methods are marked as callable without
        // an object.
        const rt::Type* resultType = isConstructor ? nullptr : method->resultType();
        if (!skip) {
            TdiMethod* defined = entry.DefineMethod(
                method->name(), static_cast<int>(method->params().size()), isConstructor ? tkClass : ScrTypeKind(resultType),
                isConstructor ? &AClass : ScrClassType(resultType), methodProc,
                method->isClassMethod() || isConstructor, 0, ParameterHints(method->params()));
            defined->SetResultClassName(ScrClassName(resultType));
            defined->SetResultType(resultType);
            MarkByReference(*defined, method->params());
        }
        // Referenced types are visited even for skipped methods. The class's own type as a result
        // is left out, since that class is already being defined.
        if (resultType != &AClass) DefineReferencedType(resultType, Options);
        for (const rt::Param& p : method->params()) DefineReferencedType(p.type.get(), Options);
    }
}

// The visible properties (or the options' own list), plain and indexed, with the record types
// they hold defined as record classes.
void TdiHostBinding::DefineClassProperties(TdiClass& entry, const rt::ClassType& AClass,
                                           const TDefineClassOptions& Options) {
    std::vector<const rt::Property*> properties;
    // A custom list replaces the descriptor's list entirely. Its entries are still filtered by
    // visibility, and null entries are skipped.
    if (Options.CustomProperties)
        properties = Options.Properties;
    else
        for (const auto& p : AClass.properties()) properties.push_back(p.get());
    const TMachineProc getter = MakeMachineProc<&TdiHostBinding::GenericPropGetterMachineProc>(this);
    const TMachineProc setter = MakeMachineProc<&TdiHostBinding::GenericPropSetterMachineProc>(this);
    const TMachineProc idxGetter = MakeMachineProc<&TdiHostBinding::GenericIdxPropGetterMachineProc>(this);
    const TMachineProc idxSetter = MakeMachineProc<&TdiHostBinding::GenericIdxPropSetterMachineProc>(this);
    for (const rt::Property* property : properties) {
        if (!property || !Options.Visible(*property)) continue;
        const rt::Type* type = property->type();
        // A property without a type is skipped entirely: nothing is defined for it and it brings
        // in no referenced types.
        if (!type) continue;
        const bool indexed = property->isIndexed();
        if (!(Options.Redefine == roInclude && entry.PropertyByName(property->name()))) {
            // A side that is not readable or not writable gets an empty procedure. Indexed
            // properties carry their index count, and only plain ones record their property type.
            // An indexed default property becomes the class's default property.
            TdiProperty* defined = entry.DefineProp(
                property->name(), ScrTypeKind(type),
                property->readable() ? (indexed ? idxGetter : getter) : TMachineProc{},
                property->writable() ? (indexed ? idxSetter : setter) : TMachineProc{}, ScrClassType(type), false,
                static_cast<int>(property->indexes().size()));
            if (defined) {
                defined->SetPropertyClassName(ScrClassName(type));
                if (!indexed) defined->SetPropType(type);
                if (indexed && property->isDefault()) entry.SetDefaultProperty(defined);
            }
        }
        // A record type the property holds, directly or as a list element, is defined as a record
        // class whether or not the property itself was skipped.
        if (const rt::RecordType* record = RecordTypeOf(type)) DefineRecordByRTTI(record);
        DefineReferencedType(type, Options);
    }
}

// The visible fields (or the options' own list), as read-write properties.
void TdiHostBinding::DefineClassFields(TdiClass& entry, const rt::ClassType& AClass,
                                       const TDefineClassOptions& Options) {
    std::vector<const rt::Field*> fields;
    if (Options.CustomFields)
        fields = Options.Fields;
    else
        for (const auto& f : AClass.fields()) fields.push_back(f.get());
    const TMachineProc fieldGetter = MakeMachineProc<&TdiHostBinding::GenericFieldGetterMachineProc>(this);
    const TMachineProc fieldSetter = MakeMachineProc<&TdiHostBinding::GenericFieldSetterMachineProc>(this);
    for (const rt::Field* field : fields) {
        if (!field || !Options.Visible(*field)) continue;
        const rt::Type* type = field->type();
        if (!(Options.Redefine == roInclude && entry.PropertyByName(field->name()))) {
            // A field becomes a read-write property with no indexes. Under roInclude it is skipped
            // when a property of the same name exists.
            if (TdiProperty* defined = entry.DefineProp(field->name(), ScrTypeKind(type), fieldGetter, fieldSetter,
                                                        ScrClassType(type), false, 0))
                defined->SetPropertyClassName(ScrClassName(type));
        }
        DefineReferencedType(type, Options);
    }
}

TdiClass* TdiHostBinding::DefineRecord(const rt::RecordType* ATypeInfo, std::string ARecordName) {
    TdiClass* cls = FClasses.AddRecord(ATypeInfo, std::move(ARecordName));
    // Create is registered as callable without an object and returns a class. Free is an instance
    // member.
    cls->DefineMethod("Create", 0, tkClass, nullptr, MakeMachineProc<&TdiHostBinding::RecordCreateProc>(this), true);
    cls->DefineMethod("Free", 0, tkNone, nullptr, MakeMachineProc<&TdiHostBinding::RecordFreeProc>(this), false);
    return cls;
}

TdiClass* TdiHostBinding::DefineRecordByRTTI(const rt::RecordType* ATypeInfo) {
    if (!ATypeInfo) return nullptr;
    TdiClass* cls = DefineRecord(ATypeInfo, "");
    const TMachineProc getter = MakeMachineProc<&TdiHostBinding::GenericRecordFieldGetterMachineProc>(this);
    const TMachineProc setter = MakeMachineProc<&TdiHostBinding::GenericRecordFieldSetterMachineProc>(this);
    // Every field of the record is defined, with no visibility filter, as a read-write property
    // that records its type.
    for (const auto& field : ATypeInfo->fields()) {
        const rt::Type* type = field->type();
        if (TdiProperty* defined =
                cls->DefineProp(field->name(), ScrTypeKind(type), getter, setter, ScrClassType(type), false, 0)) {
            defined->SetPropertyClassName(ScrClassName(type));
            defined->SetPropType(type);
        }
    }
    const TMachineProc methodProc = MakeMachineProc<&TdiHostBinding::GenericRecordMethodMachineProc>(this);
    for (const auto& method : ATypeInfo->methods()) {
        // A descriptor method is skipped when a method of its name is already registered. That
        // covers Create, Free and later overloads, so only the first overload of a name is
        // registered. At run time, MethodsNamed still offers all of them, and the call chooses by
        // argument count.
        if (cls->MethodByName(method->name())) continue;
        const rt::Type* resultType = method->resultType();
        TdiMethod* defined = cls->DefineMethod(method->name(), static_cast<int>(method->params().size()),
                                               ScrTypeKind(resultType), ScrClassType(resultType), methodProc,
                                               method->isClassMethod() || method->isConstructor(), 0,
                                               ParameterHints(method->params()));
        defined->SetResultClassName(ScrClassName(resultType));
        defined->SetResultType(resultType);
        MarkByReference(*defined, method->params());
    }
    return cls;
}

}  // namespace dral
