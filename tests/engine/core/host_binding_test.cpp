// Host classes and records defined from their type descriptors and called the way compiled code
// calls them: hand-built instruction lists whose host calls carry the registry members'
// callbacks (the generic procedures).
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "code_assembler.h"
#include "engine/core/class_registry.h"
#include "engine/core/error_texts.h"
#include "engine/core/host_binding.h"
#include "engine/core/object_handles.h"
#include "engine/core/scripter_errors.h"
#include "engine/core/value_constants.h"
#include "engine/core/value_construction.h"
#include "engine/core/value_conversions.h"
#include "engine/core/virtual_machine.h"
#include "platform/rt/builder.h"
#include "tests/fixtures/engine_support.h"
#include "tests/fixtures/table_rows.h"

namespace dral {
namespace {

using testing::CodeAssembler;
using testing::U;

// TSpot is registered as a record, not a class. It has two Sum overloads and a mutating Scale,
// which let the tests show which overload record binding keeps.
struct TSpot {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Sum() const { return X + Y; }
    std::int32_t Sum(std::int32_t extra) const { return X + Y + extra; }
    void Scale(std::int32_t k) {
        X *= k;
        Y *= k;
    }
};

// TBase supplies the Tag field, so the tests can check that an inherited field reaches TSample's
// definition.
class TBase : public rt::Object {
    DRAL_RT_CLASS(TBase)
public:
    std::int32_t Tag = 0;
};

// TSample's members cover each binding case the tests use. These are overloads, a by-reference
// argument, a Boolean, a procedure with no result, an indexed property, a setter-only property, a
// record result, a constructor and a private member.
class TSample : public TBase {
    DRAL_RT_CLASS(TSample)
public:
    std::int32_t Count = 7;
    std::int32_t touched = 0;
    bool lastFlag = false;
    UString items[3] = {UString(u"a"), UString(u"b"), UString(u"c")};

    std::int32_t Measure(UString s) { return static_cast<std::int32_t>(s.Length()); }
    std::int32_t Measure(UString s, std::int32_t k) { return static_cast<std::int32_t>(s.Length()) * k; }
    void Twice(std::int32_t& v) { v *= 2; }
    bool Flag(bool b) {
        lastFlag = b;
        return b;
    }
    void Touch() { ++touched; }
    UString Item(std::int32_t i) const { return items[i]; }
    void SetItem(std::int32_t i, UString v) { items[i] = std::move(v); }
    // Setter only, so its property is defined with empty getter code.
    void SetOnlyWritten(std::int32_t, UString) {}
    TSpot Origin() const { return {1, 2}; }
    std::int32_t Private() const { return 1; }
};

// TPublished has three members under Published visibility and Ratio under Public. This lets a
// published-only definition be checked to skip Ratio.
class TPublished : public rt::Object {
    DRAL_RT_CLASS(TPublished)
public:
    UString Caption;
    bool Visible = false;
    std::int32_t Width = 3;
    double Ratio = 0.5;
};

// TOtherHost has a Count field but no Items or Caption, so handles to it exercise the
// member-not-found paths.
class TOtherHost : public rt::Object {
    DRAL_RT_CLASS(TOtherHost)
public:
    std::int32_t Count = 1;
};

void RegisterSampleTypes() {
    // The static local runs the registration once per process, although every test's SetUp calls
    // RegisterSampleTypes.
    static const bool done = [] {
        rt::RecordBuilder<TSpot>("TSpot", "UBindingTest")
            .field("X", &TSpot::X)
            .field("Y", &TSpot::Y)
            .method("Sum", rt::overload<std::int32_t() const>(&TSpot::Sum))
            .method("Sum", rt::overload<std::int32_t(std::int32_t) const>(&TSpot::Sum), {"Extra"})
            .method("Scale", &TSpot::Scale, {"K"});
        rt::ClassBuilder<TBase>("TBase", "UBindingTest").field("Tag", &TBase::Tag);
        rt::ClassBuilder<TSample, TBase>("TSample", "UBindingTest")
            .field("Count", &TSample::Count)
            .method("Measure", rt::overload<std::int32_t(UString)>(&TSample::Measure), {"S"})
            .method("Measure", rt::overload<std::int32_t(UString, std::int32_t)>(&TSample::Measure), {"S", "K"})
            .method("Twice", &TSample::Twice, {"V"})
            .method("Flag", &TSample::Flag, {"B"})
            .method("Touch", &TSample::Touch)
            .property("Items", &TSample::Item, &TSample::SetItem)
            .property("OnlyWritten", nullptr, &TSample::SetOnlyWritten)
            .method("Origin", &TSample::Origin)
            .constructor<>("Create")
            .visibility(rt::Visibility::Private)
            .method("Private", &TSample::Private);
        rt::ClassBuilder<TOtherHost>("TOtherHost", "UBindingTest").field("Count", &TOtherHost::Count);
        rt::ClassBuilder<TPublished>("TPublished", "UBindingTest")
            .visibility(rt::Visibility::Published)
            .property("Width", &TPublished::Width)
            .property("Caption", &TPublished::Caption)
            .property("Visible", &TPublished::Visible)
            .visibility(rt::Visibility::Public)
            .property("Ratio", &TPublished::Ratio);
        return true;
    }();
    (void)done;
}

// Each test gets fresh class lists, binding, code, assembler and machine. SetUp first emits the
// global prepare step and an empty Main routine, and every test adds its routines and then calls
// a.Finish() before running any.
class HostBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterSampleTypes();
        // Defining TSample also defines its ancestors, so TBase and TObject exist after this call.
        sample = binding.DefineClassByRTTI(&rt::classOf<TSample>());
        code.SetClasses(&classes);
        a.Op(inGlobalPrepare, 0);
        a.Prepare("Main", 0);
        a.Op(inRet);
    }

