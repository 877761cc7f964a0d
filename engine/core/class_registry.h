// The registry of script-visible classes (`TdiClasses`) and its entries (`TdiClass`): host
// classes, records, libraries and script-based classes, with their members, ancestor links and
// the propagation of member definitions to descendants. Classes are found first-first, members
// newest-first, both without regard to ASCII case.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/class_members.h"
#include "engine/core/class_ref.h"
#include "engine/core/registry_host.h"

namespace dral {

class TdiClasses;
class TdiScript;

// A registry entry. It is a live object so that scripts and compiled code can refer to it by
// handle and find nothing once it is freed.
class TdiClass : public rt::Object {
public:
    explicit TdiClass(TdiClasses* ACollection);
    ~TdiClass() override;

    const std::string& Name() const { return FName; }
    void SetName(std::string name);
    TdiProperties& Properties() { return FProperties; }
    const TdiProperties& Properties() const { return FProperties; }
    TdiMethods& Methods() { return FMethods; }
    const TdiMethods& Methods() const { return FMethods; }
    void SetProperties(const TdiProperties& value);
    void SetMethods(const TdiMethods& value);
    const rt::ClassType* ClassRef() const { return FClassRef; }
    void SetClassRef(const rt::ClassType* value) { FClassRef = value; }
    const rt::RecordType* RecordRef() const { return FRecordRef; }
    const std::string& AncestorName() const { return FAncestorName; }
    void SetAncestorName(std::string name) { FAncestorName = std::move(name); }
    TdiClass* Ancestor() const { return FAncestor; }
    const std::vector<TdiClass*>& Descendants() const { return FDescendants; }
    TdiProperty* DefaultProperty() const { return FDefaultProperty; }
    TdiScript* BaseScript() const { return FBaseScript; }
    void SetBaseScript(TdiScript* script) { FBaseScript = script; }
    const TdiClassRef* ImplicitClassRef() const { return FImplicitClassRef.get(); }
    bool IsImplicit() const { return GetIsImplicit(); }
    bool GetIsImplicit() const { return FImplicitClassRef != nullptr; }
    const std::string& LibContext() const { return FLibContext; }

    TdiClasses* Collection() const { return FCollection; }
    // Removed from its registry but kept in memory (see TdiClasses::Delete).
    bool IsRetired() const { return FRetired; }
    TdiCustomScripter* Scripter() const;
    TdiRegistryHost* Host() const;
    int Index() const;

    // Ancestry.
    void Inherits(const std::string& AAncestorName);
    void InsertDescendant(TdiClass* AClass);
    void RemoveDescendant(TdiClass* AClass);
    void NotifyDescendants();
    void AncestorDestroyed() { FAncestor = nullptr; }
    TdiClass* CastFromString(std::string_view AClassName);

    // Lookups in the class's own collections.
    TdiMethod* MethodByName(std::string_view AName) const { return FMethods.MethodByName(AName); }
    TdiProperty* PropertyByName(std::string_view AName) const { return FProperties.PropertyByName(AName); }
    TdiMethod* ClassMethodByName(std::string_view AName) const { return FMethods.ClassMethodByName(AName); }
    TdiProperty* ClassPropertyByName(std::string_view AName) const {
        return FProperties.ClassPropertyByName(AName);
    }

    // Member definition: Set and Define replace a member of the same name, Add and DefineNew
    // append another.
    TdiMethod* AddProc(const std::string& AName, const void* ACode, int AArgCount, TdiTypeKind AResultDataType,
                       TGenericProc AProc, const rt::ClassType* AResultClass = nullptr, bool AIsClassMethod = false,
                       int ADefArgCount = 0);
    TdiMethod* SetProc(const std::string& AName, const void* ACode, int AArgCount, TdiTypeKind AResultDataType,
                       TGenericProc AProc, const rt::ClassType* AResultClass = nullptr, bool AIsClassMethod = false,
                       int ADefArgCount = 0, std::string_view AParameterHints = {});
    TdiMethod* AddMethod(const std::string& AName, int AArgCount, TdiTypeKind AResultDataType,
                         const rt::ClassType* AResultClass, TGenericProc AProc, bool AIsClassMethod = false,
                         int ADefArgCount = 0);
    TdiMethod* DefineNewMethod(const std::string& AName, int AArgCount, TdiTypeKind AResultDataType,
                               const rt::ClassType* AResultClass, TMachineProc AProc, bool AIsClassMethod = false,
                               int ADefArgCount = 0);
    TdiMethod* DefineMethod(const std::string& AName, int AArgCount, TdiTypeKind AResultDataType,
                            const rt::ClassType* AResultClass, TMachineProc AProc, bool AIsClassMethod = false,
                            int ADefArgCount = 0, std::string_view AParameterHints = {});

