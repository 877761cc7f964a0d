// `TScriptFormLoader` reads a script form's form text into the form and then restores what the
// form saved: event bindings ("Button1.OnClick=Button1Click", bound to routines of the form's
// run unit) and properties ("Caption=Main"); "Position" and "BorderStyle" only after the whole
// text is read. `StrToIntSet` turns set text into the set's bits.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/script_based_object.h"
#include "platform/rt/structured_type.h"
#include "platform/ustring.h"

namespace dral {

class TScriptFormLoader {
public:
    // Installs the loader's read-state handler on the form.
    explicit TScriptFormLoader(IScriptBasedForm& AForm);
    // Takes the read-state handler off again, so the form never calls a freed loader.
    ~TScriptFormLoader();
    TScriptFormLoader(const TScriptFormLoader&) = delete;
    TScriptFormLoader& operator=(const TScriptFormLoader&) = delete;

    // Reads the form text into the form. With AloadEvents every "OnX = Handler" becomes a saved
    // event line; without it such a line fails the read (EReadError, as every other bad text).
    void LoadFormResource(const UString& AFormRes, bool ALoadEvents);

    // Binds every saved event line whose component exists ("SELF" and the form's own name are
    // the form) when the form has a run unit with a scripter.
    void RestoreSavedEvents();
    // Applies the saved properties: only "Position" and "BorderStyle" (AOnlyPosition), or all
    // others. A name the form lacks, or a value its type cannot take, is skipped.
    void RestoreSavedProps(bool AOnlyPosition);

private:
    void ReadStateEvent(rt::Object* Sender);
    bool FindMethod(TComponent& AInstance, const rt::Property& AProperty, const UString& AMethodName);

    IScriptBasedForm& FForm;
};

// "[a, b]": the bits of the named elements of the set's element enumeration (element n sets bit
// n). Pieces are trimmed; unknown names and ordinals past 31 are skipped; text of up to two
// characters is the empty set.
std::uint32_t StrToIntSet(const rt::SetType& ATypeInfo, std::u16string_view AText);

}  // namespace dral