    // These helpers turn a registered member's generic proc back into the machine proc that
    // host-call instructions carry.
    TMachineProc MethodProc(TdiClass& cls, const char* name) { return MachineProcOf(cls.MethodByName(name)->Proc()); }
    TMachineProc Getter(TdiClass& cls, const char* name) { return MachineProcOf(cls.PropertyByName(name)->Getter()); }
    TMachineProc Setter(TdiClass& cls, const char* name) { return MachineProcOf(cls.PropertyByName(name)->Setter()); }

    // Routine `routine(object)`: pushes the object and what `pushArgs` pushes, calls the member,
    // and returns the call's output slot (which holds "untouched" when nothing was written).
    void EmitCall(std::string_view routine, TMachineProc proc, std::uint8_t argCount, std::string_view member,
                  const std::function<void()>& pushArgs = {}, bool isMethod = true, std::int32_t indexes = 0) {
        // Operand -1 of inPushVar reads the value handed to ExecuteSubroutine, so the object comes
        // first on the stack.
        a.Prepare(routine, 1);
        a.Op(inPushVar, -1);
        if (pushArgs) pushArgs();
        // The literal "untouched" is pushed and dropped before the call. A member that writes no
        // result leaves that text as the routine's output.
        a.Str("untouched");
        a.Op(inDrop, 1);
        // vSmallInt is 1 for a method call and 0 for a property access. indexes counts the index
        // arguments that follow the object.
        a.Host(proc, argCount, indexes, member).vSmallInt = isMethod ? 1 : 0;
        a.Op(inPushOutput, 0);
        a.Op(inRet);
    }

    ScriptValue Run(std::string_view routine, const ScriptValue& object) {
        return machine.ExecuteSubroutine(U(routine), object);
    }
    static ScriptValue Handle(const rt::Object& object) { return ObjectToVar(&object); }

    // Members are built in declaration order, so classes must come before binding, and code before
    // the assembler and machine that take it.
    TdiClasses classes{nullptr};
    TdiHostBinding binding{classes};
    TdiClass* sample = nullptr;
    ScriptCode code;
    CodeAssembler a{code};
    TdiVirtualMachine machine{code};
};

TEST_F(HostBindingTest, DefinitionTakesVisibleMembersAncestorsFirst) {
    TdiClass* base = classes.ClassByName("TBase");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(sample->Ancestor(), base);
    EXPECT_NE(classes.ClassByName("TObject"), nullptr);
    EXPECT_NE(sample->PropertyByName("Tag"), nullptr) << "inherited field copied from the ancestor";
    EXPECT_NE(sample->MethodByName("Free"), nullptr) << "the root's Free reaches every class";
    EXPECT_EQ(sample->MethodByName("Private"), nullptr) << "private members are filtered out";
    TdiMethod* measure = sample->MethodByName("Measure");
    ASSERT_NE(measure, nullptr);
    // Of the two Measure overloads the class keeps the two-argument one.
    EXPECT_EQ(measure->ArgCount(), 2) << "of several overloads the last declared is registered";
    EXPECT_EQ(measure->ResultDataType(), tkInteger);
    EXPECT_TRUE(sample->MethodByName("Twice")->IsByRefArg(0));
    EXPECT_EQ(sample->MethodByName("Twice")->ArgDefs().GetItem(0)->Name(), "V");
    TdiMethod* create = sample->MethodByName("Create");
    // A constructor is a class method whose result is the class itself.
    EXPECT_TRUE(create->IsClassMethod());
    EXPECT_EQ(create->ResultDataType(), tkClass);
    EXPECT_EQ(create->ResultClass(), &rt::classOf<TSample>());
    EXPECT_EQ(sample->PropertyByName("Items")->IndexCount(), 1);
    EXPECT_FALSE(sample->PropertyByName("OnlyWritten")->Getter().code);
    TdiMethod* origin = sample->MethodByName("Origin");
    // A record result is typed as a class whose runtime class is the generic wrapper, while its
    // class name stays the record's own.
    EXPECT_EQ(origin->ResultDataType(), tkClass) << "records travel as wrapper objects";
    EXPECT_EQ(origin->ResultClassName(), "TSpot");
    EXPECT_EQ(origin->ResultClass(), &rt::classOf<TGenericRecordWrapper>());
    EXPECT_EQ(sample->PropertyByName("Count")->DataType(), tkInteger);
}

