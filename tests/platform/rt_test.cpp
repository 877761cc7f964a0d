// The run-time type layer on a small sample hierarchy: lookups by name, invocation with var and
// out parameters, fields and properties on objects and records, attributes, the live-object table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/numbered_members.h"
#include "platform/rt/well_known.h"

namespace dral::rt {
namespace {

// An attribute carrying a text. Caption derives from it, so a lookup for DisplayName also matches
// a Caption, as the Name property shows.
struct DisplayName : Attribute {
    explicit DisplayName(std::string text) : text(std::move(text)) {}
    std::string text;
};
struct Caption : DisplayName {
    using DisplayName::DisplayName;
};
// An attribute with no data, placed only on TCircle, which shows that an attribute does not spread
// from a class to its ancestor.
struct Hidden : Attribute {};

// Registered under the name "TShapeColor" with the names clRed, clGreen and clBlue, which match
// ordinals 0, 1 and 2 in that order.
enum class TColor : std::uint8_t { Red, Green, Blue };

// Registered as a record with two fields and two methods, which are invoked on raw record data
// from a zero-filled Value.
struct TPoint {
    std::int32_t x;
    std::int32_t y;
    std::int32_t sum() const { return x + y; }
    void scale(std::int32_t factor) {
        x *= factor;
        y *= factor;
    }
};

// Registered under the same simple name as the enumeration, in a later unit.
struct OtherColor {
    // Its registration reuses the simple name "TShapeColor" in unit "UPaint", so only the
    // qualified name finds it, because the simple name resolves to the first registration.
    std::int32_t code;
};

// Larger than a value's inline storage.
struct TBigRecord {
    // Eight doubles, exercising a Value whose data lies outside its inline storage when it is
    // moved and copied.
    double values[8];
};

// Its registration gives it private fields, published properties (one indexed and default),
// overloaded public methods, var and out parameters, a class method and a constructor.
class TShape : public Object {
    DRAL_RT_CLASS(TShape)
public:
    TShape() = default;
    explicit TShape(std::string name) : FName(std::move(name)) {}

    const std::string& name() const { return FName; }
    void setName(std::string name) { FName = std::move(name); }
    // at() throws std::out_of_range for an index outside the three points that back the indexed
    // property.
    std::int32_t point(std::int32_t index) const { return FPoints.at(static_cast<std::size_t>(index)); }
    void setPoint(std::int32_t index, std::int32_t value) { FPoints.at(static_cast<std::size_t>(index)) = value; }
    std::int32_t add(std::int32_t a) { return a + 1; }
    std::int32_t add(std::int32_t a, std::int32_t b) { return a + b; }
    void swap(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }
    // Empty text returns false and leaves value untouched. Any other text goes to std::stoi, which
    // throws when the text has no leading digits.
    bool tryParse(const std::string& text, std::int32_t& value) {
        if (text.empty()) return false;
        value = std::stoi(text);
        return true;
    }
    // Writes this object into the caller's pointer, which lets the test check that a pointer
    // passed by reference is written back through invoke.
    void adopt(TShape*& other) { other = this; }
    static std::int32_t version() { return 7; }

