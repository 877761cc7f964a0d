// The definitions stage: the value-list mappings and the area-item class mappings by module, each
// set deleted and stored again in one write scope (a failure leaves the old set or the new one,
// never half of either), and the class-mapping registries rebuilt from what is stored.
#include <vector>

#include "localdb/class_mapping_rebuild.h"
#include "localdb/local_database.h"
#include "model/class_mapping.h"
#include "model/settings.h"
#include "sync/definitions_clients.h"
#include "sync/stage_support.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

// The class mappings of the definitions reply as stored modules, each with its mappings and
// their properties.
void StoreClassMappingModules(TStrelbyObjectManager& manager,
                              const std::vector<TQDEModel_AreaItemClassMappingModule>& received) {
    for (const TQDEModel_AreaItemClassMappingModule& receivedModule : received) {
        auto& module = manager.New<TIBF_AreaItemClassMappingModule>();
        module.SetMappingModule(receivedModule.MappingModule);
        for (const TQDEModel_AreaItemClassMapping& receivedMapping : receivedModule.ClassMappings) {
            // AddClassMapping
            auto& mapping = manager.New<TIBF_AreaItemClassMapping>();
            mapping.SetTargetType(NullableString(receivedMapping.TargetType));
            mapping.SetClassIdentifier(receivedMapping.ClassIdentifier);
            mapping.SetDisplayGroups(receivedMapping.DisplayGroups);
            mapping.SetIsControl(receivedMapping.IsControl);
            module.GetClassMappings().push_back(&mapping);
            for (const TQDEModel_MappingProperty& receivedProperty : receivedMapping.Properties) {
                // AddClassMappingProperty
                auto& property = manager.New<TIBF_MappingProperty>();
                property.SetName(receivedProperty.Name);
                property.SetColumnName(receivedProperty.ColumnName);
                property.SetDataType(receivedProperty.DataType);
                property.SetDisplayGroup(receivedProperty.DisplayGroup);
                property.SetValueListClassType(receivedProperty.ValueListClassType);
                property.SetAllowManualVLEntries(receivedProperty.AllowManualVLEntries);
                property.SetIsReadOnly(NullableBoolean(receivedProperty.IsReadOnly));
                mapping.GetProperties().push_back(&property);
            }
        }
        manager.Save(module);
    }
}

// Replaces every stored entity of `type` by the ones `storeAll` creates, in one write scope: a
// failure while storing the new set leaves the old one whole.
template <class StoreAll>
void ReplaceStoredSet(TLocalDatabase& database, const rt::ClassType& type, StoreAll&& storeAll) {
    TLocalDatabase::TWriteScope scope(database);
    database.ClearSpecificBOList(type);
    TStrelbyObjectManager& manager = database.ObjectManager();
    storeAll(manager);
    manager.Flush();
    scope.Commit();
}

// The value-list types, then (when they arrived) the class mappings.
void DownloadDefinitions(TSyncRun& run, TLocalDatabase& database) {
    TQDEValueListTypes valueListTypes(run.token);
    run.isSuccess = run.Call(valueListTypes, &TQDEValueListTypes::GetValueListTypes);
    if (!run.isSuccess) return;
    ReplaceStoredSet(database, rt::classOf<TIBF_ValueListMapping>(), [&](TStrelbyObjectManager& manager) {
        for (const TQDEModel_ValueListMapping& received : valueListTypes.data) {
            auto& mapping = manager.New<TIBF_ValueListMapping>();
            mapping.SetClassIdentifier(received.ClassIdentifier);
            mapping.SetColumnName(received.ColumnName);
            mapping.SetDataType(received.DataType);
            manager.Save(mapping);
        }
    });
    TQDEAreaItemTypes areaItemTypes(run.token);
    run.isSuccess = run.Call(areaItemTypes, &TQDEAreaItemTypes::GetAreaItemTypes);
    if (!run.isSuccess) return;
    ReplaceStoredSet(database, rt::classOf<TIBF_AreaItemClassMappingModule>(),
                     [&](TStrelbyObjectManager& manager) { StoreClassMappingModules(manager, areaItemTypes.data); });
}

}  // namespace

void DoGetDefinitions(TSyncRun& run) {
    TLocalDatabase& database = run.Database();
    try {
        DownloadDefinitions(run, database);
        SettingsRefresh(run, [](TQOSyncState& state, bool success) { state.SetIsClassMappingsLoaded(success); },
                        run.isSuccess);
    } catch (...) {
        // The registries follow what is stored, also when the stage raised.
        try {
            RebuildClassMappingRegistries(database.ObjectManager());
        } catch (...) {
        }
        throw;
    }
    RebuildClassMappingRegistries(database.ObjectManager());
}

}  // namespace dral
