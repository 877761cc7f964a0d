// The base answers of the business-object hooks and the class's run-time description.
#include "model/bo_base_object.h"

#include "model/dynamic_visibilities.h"
#include "model/entity_registration.h"
#include "platform/rt/builder.h"

namespace dral {

// Describes TBOBaseObject to the run-time type system under the names "TBOBaseObject" and
// "UBOBaseObject". The builder is a temporary that is used only for this statement.
void RegisterBOBaseObject() { rt::ClassBuilder<TBOBaseObject>("TBOBaseObject", "UBOBaseObject"); }

// Ignores the notification, so SetNotifying in a class that does not override this hook only
// stores the value.
void TBOBaseObject::UpdateAdapter(std::string_view, bool) {}
void TBOBaseObject::OnSaving() {}
void TBOBaseObject::OnSaved() {}
void TBOBaseObject::OnLoaded() {}
std::string TBOBaseObject::GetClassIdentifier() const { return {}; }
std::vector<std::string> TBOBaseObject::GetSExpressions() const { return {}; }
std::unique_ptr<JSONDynamicVisibilities> TBOBaseObject::GetDynamicVisibilities() const { return nullptr; }
void TBOBaseObject::SetDynamicVisibilities(const JSONDynamicVisibilities*) {}

}  // namespace dral
