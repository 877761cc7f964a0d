// The class registry and its members: replace-versus-append definitions, search orders, hints,
// by-reference marks, result type names, members bound to host values, default instances,
// propagation to descendants, and references that must not outlive what they point at.
#include <gtest/gtest.h>

#include "engine/core/class_registry.h"
#include "engine/core/default_instances.h"
#include "engine/core/engine_errors.h"
#include "engine/core/error_texts.h"
#include "engine/core/object_handles.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/value_type.h"
#include "platform/rt/well_known.h"
#include "tests/fixtures/engine_support.h"

namespace dral {
namespace {

// A host class and its descendant, registered once in RegisterHostClasses; the tests use the pair
// for ancestor links, propagation to descendants and default-instance lookup.
class TFoo : public rt::Object {
    DRAL_RT_CLASS(TFoo)
};
class TBar : public TFoo {
    DRAL_RT_CLASS(TBar)
};
// TLetters gives constants 0..2; TTruth registers its middle value under the text "true", which
// AddEnumeration leaves out.
enum class TLetters { a, b, c };
enum class TTruth { no, True, yes };

// The function-local static runs its initializer only on the first call, so the calls from SetUp
// and from ResultTypeNames register the types once per process.
void RegisterHostClasses() {
    static const bool done = [] {
        rt::ClassBuilder<TFoo>("TFoo", "URegistryTest");
        rt::ClassBuilder<TBar, TFoo>("TBar", "URegistryTest");
        rt::registerEnum<TLetters>("TLetters", "URegistryTest", {"a", "b", "c"});
        rt::registerEnum<TTruth>("TTruth", "URegistryTest", {"no", "true", "yes"});
        return true;
    }();
    (void)done;
}

// Two distinct handlers, so a test can tell which routine a member ended up with; kA and kB wrap
// them as machine procs.
void HandlerA(TdiMachineCall&) {}
void HandlerB(TdiMachineCall&) {}
const TMachineProc kA = MakeMachineProc<&HandlerA>();
const TMachineProc kB = MakeMachineProc<&HandlerB>();

class ClassRegistryTest : public ::testing::Test {
protected:
    // Each test gets a fresh registry whose only class, TTest, sits at index 0.
    void SetUp() override {
        RegisterHostClasses();
        cls = classes.Add();
        cls->SetName("TTest");
    }