    std::string FName;
    TColor FColor = TColor::Green;
    Nullable<double> FWeight;
    // These three values back the default "Points" property, so index 1 starts at 20.
    std::vector<std::int32_t> FPoints{10, 20, 30};
};

class TCircle : public TShape {
    DRAL_RT_CLASS(TCircle)
public:
    double area() const { return 3 * FRadius * FRadius; }
    double FRadius = 1;
    // Declares twelve numbered int32 fields, which are registered by the matching macro, and the
    // tests reach the last of them as FSlot12.
    DRAL_RT_REPEAT(12, DRAL_RT_DECLARE_NUMBERED_FIELD, std::int32_t, FSlot)
};

void registerSample() {
    // A function-local static initialised by a lambda runs the registration once, under the
    // language's thread-safe initialisation, so every test's SetUp can call this function. The
    // order matters, because TColor must claim "TShapeColor" before OtherColor does.
    static const bool done = [] {
        registerEnum<TColor>("TShapeColor", "UShapes", {"clRed", "clGreen", "clBlue"});
        RecordBuilder<TPoint>("TPoint", "UShapes")
            .field("X", &TPoint::x)
            .field("Y", &TPoint::y)
            .method("Sum", &TPoint::sum)
            .method("Scale", &TPoint::scale, {"AFactor"});
        RecordBuilder<OtherColor>("TShapeColor", "UPaint").field("Code", &OtherColor::code);
        RecordBuilder<TBigRecord>("TBigRecord", "UShapes").field("Values", &TBigRecord::values);
        // Builder calls apply in sequence. visibility() covers the members that follow it. An
        // attr() given before any member goes to the class, while one given after a member goes to
        // that member, so Caption lands on Name. asDefault() marks Points. The "out " prefix on a
        // parameter name makes it an Out parameter named AValue. Reference parameters become Var
        // parameters, and a const reference becomes a Const parameter.
        ClassBuilder<TShape>("TShape", "UShapes")
            .attr<DisplayName>("Shape")
            .visibility(Visibility::Private)
            .field("FName", &TShape::FName)
            .field("FColor", &TShape::FColor)
            .field("FWeight", &TShape::FWeight)
            .visibility(Visibility::Published)
            .property("Name", &TShape::name, &TShape::setName)
            .attr<Caption>("Shape name")
            .property("Color", &TShape::FColor)
            .property("Points", &TShape::point, &TShape::setPoint)
            .asDefault()
            .visibility(Visibility::Public)
            .method("Add", overload<std::int32_t(std::int32_t)>(&TShape::add), {"A"})
            .method("Add", overload<std::int32_t(std::int32_t, std::int32_t)>(&TShape::add), {"A", "B"})
            .method("Swap", &TShape::swap, {"A", "B"})
            .method("TryParse", &TShape::tryParse, {"AText", "out AValue"})
            .method("Adopt", &TShape::adopt, {"AOther"})
            .method("Version", &TShape::version)
            .constructor<std::string>("Create", {"AName"});
        // The second template argument makes TShape the ancestor, so TShape's fields, methods,
        // properties and attributes are found from TCircle. The builder is named so the repeat
        // macro can add the slot fields to it.
        ClassBuilder<TCircle, TShape> circle("TCircle", "UShapes");
        circle.attr<Hidden>().field("FRadius", &TCircle::FRadius).method("Area", &TCircle::area);
        DRAL_RT_REPEAT(12, DRAL_RT_REGISTER_NUMBERED_FIELD, circle, TCircle, FSlot)
        return true;
    }();
    (void)done;
}

class RtTest : public ::testing::Test {
protected:
    // Every fixture test registers the sample first, while RtLookupTest uses TEST and relies only
    // on types that are never registered.
    void SetUp() override { registerSample(); }
};

// Never registered: looking them up is the fault of a program that did not open their layer.
class TNeverRegistered : public Object {
    DRAL_RT_CLASS(TNeverRegistered)
};
struct NeverRegisteredRecord {
    int value;
};

TEST(RtLookupTest, ATypeLookedUpBeforeItsRegistrationRaisesAnErrorNamingIt) {
    // Returns the what() text of the Error a lookup raises, or "no error" if the lookup returns
    // normally.
    const auto message = [](auto lookup) -> std::string {
        try {
            lookup();
        } catch (const Error& error) {
            return error.what();
        }
        return "no error";
    };
    // The message names the C++ type with its namespaces, anonymous namespace included.
    EXPECT_EQ(message([] { classOf<TNeverRegistered>(); }),
              "class not registered: dral::rt::(anonymous namespace)::TNeverRegistered");
    EXPECT_EQ(message([] { typeOf<NeverRegisteredRecord>(); }),
              "type not registered: dral::rt::(anonymous namespace)::NeverRegisteredRecord");
    // A pointer to an unregistered class reports the class itself, with the same text as classOf.
    EXPECT_EQ(message([] { typeOf<TNeverRegistered*>(); }),
              "class not registered: dral::rt::(anonymous namespace)::TNeverRegistered");
}

// Names are matched without regard to case, a unit-qualified name picks one registration among
// those that share a simple name, and built-in types live in unit "System".
TEST_F(RtTest, FindsTypesBySimpleAndQualifiedNameInRegistrationOrder) {
    auto& registry = TypeRegistry::instance();
    const Type* color = registry.find("TShapeColor");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color, &typeOf<TColor>()) << "the first registration of a simple name wins";
    EXPECT_EQ(registry.find("ushapes.tshapecolor"), color);
    EXPECT_EQ(registry.find("UPaint.TShapeColor"), &typeOf<OtherColor>());
    EXPECT_EQ(registry.find("UShapes.TShape"), &classOf<TShape>());
    EXPECT_EQ(registry.find("System.Integer"), &typeOf<std::int32_t>());
    EXPECT_EQ(registry.find("UNone.TShape"), nullptr);

