// Reads form text ("object Name: Class ... end") into a root component: published properties,
// sets, lists "( ... )", binary values "{ ... }", collections and nested objects, which the root
// owns; integer types with constant names ("clBtnFace") take them. Event assignments go to a hook;
// references to components are resolved once the whole text is read. Bad text raises
// EReadError naming the line and the cause; it never crashes, however deep or broken.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_stream.h"
#include "platform/callback.h"
#include "platform/components.h"
#include "platform/rt/member.h"

namespace dral {


// "OnClick = Button1Click" on AInstance: True when the hook dealt with it; False fails the read.
using TFindMethodEvent =
    TCallback<bool(TComponent& AInstance, const rt::Property& AProperty, const UString& AMethodName)>;

class TCollection;

class TReader {
public:
    // Objects, collections and items nested deeper than this are refused.
    static constexpr int kMaxDepth = 64;

    // AText is the form text in UTF-8; the reader keeps a view of it.
    explicit TReader(std::string_view AText);
    ~TReader();

    TFindMethodEvent OnFindMethod;

    // Reads the text's one object into ARoot (its class name in the text is not checked) and
    // then calls Loaded on every component read. ARoot's ReadState runs the reading, so a form
    // can act once its state is read.
    void ReadRootComponent(TComponent& ARoot);

    // Reads the properties and child objects of AComponent up to its "end"; what ReadState of
    // a component calls.
    void ReadComponentBody(TComponent& AComponent);
    TComponent* Root() const { return FRoot; }

private:
    struct Lexer;
    struct Fixup;

    void ReadChild(TComponent& AParent);
    void ReadPropertiesInto(rt::Object& AObject, TComponent& AComponent, bool AllowChildren);
    void ReadProperty(rt::Object& AObject, TComponent& AComponent);
    void ReadCollection(TCollection& ACollection, TComponent& AComponent);
    void AssignValue(rt::Object& AObject, TComponent& AComponent, const rt::Property& AProperty,
                     const std::string& APath);
    // A value of a scalar type (ordinal, float, string or set) for the property being assigned.
    void ReadScalar(const rt::Type& AType, rt::Value& AValue);
    void ResolveFixups();
    [[noreturn]] void Fail(const std::string& ACause) const;
    // Fails the property being assigned.
    [[noreturn]] void FailValue(const std::string& ACause) const;
    [[noreturn]] void FailProperty(const TComponent& AComponent, const std::string& APath,
                                   const std::string& ACause) const;

    std::string_view FText;
    std::unique_ptr<Lexer> FLexer;
    TComponent* FRoot = nullptr;
    int FDepth = 0;
    int FPropertyLine = 0;
    const TComponent* FValueComponent = nullptr;
    std::string FValuePath;
    std::vector<TComponent*> FLoaded;
    std::vector<Fixup> FFixups;
};

// Reads AText into ARoot with a reader whose event hook is AFindMethod.
void ReadComponentText(std::string_view AText, TComponent& ARoot, TFindMethodEvent AFindMethod = {});

}  // namespace dral
