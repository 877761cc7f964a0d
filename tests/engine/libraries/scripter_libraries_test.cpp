// Libraries of a scripter: the three standard libraries every new scripter creates in order,
// library names, LoadLibrary by name, explicit libraries, adding and removing instances.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/scripter.h"
#include "engine/libraries/library_startup.h"
#include "engine/libraries/system_library.h"

namespace dral {
namespace {

// Shorthand for building the engine's UString from UTF-8 text in the LoadLibrary calls.
UString U(std::string_view text) { return UString::FromUtf8(text); }

// A library that every test scripter may load by name only (registered explicit).
class TFoo : public TdiRarorezoLibrary {
    DRAL_RT_CLASS(TFoo)
public:
    using TdiRarorezoLibrary::TdiRarorezoLibrary;
    // Counts Init calls, so the tests can show that loading an already loaded library does not
    // initialise it again.
    int initCount = 0;
    int finalizeCount = 0;
    // Defines the scripter class for TFoo with an integer-typed FooValue bound to this instance;
    // the tests look for it after loading.
    void Init() override {
        ++initCount;
        Scripter().DefineClass(&rtClass())->DefineMethod("FooValue", 0, tkInteger, nullptr,
                                                         MakeMachineProc<&TFoo::FooValue>(this));
    }
    // Counts Finalize calls, checked after RemoveLibraryInstance.
    void Finalize() override { ++finalizeCount; }
    // The static local runs its initialiser once, defining the base class before registering TFoo,
    // so repeated calls add nothing.
    static void DefineRtClass() {
        static const bool defined = [] {
            TdiRarorezoLibrary::DefineRtClass();
            rt::ClassBuilder<TFoo, TdiRarorezoLibrary>("TFoo", "LibrariesTest");
            return true;
        }();
        (void)defined;
    }

private:
    void FooValue(TdiMachineCall&) {}
};

class ScripterLibrariesTest : public ::testing::Test {
protected:
    // Registration happens once per process even when the suite's setup runs again, for example
    // under repeated test runs.
    static void SetUpTestSuite() {
        StartEngineLibraries();
        static const bool registered = [] {
            RegisterScripterLibrary(LibraryClassOf<TFoo>(), true);
            return true;
        }();
        (void)registered;
    }
    std::unique_ptr<TdiCustomScripter> scripter = TdiCustomScripter::Create();
};

// Collects the LibraryName of each instance in index order.
std::vector<std::string> LibraryNames(const TdiCustomScripter& scripter) {
    std::vector<std::string> names;
    for (int i = 0; i < scripter.LibInstanceCount(); ++i) names.push_back(scripter.LibInstance(i)->LibraryName());
    return names;
}

TEST_F(ScripterLibrariesTest, FreshScripterHasTheStandardLibrariesInOrder) {
    EXPECT_EQ(LibraryNames(*scripter), (std::vector<std::string>{"General", "Math", "StrUtils"}));
    ASSERT_NE(scripter->SystemLibrary(), nullptr);
    EXPECT_EQ(scripter->SystemLibrary()->Name(), "TdiSystemLibrary");
    // Each library is reachable by its name and is a default instance under that name.
    for (const char* name : {"General", "Math", "StrUtils"}) {
        EXPECT_NE(scripter->InternalClass()->MethodByName(name), nullptr) << name;
        EXPECT_GE(scripter->DefaultInstances().IndexOf(name), 0) << name;
    }
}

// The class name loses a leading T in either case, while the system library reports General rather
// than a name taken from its class.
TEST_F(ScripterLibrariesTest, LibraryNameDropsALeadingT) {
    EXPECT_EQ(LibraryClassOf<TFoo>()->LibraryName(), "Foo");
    EXPECT_EQ(LibraryClassOf<TdiSystemLibrary>()->LibraryName(), "General");
    EXPECT_EQ(TdiRarorezoLibrary::DefaultLibraryName("tBar"), "Bar");
    EXPECT_EQ(TdiRarorezoLibrary::DefaultLibraryName("Baz"), "Baz");
}

// Lookup ignores case and returns the instance already created; the count staying at 3 shows no
// new one was added.
TEST_F(ScripterLibrariesTest, LoadLibraryFindsTheSameInstanceInAnyCase) {
    TdiRarorezoLibrary* first = scripter->LoadLibrary(U("GENERAL"), true, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, scripter->LibInstance(0));
    EXPECT_EQ(scripter->LoadLibrary(U("general"), true, false), first);
    EXPECT_EQ(scripter->LibInstanceCount(), 3);
}

// Without the silent flag, an unknown name raises EdiInternalError with that two-line message;
// with it, LoadLibrary returns nullptr.
TEST_F(ScripterLibrariesTest, UnknownLibraryIsAnInternalErrorUnlessSilent) {
    try {
        scripter->LoadLibrary(U("Nope"), true, false);
        FAIL() << "no error";
    } catch (const EdiInternalError& e) {
        EXPECT_EQ(e.Message().ToUtf8(), "INTERNAL ERROR\r\nLibrary 'Nope' not found");
    }
    EXPECT_EQ(scripter->LoadLibrary(U("Nope"), true, true), nullptr);
}

// An explicit library has neither an instance nor a class until it is loaded by name. Loading runs
// Init once and defines the class, and a second load returns the same instance without running
// Init again.
TEST_F(ScripterLibrariesTest, ExplicitLibraryExistsOnlyAfterLoading) {
    EXPECT_EQ(scripter->FindLibraryByClass(LibraryClassOf<TFoo>()), nullptr);
    EXPECT_EQ(scripter->ClassByName("TFoo"), nullptr);
    auto* foo = static_cast<TFoo*>(scripter->LoadLibrary(U("foo"), true, false));
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(foo->initCount, 1);
    EXPECT_EQ(scripter->FindLibraryByClass(LibraryClassOf<TFoo>()), foo);
    TdiClass* fooClass = scripter->ClassByName("TFoo");
    ASSERT_NE(fooClass, nullptr);
    // Members defined during Init carry the library's name as their context.
    ASSERT_NE(fooClass->MethodByName("FooValue"), nullptr);
    EXPECT_EQ(fooClass->MethodByName("FooValue")->LibContext(), "Foo");
    EXPECT_EQ(scripter->LoadLibrary(U("FOO"), false, false), foo);
    EXPECT_EQ(foo->initCount, 1);
}

// RemoveLibraryInstance hands the instance back to the caller, runs Finalize and removes the
// routine and default instance under Foo. Removing it a second time gives nullptr.
TEST_F(ScripterLibrariesTest, RemovedLibraryLeavesItsRoutineAndDefaultInstance) {
    auto* foo = static_cast<TFoo*>(scripter->LoadLibrary(U("Foo"), true, false));
    ASSERT_GE(scripter->DefaultInstances().IndexOf("Foo"), 0);
    std::unique_ptr<TdiRarorezoLibrary> removed = scripter->RemoveLibraryInstance(foo, "Foo");
    ASSERT_EQ(removed.get(), foo);
    EXPECT_EQ(foo->finalizeCount, 1);
    EXPECT_EQ(scripter->FindLibraryByClass(LibraryClassOf<TFoo>()), nullptr);
    EXPECT_EQ(scripter->InternalClass()->MethodByName("Foo"), nullptr);
    EXPECT_LT(scripter->DefaultInstances().IndexOf("Foo"), 0);
    EXPECT_EQ(scripter->RemoveLibraryInstance(foo, "Foo"), nullptr);
}

// A registry created with nullptr has no TdiSystemLibrary class, and removing the class
// SystemLibrary returned from the scripter's classes makes it answer nullptr.
TEST_F(ScripterLibrariesTest, SystemLibraryIsNilWithoutTheSystemLibrary) {
    TdiClasses registry(nullptr);
    EXPECT_EQ(registry.ClassByName("TdiSystemLibrary"), nullptr);
    // A scripter whose system library is gone answers nil.
    scripter->Classes()->Remove(scripter->SystemLibrary());
    EXPECT_EQ(scripter->SystemLibrary(), nullptr);
}

}  // namespace
}  // namespace dral
