// The base of every persistent class of the audit data model: eight overridable hooks through
// which persistence, the class-mapping registries, the content hash and the project reach an
// entity without knowing its class, and the one helper behind change-notifying setters.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rt/type_of.h"
#include "platform/rt/well_known.h"

namespace dral {

class JSONDynamicVisibilities;

// Whether a setter's new value equals the stored one; date-times compare by their day count.
template <class Stored, class Value>
bool SameStoredValue(const Stored& stored, const Value& value) {
    return stored == value;
}
inline bool SameStoredValue(const rt::DateTime& stored, const rt::DateTime& value) { return stored.value == value.value; }

class TBOBaseObject : public rt::Object {
    DRAL_RT_CLASS(TBOBaseObject)

public:
    // The hooks, in slot order; the base answers nothing, empty text, an empty list, no object.
    // Change notification of a setter: the published name of the property being set and whether
    // the new value differs from the stored one.
    virtual void UpdateAdapter(std::string_view propertyName, bool changed);
    virtual void OnSaving();
    virtual void OnSaved();
    virtual void OnLoaded();
    virtual std::string GetClassIdentifier() const;
    virtual std::vector<std::string> GetSExpressions() const;
    // A new document owned by the caller.
    virtual std::unique_ptr<JSONDynamicVisibilities> GetDynamicVisibilities() const;
    // Stores the document (or its absence); the caller keeps the document.
    virtual void SetDynamicVisibilities(const JSONDynamicVisibilities* visibilities);

    // The base keeps no change state.
    bool IsChanged() const { return false; }
    void ResetIsChanged() {}

protected:
    // A change-notifying setter: compares, notifies (also when nothing changes), then stores.
    // Texts compare exactly, nullables by presence and then value, entity references by identity.
    // For a lazily loaded reference the caller reads it through its getter first, so `stored`
    // holds the loaded reference when compared.
    template <class Stored, class Value>
    void SetNotifying(std::string_view propertyName, Stored& stored, Value&& value) {
        const bool changed = !SameStoredValue(stored, value);
        UpdateAdapter(propertyName, changed);
        stored = std::forward<Value>(value);
    }
};

}  // namespace dral
