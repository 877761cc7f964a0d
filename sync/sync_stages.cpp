// The synchronisation stages that fill the local database and the CSV folder: user record,
// definitions, programs, catalogue, audit files, download activities, value lists and the small
// stages. Each list a stage replaces is deleted and stored again in one write scope, so a
// failure leaves the old set or the new one, never half of either.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "localdb/application.h"
#include "localdb/class_mapping_rebuild.h"
#include "localdb/entity_rows.h"
#include "localdb/local_database.h"
#include "model/audit_file.h"
#include "model/class_mapping.h"
#include "model/entity_metadata.h"
#include "model/json_document.h"
#include "model/program.h"
#include "model/settings.h"
#include "model/user_extension.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "platform/number_text.h"
#include "platform/text_file.h"
#include "platform/utf.h"
#include "serialization/data_paths.h"
#include "serialization/object_graph_reader.h"
#include "sync/area_items_client.h"
#include "sync/definitions_clients.h"
#include "sync/emails_client.h"
#include "sync/file_activities_client.h"
#include "sync/files_client.h"
#include "sync/programs_client.h"
#include "sync/qde_sync_thread.h"

namespace dral {
namespace {

// Unlike TSyncRun, this reads the global application object and raises when it is null.
TStartupObject& Startup() {
    if (!GApplication) throw Exception("The application object is gone");
    return GApplication->StartupObject();
}

// Reads the global local database and raises when it is not open.
TLocalDatabase& Database() {
    if (!objectStore) throw Exception("The local database is not open");
    return *objectStore;
}

// Folds only ASCII A to Z; every other byte, including those of multi-byte UTF-8, passes
// unchanged. DoGetSpecificFile uses it to compare file identifiers without regard to case.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A document member as its column's reader takes it: the document's JSON, "null" when absent.
template <class Document>
std::string DocumentText(const std::unique_ptr<Document>& document) {
    return document ? WriteJsonDocument(*document) : std::string("null");
}

// The date part of an ISO 8601 text as days since 1970-01-01 (UTC); nothing when it does not
// start with a date.
std::optional<int64_t> IsoDays(const std::string& text) {
    // sscanf takes only the first three numbers, so a time part after the day is ignored. Fewer
    // than three numbers gives nothing.
    int year = 0, month = 0, day = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d", &year, &month, &day) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // ok() rejects impossible dates such as month 13 or day 31 of a 30-day month.
    if (!date.ok()) return std::nullopt;
    // sys_days counts from the 1970 epoch, so dates before it are negative. This is the scale
    // `today` and kNoDateBefore use in DoGetFiles.
    return std::chrono::sys_days(date).time_since_epoch().count();
}

// Day 1000 of the date scale (26 September 1902) as days since 1970: earlier dates mean none.
constexpr int64_t kNoDateBefore = -24569;

// Deletes the value file of a class identifier and opens it anew.
std::unique_ptr<std::ofstream> StartCSVStream(const std::string& classIdentifier) {
    // A failing remove, for instance when no value file exists yet, is ignored; the truncating
    // open empties the file in any case.
    const std::string fileName = CaseHelpers::GetCSVFileName(classIdentifier);
    std::remove(fileName.c_str());
    auto stream = std::make_unique<std::ofstream>(fileName, std::ios::binary | std::ios::trunc);
    // errno of the failed open goes into the error together with the file name.
    if (!*stream) throw EInOutError(errno, UString::FromUtf8("Cannot create " + fileName));
    return stream;
}

void CloseCSVStream(std::unique_ptr<std::ofstream> stream, const std::string& classIdentifier) {
    // close flushes the buffer, so a failed write or flush sets the fail bit and raises here
    // rather than leaving a short value file unnoticed.
    stream->close();
    if (stream->fail()) throw EInOutError(5, UString::FromUtf8("Cannot write the value file of " + classIdentifier));
}

// The class mappings of the definitions reply as stored modules, each with its mappings and
// their properties.
void StoreClassMappingModules(TStrelbyObjectManager& manager,
                              const std::vector<TQDEModel_AreaItemClassMappingModule>& received) {
    // Each module is saved only after its whole tree of mappings and properties has been created
    // and linked to it.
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

// The downloaded programs as stored entities under the identifiers of their descriptors.
void StorePrograms(TStrelbyObjectManager& manager, const TQDEPrograms& programs) {
    // Program i is paired with descriptor i by index. The loop stops at the shorter list, so extra
    // entries on either side are not stored.
    for (size_t i = 0; i < programs.programs.size() && i < programs.programDescriptors.size(); ++i) {
        const TQDEModel_Program& received = programs.programs[i];
        const std::optional<TGUID> id = StringToGUID(programs.programDescriptors[i].id);
        // A descriptor identifier that is not a GUID raises. Inside ReplacePrograms' write scope,
        // the commit is then never reached.
        if (!id) throw Exception("Program identifier is no GUID: " + programs.programDescriptors[i].id);
        auto& program = manager.New<TIBF_Program>();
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
        // The identity is set before StrelbySaveWithID, so the program is stored under its
        // descriptor's identifier, which the audit files' keys point at.
        SetIdentity(program, *id);
        manager.StrelbySaveWithID(program);
    }
}

// The programs stored audit files refer to, read from the files' join column.
std::set<TGUID> ProgramsOfStoredFiles(TStrelbyObjectManager& manager) {
    // The join column's name is taken from the metadata. Raises when TIBF_File has no reference
    // member "_Program".
    const EntityMetadata* file = MetadataOf(rt::classOf<TIBF_File>());
    const PersistentMember* program = file ? file->member("_Program") : nullptr;
    if (!program || !program->isReference()) throw Exception("Audit files have no program reference");
    SqliteStatement select = manager.connection().Prepare("SELECT DISTINCT \"" + program->joinColumn + "\" FROM \"" +
                                                           file->tableName() + "\"");
    std::set<TGUID> ids;
    // Values that do not convert to a GUID, such as a file without a program, are left out of the
    // set.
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
    // Starts with every program a stored audit file refers to.
    std::set<TGUID> keep = ProgramsOfStoredFiles(manager);
    if (downloaded) {
        // Those that come again are stored anew; their files' keys are checked at the commit.
        for (const TQDEModel_ProgramDescriptor& descriptor : downloaded->programDescriptors)
            if (const std::optional<TGUID> id = StringToGUID(descriptor.id)) keep.erase(*id);
        // SQLite's deferred foreign keys check the keys only at the commit. A program that files
        // refer to can then be removed and stored again within the same transaction.
        manager.connection().Execute("PRAGMA defer_foreign_keys = ON");
    }
    // Example: stored A, B and C; files refer to A and B; the download brings A and D. `keep` is
    // {A, B} less {A}, that is {B}. A and C are removed, and A and D are stored. Without a
    // download `keep` is {A, B}, so only C goes.
    for (TIBF_Program* program : manager.FindAll<TIBF_Program>())
        if (!keep.contains(IdentityOf(*program))) manager.Remove(*program);
    // The removals reach the database before rows with the same identifiers are stored again.
    manager.Flush();
    if (downloaded) StorePrograms(manager, *downloaded);
    manager.Flush();
    scope.Commit();
}

// Replaces every stored entity of `type` by the ones `storeAll` creates, in one write scope: a
// failure while storing the new set leaves the old one whole.
template <class StoreAll>
void ReplaceStoredSet(TLocalDatabase& database, const rt::ClassType& type, StoreAll&& storeAll) {
    TLocalDatabase::TWriteScope scope(database);
    // The old set is cleared inside the scope, so it comes back if `storeAll` or the flush raises
    // before the commit.
    database.ClearSpecificBOList(type);
    TStrelbyObjectManager& manager = database.ObjectManager();
    // `storeAll` creates the new entities through the manager; the flush below writes them before
    // the commit.
    storeAll(manager);
    manager.Flush();
    scope.Commit();
}

}  // namespace

// --- helpers ---------------------------------------------------------------------------------

void TQDESyncThread::Report() { StageProgress(currentStage, errorString, false); }

// The same steps as the free SettingsRefresh, but it reaches the start-up object and the database
// through the globals rather than through a run.
void TQDESyncThread::SettingsRefresh(void (*apply)(TQOSyncState& state, bool success), bool success) {
    TStartupObject& startup = Startup();
    startup.ReloadSettings();
    startup.CheckAnchorObject();
    TStrelbyObjectManager& manager = Database().ObjectManager();
    if (TQOSettings* settings = startup.Settings()) {
        if (TQOSyncState* state = settings->GetSyncState()) apply(*state, success);
        manager.SaveOrUpdate(*settings);
    }
    manager.Flush();
}

// --- user -------------------------------------------------------------------------------------

void TQDESyncThread::DoGetUser() {
    // Signs in first. Its outcome is then overwritten by the GetUser result, and GetUser is called
    // even when the sign-in failed.
    DoConnect();
    errorString.clear();
    // This stage does not keep the status code.
    int code = 0;
    isSuccess = tokenObj->GetUser(code, errorString);
    TStartupObject& startup = Startup();
    startup.ReloadSettings();
    TStrelbyObjectManager& manager = Database().ObjectManager();
    TQOSettings* settings = startup.Settings();
    // The loaded flag records the outcome either way, so a failure stores false.
    if (settings && settings->GetSyncState()) settings->GetSyncState()->SetIsUserLoaded(NullableBoolean(isSuccess));
    if (isSuccess) {
        if (settings) {
            settings->SetUserID(NullableString(tokenObj->UserOID()));
            settings->SetFullName(NullableString(tokenObj->FullName()));
            const TQDEModel_User* user = tokenObj->User();
            TQOUserData* data = settings->GetUserData();
            if (user && data) {
                data->SetFullName(user->fullName);
                data->Setaddress(user->address);
                data->Setzip(user->zip);
                data->Setemail(user->email);
                data->Setphone1(user->phone1);
                data->Setphone2(user->phone2);
                data->Setfax(user->fax);
                data->Setorganization(user->organization);
                data->Setcity(user->city);
                data->Setstate(user->state);
                data->SetorganizationID(user->organizationID);
                data->Setrole(user->role);
                data->SetappContainer(user->appContainer);
                // An external identifier the user changed on this device is not overwritten here;
                // DoUpdateUser sends it to the service.
                const NullableBoolean updated = data->GetisExternalSystemUserIDUpdated();
                if (!updated.valueOr(false))
                    data->SetexternalSystemUserID(NullableString(user->ExternalSystemUserID));
            }
        }
    } else {
        Report();
    }
    // The row is saved on failure too, so the false loaded flag persists.
    if (settings) manager.SaveOrUpdate(*settings);
    manager.Flush();
}

// The service is called only when the row says the external identifier was changed. No settings,
// no user data or an unset flag counts as success without any call.
void TQDESyncThread::DoUpdateUser() {
    TStartupObject& startup = Startup();
    startup.ReloadSettings();
    TQOSettings* settings = startup.Settings();
    TQOUserData* data = settings ? settings->GetUserData() : nullptr;
    const NullableBoolean updated = data ? data->GetisExternalSystemUserIDUpdated() : NullableBoolean();
    if (!updated.valueOr(false)) {
        isSuccess = true;
        return;
    }
    errorString.clear();
    int code = 0;
    isSuccess = tokenObj->UpdateUser(code, errorString);
    if (!isSuccess) Report();
}

void TQDESyncThread::DoRegister() { isSuccess = true; }

// Succeeds also when there is no application object; then nothing is rehashed.
void TQDESyncThread::DoRehashFiles() {
    isSuccess = true;
    if (GApplication) GApplication->RehashFiles();
}

// The e-mail's recipient, subject, body and attachment fields are passed to PutEmail as they
// stand.
void TQDESyncThread::DoSendEmail() {
    errorString.clear();
    int code = 0;
    TQDEEmails emails(*tokenObj);
    isSuccess = emails.PutEmail(emailData->sendTo, emailData->subject, emailData->body, emailData->attachment,
                                emailData->attachmentType, emailData->attachmentFilename, code, errorString);
    if (!isSuccess) Report();
}

// --- definitions ------------------------------------------------------------------------------

void TQDESyncThread::DoGetDefinitions() {
    // The database is fetched outside the try, so a database that is not open raises without the
    // registry rebuild.
    TLocalDatabase& database = Database();
    try {
        int code = 0;
        errorString.clear();
        TQDEValueListTypes valueListTypes(*tokenObj);
        isSuccess = valueListTypes.GetValueListTypes(code, errorString);
        if (!isSuccess) {
            Report();
        } else {
            // The value-list mappings are committed in their own scope before the class mappings
            // are requested, so a failure of the second call leaves the new value-list mappings
            // stored.
            ReplaceStoredSet(database, rt::classOf<TIBF_ValueListMapping>(), [&](TStrelbyObjectManager& manager) {
                for (const TQDEModel_ValueListMapping& received : valueListTypes.data) {
                    auto& mapping = manager.New<TIBF_ValueListMapping>();
                    mapping.SetClassIdentifier(received.ClassIdentifier);
                    mapping.SetColumnName(received.ColumnName);
                    mapping.SetDataType(received.DataType);
                    manager.Save(mapping);
                }
            });
            errorString.clear();
            TQDEAreaItemTypes areaItemTypes(*tokenObj);
            isSuccess = areaItemTypes.GetAreaItemTypes(code, errorString);
            if (!isSuccess) {
                Report();
            } else {
                // The class-mapping modules replace the stored ones only when GetAreaItemTypes
                // succeeded.
                ReplaceStoredSet(database, rt::classOf<TIBF_AreaItemClassMappingModule>(),
                                 [&](TStrelbyObjectManager& manager) { StoreClassMappingModules(manager, areaItemTypes.data); });
            }
        }
        // The loaded flag takes the final outcome: false when either call failed.
        SettingsRefresh([](TQOSyncState& state, bool success) { state.SetIsClassMappingsLoaded(success); }, isSuccess);
    } catch (...) {
        // The registries follow what is stored, also when the stage raised.
        try {
            // A failure of the rebuild here is swallowed, so the exception that ended the stage is
            // the one rethrown.
            RebuildClassMappingRegistries(database.ObjectManager());
        } catch (...) {
        }
        throw;
    }
    // On the normal path a rebuild failure does reach the caller.
    RebuildClassMappingRegistries(database.ObjectManager());
}

// --- programs ---------------------------------------------------------------------------------

void TQDESyncThread::DoGetPrograms() {
    TLocalDatabase& database = Database();
    isSuccess = true;
    {
        // The flag is cleared before anything else: a stage that ends by an exception later
        // never leaves an earlier run's flag claiming programs that are gone.
        TLocalDatabase::TWriteScope scope(database);
        // The flag is committed in a scope of its own, so the false value persists whatever
        // happens later in the stage.
        SettingsRefresh([](TQOSyncState& state, bool) { state.SetIsProgramsDownloaded(false); }, false);
        scope.Commit();
    }
    int code = 0;
    errorString.clear();
    TQDEPrograms programs(*tokenObj);
    // The list of assigned programs comes first; then each program is fetched by its descriptor's
    // identifier in order, and the first failure stops the loop.
    if (!programs.GetAssignedPrograms(code, errorString)) {
        isSuccess = false;
        Report();
    } else {
        for (const TQDEModel_ProgramDescriptor& descriptor : programs.programDescriptors) {
            errorString.clear();
            if (!programs.GetProgram(descriptor.id, code, errorString)) {
                Report();
                isSuccess = false;
                break;
            }
        }
    }
    if (!isSuccess) {
        // A failed download leaves no program but those audit files refer to; when even that
        // cannot be stored, the old set stays whole.
        try {
            // Only ELocalDatabaseError is swallowed; any other exception ends the stage before the
            // flag is refreshed.
            ReplacePrograms(database, nullptr);
        } catch (const ELocalDatabaseError&) {
        }
    } else {
        ReplacePrograms(database, &programs);
    }
    // The downloaded flag takes the final outcome, false after any failed call.
    SettingsRefresh([](TQOSyncState& state, bool success) { state.SetIsProgramsDownloaded(success); }, isSuccess);
}

// --- catalogue --------------------------------------------------------------------------------

void TQDESyncThread::DoGetAreaItems() {
    int code = 0;
    errorString.clear();
    TQDEAreaItems areaItems(*tokenObj);
    // A failure returns without a report or a settings refresh, so no error text is shown and the
    // downloaded flag keeps the value it had.
    if (!areaItems.AreaItemsForUserAsZIP(code, errorString)) {
        isSuccess = false;
        return;
    }
    isSuccess = true;
    // The lambda ignores its argument and always sets the flag to true.
    SettingsRefresh([](TQOSyncState& state, bool) { state.SetIsAreaItemsDownloaded(true); }, true);
}

// The update stage does exactly the same work as the download.
void TQDESyncThread::DoUpdateAreaItems() { DoGetAreaItems(); }

// --- audit files ------------------------------------------------------------------------------

void TQDESyncThread::DoFindObject(TStrelbyJsonDeserializer&, const rt::ClassType& type, const std::string& id,
                                  rt::Object*& entity) {
    // The reader's lookup of a referenced object. A stored entity of the same type and identifier
    // is reused; otherwise a new one is created, given that identity, adopted by the manager and
    // saved under it, so later references resolve to the same object. A non-GUID identifier raises
    // and leaves StoreFiles' scope uncommitted.
    const std::optional<TGUID> guid = StringToGUID(id);
    if (!guid) throw Exception("Object identifier is no GUID: " + id);
    TStrelbyObjectManager& manager = Database().ObjectManager();
    if (rt::Object* found = manager.Find(type, *guid)) {
        Log("Object is already in DB: " + std::string(type.name()));
        entity = found;
        return;
    }
    std::unique_ptr<rt::Object> created = type.create();
    SetIdentity(*created, *guid);
    rt::Object& adopted = manager.Adopt(std::move(created));
    manager.StrelbySaveWithID(adopted);
    entity = &adopted;
}

void TQDESyncThread::StoreFiles(const std::vector<std::string>& texts, bool current) {
    TLocalDatabase& database = Database();
    TStartupObject& startup = Startup();
    startup.ReloadSettings();
    startup.CheckAnchorObject();
    // All files or none: a reader or database error in a later file undoes the earlier ones
    // too, and the error still ends the run.
    TLocalDatabase::TWriteScope scope(database);
    TStrelbyObjectManager& manager = database.ObjectManager();
    // The first stored user extension takes the files; failing that, the start-up object's anchor,
    // when it is a user extension.
    TIBF_UserExtension* anchor = manager.FindFirst<TIBF_UserExtension>();
    if (!anchor) anchor = dynamic_cast<TIBF_UserExtension*>(startup.AnchorObject());
    if (!anchor) throw Exception("No anchor object to take the downloaded files");
    std::vector<int> skipped;
    {
        TStrelbyJsonDeserializer reader;
        reader.OnFindObject = MakeCallback<&TQDESyncThread::DoFindObject>(this);
        for (size_t i = 0; i < texts.size(); ++i) {
            // A text that is not an object, or that reads as something other than an audit file,
            // is skipped with a progress line; the stage's outcome does not change.
            const OrderedJson document = ParseObjectGraph(texts[i]);
            TIBF_File* file = nullptr;
            if (document.is_object()) file = dynamic_cast<TIBF_File*>(reader.FromJson(document));
            if (!file) {
                // The identifier is looked up at the text's index in `fileIDs`, and is empty when
                // that list is shorter.
                const std::string id = i < static_cast<size_t>(fileIDs->Count()) ? Utf16ToUtf8((*fileIDs)[static_cast<int>(i)]) : "";
                StageProgress(currentStage, "File " + id + " is no audit file; skipped", isSuccess);
                skipped.push_back(static_cast<int>(i));
                continue;
            }
            std::vector<TIBF_File*>& transfer = anchor->GetTransferFiles();
            // A file the reader resolved to an already-stored entity joins the transfer list only
            // once.
            if (std::find(transfer.begin(), transfer.end(), file) == transfer.end()) transfer.push_back(file);
            manager.SaveOrUpdate(*file);
            CaseHelpers::AddFileToFileStateList(*file);
            // With `current`, each stored file in turn is made the current file, so the last one
            // stays current.
            if (current && GApplication) GApplication->SetCurrentFile(file);
        }
    }
    if (GApplication) GApplication->SaveAnchor();
    manager.Flush();
    scope.Commit();
    // Skipped entries are deleted from the highest index down, so a deletion does not shift the
    // indices still to be deleted. Example: skipped 1 and 3 of five, so 3 goes first, then 1. This
    // happens only after the commit, so a raised error leaves the lists as they were filled.
    for (auto it = skipped.rbegin(); it != skipped.rend(); ++it) {
        if (*it < fileIDs->Count()) fileIDs->Delete(*it);
        if (*it < fileTypes->Count()) fileTypes->Delete(*it);
    }
}

void TQDESyncThread::DoGetFiles() {
    isSuccess = true;
    // Cleared first, so the lists hold only this stage's files; after a failure they hold the
    // files fetched before it.
    fileIDs->Clear();
    fileTypes->Clear();
    int code = 0;
    errorString.clear();
    TQDEFiles files(*tokenObj);
    if (!files.GetAssignedFiles(true, code, errorString)) {
        isSuccess = false;
        Report();
    } else {
        // Today as days since 1970 in UTC, the same scale IsoDays uses.
        const int64_t today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()).time_since_epoch().count();
        for (const TQDEModel_FileDescriptor& descriptor : files.fileDescriptors) {
            // With a positive look-ahead, a file is skipped when it has no readable date, a date
            // before kNoDateBefore, or one more than DaysAfterToday() days ahead. Example with 7:
            // today plus 7 is fetched, today plus 8 is skipped, past dates are fetched.
            if (DaysAfterToday() > 0) {
                const std::string date = descriptor.fileInfo ? descriptor.fileInfo->SiteAssessmentDate : std::string();
                const std::optional<int64_t> days = IsoDays(date);
                if (!days || *days < kNoDateBefore || static_cast<double>(*days - today) > DaysAfterToday()) continue;
            }
            errorString.clear();
            if (!files.GetFile(descriptor.id, code, errorString)) {
                isSuccess = false;
                Report();
                break;
            }
            // An identifier is added only after its file was fetched, so the lists hold only
            // fetched files.
            fileIDs->Add(Utf8ToUtf16(descriptor.id));
            fileTypes->Add(Utf8ToUtf16(descriptor.fileInfo ? descriptor.fileInfo->fileType : std::string()));
        }
    }
    // Files are stored only when every fetch succeeded; a partial download stores nothing.
    if (isSuccess) StoreFiles(files.files, false);
    SettingsRefresh([](TQOSyncState& state, bool success) { state.SetIsFilesDownloaded(success); }, isSuccess);
}

void TQDESyncThread::DoGetSpecificFile() {
    // Exactly one requested identifier is needed; with none or several the stage fails with its
    // own text.
    if (fileIDs->Count() != 1) {
        isSuccess = false;
        errorString = "Missing fileid during GetSpecificFile";
        Report();
        return;
    }
    const std::string wanted = Lower(Utf16ToUtf8((*fileIDs)[0]));
    isSuccess = true;
    int code = 0;
    errorString.clear();
    TQDEFiles files(*tokenObj);
    if (!files.GetAssignedFiles(true, code, errorString)) {
        isSuccess = false;
        Report();
    } else {
        for (const TQDEModel_FileDescriptor& descriptor : files.fileDescriptors) {
            // Identifiers are compared after ASCII lower-casing, so the requested identifier may
            // differ in case from the service's.
            if (Lower(descriptor.id) != wanted) continue;
            errorString.clear();
            if (!files.GetFile(descriptor.id, code, errorString)) {
                isSuccess = false;
                Report();
                break;
            }
            // `fileTypes` is refilled with the matching file's type. `fileIDs` keeps the requested
            // identifier as given. When no descriptor matches, GetFile is never called and the
            // stage still counts as a success.
            fileTypes->Clear();
            fileTypes->Add(Utf8ToUtf16(descriptor.fileInfo ? descriptor.fileInfo->fileType : std::string()));
        }
    }
    // With `current` set, the stored file becomes the application's current file.
    if (isSuccess) StoreFiles(files.files, true);
    SettingsRefresh([](TQOSyncState& state, bool success) { state.SetIsFilesDownloaded(success); }, isSuccess);
}

// The same loop as the free PostActivities, through the thread's own token, lists and Report.
void TQDESyncThread::PostActivities(int32_t activity) {
    isSuccess = true;
    TQDEFileActivities activities(*tokenObj);
    int code = 0;
    for (int i = 0; i < fileIDs->Count(); ++i) {
        errorString.clear();
        const std::string type = i < fileTypes->Count() ? Utf16ToUtf8((*fileTypes)[i]) : std::string();
        if (!activities.PutActivity(Utf16ToUtf8((*fileIDs)[i]), type, activity, code, errorString)) {
            isSuccess = false;
            Report();
            break;
        }
    }
}

void TQDESyncThread::DoPostDownloadActivities() { PostActivities(0); }

// --- value lists ------------------------------------------------------------------------------

void TQDESyncThread::DoGetValueListItems() {
    isSuccess = true;
    struct Mapping {
        std::string classIdentifier, columnName;
    };
    std::vector<Mapping> mappings;
    // The class identifiers and column names are copied into plain strings before any service call
    // or file write.
    for (TIBF_ValueListMapping* mapping : Database().ObjectManager().FindAll<TIBF_ValueListMapping>())
        mappings.push_back({mapping->GetStoredClassIdentifier(), mapping->GetColumnName()});
    TQDEValueListItems items(*tokenObj);
    int code = 0;
    for (size_t i = 0; i < mappings.size(); ++i) {
        const Mapping& mapping = mappings[i];
        char position[64];
        // The second of five gives " (2 of 5)"; unlike PositionText, this one starts with a blank.
        std::snprintf(position, sizeof position, " (%d of %d)", static_cast<int>(i + 1), static_cast<int>(mappings.size()));
        // The progress line carries the current outcome, which is still success at this point.
        StageProgress(currentStage, mapping.classIdentifier + position, isSuccess);
        errorString.clear();
        if (!items.GetAllValueListItems(mapping.classIdentifier, code, errorString)) {
            isSuccess = false;
            Report();
            break;
        }
        // A class's value file is rewritten only after its items arrived. A failed call leaves
        // that class's old file, while the classes before it are already rewritten.
        std::unique_ptr<std::ofstream> stream = StartCSVStream(mapping.classIdentifier);
        for (const TQDEModel_ValueListItem& item : items.data) {
            std::string line;
            // One CR LF line per item. A missing number is written as 0, and a column name other
            // than these three gives an empty line for each item.
            if (mapping.columnName == "StringValue") line = item.StringValue;
            else if (mapping.columnName == "FloatValue")
                line = FloatToStr(item.FloatValue.valueOr(0.0)).ToUtf8();
            else if (mapping.columnName == "IntegerValue")
                line = std::to_string(item.IntegerValue.valueOr(0));
            *stream << line << "\r\n";
        }
        // A failed write raises here, so the stage ends before the settings refresh.
        CloseCSVStream(std::move(stream), mapping.classIdentifier);
    }
    SettingsRefresh([](TQOSyncState& state, bool success) { state.SetIsValueListsDownloaded(success); }, isSuccess);
}

// The update stage does exactly the same work as the download.
void TQDESyncThread::DoUpdateValueLists() { DoGetValueListItems(); }

}  // namespace dral