    struct Row {
        const char* name;
        const Type& type;
        const char* expected;
        Kind kind;
    };
    // Each row gives the registered name and kind of a built-in C++ type. TDateTime is a Float,
    // Boolean is an Enumeration, and generic names spell their arguments fully qualified.
    const Row rows[] = {
        {"integer", typeOf<std::int32_t>(), "Integer", Kind::Integer},
        {"int64", typeOf<std::int64_t>(), "Int64", Kind::Int64},
        {"double", typeOf<double>(), "Double", Kind::Float},
        {"date-time", typeOf<DateTime>(), "TDateTime", Kind::Float},
        {"string", typeOf<std::u16string>(), "string", Kind::UString},
        {"boolean", typeOf<bool>(), "Boolean", Kind::Enumeration},
        {"nullable", typeOf<Nullable<double>>(), "Nullable<System.Double>", Kind::Record},
        {"guid", typeOf<TGUID>(), "TGUID", Kind::Record},
        {"dynamic array", typeOf<std::vector<std::int32_t>>(), "TArray<System.Integer>", Kind::DynArray},
        {"object list", typeOf<std::vector<std::unique_ptr<TShape>>>(), "TObjectList<UShapes.TShape>", Kind::DynArray},
        {"class", typeOf<TCircle*>(), "TCircle", Kind::Class},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.type.name(), row.expected) << row.name;
        EXPECT_EQ(row.type.kind(), row.kind) << row.name;
    }
    EXPECT_EQ(registry.find("Nullable<System.Double>"), &typeOf<Nullable<double>>());
    const Field* d4 = typeOf<TGUID>().as<RecordType>()->fieldByName("D4");
    ASSERT_NE(d4, nullptr);
    // TGUID's D4 is a fixed array of eight bytes, named by its index range 0..7.
    EXPECT_EQ(d4->type()->name(), "array[0..7] of Byte");
    EXPECT_EQ(d4->type()->kind(), Kind::Array);
    EXPECT_TRUE(typeOf<bool>().as<EnumType>()->isBoolean());
    const auto* colors = typeOf<TColor>().as<EnumType>();
    EXPECT_FALSE(colors->isBoolean());
    // Value names are matched without regard to case, so "CLBLUE" gives ordinal 2, while valueName
    // returns the name as registered.
    EXPECT_EQ(colors->valueOf("CLBLUE"), 2);
    EXPECT_EQ(colors->valueName(1), "clGreen");
}

TEST_F(RtTest, InvokesOverloadsClassMethodsAndConstructors) {
    const ClassType& shape = classOf<TShape>();
    TCircle circle;
    // Looking up "add" through TCircle finds TShape's two overloads without regard to case, in
    // registration order: the one-parameter overload first and the two-parameter overload second.
    auto adds = classOf<TCircle>().methodsByName("add");
    ASSERT_EQ(adds.size(), 2u);
    EXPECT_EQ(adds[0]->params().size(), 1u);
    EXPECT_EQ(adds[1]->params()[1].name, "B");
    EXPECT_EQ(adds[1]->resultType(), &typeOf<std::int32_t>());

    Args args;
    args.push_back(Value::of<std::int32_t>(2));
    args.push_back(Value::of<std::int32_t>(40));
    Value result;
    // The two-parameter Add receives 2 and 40 and writes 42 into result.
    adds[1]->invoke(adds[1]->instanceOf(circle), args, result);
    EXPECT_EQ(result.get<std::int32_t>(), 42);
    // The same two arguments given to the one-parameter overload raise an Error instead of
    // dropping the extra argument.
    EXPECT_THROW(adds[0]->invoke(adds[0]->instanceOf(circle), args, result), Error) << "wrong argument count";

    Args wrong;
    wrong.push_back(Value::of<double>(2.0));
    // A double is not converted for an int32 parameter, and the call raises an Error.
    EXPECT_THROW(adds[0]->invoke(&circle, wrong, result), Error) << "an argument of another type";

    const Method* version = shape.methodsByName("Version").at(0);
    EXPECT_TRUE(version->isClassMethod());
    Args none;
    // A class method needs no instance, so null is passed.
    version->invoke(nullptr, none, result);
    EXPECT_EQ(result.get<std::int32_t>(), 7);

    const Method* create = shape.methodsByName("Create").at(0);
    EXPECT_TRUE(create->isConstructor());
    EXPECT_EQ(create->resultType(), &shape);
    Args name;
    name.push_back(Value::of<std::string>("made"));
    // construct returns an owning pointer to Object whose run-time class is TShape's, built with
    // the name argument.
    std::unique_ptr<Object> made = create->construct(name);
    ASSERT_TRUE(made);
    EXPECT_EQ(&made->rtClass(), &shape);
    EXPECT_EQ(static_cast<TShape&>(*made).FName, "made");
    // create() on TCircle's class builds a TCircle with its default constructor.
    EXPECT_EQ(&classOf<TCircle>().create()->rtClass(), &classOf<TCircle>());
}

