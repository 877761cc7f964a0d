// The tables the mapping asks for and the file's own: building the whole schema, comparing a
// file's tables with the mapping (PRAGMA table_info and foreign_key_list), the update that
// brings a drifted file in line while keeping its rows, and dropping every mapped table.
#pragma once

#include <string>
#include <vector>

#include "localdb/sqlite_connection.h"
#include "model/entity_metadata.h"

namespace dral {

// The default width of a text column that declares none.
inline constexpr int kDefaultTextWidth = 100;

struct ForeignKey {
    std::string column;
    std::string targetTable;
    std::string targetColumn;
};

// One table as the mapping derives it.
struct TableSchema {
    const EntityMetadata* entity = nullptr;
    std::string name;
    std::string identityColumn;
    std::vector<Column> columns;  // the identity column first
    std::vector<ForeignKey> foreignKeys;

    const Column* column(const std::string& columnName) const;
};

// Every mapped table, in the order of `RegisteredEntities`.
const std::vector<TableSchema>& MappedTables();
const TableSchema& TableOf(const EntityMetadata& entity);

// The SQL type a column is declared with ("VARCHAR(100)", "GUID", "DATETIME"...).
std::string DeclaredType(const Column& column);
// The value a NOT NULL column takes in rows that had none (an added column, a NULL copied
// into a column that became NOT NULL).
SqlValue DefaultValue(const Column& column);
std::string QuotedName(const std::string& name);

enum class SchemaActionKind { CreateTable, AddColumn, RebuildTable, CreateIndex };

struct SchemaAction {
    SchemaActionKind kind;
    std::string table;
    std::string column;  // AddColumn, CreateIndex
    std::string text;
};

// What validating a file against the mapping found; empty when they agree.
struct SchemaDifferences {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<SchemaAction> actions;

    bool empty() const { return errors.empty() && warnings.empty() && actions.empty(); }
};

class TDatabaseManager {
public:
    explicit TDatabaseManager(SqliteConnection& connection) : connection_(connection) {}

    // Creates every mapped table, key and index in one transaction.
    void BuildDatabase();
    // Drops every mapped table in one transaction (foreign keys off meanwhile).
    void DestroyDatabase();
    SchemaDifferences ValidateDatabase();
    // Applies the actions in one transaction with foreign keys off; on an error nothing of it
    // stays and the error reaches the caller.
    void UpdateDatabase(const SchemaDifferences& differences);

private:
    SqliteConnection& connection_;
};

}  // namespace dral
