// The programs stage: the programs assigned to the user, stored under the identifiers of their
// descriptors in one write scope, beside the programs stored audit files still refer to.
#include <optional>
#include <set>
#include <string>

#include "localdb/entity_rows.h"
#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/entity_metadata.h"
#include "model/json_document.h"
#include "model/program.h"
#include "model/settings.h"
#include "platform/guid.h"
#include "sync/programs_client.h"
#include "sync/stage_support.h"
#include "sync/sync_run.h"
#include "sync/sync_stages.h"

namespace dral {
namespace {

// A document member as its column's reader takes it: the document's JSON, "null" when absent.
template <class Document>
std::string DocumentText(const std::unique_ptr<Document>& document) {
    return document ? WriteJsonDocument(*document) : std::string("null");
}

// The members of a downloaded program into its entity.
void FillProgram(TIBF_Program& program, const TQDEModel_Program& received) {
    program.SetTitle(received.title);
    program.SetDescription(received.description);
    program.SetModulePermissions(DocumentText(received.permissions));
    program.SetValueListValues(DocumentText(received.valueListValues));
    program.SetValueListOverrideManualEntries(DocumentText(received.valueListOverrideManualEntries));
    program.SetMeasureLibrary(NullableString(DocumentText(received.measures)));
    program.SetIsMultiFamily(NullableBoolean(received.isMultiFamily));
    program.SetFundingSources(NullableString(DocumentText(received.fundingSources)));
    program.SetReports(NullableString(DocumentText(received.reports)));
    program.SetClassIdentifiers(DocumentText(received.classIdentifiers));
    program.SetUsesRecommendations(NullableBoolean(received.UsesRecommendations));
    program.SetUseFundingSourceFilteringForExistingItems(
        NullableBoolean(received.useFundingSourceFilteringForExistingItems));
    program.SetBuildingInfoClassIDForNewFiles(NullableString(received.BuildingInfoClassIDForNewFiles));
    program.SetSExpressionsBuildingInfoForNewFiles1(NullableString(received.SExpressionsBuildingInfoForNewFiles1));
    program.SetSExpressionsBuildingInfoForNewFiles2(NullableString(received.SExpressionsBuildingInfoForNewFiles2));
    program.SetSExpressionsBuildingInfoForNewFiles3(NullableString(received.SExpressionsBuildingInfoForNewFiles3));
    program.SetSExpressionsBuildingInfoForNewFiles4(NullableString(received.SExpressionsBuildingInfoForNewFiles4));
    program.SetSExpressionsBuildingInfoForNewFiles5(NullableString(received.SExpressionsBuildingInfoForNewFiles5));
    program.SetClientInfoClassIDForNewFiles(NullableString(received.ClientInfoClassIDForNewFiles));
    program.SetSExpressionsClientInfoForNewFiles1(NullableString(received.SExpressionsClientInfoForNewFiles1));
    program.SetSExpressionsClientInfoForNewFiles2(NullableString(received.SExpressionsClientInfoForNewFiles2));
    program.SetSExpressionsClientInfoForNewFiles3(NullableString(received.SExpressionsClientInfoForNewFiles3));
    program.SetSExpressionsClientInfoForNewFiles4(NullableString(received.SExpressionsClientInfoForNewFiles4));
    program.SetSExpressionsClientInfoForNewFiles5(NullableString(received.SExpressionsClientInfoForNewFiles5));
    program.SetFilterColumn(NullableString(received.FilterColumn));
    program.SetTaxMaterial(NullableDouble(received.TaxMaterial));
    program.SetTaxInstallation(NullableDouble(received.TaxInstallation));
    program.SetTaxMaterialExpression(NullableString(received.TaxMaterialExpression));
    program.SetTaxInstallationExpression(NullableString(received.TaxInstallationExpression));
    program.SetBuildingInfoFlags(NullableString(received.BuildingInfoFlags));
    program.SetProgramLookupTables(NullableString(received.ProgramLookupTables));
    program.SetIsHideOperatingScheduleFunctionality(NullableBoolean(received.IsHideOperatingScheduleFunctionality));
    program.SetLogos(NullableString(DocumentText(received.Logos)));
    program.SetAuditScriptItems(NullableString(DocumentText(received.AuditScriptItems)));
    program.SetClientInfoScripts(NullableString(DocumentText(received.ClientInfoScripts)));
    program.SetBuildingInfoScripts(NullableString(DocumentText(received.BuildingInfoScripts)));
    program.SetAreaItemScripts(NullableString(DocumentText(received.AreaItemScripts)));
}

// The downloaded programs as stored entities under the identifiers of their descriptors.
void StorePrograms(TStrelbyObjectManager& manager, const TQDEPrograms& programs) {
    for (size_t i = 0; i < programs.programs.size() && i < programs.programDescriptors.size(); ++i) {
        const std::optional<TGUID> id = StringToGUID(programs.programDescriptors[i].id);
        if (!id) throw Exception("Program identifier is no GUID: " + programs.programDescriptors[i].id);
        auto& program = manager.New<TIBF_Program>();
        FillProgram(program, programs.programs[i]);
        SetIdentity(program, *id);
        manager.StrelbySaveWithID(program);
    }
}

// The programs stored audit files refer to, read from the files' join column.
std::set<TGUID> ProgramsOfStoredFiles(TStrelbyObjectManager& manager) {
    const EntityMetadata* file = MetadataOf(rt::classOf<TIBF_File>());
    const PersistentMember* program = file ? file->member("_Program") : nullptr;
    if (!program || !program->isReference()) throw Exception("Audit files have no program reference");
    SqliteStatement select = manager.connection().Prepare("SELECT DISTINCT \"" + program->joinColumn + "\" FROM \"" +
                                                           file->tableName() + "\"");
    std::set<TGUID> ids;
    while (select.Step())
        if (const std::optional<TGUID> id = ToGuid(select.Column(0))) ids.insert(*id);
    return ids;
}

// Replaces the stored programs by the downloaded ones (none after a failed download), in one
// write scope. A program a stored audit file refers to stays when the service no longer assigns
// it (it was assigned once, or is the empty one stored for a file whose program was unknown):
// removing it would leave the file's key dangling and the commit would refuse the whole set.
void ReplacePrograms(TLocalDatabase& database, const TQDEPrograms* downloaded) {
    TLocalDatabase::TWriteScope scope(database);
    database.ClearObjectManager();
    TStrelbyObjectManager& manager = database.ObjectManager();
    std::set<TGUID> keep = ProgramsOfStoredFiles(manager);
    if (downloaded) {
        // Those that come again are stored anew; their files' keys are checked at the commit.
        for (const TQDEModel_ProgramDescriptor& descriptor : downloaded->programDescriptors)
            if (const std::optional<TGUID> id = StringToGUID(descriptor.id)) keep.erase(*id);
        manager.connection().Execute("PRAGMA defer_foreign_keys = ON");
    }
    for (TIBF_Program* program : manager.FindAll<TIBF_Program>())
        if (!keep.contains(IdentityOf(*program))) manager.Remove(*program);
    manager.Flush();
    if (downloaded) StorePrograms(manager, *downloaded);
    manager.Flush();
    scope.Commit();
}

// The assigned programs' descriptors, then each program; false after the first failure.
bool DownloadPrograms(TSyncRun& run, TQDEPrograms& programs) {
    if (!run.Call(programs, &TQDEPrograms::GetAssignedPrograms)) return false;
    for (const TQDEModel_ProgramDescriptor& descriptor : programs.programDescriptors)
        if (!run.Call(programs, &TQDEPrograms::GetProgram, descriptor.id)) return false;
    return true;
}

}  // namespace

void DoGetPrograms(TSyncRun& run) {
    TLocalDatabase& database = run.Database();
    run.isSuccess = true;
    {
        // The flag is cleared before anything else: a stage that ends by an exception later
        // never leaves an earlier run's flag claiming programs that are gone.
        TLocalDatabase::TWriteScope scope(database);
        SettingsRefresh(run, [](TQOSyncState& state, bool) { state.SetIsProgramsDownloaded(false); }, false);
        scope.Commit();
    }
    TQDEPrograms programs(run.token);
    run.isSuccess = DownloadPrograms(run, programs);
    if (!run.isSuccess) {
        // A failed download leaves no program but those audit files refer to; when even that
        // cannot be stored, the old set stays whole.
        try {
            ReplacePrograms(database, nullptr);
        } catch (const ELocalDatabaseError&) {
        }
    } else {
        ReplacePrograms(database, &programs);
    }
    SettingsRefresh(run, [](TQOSyncState& state, bool success) { state.SetIsProgramsDownloaded(success); },
                    run.isSuccess);
}

}  // namespace dral