TEST_F(RtTest, VarAndOutParametersWriteBack) {
    TShape shape;
    const ClassType& type = classOf<TShape>();
    const Method* swap = type.methodsByName("Swap").at(0);
    EXPECT_EQ(swap->params()[0].flag, ParamFlag::Var);
    Args args;
    args.push_back(Value::of<std::int32_t>(1));
    args.push_back(Value::of<std::int32_t>(2));
    Value result;
    // invoke writes Var arguments back into the Args entries, so 1 and 2 come back swapped, and a
    // procedure leaves result empty.
    swap->invoke(&shape, args, result);
    EXPECT_TRUE(result.isEmpty()) << "a procedure writes no result";
    EXPECT_EQ(args[0].get<std::int32_t>(), 2);
    EXPECT_EQ(args[1].get<std::int32_t>(), 1);

    const Method* tryParse = type.methodsByName("TryParse").at(0);
    EXPECT_EQ(tryParse->params()[0].flag, ParamFlag::Const);
    EXPECT_EQ(tryParse->params()[1].flag, ParamFlag::Out);
    EXPECT_EQ(tryParse->params()[1].name, "AValue");
    Args parse;
    parse.push_back(Value::of<std::string>("35"));
    parse.push_back(Value::of<std::int32_t>(0));
    // TryParse of "35" returns true and writes 35 into the Out argument's entry.
    tryParse->invoke(&shape, parse, result);
    EXPECT_TRUE(result.get<bool>());
    EXPECT_EQ(parse[1].get<std::int32_t>(), 35);

    const Method* adopt = type.methodsByName("Adopt").at(0);
    Args object;
    object.push_back(Value::of<TShape*>(nullptr));
    // Adopt receives a null pointer by reference, and the entry reads back as the shape it was
    // invoked on.
    adopt->invoke(&shape, object, result);
    EXPECT_EQ(object[0].get<TShape*>(), &shape) << "an object passed by reference is written back";
}

