// The program's part of a project: its lookup tables, under lower-cased names and keys, and its
// value lists.
#include <string>

#include "model/json_document.h"
#include "model/program.h"
#include "model/program_lookup_tables.h"
#include "model/value_list_models.h"
#include "platform/case_mapping.h"
#include "platform/log.h"
#include "project/project.h"

namespace dral {

namespace {

// The texts that stand for no document.
bool HoldsDocument(std::string_view text) { return !text.empty() && text != "null"; }

// Adds a new table under the lower-cased name; a name already present (simple and dual tables
// share one name space) is logged and gives nothing.
LookupTable* AddTable(LookupTables& tables, const std::string& name) {
    std::string key = AnsiLowerCase(name);
    if (tables.ContainsKey(key)) {
        Log("Duplicate table " + name);
        return nullptr;
    }
    tables.TryAdd(key, LookupTable());
    return tables.Find(key);
}

}  // namespace

void TProject::ImportProgram(const TIBF_Program& program) {
    const NullableString& tablesText = program.GetProgramLookupTables();
    if (tablesText.hasValue() && HoldsDocument(tablesText.value())) {
        if (auto tables = ReadJsonDocument<JSONProgramLookupTables>(tablesText.value())) {
            for (const JSONProgramLookupTableSimple& simple : tables->simpleTables) {
                LookupTable* table = AddTable(programLookupTables, simple.name);
                if (table == nullptr) continue;
                for (const JSONProgramLookupTableSimpleItem& entry : simple.items) {
                    if (!table->TryAdd(AnsiLowerCase(entry.key), entry.value)) {
                        Log("Duplicate entry in table " + simple.name + ": " + entry.key);
                    }
                }
            }
            for (const JSONProgramLookupTableDual& dual : tables->dualTables) {
                LookupTable* table = AddTable(programLookupTables, dual.name);
                if (table == nullptr) continue;
                for (const JSONProgramLookupTableDualItem& entry : dual.items) {
                    if (!table->TryAdd(AnsiLowerCase(entry.keyPrimary) + "##" + AnsiLowerCase(entry.keySecondary),
                                       entry.value)) {
                        Log("Duplicate entry in table " + dual.name + ": " + entry.keyPrimary + ", " +
                            entry.keySecondary);
                    }
                }
            }
        }
    }
    const std::string& valueListText = program.GetValueListValues();
    if (!HoldsDocument(valueListText)) return;
    if (auto lists = ReadJsonDocument<TQDEModel_ValueListValues>(valueListText)) {
        valueLists.clear();
        for (const TQDEModel_ValueListValue& list : lists->items) {
            valueLists.push_back(TProjectProgramValueList{list.ValueListTypeName, list.Values});
        }
    }
}

}  // namespace dral