// Touch loses its proc and Count is removed, so the three options can be seen to differ in what
// they restore.
TEST_F(HostBindingTest, RedefineOptionsAndAliases) {
    TdiMethod* touch = sample->MethodByName("Touch");
    touch->UpdateParameterHints("");
    touch->SetProc(GenericProc(TMachineProc{}));
    sample->RemoveProperty("Count");

    // Redefining an existing class returns the same TdiClass, and roNone leaves the removed Count
    // missing.
    EXPECT_EQ(binding.DefineClassByRTTI(&rt::classOf<TSample>(), roNone), sample);
    EXPECT_EQ(sample->PropertyByName("Count"), nullptr) << "roNone changes nothing";

    EXPECT_EQ(binding.DefineClassByRTTI(&rt::classOf<TSample>(), roInclude), sample);
    EXPECT_NE(sample->PropertyByName("Count"), nullptr) << "roInclude adds what is missing";
    // roInclude adds Count back but does not replace Touch's cleared proc.
    EXPECT_EQ(sample->MethodByName("Touch")->Proc().code, nullptr) << "and keeps what exists";

    const int methodsBefore = sample->Methods().Count();
    EXPECT_EQ(binding.DefineClassByRTTI(&rt::classOf<TSample>(), roOverwrite), sample);
    EXPECT_NE(sample->MethodByName("Touch")->Proc().code, nullptr) << "roOverwrite defines again";
    // roOverwrite redefines every member without growing the method list, and the class stays
    // linked under TBase.
    EXPECT_EQ(sample->Methods().Count(), methodsBefore) << "re-linked below its ancestor once";
    EXPECT_EQ(sample->Ancestor(), classes.ClassByName("TBase"));

    // Defining under an alias also defines TOtherHost under its own name. The alias then descends
    // from it and holds copies of its members.
    TdiClass* alias = binding.DefineClassByRTTI(&rt::classOf<TOtherHost>(), "Other");
    TdiClass* own = classes.ClassByName("TOtherHost");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(alias->Ancestor(), own);
    EXPECT_NE(alias->PropertyByName("Count"), nullptr) << "the alias holds copies of the members";
    // Class lookup by name ignores case.
    EXPECT_EQ(classes.ClassByName("oTHER"), alias);
}

TEST_F(HostBindingTest, MethodsChooseTheOverloadByArgumentCount) {
    TSample host;
    const TMachineProc measure = MethodProc(*sample, "Measure");
    // The instruction's argument count picks the overload at run time. "four" gives length 4, the
    // pair ("four", 3) gives 4 * 3 = 12, and three arguments match nothing, so the result is Null.
    EmitCall("One", measure, 1, "Measure", [&] { a.Str("four"); });
    EmitCall("Two", measure, 2, "Measure", [&] {
        a.Str("four");
        a.Int(3);
    });
    EmitCall("Three", measure, 3, "Measure", [&] {
        a.Str("x");
        a.Int(1);
        a.Int(1);
    });
    a.Finish();
    EXPECT_EQ(VarToInteger(Run("One", Handle(host))), 4);
    EXPECT_EQ(VarToInteger(Run("Two", Handle(host))), 12);
    EXPECT_TRUE(Run("Three", Handle(host)).IsNull()) << "no overload with three parameters: Null";
}

TEST_F(HostBindingTest, ArgumentsAndResults) {
    TSample host;
    // An integer passed to a bool parameter arrives as True when nonzero and False when zero, and
    // the result comes back as a Boolean.
    EmitCall("FlagOf2", MethodProc(*sample, "Flag"), 1, "Flag", [&] { a.Int(2); });
    EmitCall("FlagOf0", MethodProc(*sample, "Flag"), 1, "Flag", [&] { a.Int(0); });
    EmitCall("Touch", MethodProc(*sample, "Touch"), 0, "Touch");
    // Twice(v) with a variable, then with a literal.
    a.Prepare("TwiceVar", 1);
    a.Int(21);
    a.Op(inStoreVar, 0);
    a.Op(inPushVar, -1);
    a.Op(inPushVarByRef, 0);
    a.Host(MethodProc(*sample, "Twice"), 1, 0, "Twice");
    a.Op(inPushVar, 0);
    a.Op(inRet);
    // A literal has no variable to write back to, so a by-reference parameter given one raises an
    // error naming argument 0.
    EmitCall("TwiceLiteral", MethodProc(*sample, "Twice"), 1, "Twice", [&] { a.Int(5); });
    a.Finish();

    ScriptValue two = Run("FlagOf2", Handle(host));
    EXPECT_TRUE(host.lastFlag) << "2 arrives as True";
    EXPECT_EQ(two.Kind(), varBoolean);
    Run("FlagOf0", Handle(host));
    EXPECT_FALSE(host.lastFlag) << "0 arrives as False";
    EXPECT_EQ(Run("Touch", Handle(host)).TextView(), u"untouched") << "a procedure writes no result";
    EXPECT_EQ(host.touched, 1);
    EXPECT_EQ(VarToInteger(Run("TwiceVar", Handle(host))), 42);
    EXPECT_EQ(ErrorOf([&] { Run("TwiceLiteral", Handle(host)); }),
              FillPlaceholders(error_text::ArgumentExpectedByReference, {"0"}));
}

