// Removal of the routines and classes the workbench does not offer to its scripts.
#include "engine/libraries/workbench_restrictions.h"

#include <string>

#include "engine/core/scripter.h"

namespace dral {

void RemoveWorkbenchRestrictedMembers(TdiCustomScripter& scripter) {
    if (TdiClass* system = scripter.SystemLibrary()) {
        for (std::string_view name : kWorkbenchRemovedRoutines) {
            // A name may be registered more than once; none of them may stay.
            for (int i = system->Methods().IndexOf(name); i >= 0; i = system->Methods().IndexOf(name))
                system->Methods().Delete(i);
        }
    }
    for (std::string_view name : kWorkbenchRemovedClasses) {
        if (TdiClass* entry = scripter.ClassByName(name)) scripter.Classes()->Remove(entry);
    }
}

}  // namespace dral
