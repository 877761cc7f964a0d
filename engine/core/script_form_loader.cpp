// Reading a script form's form text and restoring its saved events and properties.
#include "engine/core/script_form_loader.h"

#include <string>

#include "engine/core/event_broker.h"
#include "engine/core/script_unit.h"
#include "engine/core/scripter.h"
#include "platform/ascii_case.h"
#include "platform/form_text_reader.h"
#include "platform/number_text.h"
#include "platform/standard_controls.h"
#include "platform/text_trim.h"

namespace dral {

namespace {

// "Name=Value" split at the first "="; a line without one is all name.
void SplitNameValue(std::u16string_view line, std::u16string_view& name, std::u16string_view& value) {
    // The split is at the first "=", so a value may hold more of them: "Caption=a=b" gives the
    // name "Caption" and the value "a=b".
    const std::size_t equals = line.find(u'=');
    name = line.substr(0, equals);
    // Without the npos check, equals + 1 would wrap to zero and the whole line would come back as
    // its own value.
    value = equals == std::u16string_view::npos ? std::u16string_view() : line.substr(equals + 1);
}

// Only these two names are applied once the whole form text is read (RestoreSavedProps(true)); the
// read-state pass applies every other name.
bool IsPlacementProperty(std::u16string_view name) {
    return SameAsciiText(name, std::u16string_view(u"Position")) ||
           SameAsciiText(name, std::u16string_view(u"BorderStyle"));
}

// The text as a value of the property's type; False when the type cannot take it (or is one
// saved properties do not set).
bool TextToValue(const rt::Type& type, std::u16string_view text, TComponent& form, rt::Value& value) {
    switch (type.kind()) {
        case rt::Kind::Integer:
        case rt::Kind::Int64: {
            std::int64_t number = 0;
            const auto& ordinal = static_cast<const rt::OrdinalType&>(type);
            // Text that does not parse, or falls outside the ordinal type's own bounds, fails:
            // "300" against a maximum of 255 leaves the property as it was.
            if (!TryStrToInt64(text, number) || number < ordinal.minValue() || number > ordinal.maxValue())
                return false;
            value.setOrdinal(number);
            return true;
        }
        case rt::Kind::Enumeration: {
            std::int64_t ordinal = static_cast<const rt::EnumType&>(type).valueOf(UString(text).ToUtf8());
            // A negative ordinal means the text names no element of the enumeration.
            if (ordinal < 0) return false;
            value.setOrdinal(ordinal);
            return true;
        }
        case rt::Kind::Float: {
            double number = 0;
            if (!TryStrToFloat(text, number)) return false;
            value.setFloat(number);
            return true;
        }
        case rt::Kind::String:
        case rt::Kind::LString:
        case rt::Kind::WString:
        case rt::Kind::UString:
            // The string kinds share one path, and setText's own result decides whether the text
            // fits.
            return value.setText(type, UString(text));
        case rt::Kind::Set: {
            const auto& set = static_cast<const rt::SetType&>(type);
            // StrToIntSet never fails, since unknown names are dropped, so a set property is
            // always written.
            set.write(value.data(), StrToIntSet(set, text));
            return true;
        }
        case rt::Kind::Class: {
            // An unknown component name gives null, which is still stored, so the property is
            // cleared; only a component of the wrong class is refused.
            TComponent* component = form.FindComponent(text);
            if (component && !static_cast<const rt::ClassType&>(type).isInstance(*component)) return false;
            value.setObject(component);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

std::uint32_t StrToIntSet(const rt::SetType& ATypeInfo, std::u16string_view AText) {
    std::uint32_t result = 0;
    // Text this short, such as "[]", is the empty set before the element type is looked at.
    if (AText.size() <= 2) return result;
    const auto* element = ATypeInfo.elementType();
    const auto* enumeration = element ? element->as<rt::EnumType>() : nullptr;
    // Only sets over an enumeration give bits; any other element type yields 0.
    if (!enumeration) return result;
    // Each bracket is optional and is stripped on its own, so "a, b" reads the same as "[a, b]".
    if (AText.front() == u'[') AText.remove_prefix(1);
    if (!AText.empty() && AText.back() == u']') AText.remove_suffix(1);
    // Each comma piece is trimmed and looked up: for "[a, c]" with a as ordinal 0 and c as 2, bits
    // 0 and 2 give 5.
    while (true) {
        const std::size_t comma = AText.find(u',');
        const std::u16string_view piece = Trim(AText.substr(0, comma));
        const std::int64_t ordinal = piece.empty() ? -1 : enumeration->valueOf(UString(piece).ToUtf8());
        // An ordinal of 32 or more has no bit in the 32-bit result and is ignored.
        if (ordinal >= 0 && ordinal < 32) result |= std::uint32_t(1) << ordinal;
        if (comma == std::u16string_view::npos) break;
        AText.remove_prefix(comma + 1);
    }
    return result;
}

TScriptFormLoader::TScriptFormLoader(IScriptBasedForm& AForm) : FForm(AForm) {
    FForm.SetOnReadState(MakeCallback<&TScriptFormLoader::ReadStateEvent>(this));
}

TScriptFormLoader::~TScriptFormLoader() { FForm.SetOnReadState({}); }

void TScriptFormLoader::LoadFormResource(const UString& AFormRes, bool ALoadEvents) {
    TFindMethodEvent findMethod;
    // Left empty, the reader has no method finder.
    if (ALoadEvents) findMethod = MakeCallback<&TScriptFormLoader::FindMethod>(this);
    ReadComponentText(AFormRes.ToUtf8(), *FForm.GetForm(), findMethod);
    // Placement properties wait until here, after every other part of the text is in the form.
    RestoreSavedProps(true);
}

// The handler is not bound now: it is recorded as "Button1.OnClick=Button1Click" for
// RestoreSavedEvents, and true lets the reader go on.
bool TScriptFormLoader::FindMethod(TComponent& AInstance, const rt::Property& AProperty, const UString& AMethodName) {
    UString line = AInstance.Name();
    line += u".";
    line += UString::FromUtf8(AProperty.name());
    line += u"=";
    line += AMethodName;
    FForm.GetSaveEvents().Strings.push_back(line);
    return true;
}

void TScriptFormLoader::ReadStateEvent(rt::Object*) {
    // Events are bound before the non-placement properties are set.
    RestoreSavedEvents();
    RestoreSavedProps(false);
}

void TScriptFormLoader::RestoreSavedEvents() {
    TdiScript* runScript = FForm.GetRunScript();
    TdiCustomScripter* scripter = runScript ? runScript->Scripter() : nullptr;
    // Without a scripter that has an event broker nothing is bound, and the saved lines stay as
    // they are.
    if (!scripter || !scripter->HasEventBroker()) return;
    TComponent& form = *FForm.GetForm();
    // Copied: a binding may run script that changes the list.
    const std::vector<UString> events = FForm.GetSaveEvents().Strings;
    for (const UString& line : events) {
        std::u16string_view name, routine;
        SplitNameValue(line.View(), name, routine);
        // The name splits at its first dot, so "Button1.OnClick" gives component "Button1" and
        // event "OnClick"; a name with no dot has an empty event and is skipped.
        const std::size_t dot = name.find(u'.');
        const std::u16string_view componentName = name.substr(0, dot);
        const std::u16string_view eventName =
            dot == std::u16string_view::npos ? std::u16string_view() : name.substr(dot + 1);
        // The form's own events are saved under its name.
        rt::Object* instance = SameAsciiText(componentName, std::u16string_view(u"SELF")) ||
                                       (!componentName.empty() && SameAsciiText(componentName, form.Name().View()))
                                   ? &form
                                   : form.FindComponent(componentName);
        if (!instance || eventName.empty()) continue;
        // The routine is bound by its saved name to the form's run unit.
        scripter->EventBroker().SetEvent(instance, UString(eventName).ToUtf8(), UString(routine), scripter,
                                         epReplaceCall, runScript);
    }
}

void TScriptFormLoader::RestoreSavedProps(bool AOnlyPosition) {
    TComponent& form = *FForm.GetForm();
    const std::vector<UString> props = FForm.GetSaveProps().Strings;
    for (const UString& line : props) {
        std::u16string_view name, text;
        SplitNameValue(line.View(), name, text);
        // Lines on the wrong side of the placement split are left for the other pass.
        if (IsPlacementProperty(name) != AOnlyPosition) continue;
        const rt::Property* property = form.rtClass().propertyByName(UString(name).ToUtf8());
        // Properties that are missing, read-only, indexed or untyped are skipped without an error.
        if (!property || !property->writable() || property->isIndexed() || !property->type()) continue;
        rt::Value value(*property->type());
        if (!TextToValue(*property->type(), text, form, value)) continue;
        property->set(property->instanceOf(form), value);
    }
}

}  // namespace dral