TEST_F(HostBindingTest, FieldsAndIndexedProperties) {
    TSample host;
    // Fields are reached through property getters, so these calls use isMethod false.
    EmitCall("ReadCount", Getter(*sample, "Count"), 0, "Count", {}, false);
    EmitCall("ReadTag", Getter(*sample, "Tag"), 0, "Tag", {}, false);
    // Index 1 is pushed after the object with indexes 1, so the getter returns items[1], which is
    // "b".
    EmitCall("ReadItem", Getter(*sample, "Items"), 0, "Items", [&] { a.Int(1); }, false, 1);
    // Items[2] := 'z': the value below the object, then the index.
    a.Prepare("WriteItem", 0);
    a.Str("z");
    a.Op(inPushVar, -1);
    a.Int(2);
    a.Host(Setter(*sample, "Items"), 255, 1, "Items").vSmallInt = 0;
    a.Op(inRet);
    // The binding's generic indexed getter is called on OnlyWritten, which has no getter, so it
    // raises IndexedPropertyAccessorMissing.
    EmitCall("ReadWriteOnly", MachineProcOf(GenericProc(MakeMachineProc<&TdiHostBinding::GenericIdxPropGetterMachineProc>(&binding))),
             0, "OnlyWritten", [&] { a.Int(0); }, false, 1);
    a.Finish();

    host.Tag = 5;
    EXPECT_EQ(VarToInteger(Run("ReadCount", Handle(host))), 7);
    EXPECT_EQ(VarToInteger(Run("ReadTag", Handle(host))), 5);
    EXPECT_EQ(Run("ReadItem", Handle(host)).TextView(), u"b");
    Run("WriteItem", Handle(host));
    EXPECT_EQ(host.items[2], UString(u"z"));
    EXPECT_EQ(ErrorOf([&] { Run("ReadWriteOnly", Handle(host)); }),
              error_text::IndexedPropertyAccessorMissing);
}

TEST_F(HostBindingTest, RecordsAreZeroFilledWrappersThatFreeInvalidates) {
    // The record is defined from its record type descriptor and becomes a class the script can
    // construct.
    TdiClass* spot = binding.DefineRecordByRTTI(&static_cast<const rt::RecordType&>(rt::typeOf<TSpot>()));
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(spot->MethodByName("Sum")->ArgCount(), 0) << "of record overloads the first is registered";
    TSimplifiedCode* create = nullptr;
    a.Prepare("NewSpot", 0);
    // A class-procedure call with vSmallInt 1 and a method-call member reference to Create makes
    // the machine run the record's constructor.
    create = &a.Op(inCallClassProc, spot->Index());
    create->vSmallInt = 1;
    create->vString = U("Create");
    ScriptCode::SetMemberRef(create, mrkMethodCall, spot->MethodByName("Create")->Index(), spot->Index(), U("TSpot"));
    a.Op(inPushOutput, 0);
    a.Op(inRet);
    EmitCall("ReadX", Getter(*spot, "X"), 0, "X", {}, false);
    a.Prepare("SetX", 0);
    a.Int(4);
    a.Op(inPushVar, -1);
    a.Host(Setter(*spot, "X"), 255, 0, "X").vSmallInt = 0;
    a.Op(inRet);
    EmitCall("Sum1", MethodProc(*spot, "Sum"), 1, "Sum", [&] { a.Int(10); });
    EmitCall("Free", MethodProc(*spot, "Free"), 0, "Free");
    EmitCall("SumOnHost", MethodProc(*spot, "Sum"), 0, "Sum");
    a.Finish();

    // The class procedure needs no object, so Null is passed.
    ScriptValue first = Run("NewSpot", ScriptValue::Null());
    ScriptValue second = Run("NewSpot", ScriptValue::Null());
    ASSERT_NE(VarToObject(first), nullptr);
    EXPECT_EQ(VarToInteger(Run("ReadX", first)), 0) << "zero-filled";
    Run("SetX", first);
    EXPECT_EQ(VarToInteger(Run("ReadX", first)), 4);
    // Each constructor call makes its own zero-filled wrapper, so setting X on the first leaves
    // the second at 0.
    EXPECT_EQ(VarToInteger(Run("ReadX", second)), 0) << "only that wrapper changed";
    // Sum with one argument chooses the second overload at run time: 4 + 0 + 10 = 14.
    EXPECT_EQ(VarToInteger(Run("Sum1", first)), 14) << "overloads chosen by count at run time";
    EXPECT_EQ(binding.ScriptObjectCount(), 2u);
    Run("Free", first);
    EXPECT_EQ(binding.ScriptObjectCount(), 1u);
    // Freeing a wrapper drops it from the binding's count, and its handle resolves to nil.
    EXPECT_EQ(VarToObject(first), nullptr) << "every copy of a freed wrapper's handle reads nil";
    // A getter on a nil record writes nothing, so the seeded "untouched" text remains.
    EXPECT_EQ(Run("ReadX", first).TextView(), u"untouched") << "a nil record reads nothing";
    TSample host;
    // A record method called on a host class object has no record type to work with and raises an
    // error.
    EXPECT_EQ(ErrorOf([&] { Run("SumOnHost", Handle(host)); }), error_text::RecordMethodWithoutTypeInfo);
    // ReleaseScriptObjects frees the wrappers still held, so the second handle goes stale too.
    binding.ReleaseScriptObjects();
    EXPECT_EQ(VarToObject(second), nullptr) << "released at the latest when the machine is cleared";
}