    TdiClasses classes{nullptr};
    TdiClass* cls = nullptr;
};

TEST_F(ClassRegistryTest, DefineMethodReplacesInPlaceWhileDefineNewMethodAppends) {
    cls->DefineMethod("Other", 0, tkNone, nullptr, kA);
    TdiMethod* first = cls->DefineMethod("Foo", 1, tkInteger, nullptr, kA);
    TdiMethod* second = cls->DefineMethod("FOO", 3, tkFloat, nullptr, kB);
    // Other is at index 0 and Foo at 1; redefining as FOO with 3 arguments and kB overwrites that
    // entry, spelling of the name included.
    EXPECT_EQ(first, second);
    EXPECT_EQ(cls->Methods().Count(), 2);
    EXPECT_EQ(second->Index(), 1) << "the replaced method keeps its place";
    EXPECT_EQ(second->Name(), "FOO");
    EXPECT_EQ(second->ArgCount(), 3);
    EXPECT_EQ(second->ArgDefs().Count(), 3);
    EXPECT_EQ(MachineProcOf(second->Proc()), kB);
    EXPECT_EQ(cls->MethodByName("foo"), second);

    TdiMethod* older = cls->DefineNewMethod("Bar", 0, tkNone, nullptr, kA);
    TdiMethod* newer = cls->DefineNewMethod("bar", 1, tkNone, nullptr, kB, true);
    EXPECT_NE(older, newer);
    EXPECT_EQ(cls->Methods().Count(), 4);
    EXPECT_EQ(cls->MethodByName("BAR"), newer) << "members are found newest first";
    // IndexOf also searches from the newest entry: with Other, FOO, Bar, bar, "Bar" matches bar at
    // 3, not Bar at 2.
    EXPECT_EQ(cls->Methods().IndexOf("Bar"), 3);
    EXPECT_EQ(cls->ClassMethodByName("bar"), newer);
    // A newer plain method named bar is appended; ClassMethodByName skips it and still returns the
    // one defined with the trailing true.
    cls->DefineNewMethod("bar", 0, tkNone, nullptr, kA);
    EXPECT_EQ(cls->ClassMethodByName("bar"), newer) << "only class methods count";
    EXPECT_EQ(cls->MethodByName("missing"), nullptr);
    // A name with non-ASCII bytes in place of its last letter finds nothing.
    EXPECT_EQ(cls->MethodByName("fo\xC3\xB6"), nullptr);
}

// Hints are split on ';', each item trimmed and giving a name, an optional ': type' and an
// optional '= default'; the argument count, not the hint, fixes how many definitions exist.
TEST_F(ClassRegistryTest, ParameterHintsFillNamesTypesAndDefaults) {
    struct Row {
        const char* name;
        int argCount;
        const char* hints;
        std::vector<std::array<const char*, 3>> expected;
    };
    // Row one traced: " a; b: Integer = 5; c = x " gives a with nothing else, b typed Integer with
    // default 5, and c untyped with default x.
    const Row rows[] = {
        {"three items", 3, " a; b: Integer = 5; c = x ",
         {{"a", "", ""}, {"b", "Integer", "5"}, {"c", "", "x"}}},
        {"items beyond the count are ignored", 2, "a; b: Integer = 5; c = x", {{"a", "", ""}, {"b", "Integer", "5"}}},
        {"fewer items than arguments", 3, "AText: string", {{"AText", "string", ""}, {"", "", ""}, {"", "", ""}}},
        {"empty text", 2, "", {{"", "", ""}, {"", "", ""}}},
    };
    for (const Row& row : rows) {
        TdiMethod* method = cls->DefineMethod(row.name, row.argCount, tkNone, nullptr, kA, false, 0, row.hints);
        ASSERT_EQ(method->ArgDefs().Count(), row.argCount) << row.name;
        for (int i = 0; i < row.argCount; ++i) {
            const TdiDataDef* def = method->ArgDefs().GetItem(i);
            EXPECT_EQ(def->Name(), row.expected[i][0]) << row.name << " #" << i;
            EXPECT_EQ(def->DataTypeName(), row.expected[i][1]) << row.name << " #" << i;
            EXPECT_EQ(def->DefaultValueText(), row.expected[i][2]) << row.name << " #" << i;
        }
    }

    TdiMethod* method = cls->DefineMethod("Resized", 3, tkNone, nullptr, kA, false, 0, "a; b; c");
    method->UpdateParameterHints("");
    EXPECT_EQ(method->ArgDefs().GetItem(2)->Name(), "c") << "an empty hint leaves the definitions";
    // Redefining with another count cuts or pads at the end: 3 to 2 keeps a and b, and 2 to 4
    // keeps them and adds two unnamed definitions.
    cls->DefineMethod("Resized", 2, tkNone, nullptr, kA);
    ASSERT_EQ(method->ArgDefs().Count(), 2);
    EXPECT_EQ(method->ArgDefs().GetItem(1)->Name(), "b") << "cut from the end, the rest kept";
    cls->DefineMethod("Resized", 4, tkNone, nullptr, kA);
    ASSERT_EQ(method->ArgDefs().Count(), 4);
    EXPECT_EQ(method->ArgDefs().GetItem(0)->Name(), "a");
    EXPECT_EQ(method->ArgDefs().GetItem(3)->Name(), "");
}

TEST_F(ClassRegistryTest, SetVarArgsMarksModifiersAndMask) {
    TdiMethod* method = cls->DefineMethod("Swap", 3, tkNone, nullptr, kA);
    // Listed indexes become var and set their bits in the mask: {0, 2} gives 1 + 4 = 5.
    method->SetVarArgs({0, 2});
    EXPECT_EQ(method->ByRefArgMask(), 5);
    EXPECT_TRUE(method->IsByRefArg(0));
    EXPECT_FALSE(method->IsByRefArg(1));
    EXPECT_TRUE(method->IsByRefArg(2));
    EXPECT_FALSE(method->IsByRefArg(3)) << "no fourth definition";
    EXPECT_EQ(method->ArgDefs().GetItem(2)->Modifier(), moVar);
    // The mask is rebuilt from this call alone ({1} gives 2), while IsByRefArg follows the
    // modifiers, so definition 0 still reads as by-reference.
    method->SetVarArgs({1});
    EXPECT_EQ(method->ByRefArgMask(), 2);
    EXPECT_TRUE(method->IsByRefArg(0)) << "definitions not listed keep their modifier";
}

TEST_F(ClassRegistryTest, ResultTypeNames) {
    // A no-op here, since SetUp has already registered the types.
    RegisterHostClasses();
    struct Row {
        const char* name;
        TdiTypeKind kind;
        const rt::Type* resultType;
        const char* resultClassName;
        const char* expected;
    };
    // Integer kinds name Integer, the float kind Double, and every string kind string; variants,
    // procedures and classes without a name give empty text, and a set result type wins over the
    // class name.
    const Row rows[] = {
        {"integer", tkInteger, nullptr, "", "Integer"},
        {"int64", tkInt64, nullptr, "", "Integer"},
        {"float", tkFloat, nullptr, "", "Double"},
        {"string", tkString, nullptr, "", "string"},
        {"long string", tkLString, nullptr, "", "string"},
        {"wide string", tkWString, nullptr, "", "string"},
        {"unicode string", tkUString, nullptr, "", "string"},
        {"class without type or name", tkClass, nullptr, "", ""},
        {"variant", tkVariant, nullptr, "", ""},
        {"procedure", tkNone, nullptr, "", ""},
        {"class name", tkClass, nullptr, "TRegExMatch", "TRegExMatch"},
        {"result type first", tkInteger, &rt::typeOf<TLetters>(), "Ignored", "TLetters"},
    };
    for (const Row& row : rows) {
        TdiMethod* method = cls->DefineMethod(row.name, 0, row.kind, nullptr, kA);
        method->SetResultType(row.resultType);
        method->SetResultClassName(row.resultClassName);
        EXPECT_EQ(method->GetResultTypeName(), row.expected) << row.name;
    }
}

TEST_F(ClassRegistryTest, EnumerationsBecomeConstants) {
    // Each value becomes a read-only variant constant holding its ordinal: a is 0, b 1, c 2.
    cls->AddEnumeration(&rt::typeOf<TLetters>());
    const char* names[] = {"a", "b", "c"};
    for (int i = 0; i < 3; ++i) {
        TdiProperty* constant = cls->PropertyByName(names[i]);
        ASSERT_NE(constant, nullptr) << names[i];
        EXPECT_EQ(constant->DataType(), tkVariant);
        EXPECT_FALSE(constant->Writeable());
        EXPECT_EQ(constant->ReadBoundValue().Kind(), varInteger);
        EXPECT_EQ(VarToInteger(constant->ReadBoundValue()), i);
    }
    const int before = cls->Properties().Count();
    cls->AddEnumeration(&rt::typeOf<bool>());
    EXPECT_EQ(cls->Properties().Count(), before) << "Boolean adds nothing";
    // Only "true" is skipped; "yes" keeps its ordinal 2, not 1.
    cls->AddEnumeration(&rt::typeOf<TTruth>());
    EXPECT_EQ(cls->PropertyByName("true"), nullptr);
    EXPECT_EQ(VarToInteger(cls->PropertyByName("yes")->ReadBoundValue()), 2);

    // A null type and a non-enumeration type both raise the same internal error, its header
    // followed by the specific text.
    const std::string expected =
        std::string(error_text::InternalErrorHeader) + error_text::InvalidTypeInfoAddEnumeration;
    EXPECT_EQ(MessageOf([&] { cls->AddEnumeration(nullptr); }), expected);
    EXPECT_EQ(MessageOf([&] { cls->AddEnumeration(&rt::typeOf<std::int32_t>()); }), expected);
}

TEST_F(ClassRegistryTest, ConstantsAndHostVariables) {
    cls->AddConstant("Answer", IntToScriptValue(1));
    // Same name, case aside: the string constant replaces the integer one rather than adding a
    // second property.
    cls->AddConstant("ANSWER", StringToScriptValue(u"two"));
    EXPECT_EQ(cls->Properties().Count(), 1);
    EXPECT_EQ(cls->PropertyByName("answer")->ReadBoundValue().TextView(), u"two");
    EXPECT_EQ(cls->PropertyByName("answer")->Value().TextView(), u"two");

    std::int32_t counter = 7;
    // Binds to the variable's storage: reads see its current value and writes convert into its
    // type.
    cls->AddVariable("Counter", counter);
    TdiProperty* bound = cls->PropertyByName("Counter");
    EXPECT_EQ(bound->DataType(), tkVariant);
    EXPECT_TRUE(bound->Writeable());
    EXPECT_EQ(VarToInteger(bound->ReadBoundValue()), 7);
    counter = 8;
    EXPECT_EQ(VarToInteger(bound->ReadBoundValue()), 8) << "a read sees the host's value of the moment";
    // Rounds to nearest with ties to even: 2.5 becomes 2 and 3.7 becomes 4.
    bound->WriteBoundValue(DoubleToScriptValue(2.5));
    EXPECT_EQ(counter, 2) << "stored as the 32-bit integer conversion";
    bound->WriteBoundValue(DoubleToScriptValue(3.7));
    EXPECT_EQ(counter, 4);

    bool flag = false;
    float single = 0;
    TShortString shortText;
    cls->AddVariable("Flag", flag);
    cls->AddVariable("Single", single);
    cls->AddVariable("Short", shortText);
    // Any non-zero integer stored in a bool gives true, and it reads back as a Boolean; the
    // 300-character text is cut to 255.
    cls->PropertyByName("Flag")->WriteBoundValue(IntToScriptValue(5));
    EXPECT_TRUE(flag);
    EXPECT_EQ(cls->PropertyByName("Flag")->ReadBoundValue().Kind(), varBoolean);
    cls->PropertyByName("Single")->WriteBoundValue(DoubleToScriptValue(1.5));
    EXPECT_EQ(single, 1.5f);
    cls->PropertyByName("Short")->WriteBoundValue(StringToScriptValue(UString(300, u'x')));
    EXPECT_EQ(shortText.Length, 255) << "a counted one-byte string holds at most 255 characters";
}

// A property needs a getter or a setter; with neither, both define calls return nil and add
// nothing. DefineProp then replaces in place while DefineNewProp adds a second entry.
TEST_F(ClassRegistryTest, DefinePropWithNothingToDefineReturnsNil) {
    EXPECT_EQ(cls->DefineProp("Empty", tkVariant, {}, {}), nullptr);
    EXPECT_EQ(cls->DefineNewProp("Empty", tkVariant, {}, {}), nullptr);
    EXPECT_EQ(cls->Properties().Count(), 0);
    TdiProperty* p = cls->DefineProp("Read", tkVariant, kA, {});
    ASSERT_NE(p, nullptr) << "a routine without target still counts as a getter";
    EXPECT_FALSE(p->Writeable());
    EXPECT_EQ(cls->DefineProp("READ", tkInteger, kA, kB), p);
    EXPECT_TRUE(p->Writeable());
    EXPECT_NE(cls->DefineNewProp("Read", tkInteger, kA, kB), p);
    EXPECT_EQ(cls->Properties().Count(), 2);
}

// The class of TFoo, expected as the property class of the object shorthands.
const rt::ClassType* Foo() { return &rt::classOf<TFoo>(); }

// The typed shorthands register a property of their kind (Booleans as integers), with the class
// of an object property, and replace a property of the same name in place.
struct TypedPropertyCase {
    const char* name;
    // Calls one shorthand on the class, passing the bool as its class-property flag.
    void (*add)(TdiClass& cls, const std::string& name, bool isClassProp);
    TdiTypeKind kind;
    // Whether the shorthand takes a class, which PropertyClass must then report.
    bool withClass;
};
// Names the case in gtest's failure output instead of printing the struct's bytes.
void PrintTo(const TypedPropertyCase& c, std::ostream* os) { *os << c.name; }

class TypedPropertyTest : public ClassRegistryTest, public ::testing::WithParamInterface<TypedPropertyCase> {};

TEST_P(TypedPropertyTest, RegistersItsKindAndReplacesInPlace) {
    const TypedPropertyCase& row = GetParam();
    // Size without, then SIZE with the class-property flag: the second call replaces the first in
    // place, so one property remains and carries the second flag.
    row.add(*cls, "Size", false);
    row.add(*cls, "SIZE", true);
    ASSERT_EQ(cls->Properties().Count(), 1);
    const TdiProperty* property = cls->PropertyByName("Size");
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(property->DataType(), row.kind);
    EXPECT_EQ(property->PropertyClass(), row.withClass ? Foo() : nullptr);
    EXPECT_TRUE(property->IsClassProp());
    // The Add shorthands take generic procs and the Define ones machine procs; either way the
    // stored getter equals GenericProc(kA).
    EXPECT_EQ(property->Getter(), GenericProc(kA));
    EXPECT_EQ(property->Setter(), GenericProc(kB));
}

// kA and kB are defined earlier in the file, and namespace-scope variables of one file are
// initialized in order, so these wrap initialized values.
const TGenericProc kGenericA = GenericProc(kA);
const TGenericProc kGenericB = GenericProc(kB);

// The last lambda gives the parameter part of each test name, such as AddInteger.
INSTANTIATE_TEST_SUITE_P(
    Shorthands, TypedPropertyTest,
    ::testing::Values(
        TypedPropertyCase{"AddInteger", [](TdiClass& c, const std::string& n, bool k) { c.AddIntegerProp(n, kGenericA, kGenericB, k); }, tkInteger, false},
        TypedPropertyCase{"AddString", [](TdiClass& c, const std::string& n, bool k) { c.AddStringProp(n, kGenericA, kGenericB, k); }, tkLString, false},
        TypedPropertyCase{"AddBoolean", [](TdiClass& c, const std::string& n, bool k) { c.AddBooleanProp(n, kGenericA, kGenericB, k); }, tkInteger, false},
        TypedPropertyCase{"AddFloat", [](TdiClass& c, const std::string& n, bool k) { c.AddFloatProp(n, kGenericA, kGenericB, k); }, tkFloat, false},
        TypedPropertyCase{"AddVariant", [](TdiClass& c, const std::string& n, bool k) { c.AddVariantProp(n, kGenericA, kGenericB, k); }, tkVariant, false},
        TypedPropertyCase{"AddObject", [](TdiClass& c, const std::string& n, bool k) { c.AddObjectProp(n, kGenericA, kGenericB, Foo(), k); }, tkClass, true},
        TypedPropertyCase{"DefineInteger", [](TdiClass& c, const std::string& n, bool k) { c.DefineIntegerProp(n, kA, kB, k); }, tkInteger, false},
        TypedPropertyCase{"DefineString", [](TdiClass& c, const std::string& n, bool k) { c.DefineStringProp(n, kA, kB, k); }, tkLString, false},
        TypedPropertyCase{"DefineBoolean", [](TdiClass& c, const std::string& n, bool k) { c.DefineBooleanProp(n, kA, kB, k); }, tkInteger, false},
        TypedPropertyCase{"DefineFloat", [](TdiClass& c, const std::string& n, bool k) { c.DefineFloatProp(n, kA, kB, k); }, tkFloat, false},
        TypedPropertyCase{"DefineVariant", [](TdiClass& c, const std::string& n, bool k) { c.DefineVariantProp(n, kA, kB, k); }, tkVariant, false},
        TypedPropertyCase{"DefineObject", [](TdiClass& c, const std::string& n, bool k) { c.DefineObjectProp(n, kA, kB, Foo(), k); }, tkClass, true}),
    [](const ::testing::TestParamInfo<TypedPropertyCase>& info) { return std::string(info.param.name); });

TEST_F(ClassRegistryTest, DefaultInstances) {
    TdiObjects objects(&classes);
    // A nil instance is refused with a definition error and nothing is added.
    EXPECT_EQ(MessageOf([&] { objects.Add(nullptr, "X"); }),
              std::string(error_text::DefinitionErrorHeader) + error_text::InvalidDefaultInstance);
    EXPECT_EQ(objects.Count(), 0);

    TFoo foo;
    TBar bar;
    TBar other;
    // Without a name, an entry takes the class name of its instance.
    TdiObject* first = objects.Add(&foo);
    EXPECT_EQ(first->Name(), "TFoo");
    ASSERT_NE(first->diClass(), nullptr);
    EXPECT_EQ(first->diClass()->Name(), "TFoo") << "the class is loaded on demand";
    TdiObject* named = objects.Add(&bar, "Shared");
    EXPECT_EQ(objects.Add(&other, "SHARED"), named) << "the first registration of a name stays";
    EXPECT_EQ(named->Instance(), &bar);

    classes.ClassByName("TFoo")->DefineMethod("Show", 0, tkNone, nullptr, kA);
    classes.ClassByName("TBar")->DefineMethod("Show", 0, tkNone, nullptr, kB);
    TdiMethod* method = nullptr;
    // TFoo at entry 0 and TBar at entry 1 both have Show; the search runs from the last entry, so
    // index 1 and TBar's method come back.
    EXPECT_EQ(objects.FindInstanceByMethodName("show", method), 1) << "the later instance wins";
    EXPECT_EQ(method, classes.ClassByName("TBar")->MethodByName("Show"));
    TdiProperty* property = nullptr;
    // A miss returns -1 and sets the out parameter to nil.
    EXPECT_EQ(objects.FindInstanceByPropertyName("none", property), -1);
    EXPECT_EQ(property, nullptr);
    EXPECT_EQ(objects.FindInstanceByClassName("tfoo"), first);

    TdiClass unregistered(nullptr);
    unregistered.SetName("TNowhere");
    // A class absent from the registry throws and leaves the entry with no class at all, not its
    // previous one.
    EXPECT_EQ(MessageOf([&] { first->SetdiClass(&unregistered); }),
              std::string(error_text::DefinitionErrorHeader) + "Undefined default instance class 'TNowhere'");
    EXPECT_EQ(first->diClass(), nullptr);
}

TEST_F(ClassRegistryTest, HostClassesAliasesAndPropagation) {
    // Creates the host class TFoo and an alias class Foo with TFoo as its ancestor; registering
    // the alias again, case aside, returns the same object.
    TdiClass* alias = classes.AddClassByRTTI(&rt::classOf<TFoo>(), "Foo");
    TdiClass* foo = classes.ClassByName("TFoo");
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(classes.ClassByName("FOO"), alias);
    EXPECT_EQ(alias->Ancestor(), foo);
    // Finds TFoo by name, case aside, but not TBar.
    EXPECT_EQ(alias->CastFromString("tfoo"), foo);
    EXPECT_EQ(alias->CastFromString("TBar"), nullptr);
    EXPECT_EQ(classes.AddClassByRTTI(&rt::classOf<TFoo>(), "foo"), alias) << "registered once";

    TdiClass* bar = classes.AddClassByRTTI(&rt::classOf<TBar>(), "");
    EXPECT_EQ(bar->Ancestor(), foo);
    EXPECT_EQ(classes.IndexOf("TTest"), 0) << "classes are found first-first";

    // TBar defines Own before TFoo does; TFoo's Shared reaches TBar and the alias, while TBar's
    // Own keeps kB.
    bar->DefineMethod("Own", 1, tkNone, nullptr, kB);
    foo->DefineMethod("Shared", 0, tkInteger, nullptr, kA);
    foo->DefineMethod("Own", 0, tkNone, nullptr, kA);
    ASSERT_NE(bar->MethodByName("Shared"), nullptr) << "passed on to a descendant that lacks it";
    ASSERT_NE(alias->MethodByName("Shared"), nullptr);
    EXPECT_EQ(MachineProcOf(bar->MethodByName("Own")->Proc()), kB) << "the descendant's own method stays";
    cls->DefineMethod("Local", 0, tkNone, nullptr, kA);
    TdiClass* below = classes.Add();
    below->SetName("TBelow");
    // Inherits copies TTest's members at that moment; TTest has no host class, so Later, defined
    // afterwards, does not reach TBelow.
    below->Inherits("TTest");
    EXPECT_NE(below->MethodByName("Local"), nullptr) << "copied when linked";
    cls->DefineMethod("Later", 0, tkNone, nullptr, kA);
    EXPECT_EQ(below->MethodByName("Later"), nullptr) << "a class without host class passes nothing on";

    foo->AddConstant("Limit", IntToScriptValue(3));
    // Constants pass on like methods: TBar reads TFoo's Limit of 3.
    EXPECT_EQ(VarToInteger(bar->PropertyByName("Limit")->ReadBoundValue()), 3);
}

TEST_F(ClassRegistryTest, NothingDanglesWhenMembersOrEntriesGo) {
    TdiProperty* items = cls->DefineProp("Items", tkInteger, kA, kB, nullptr, false, 1);
    cls->SetDefaultProperty(items);
    EXPECT_EQ(cls->DefaultProperty(), items);
    // Removing an unknown name does nothing.
    cls->RemoveProperty("nothing");
    EXPECT_EQ(cls->Properties().Count(), 1);
    cls->RemoveProperty("ITEMS");
    EXPECT_EQ(cls->DefaultProperty(), nullptr) << "the default property went with its property";
    cls->SetDefaultProperty(cls->DefineProp("Items", tkInteger, kA, kB, nullptr, false, 1));
    // ClearMembers also clears the default property.
    cls->ClearMembers();
    EXPECT_EQ(cls->DefaultProperty(), nullptr);

    TdiClass* foo = classes.AddClassByRTTI(&rt::classOf<TFoo>(), "");
    TdiClass* bar = classes.AddClassByRTTI(&rt::classOf<TBar>(), "");
    foo->AddConstant("Limit", IntToScriptValue(3));
    // TBar's copy of Limit survives, and its getter target is the copy itself.
    foo->RemoveProperty("Limit");
    ASSERT_NE(bar->PropertyByName("Limit"), nullptr) << "descendants keep their copies";
    EXPECT_EQ(bar->PropertyByName("Limit")->Getter().target, bar->PropertyByName("Limit"))
        << "the copy answers through itself, not through the freed property";

    TdiProperty* member = cls->DefineProp("Child", tkClass, kA, {}, &rt::classOf<TBar>());
    TdiClass* resolved = nullptr;
    // Resolves the registry class of TBar and caches it as VirtualClass.
    member->UpdateObjectInfo(resolved);
    EXPECT_EQ(resolved, bar);
    EXPECT_EQ(member->VirtualClass(), bar);
    TdiObjects objects(&classes);
    TBar instance;
    TdiObject* entry = objects.Add(&instance);
    EXPECT_EQ(entry->diClass(), bar);
    const rt::Handle barHandle = bar->handle();

    // Retires TBar: its members are cleared and it leaves the registry, the name index and TFoo's
    // descendants, but its handle still resolves until Clear.
    classes.Remove(bar);
    EXPECT_TRUE(bar->IsRetired()) << "kept for raw holders such as compiled code";
    EXPECT_EQ(bar->Methods().Count() + bar->Properties().Count(), 0);
    EXPECT_EQ(rt::ObjectTable::resolve(barHandle), bar);
    EXPECT_EQ(member->VirtualClass(), nullptr) << "the cached value class of a freed entry reads as nil";
    EXPECT_EQ(entry->diClass(), nullptr);
    EXPECT_EQ(foo->Descendants().size(), 0u);
    EXPECT_EQ(classes.ClassByName("TBar"), nullptr);
    EXPECT_EQ(classes.IndexOf("TFoo"), 1) << "the name index follows the shifted entries";

    // Resolving after the removal creates a new implicit class named TBar, tagged with the member
    // name Child and counted as one implicit class.
    member->UpdateObjectInfo(resolved);
    ASSERT_NE(resolved, nullptr) << "resolved again: loaded on demand";
    EXPECT_EQ(resolved->Name(), "TBar");
    EXPECT_TRUE(resolved->IsImplicit());
    EXPECT_EQ(resolved->ImplicitClassRef()->ElementName, "Child");
    EXPECT_EQ(classes.GetImplicitCount(), 1);
    // Clear frees the retired TBar as well, so its handle no longer resolves.
    classes.Clear();
    EXPECT_EQ(rt::ObjectTable::resolve(barHandle), nullptr) << "freed with the registry";
}

// ScriptValue is the host Variant type and maps to tkVariant; a copied rt::Value keeps the held
// text, and a class-reference kind maps to no script kind.
TEST(ScriptValueType, IsTheVariantTypeOfHostMembers) {
    const rt::Type& variant = rt::typeOf<ScriptValue>();
    EXPECT_EQ(variant.kind(), rt::Kind::Variant);
    EXPECT_EQ(MapTdiTypeKind(variant.kind()), tkVariant);
    EXPECT_EQ(variant.qualifiedName(), "System.Variant");
    rt::Value held = rt::Value::of(StringToScriptValue(u"kept"));
    rt::Value copy = held;
    EXPECT_EQ(copy.get<ScriptValue>().TextView(), u"kept");
    EXPECT_EQ(rt::typeOf<UString>().name(), "string");
    EXPECT_EQ(MapTdiTypeKind(rt::Kind::ClassRef), tkNone);
}

TEST_F(ClassRegistryTest, HostObjectsTravelAsHandles) {
    auto object = std::make_unique<TFoo>();
    // Stores a handle, not the raw pointer, so after the object is freed the same value reads as
    // nil.
    cls->AddObject("Host", object.get());
    TdiProperty* property = cls->PropertyByName("host");
    EXPECT_EQ(property->DataType(), tkClass);
    EXPECT_EQ(property->PropertyClass(), &rt::classOf<TFoo>());
    const ScriptValue handle = property->ReadBoundValue();
    EXPECT_EQ(VarToObject(handle), object.get());
    object.reset();
    EXPECT_EQ(VarToObject(handle), nullptr) << "a freed host object reads as nil";
}

}  // namespace
}  // namespace dral
