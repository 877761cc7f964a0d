// A whole audit-file graph made in an object manager: a file of a building with two areas
// (two items, one controlled-item link), a utility with a tier, a schedule, both user links,
// a to-do, building and client information; the field-only members and a long text set.
#pragma once

#include <string>

#include "localdb/object_manager.h"
#include "model/area.h"
#include "model/area_item.h"
#include "model/audit_file_parts.h"
#include "model/building_client_info.h"

namespace dral::testing {

// Sets a member that has no property (`FOtherCosts`, `FTags`) through its rt field.
template <class T>
void SetField(rt::Object& entity, const char* field, T value) {
    const rt::Field* found = MetadataOf(&entity)->field(field);
    found->set(found->instanceOf(entity), rt::Value::of(std::move(value)));
}
template <class T>
T GetField(rt::Object& entity, const char* field) {
    const rt::Field* found = MetadataOf(&entity)->field(field);
    rt::Value value;
    found->get(found->instanceOf(entity), value);
    return value.get<T>();
}

struct AuditGraph {
    TIBF_Building* building;
    TIBF_File* file;
    TIBF_Area* kitchen;
    TIBF_Area* hall;
    TIBF_AreaItem* lamp;
    TIBF_AreaItem* fan;
    TIBF_ControlAreaItem* link;
    TIBF_Utility* utility;
    TIBF_TieredCost* tier;

    // A text longer than every declared width.
    static std::string LongText() { return std::string(9000, 'x') + "\xC3\xA9"; }

    explicit AuditGraph(TStrelbyObjectManager& manager)
        : building(&manager.New<TIBF_Building>()), file(&manager.New<TIBF_File>()),
          kitchen(&manager.New<TIBF_Area>()), hall(&manager.New<TIBF_Area>()),
          lamp(&manager.New<TIBF_AreaItem>()), fan(&manager.New<TIBF_AreaItem>()),
          link(&manager.New<TIBF_ControlAreaItem>()), utility(&manager.New<TIBF_Utility>()),
          tier(&manager.New<TIBF_TieredCost>()) {
        building->SetGoogleAddress("1 Main Street");
        file->SetFileID("F-1");
        file->SetFileType(TEnumFileType::ProposalData);
        file->SetBuilding(building);
        building->GetFiles().push_back(file);
        for (TIBF_Area* area : {kitchen, hall}) {
            area->Set_File(file);
            file->GetAreas().push_back(area);
        }
        kitchen->SetName("Kitchen");
        hall->SetName("Hall");
        SetField(*kitchen, "FTags", std::string("tag-a"));
        for (TIBF_AreaItem* item : {lamp, fan}) {
            item->SetArea(kitchen);
            kitchen->GetAreaItems().push_back(item);
        }
        lamp->SetS100_1(NullableString(LongText()));
        lamp->SetF1(NullableDouble(1.5));
        lamp->SetI1(NullableInteger(-7));
        lamp->SetAreaItemHashID("hash-1");
        lamp->SetLastModifiedDate(rt::DateTime{45000.25});
        SetField(*lamp, "FOtherCosts", NullableDouble(12.5));
        link->SetControl(lamp);
        lamp->GetControlledItems().push_back(link);
        utility->Set_File(file);
        file->GetUtilities().push_back(utility);
        tier->SetUtility(utility);
        utility->GetTieredCosts().push_back(tier);

        auto& schedule = manager.New<TIBF_OperatingSchedule>();
        schedule.Set_File(file);
        file->GetOperating_Schedules().push_back(&schedule);
        auto& assigned = manager.New<TIBF_UserLinkAssignedToUsers>();
        assigned.SetFileBacklink(file);
        file->GetAssignedToUsers().push_back(&assigned);
        auto& visible = manager.New<TIBF_UserLinkVisibleToUsers>();
        visible.SetFileBacklink(file);
        file->GetVisibleToUsers().push_back(&visible);
        auto& todo = manager.New<TIBF_ToDo>();
        todo.SetBacklink(file);
        file->GetToDo().push_back(&todo);
        file->SetBuildingInfo(&manager.New<TIBF_BuildingInfo>());
        file->SetClientInfo(&manager.New<TIBF_ClientInfo>());
    }
};

}  // namespace dral::testing