TEST_F(RtTest, FieldsAndPropertiesOnObjectsAndRecordData) {
    TCircle circle;
    const ClassType& type = classOf<TCircle>();
    // A lower-case name finds TShape's FName through TCircle, and owner() reports the class that
    // declared the field.
    const Field* name = type.fieldByName("fname");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->owner(), &classOf<TShape>()) << "an inherited field";
    EXPECT_EQ(name->visibility(), Visibility::Private);
    name->set(name->instanceOf(circle), Value::of<std::string>("round"));
    EXPECT_EQ(circle.FName, "round");
    Value read;
    // instanceData from the object's run-time class is a second way to obtain the pointer that
    // field accessors take.
    type.fieldByName("FRadius")->get(circle.rtClass().instanceData(circle), read);
    EXPECT_EQ(read.asFloat(), 1.0);
    type.fieldByName("FSlot12")->set(&circle, Value::of<std::int32_t>(12));
    EXPECT_EQ(circle.FSlot12, 12);
    // Three TShape fields, plus FRadius, plus twelve slots give 16.
    EXPECT_EQ(type.allFields().size(), 3u + 1u + 12u);

    const Field* color = type.fieldByName("FColor");
    color->get(color->instanceOf(circle), read);
    // An enumeration field reads as its ordinal: the default Green is 1, and setOrdinal(2) stores
    // Blue.
    EXPECT_EQ(read.asOrdinal(), 1);
    read.setOrdinal(2);
    color->set(color->instanceOf(circle), read);
    EXPECT_EQ(circle.FColor, TColor::Blue);

    const Field* weight = type.fieldByName("FWeight");
    weight->get(weight->instanceOf(circle), read);
    // FWeight was never set, so the Nullable read back has no value.
    EXPECT_FALSE(read.get<Nullable<double>>().hasValue());
    weight->set(weight->instanceOf(circle), Value::of(Nullable<double>(2.5)));
    EXPECT_EQ(circle.FWeight.value(), 2.5);

    const Property* nameProperty = type.propertyByName("Name");
    EXPECT_TRUE(nameProperty->readable() && nameProperty->writable());
    nameProperty->set(nameProperty->instanceOf(circle), Value::of<std::string>("disc"));
    nameProperty->get(nameProperty->instanceOf(circle), read);
    EXPECT_EQ(read.get<std::string>(), "disc");

    const Property* items = type.defaultProperty();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->name(), "Points");
    ASSERT_EQ(items->indexes().size(), 1u);
    Args index;
    index.push_back(Value::of<std::int32_t>(1));
    // Index arguments are passed apart from the value: index 1 receives 99, which replaces the 20
    // stored there.
    items->set(items->instanceOf(circle), index, Value::of<std::int32_t>(99));
    items->get(items->instanceOf(circle), index, read);
    EXPECT_EQ(read.get<std::int32_t>(), 99);
    // Reading the indexed property without its index raises an Error.
    EXPECT_THROW(items->get(items->instanceOf(circle), read), Error) << "an indexed property needs its index";

    TShape plain;
    // A TCircle field cannot be reached on a plain TShape, and instanceOf raises an Error instead
    // of returning an address.
    EXPECT_THROW(type.fieldByName("FRadius")->instanceOf(plain), Error) << "a field of another class";

    // Record data: the same accessors on a zero-filled record value.
    const auto& point = static_cast<const RecordType&>(typeOf<TPoint>());
    // Builds a zero-filled TPoint, and the field and method accessors work on data(). Setting x to
    // 3 and y to 4, then Scale by 10, makes Sum return 30 + 40 = 70.
    Value data(point);
    EXPECT_EQ(data.get<TPoint>().x, 0);
    point.fieldByName("x")->set(data.data(), Value::of<std::int32_t>(3));
    point.fieldByName("Y")->set(data.data(), Value::of<std::int32_t>(4));
    Args factor;
    factor.push_back(Value::of<std::int32_t>(10));
    Value result;
    point.methodsByName("Scale").at(0)->invoke(data.data(), factor, result);
    Args none;
    point.methodsByName("sum").at(0)->invoke(data.data(), none, result);
    EXPECT_EQ(result.get<std::int32_t>(), 70);
}

TEST_F(RtTest, AttributesMatchByClassAndGatherWithInheritance) {
    const ClassType& circle = classOf<TCircle>();
    // findAttribute searches the class and then its ancestors, so TCircle finds TShape's
    // DisplayName "Shape".
    ASSERT_NE(circle.findAttribute<DisplayName>(), nullptr) << "inherited class attribute";
    EXPECT_EQ(circle.findAttribute<DisplayName>()->text, "Shape");
    EXPECT_NE(circle.findAttribute<Hidden>(), nullptr);
    EXPECT_EQ(classOf<TShape>().findAttribute<Hidden>(), nullptr);
    // allAttributes gathers two entries, the class's own Hidden first and the inherited
    // DisplayName after it.
    auto all = circle.allAttributes();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_NE(dynamic_cast<const Hidden*>(all[0]), nullptr) << "own attributes first";

    const Property* name = circle.propertyByName("Name");
    // attribute<DisplayName> matches the Caption because Caption derives from DisplayName.
    EXPECT_EQ(name->attribute<DisplayName>()->text, "Shape name") << "a Caption is a DisplayName";
    EXPECT_TRUE(name->hasAttribute<Caption>());
    EXPECT_FALSE(circle.propertyByName("Color")->hasAttribute<DisplayName>());
}

