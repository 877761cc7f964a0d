// Named default instances: host objects and libraries whose members a script uses without
// naming the object. The collection never owns the host objects; it keeps their handles, so an
// object the host frees reads as nil rather than as freed memory.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/class_link.h"
#include "engine/core/name_index.h"
#include "platform/rt/object.h"

namespace dral {

class TdiClasses;
class TdiClass;
class TdiMethod;
class TdiProperty;
class TdiObjects;

class TdiObject {
public:
    explicit TdiObject(TdiObjects& collection) : FCollection(&collection) {}

    const std::string& Name() const { return FName; }
    rt::Object* Instance() const { return rt::ObjectTable::resolve(FInstance); }
    TdiClass* diClass() const { return FdiClass.get(); }
    // Takes the registry entry of Value's name; raises when the registry has none.
    void SetdiClass(TdiClass* Value);
    void Assign(const TdiObject& ASource);

private:
    friend class TdiObjects;

    TdiObjects* FCollection;
    std::string FName;
    rt::Handle FInstance = rt::kNilHandle;
    TdiClassLink FdiClass;
};

class TdiObjects {
public:
    explicit TdiObjects(TdiClasses* AClasses) : FClasses(AClasses) {}

    TdiClasses* Classes() const { return FClasses; }
    int Count() const { return static_cast<int>(items_.size()); }
    TdiObject* GetItem(int i) const { return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)].get() : nullptr; }
    void Clear();
    // Frees the entry (later entries move down one index); nothing for an index out of range.
    void Delete(int i);

    // The entry of that name when one exists (first registration wins), else a new one.
    TdiObject* Add(rt::Object* AInstance, std::string AName = {}, std::string AClassName = {});
    // The same without a class yet (SetdiClass gives it one): the entry keeps its place, and no
    // class is registered for an object that may never get members.
    TdiObject* AddWithoutClass(rt::Object* AInstance, std::string AName);
    int IndexOf(std::string_view AName) const { return index_.First(AName); }
    // Newest instance first: the index of the first whose class has the member, -1 if none.
    int FindInstanceByMethodName(std::string_view AMethodName, TdiMethod*& AMethod) const;
    int FindInstanceByPropertyName(std::string_view APropertyName, TdiProperty*& AProperty) const;
    TdiObject* FindInstanceByClassName(std::string_view AClassName) const;

private:
    TdiClasses* FClasses;
    std::vector<std::unique_ptr<TdiObject>> items_;
    NameIndex index_;
};

}  // namespace dral
