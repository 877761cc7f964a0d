// Feeds arbitrary bytes to the form-text reader, reading into a form with every control class
// and a control with nested collections, an integer list and a byte list registered and an
// event hook that accepts every handler; then into a script form through its loader, which
// collects the handlers and applies the saved properties the text carries. Each input must load
// or raise EReadError, never anything else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/core/script_form_loader.h"
#include "engine/languages/script_form.h"
#include "platform/collection.h"
#include "platform/standard_controls.h"
#include "platform/form_text_reader.h"
#include "platform/rt/builder.h"

namespace {

// A control with a collection, so that "Items = < item ... end >" and items in items are fed.
class TFuzzItem : public dral::TCollectionItem {
    DRAL_RT_CLASS(TFuzzItem)

public:
    TFuzzItem() : Items(dral::rt::classOf<TFuzzItem>()) {}
    dral::TCollection Items;
    dral::UString Title;
    dral::TCollection* GetItems() { return &Items; }
};

class TFuzzList : public dral::TWinControl {
    DRAL_RT_CLASS(TFuzzList)

public:
    TFuzzList() : Items(dral::rt::classOf<TFuzzItem>()) {}
    dral::TCollection Items;
    std::vector<int> Widths;
    std::vector<std::uint8_t> Data;
    dral::TCollection* GetItems() { return &Items; }
};

void RegisterFuzzClasses() {
    static const bool done = [] {
        dral::RegisterStandardControlTypes();
        dral::rt::ClassBuilder<TFuzzItem, dral::TCollectionItem>("TFuzzItem", "Fuzz")
            .visibility(dral::rt::Visibility::Published)
            .property("Items", &TFuzzItem::GetItems, nullptr)
            .property("Title", &TFuzzItem::Title);
        dral::rt::ClassBuilder<TFuzzList, dral::TWinControl>("TFuzzList", "Fuzz")
            .visibility(dral::rt::Visibility::Published)
            .property("Items", &TFuzzList::GetItems, nullptr)
            .property("Widths", &TFuzzList::Widths)
            .property("Data", &TFuzzList::Data);
        dral::RegisterClass(dral::rt::classOf<TFuzzList>());
        return true;
    }();
    (void)done;
}

bool AcceptHandler(void*, dral::TComponent&, const dral::rt::Property&, const dral::UString&) { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    RegisterFuzzClasses();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    dral::TScriptForm::RegisterScriptFormTypes();
    dral::TForm form;
    try {
        dral::ReadComponentText(text, form, {&AcceptHandler, nullptr});
    } catch (const dral::EReadError&) {
        // A clear refusal is the expected outcome for most inputs.
    } catch (...) {
        std::abort();
    }
    dral::TScriptForm scriptForm;
    try {
        dral::TScriptFormLoader loader(scriptForm);
        loader.LoadFormResource(dral::UString::FromUtf8(text), true);
    } catch (const dral::EReadError&) {
    } catch (...) {
        std::abort();
    }
    return 0;
}