TEST_F(HostBindingTest, RecordWrappersNoValueHoldsAreReleased) {
    TdiClass* spot = binding.DefineRecordByRTTI(&static_cast<const rt::RecordType&>(rt::typeOf<TSpot>()));
    // Each run makes a wrapper into the same local, so the previous one loses its last holder.
    a.Prepare("Churn", 1);
    TSimplifiedCode& create = a.Op(inCallClassProc, spot->Index());
    create.vSmallInt = 1;
    create.vString = U("Create");
    ScriptCode::SetMemberRef(&create, mrkMethodCall, spot->MethodByName("Create")->Index(), spot->Index(), U("TSpot"));
    a.Op(inPushOutput, 0);
    a.Op(inStoreVar, 0);
    a.Op(inRet);
    // A record result of a host method is a wrapper too.
    EmitCall("Origin", MethodProc(*sample, "Origin"), 0, "Origin");
    a.Finish();

    for (int i = 0; i < 100; ++i) Run("Churn", ScriptValue::Null());
    // A hundred runs leave at most three wrappers, so earlier wrappers are released rather than
    // kept until the end.
    EXPECT_LE(binding.ScriptObjectCount(), 3u) << "wrappers of earlier runs were released";
    TSample host;
    // Origin returns a record, so each call makes a wrapper, and these too stay bounded.
    for (int i = 0; i < 100; ++i) Run("Origin", Handle(host));
    EXPECT_LE(binding.ScriptObjectCount(), 6u);
    ScriptValue kept = Run("Origin", Handle(host));
    // The wrapper holds the record Origin returned, {1, 2}, so Y reads 2.
    EXPECT_EQ(static_cast<TGenericRecordWrapper*>(VarToObject(kept))->RecordValue().get<TSpot>().Y, 2);
    // Clearing the machine keeps its objects. Only ReleaseScriptObjects with that machine releases
    // them.
    machine.Clear();
    EXPECT_NE(VarToObject(kept), nullptr) << "a machine without a host keeps what its runs made";
    binding.ReleaseScriptObjects(machine);
    EXPECT_EQ(VarToObject(kept), nullptr);
}

TEST_F(HostBindingTest, ConstructorsAndFreeingScriptAndHostObjects) {
    a.Prepare("Make", 0);
    TSimplifiedCode& create = a.Op(inCallClassProc, sample->Index());
    create.vSmallInt = 1;
    create.vString = U("Create");
    ScriptCode::SetMemberRef(&create, mrkMethodCall, sample->MethodByName("Create")->Index(), sample->Index(),
                             U("TSample"));
    a.Op(inPushOutput, 0);
    a.Op(inRet);
    EmitCall("Free", MethodProc(*sample, "Free"), 0, "Free");
    EmitCall("Touch", MethodProc(*sample, "Touch"), 0, "Touch");
    a.Finish();

    ScriptValue made = Run("Make", ScriptValue::Null());
    // A constructed object comes back as a handle that resolves to a real TSample.
    auto* object = static_cast<rt::Object*>(VarToObject(made));
    ASSERT_NE(object, nullptr);
    EXPECT_NE(dynamic_cast<TSample*>(object), nullptr);
    Run("Free", made);
    EXPECT_EQ(VarToObject(made), nullptr) << "an object the script made can be freed";

    TSample host;
    // A host object the script did not make cannot be freed. The error names its class, and the
    // object keeps working afterwards.
    EXPECT_EQ(ErrorOf([&] { Run("Free", Handle(host)); }),
              FillPlaceholders(error_text::CannotFreeHostObject, {"TSample"}));
    EXPECT_EQ(ErrorOf([&] { Run("Touch", Handle(host)); }), "(no exception)") << "the host object lives on";
}