    TdiProperty* AddProp(const std::string& AName, TdiTypeKind ADataType, TGenericProc AGetter, TGenericProc ASetter,
                         const rt::ClassType* APropertyClass = nullptr, bool AIsClassProp = false, int AIndexCount = 0);
    TdiProperty* SetProp(const std::string& AName, TdiTypeKind ADataType, TGenericProc AGetter, TGenericProc ASetter,
                         const rt::ClassType* APropertyClass = nullptr, bool AIsClassProp = false, int AIndexCount = 0);
    // Return nullptr and define nothing for a tkVariant property without callbacks and class.
    TdiProperty* DefineProp(const std::string& AName, TdiTypeKind ADataType, TMachineProc AGetter,
                            TMachineProc ASetter, const rt::ClassType* APropertyClass = nullptr,
                            bool AIsClassProp = false, int AIndexCount = 0);
    TdiProperty* DefineNewProp(const std::string& AName, TdiTypeKind ADataType, TMachineProc AGetter,
                               TMachineProc ASetter, const rt::ClassType* APropertyClass = nullptr,
                               bool AIsClassProp = false, int AIndexCount = 0);

    void AddIntegerProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp = false);
    void AddStringProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp = false);
    void AddBooleanProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp = false);
    void AddFloatProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp = false);
    void AddVariantProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter, bool AIsClassProp = false);
    void AddObjectProp(const std::string& AName, TGenericProc AGetter, TGenericProc ASetter,
                       const rt::ClassType* APropertyClass, bool AIsClassProp = false);
    void DefineIntegerProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter, bool AIsClassProp = false);
    void DefineStringProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter, bool AIsClassProp = false);
    void DefineBooleanProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter, bool AIsClassProp = false);
    void DefineFloatProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter, bool AIsClassProp = false);
    void DefineVariantProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter, bool AIsClassProp = false);
    void DefineObjectProp(const std::string& AName, TMachineProc AGetter, TMachineProc ASetter,
                          const rt::ClassType* APropertyClass, bool AIsClassProp = false);

    // Frees the property of that name (nothing when none); later properties move down one index.
    void RemoveProperty(std::string_view AName);
    // Frees every method and property (a redefinition that overwrites the class).
    void ClearMembers();

    // Members bound to host values.
    void AddObject(const std::string& AName, rt::Object* AObject);
    void AddHostObjectProp(const std::string& AName, rt::Object* AObject);
    void AddConstant(const std::string& AName, const ScriptValue& AValue);
    void AddEnumeration(const rt::Type* ATypeInfo);
    void AddVariable(const std::string& AName, ScriptValue& AVar);
    void AddVariable(const std::string& AName, rt::Extended& AVar);
    void AddVariable(const std::string& AName, double& AVar);
    void AddVariable(const std::string& AName, float& AVar);
    void AddVariable(const std::string& AName, UString& AVar);
    void AddVariable(const std::string& AName, TShortString& AVar);
    // WideString.
    void AddVariable(const std::string& AName, std::u16string& AVar);
    void AddVariable(const std::string& AName, std::int32_t& AVar);
    void AddVariable(const std::string& AName, bool& AVar);

    void SetDefaultProperty(TdiProperty* Value);
    void SetImplicitElement(const TdiMethod* Value);
    void SetImplicitElement(const TdiProperty* Value);
    void SetLibContext(TdiMethod* AMethod);
    void SetLibContext(TdiProperty* AProperty);

    bool IsDefaultInstance() const;
    bool IsInternalObject() const;
    bool IsScripterLibrary() const;