TEST_F(RtTest, LiveObjectTableResolvesOnlyLiveHandles) {
    Handle first;
    Handle second;
    {
        TShape a;
        TCircle b;
        // Each object gets a handle when it is built. Handles are at least kFirstHandle and grow
        // with creation order.
        first = a.handle();
        second = b.handle();
        EXPECT_GE(first, kFirstHandle);
        EXPECT_GT(second, first);
        EXPECT_EQ(ObjectTable::resolve(first), &a);
        EXPECT_EQ(ObjectTable::resolve(second), &b);
        // A copied object receives its own handle instead of sharing its source's handle.
        TShape copy(a);
        EXPECT_NE(copy.handle(), a.handle());
    }
    // Once the scope ends, both destroyed objects' handles resolve to null.
    EXPECT_EQ(ObjectTable::resolve(first), nullptr);
    EXPECT_EQ(ObjectTable::resolve(second), nullptr);
    TShape later;
    // A later object's handle is greater than any earlier handle, so a stale handle cannot name a
    // new object.
    EXPECT_GT(later.handle(), second) << "handles are never reused";
    EXPECT_EQ(ObjectTable::resolve(kNilHandle), nullptr);
    EXPECT_EQ(ObjectTable::resolve(12345), nullptr);
}

TEST_F(RtTest, AHandleResolvedBeforeItsObjectDiesOnAnotherThreadReadsAsNil) {
    auto object = std::make_unique<TShape>();
    const Handle handle = object->handle();
    ASSERT_EQ(ObjectTable::resolve(handle), object.get());
    // Resolves twice while the object lives, then destroys it on another thread, after which the
    // same handle must resolve to null.
    ASSERT_EQ(ObjectTable::resolve(handle), object.get());
    std::thread([&] { object.reset(); }).join();
    EXPECT_EQ(ObjectTable::resolve(handle), nullptr);
}

TEST_F(RtTest, ValuesCopyMoveAndCheckTypes) {
    Value text = Value::of<std::string>(std::string(100, 'x'));
    Value copy = text;
    // A Value copy holds its own string, so writing through the copy's ref leaves the original
    // holding 'x'.
    copy.ref<std::string>()[0] = 'y';
    EXPECT_EQ(text.get<std::string>()[0], 'x');

    TBigRecord big{};
    big.values[7] = 7.5;
    Value heap = Value::of(big);
    // A move leaves the source empty and the destination with the data, and a further copy keeps
    // the data too.
    Value moved = std::move(heap);
    EXPECT_TRUE(heap.isEmpty());
    EXPECT_EQ(moved.get<TBigRecord>().values[7], 7.5);
    Value copied = moved;
    EXPECT_EQ(copied.get<TBigRecord>().values[7], 7.5);

    TShape shape;
    Value object = Value::of<TShape*>(&shape);
    // An object pointer can be read as Object*. A cast to TCircle* is checked against the object's
    // actual class and raises an Error, and so does reading it as an integer.
    EXPECT_EQ(object.get<Object*>(), &shape);
    EXPECT_THROW(object.get<TCircle*>(), Error) << "a TShape is not a TCircle";
    EXPECT_THROW(object.get<std::int32_t>(), Error);

    Args many;
    // Args holds twenty values and keeps each one in place.
    for (int i = 0; i < 20; ++i) many.push_back(Value::of<std::int32_t>(i));
    EXPECT_EQ(many[19].get<std::int32_t>(), 19);

    std::vector<std::unique_ptr<TShape>> shapes;
    // A vector of unique_ptr to TShape is registered as a list that owns its elements. adopt takes
    // ownership of a TCircle, refuses a plain Object with an Error, and get reads the element back
    // as the raw pointer.
    const auto* list = typeOf<decltype(shapes)>().as<ListType>();
    ASSERT_TRUE(list && list->ownsElements());
    list->view().adopt(&shapes, std::make_unique<TCircle>());
    EXPECT_THROW(list->view().adopt(&shapes, std::make_unique<Object>()), Error);
    EXPECT_EQ(list->view().count(&shapes), 1u);
    Value element;
    list->view().get(&shapes, 0, element);
    EXPECT_EQ(element.get<TShape*>(), shapes[0].get());
}

}  // namespace
}  // namespace dral::rt