TEST_F(HostBindingTest, HandleMisuseIsARuntimeErrorNotACrash) {
    TOtherHost other;
    EmitCall("Measure", MethodProc(*sample, "Measure"), 1, "Measure", [&] { a.Str("x"); });
    EmitCall("ReadCount", Getter(*sample, "Items"), 0, "Items", [&] { a.Int(0); }, false, 1);
    // A class-typed parameter given handles: Self-check through the generic conversion.
    a.Finish();

    struct Case {
        const char* name;
        const char* routine;
        ScriptValue object;
        std::string expected;
    } cases[] = {
        {"UnknownHandleIsNil", "Measure", ScriptValue::Int64(12345),
         FillPlaceholders(error_text::HostClassRequired, {"Measure"})},
        {"StaleHandleIsNil", "Measure", ScriptValue::Int64(std::int64_t{1} << 40),
         FillPlaceholders(error_text::HostClassRequired, {"Measure"})},
        {"PropertyMissingOnOtherClass", "ReadCount", Handle(other),
         FillPlaceholders(error_text::HostMemberNotFound, {"Items", "TOtherHost"})},
        {"PropertyOnNil", "ReadCount", ScriptValue::Int64(12345),
         FillPlaceholders(error_text::ObjectRequiredForProperty, {"Items"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf([&] { Run(c.routine, c.object); }), c.expected) << c.name;

    // Preparing a TSample argument from a handle to a different class raises an error, while an
    // unknown handle becomes nil.
    EXPECT_EQ(ErrorOf([&] {
                  ScrPrepareValue(&rt::classOf<TSample>(), Handle(other));
              }),
              FillPlaceholders(error_text::ObjectNotOfExpectedClass, {"TSample"}));
    EXPECT_EQ(ScrPrepareValue(&rt::classOf<TSample>(), ScriptValue::Int64(12345)).asObject(), nullptr)
        << "an unknown handle converts to nil";
}

TEST_F(HostBindingTest, PublishedPropertiesReadAndWriteByKind) {
    // AddClassByRTTI with an empty name takes published properties only and sorts them by name.
    TdiClass* cls = classes.AddClassByRTTI(&rt::classOf<TPublished>(), "");
    ASSERT_EQ(cls->Properties().Count(), 3) << "published only";
    EXPECT_EQ(cls->Properties().GetItem(0)->Name(), "Caption") << "in ascending order of name";
    EXPECT_EQ(cls->Properties().GetItem(2)->Name(), "Width");
    // A bool property is described as an enumeration but reads back as a Boolean.
    EXPECT_EQ(cls->PropertyByName("Visible")->DataType(), tkEnumeration);
    EmitCall("ReadCaption", Getter(*cls, "Caption"), 0, "Caption", {}, false);
    EmitCall("ReadVisible", Getter(*cls, "Visible"), 0, "Visible", {}, false);
    a.Prepare("WriteWidth", 0);
    // Writing 7.6 to an integer property stores 8.
    a.Dbl(7.6);
    a.Op(inPushVar, -1);
    a.Host(Setter(*cls, "Width"), 255, 0, "Width").vSmallInt = 0;
    a.Op(inRet);
    a.Finish();

    TPublished host;
    host.Caption = UString(u"Ductless");
    host.Visible = true;
    EXPECT_EQ(Run("ReadCaption", Handle(host)).TextView(), u"Ductless");
    ScriptValue visible = Run("ReadVisible", Handle(host));
    EXPECT_EQ(visible.Kind(), varBoolean) << "a Boolean enumeration reads as a Boolean";
    EXPECT_TRUE(visible.BooleanPayload());
    Run("WriteWidth", Handle(host));
    EXPECT_EQ(host.Width, 8);
    TOtherHost other;
    // Reading Caption through a TOtherHost handle fails because that class has no such member.
    EXPECT_EQ(ErrorOf([&] { Run("ReadCaption", Handle(other)); }),
              FillPlaceholders(error_text::HostMemberNotFound, {"Caption", "TOtherHost"}));
}

TEST_F(HostBindingTest, RecordWrapperReadsItsFieldsAndNamesItsType) {
    TGenericRecordWrapper wrapper(rt::Value::of(TSpot{3, 4}));
    EXPECT_EQ(wrapper.RecordName(), "TSpot");
    EXPECT_EQ(wrapper.GetFieldValue("X").get<std::int32_t>(), 3);
    EXPECT_EQ(wrapper.GetFieldValue("Y").get<std::int32_t>(), 4);
    EXPECT_TRUE(wrapper.GetFieldValue("Z").isEmpty());
    // The field is read from the wrapper's own copy.
    static_cast<TSpot*>(wrapper.Rec())->X = 30;
    EXPECT_EQ(wrapper.GetFieldValue("X").get<std::int32_t>(), 30);
    // A default-built wrapper has no record, so it gives an empty name and empty field values.
    const TGenericRecordWrapper empty{};
    EXPECT_EQ(empty.RecordName(), "");
    EXPECT_TRUE(empty.GetFieldValue("X").isEmpty());
}

TEST_F(HostBindingTest, TypeMapping) {
    EXPECT_EQ(ScrTypeKind(nullptr), tkNone);
    EXPECT_EQ(ScrTypeKind(&rt::typeOf<std::int32_t>()), tkInteger);
    EXPECT_EQ(ScrTypeKind(&rt::typeOf<UString>()), tkUString);
    // Records and classes both map to tkClass. Only records map to the wrapper class and carry a
    // class name.
    EXPECT_EQ(ScrTypeKind(&rt::typeOf<TSpot>()), tkClass);
    EXPECT_EQ(ScrTypeKind(&rt::classOf<TSample>()), tkClass);
    EXPECT_EQ(ScrClassType(&rt::typeOf<TSpot>()), &rt::classOf<TGenericRecordWrapper>());
    EXPECT_EQ(ScrClassType(&rt::typeOf<std::int32_t>()), nullptr);
    EXPECT_EQ(ScrClassName(&rt::typeOf<TSpot>()), "TSpot");
    EXPECT_EQ(ScrClassName(&rt::classOf<TSample>()), "");
    // ScrPrepareValue converts to the parameter's type, so the integer 12 becomes the text "12"
    // and 3 becomes 3.0.
    EXPECT_EQ(ScrPrepareValue(&rt::typeOf<UString>(), ScriptValue::Integer(12)).get<UString>(), UString(u"12"));
    EXPECT_EQ(ScrPrepareValue(&rt::typeOf<double>(), ScriptValue::Integer(3)).get<double>(), 3.0);
}

// Integer, floating-point and Boolean parameters read a text with the typed conversion, which
// refuses a text that is no number; other kinds keep the engine's never-failing conversions.
TEST_F(HostBindingTest, NumberParametersRefuseTextThatIsNoNumber) {
    const ScriptValue letters = ScriptValue::Text(UString(u"abc"));
    for (const rt::Type* type : {&rt::typeOf<std::int32_t>(), &rt::typeOf<std::int64_t>(), &rt::typeOf<std::uint8_t>(),
                                 &rt::typeOf<double>(), &rt::typeOf<float>(), &rt::typeOf<bool>()}) {
        SCOPED_TRACE(type->name());
        // Each number type and bool refuses "abc" with a type-cast error instead of reading it as
        // 0.
        EXPECT_THROW(ScrPrepareValue(type, letters), EVariantTypeCastError);
    }
    const ScriptValue twelve = ScriptValue::Text(UString(u"12"));
    EXPECT_EQ(ScrPrepareValue(&rt::typeOf<std::int32_t>(), twelve).asOrdinal(), 12);
    EXPECT_EQ(ScrPrepareValue(&rt::typeOf<double>(), ScriptValue::Text(UString(u"2.5"))).get<double>(), 2.5);
    EXPECT_EQ(ScrPrepareValue(&rt::typeOf<bool>(), ScriptValue::Text(UString(u"0"))).asOrdinal(), 0);
    // The text "12" becomes True (1) for a bool, and "0" becomes False.
    EXPECT_EQ(ScrPrepareValue(&rt::typeOf<bool>(), twelve).asOrdinal(), 1);
    EXPECT_EQ(ScrPrepareValue(&rt::typeOf<std::int32_t>(), ScriptValue::Null()).asOrdinal(), 0) << "Null stays 0";
}

// An integer parameter of any width takes only the values that width holds; beyond them the
// conversion raises the overflow error that names the value's kind and the width's variant kind,
// where the host used to receive the value's low bits. UInt64 takes the whole unsigned range.
struct IntegerWidthRow {
    const char* name;
    const rt::Type* type;
    ScriptValue value;
    std::int64_t stored;  // the ordinal the host receives when there is no error
    std::string error;    // the overflow message, or empty
};
// gtest finds this PrintTo for the row type, so a failing row prints its name, type, value and
// expectations.
void PrintTo(const IntegerWidthRow& row, std::ostream* os) {
    PrintRow(os, row.name, row.type->name(), VarContent(row.value).ToUtf8(), row.stored, row.error);
}

class IntegerWidthTable : public ::testing::TestWithParam<IntegerWidthRow> {};

TEST_P(IntegerWidthTable, TakesOnlyWhatTheWidthHolds) {
    const IntegerWidthRow& row = GetParam();
    // A row without an error checks the stored ordinal, and any other row checks the overflow
    // message.
    if (row.error.empty()) {
        EXPECT_EQ(ScrPrepareValue(row.type, row.value).asOrdinal(), row.stored);
    } else {
        EXPECT_EQ(MessageOf<EVariantOverflowError>([&] { ScrPrepareValue(row.type, row.value); }), row.error);
    }
}

// The message names the value's kind first and the target width's variant kind second.
std::string Overflow(const char* from, const char* to) {
    return FillPlaceholders(error_text::VariantConvertOverflow, {from, to});
}

// Each row gives a type, a value and either the ordinal stored or the overflow expected. A double
// within range is cut to the width, so 65535.4 becomes 65535. The text "4294967296" overflows
// Longword under the UnicodeString kind. 2^63 as UInt64 is refused by Integer and Int64 but taken
// by UInt64, whose stored ordinal is the same bits read as int64.
INSTANTIATE_TEST_SUITE_P(
    Rows, IntegerWidthTable,
    ::testing::Values(
        IntegerWidthRow{"IntegerTop", &rt::typeOf<std::int32_t>(), ScriptValue::Int64(2147483647), 2147483647, ""},
        IntegerWidthRow{"IntegerPastTheTop", &rt::typeOf<std::int32_t>(), ScriptValue::Int64(2147483648), 0,
                        Overflow("Int64", "Integer")},
        IntegerWidthRow{"IntegerOfTenBillion", &rt::typeOf<std::int32_t>(), ScriptValue::Double(1e10), 0,
                        Overflow("Double", "Integer")},
        IntegerWidthRow{"IntegerOfAHugeDouble", &rt::typeOf<std::int32_t>(), ScriptValue::Double(1e300), 0,
                        Overflow("Double", "Integer")},
        IntegerWidthRow{"IntegerOfALargeUInt64", &rt::typeOf<std::int32_t>(), ScriptValue::UInt64(1ull << 63), 0,
                        Overflow("UInt64", "Integer")},
        IntegerWidthRow{"IntegerOfASmallUInt64", &rt::typeOf<std::int32_t>(), ScriptValue::UInt64(5), 5, ""},
        IntegerWidthRow{"IntegerOfTrue", &rt::typeOf<std::int32_t>(), ScriptValue::Boolean(true), 1, ""},
        IntegerWidthRow{"ByteTop", &rt::typeOf<std::uint8_t>(), ScriptValue::Integer(255), 255, ""},
        IntegerWidthRow{"BytePastTheTop", &rt::typeOf<std::uint8_t>(), ScriptValue::Integer(256), 0,
                        Overflow("Integer", "Byte")},
        IntegerWidthRow{"ByteBelowZero", &rt::typeOf<std::uint8_t>(), ScriptValue::Integer(-1), 0,
                        Overflow("Integer", "Byte")},
        IntegerWidthRow{"ShortIntBottom", &rt::typeOf<std::int8_t>(), ScriptValue::Integer(-128), -128, ""},
        IntegerWidthRow{"ShortIntPastTheTop", &rt::typeOf<std::int8_t>(), ScriptValue::Integer(128), 0,
                        Overflow("Integer", "ShortInt")},
        IntegerWidthRow{"WordTop", &rt::typeOf<std::uint16_t>(), ScriptValue::Double(65535.4), 65535, ""},
        IntegerWidthRow{"WordPastTheTop", &rt::typeOf<std::uint16_t>(), ScriptValue::Integer(65536), 0,
                        Overflow("Integer", "Word")},
        IntegerWidthRow{"SmallIntBelowTheBottom", &rt::typeOf<std::int16_t>(), ScriptValue::Integer(-32769), 0,
                        Overflow("Integer", "Smallint")},
        IntegerWidthRow{"CardinalTop", &rt::typeOf<std::uint32_t>(), ScriptValue::Int64(4294967295), 4294967295, ""},
        IntegerWidthRow{"CardinalBelowZero", &rt::typeOf<std::uint32_t>(), ScriptValue::Integer(-1), 0,
                        Overflow("Integer", "Longword")},
        IntegerWidthRow{"CardinalPastTheTop", &rt::typeOf<std::uint32_t>(), ScriptValue::Text(UString(u"4294967296")), 0,
                        Overflow("UnicodeString", "Longword")},
        IntegerWidthRow{"Int64OfAHugeDouble", &rt::typeOf<std::int64_t>(), ScriptValue::Double(1e19), 0,
                        Overflow("Double", "Int64")},
        IntegerWidthRow{"Int64OfALargeUInt64", &rt::typeOf<std::int64_t>(), ScriptValue::UInt64(1ull << 63), 0,
                        Overflow("UInt64", "Int64")},
        IntegerWidthRow{"Int64OfAnInt64", &rt::typeOf<std::int64_t>(), ScriptValue::Int64(-(1ll << 40)), -(1ll << 40), ""},
        IntegerWidthRow{"UInt64OfALargeUInt64", &rt::typeOf<std::uint64_t>(), ScriptValue::UInt64(1ull << 63),
                        static_cast<std::int64_t>(1ull << 63), ""}),
    RowName());

}  // namespace
}  // namespace dral