private:
    friend class TdiClasses;
    friend class TdiProperty;

    // Member definitions reach descendants only from a host class that is neither an internal
    // object's class nor a library class, and only descendants of the same sort.
    bool PassesOnDefinitions() const;
    template <class Apply>
    void PassOnToDescendants(Apply apply);
    TdiProperty* BindVariable(const std::string& AName, TdiProperty::BoundCell cell);
    void ForgetProperty(const TdiProperty* property);

    // Unlinks a removed entry and empties it; its memory stays until the registry is cleared.
    void Retire();

    TdiClasses* FCollection;
    bool FRetired = false;
    std::string FName;
    TdiProperties FProperties;
    TdiMethods FMethods;
    const rt::ClassType* FClassRef = nullptr;
    const rt::RecordType* FRecordRef = nullptr;
    std::string FAncestorName;
    TdiClass* FAncestor = nullptr;
    std::vector<TdiClass*> FDescendants;
    TdiProperty* FDefaultProperty = nullptr;
    TdiScript* FBaseScript = nullptr;
    std::unique_ptr<TdiClassRef> FImplicitClassRef;
    std::string FLibContext;
};

class TdiClasses {
public:
    explicit TdiClasses(TdiCustomScripter* AScripter, TdiRegistryHost* AHost = nullptr);
    ~TdiClasses();
    TdiClasses(const TdiClasses&) = delete;
    TdiClasses& operator=(const TdiClasses&) = delete;

    TdiCustomScripter* Scripter() const { return FScripter; }
    TdiRegistryHost* Host() const { return FHost; }
    int Count() const { return static_cast<int>(items_.size()); }
    TdiClass* GetItem(int i) const { return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)].get() : nullptr; }
    int RegLevel() const { return FRegLevel; }

    TdiClass* Add();
    // Takes the entry out of the registry (later entries move down one index), unlinks it from
    // its ancestor and descendants and frees its members. The empty entry itself is kept until
    // the registry is cleared, because compiled code and symbol information may still hold it:
    // they then find a class without members instead of freed memory. Links (TdiClassLink)
    // read it as nil at once.
    void Delete(int i);
    void Remove(TdiClass* entry) { Delete(IndexOfItem(entry)); }
    void Clear();
    int IndexOfItem(const TdiClass* entry) const;

    int IndexOf(std::string_view AName) const { return index_.First(AName); }
    TdiClass* ClassByName(std::string_view AName) const { return GetItem(IndexOf(AName)); }

    TdiClass* AddRecord(const rt::RecordType* ATypeInfo, std::string AName);
    // The entry for a host class with its ancestor links; the published properties are taken
    // by the type-information walk (AddByRTTI) when that is present.
    TdiClass* AddClassByRTTI(const rt::ClassType* AClass, std::string AName);
    TdiClass* CheckLoaded(const rt::ClassType* AClass, std::string_view AName);
    bool TestCheckLoaded(const rt::ClassType* AClass, TdiClass*& ACurrentClass, std::string AName);
    int GetImplicitCount() const;
    void SetLibraryContext(TdiClass* AClass);

    // Holds FRegLevel up for one registration operation, however it ends (the host binding's
    // class definition counts as one too).
    class RegistrationLevel {
    public:
        explicit RegistrationLevel(TdiClasses& owner) : owner_(owner) { ++owner_.FRegLevel; }
        ~RegistrationLevel() { --owner_.FRegLevel; }

    private:
        TdiClasses& owner_;
    };

private:
    friend class TdiClass;

    TdiClass* FindOrAppend(const std::string& name);
    void Renamed(const TdiClass& entry, std::string_view oldName);

    TdiCustomScripter* FScripter;
    TdiRegistryHost* FHost;
    int FRegLevel = 0;
    std::vector<std::unique_ptr<TdiClass>> items_;
    std::vector<std::unique_ptr<TdiClass>> retired_;
    NameIndex index_;
};

}  // namespace dral
