// Libraries: packaged registrations a scripter creates by itself or loads when a uses clause
// names them. `TdiRarorezoLibrary` is their base class, `TdiLibraryClass` a class reference to
// one (its run-time class, virtual constructor and class-level library name), and
// `diLibraryList()` the process-wide list of registered library classes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rt/builder.h"
#include "platform/rt/object.h"

namespace dral {

class TdiCustomScripter;
class TdiRarorezoLibrary;
class TdiMachineCall;

// What a class reference to a library class carries. One instance exists per library class,
// so two references name the same class exactly when they are the same pointer.
struct TdiLibraryClassInfo {
    const rt::ClassType& (*RtClass)();
    std::unique_ptr<TdiRarorezoLibrary> (*Create)(TdiCustomScripter& scripter);
    std::string (*LibraryName)();

    const std::string& ClassName() const;
};
using TdiLibraryClass = const TdiLibraryClassInfo*;

class TdiRarorezoLibrary : public rt::Object {
    DRAL_RT_CLASS(TdiRarorezoLibrary)
public:
    explicit TdiRarorezoLibrary(TdiCustomScripter& scripter) : FScripter(&scripter) {}
    ~TdiRarorezoLibrary() override = default;
    TdiRarorezoLibrary(const TdiRarorezoLibrary&) = delete;
    TdiRarorezoLibrary& operator=(const TdiRarorezoLibrary&) = delete;

    // Registers the library's classes, routines, properties and constants.
    virtual void Init() = 0;
    // Called when the instance is removed from its scripter (not when the scripter is freed).
    virtual void Finalize() {}

    TdiCustomScripter& Scripter() const { return *FScripter; }
    const std::string& DefaultInstanceName() const { return FDefaultInstanceName; }
    void SetDefaultInstanceName(std::string name) { FDefaultInstanceName = std::move(name); }
    // The class this instance was made from (set by the class reference's constructor).
    TdiLibraryClass LibraryClass() const { return FLibraryClass; }
    void SetLibraryClass(TdiLibraryClass value) { FLibraryClass = value; }
    // The name uses clauses find the library by.
    std::string LibraryName() const;

    // Host callback: returns this library object.
    void SelfProc(TdiMachineCall& call);

    // The class-level library name. A library class overrides it by declaring its own static
    // ClassLibraryName; empty means the default taken from the class name (DefaultLibraryName).
    static std::string ClassLibraryName() { return {}; }
    // The class name without a leading "T" or "t".
    static std::string DefaultLibraryName(std::string_view className);

    static void DefineRtClass();

private:
    TdiCustomScripter* FScripter;
    std::string FDefaultInstanceName;
    TdiLibraryClass FLibraryClass = nullptr;
};

namespace detail {
template <class T>
std::unique_ptr<TdiRarorezoLibrary> CreateLibrary(TdiCustomScripter& scripter);
}

// The body of DefineRtClass for a library class T derived straight from TdiRarorezoLibrary:
// registers the base's run-time class, then T's, once.
template <class T>
void DefineLibraryRtClass(const char* className, const char* unitName) {
    static const bool defined = [=] {
        TdiRarorezoLibrary::DefineRtClass();
        rt::ClassBuilder<T, TdiRarorezoLibrary>(className, unitName);
        return true;
    }();
    (void)defined;
}

// The class reference of library class T. T derives from TdiRarorezoLibrary, is constructible
// from the scripter, declares DRAL_RT_CLASS(T) and a static DefineRtClass() that registers its
// run-time class (with TdiRarorezoLibrary or another library as base), and may declare a static
// ClassLibraryName().
template <class T>
TdiLibraryClass LibraryClassOf() {
    static_assert(std::is_base_of_v<TdiRarorezoLibrary, T>);
    static const TdiLibraryClassInfo info{
        []() -> const rt::ClassType& {
            T::DefineRtClass();
            return rt::classOf<T>();
        },
        &detail::CreateLibrary<T>,
        []() -> std::string {
            std::string name = T::ClassLibraryName();
            if (!name.empty()) return name;
            T::DefineRtClass();
            return TdiRarorezoLibrary::DefaultLibraryName(rt::classOf<T>().name());
        }};
    return &info;
}

template <class T>
std::unique_ptr<TdiRarorezoLibrary> detail::CreateLibrary(TdiCustomScripter& scripter) {
    T::DefineRtClass();
    auto library = std::make_unique<T>(scripter);
    library->SetLibraryClass(LibraryClassOf<T>());
    return library;
}

struct TdiLibraryListItem {
    TdiLibraryClass LibraryClass = nullptr;
    // True: created only when a uses clause names it; False: every new scripter creates it.
    bool ExplicitLoad = false;

    // Copies the class, not the flag.
    void Assign(const TdiLibraryListItem& source) { LibraryClass = source.LibraryClass; }
};

class TdiLibraryList {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TdiLibraryListItem* GetItem(int index);
    TdiLibraryListItem* Add();
    // Frees the first item whose class is exactly `library`.
    void Remove(TdiLibraryClass library);
    // The first item whose class's library name equals `libName` without regard to case.
    TdiLibraryListItem* FindByLibraryName(std::string_view libName);

private:
    std::vector<std::unique_ptr<TdiLibraryListItem>> FItems;
};

// The process-wide list of registered library classes. Written by start-up code, read by
// every scripter's construction; not locked.
TdiLibraryList& diLibraryList();

// Appends the class with the flag; registering a class twice is not prevented. Only scripters
// created afterwards see a library that is not explicit.
void RegisterScripterLibrary(TdiLibraryClass library, bool explicitLoad);

}  // namespace dral
