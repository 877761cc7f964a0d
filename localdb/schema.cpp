// Building, validating and updating the schema; see schema.h.
#include "localdb/schema.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/guid.h"

namespace dral {
namespace {

// Makes one TableSchema per registered entity, in registration order. Foreign keys come from two
// places: the entity's own references, each pointing at its target's identity column, and the
// non-MappedBy lists of every entity (this one included) whose element type is this entity, which
// put a join column here pointing at the list's owner.
std::vector<TableSchema> BuildTables() {
    std::vector<TableSchema> tables;
    const std::vector<const EntityMetadata*> entities = RegisteredEntities();
    for (const EntityMetadata* entity : entities) {
        TableSchema table;
        table.entity = entity;
        table.name = entity->tableName();
        table.identityColumn = entity->identityColumn();
        table.columns = TableColumns(*entity);
        // References of this class (inherited ones included, as ownColumns holds them).
        for (const PersistentMember& member : entity->members()) {
            if (!member.isReference()) continue;
            const EntityMetadata* target = MetadataOf(member.association->access().target());
            // MetadataOf can give null for a target type that has no metadata; such a reference
            // then gets no foreign key.
            if (target) table.foreignKeys.push_back({member.joinColumn, target->tableName(), target->identityColumn()});
        }
        // Join columns that other entities' lists put here point at the list's owner.
        for (const EntityMetadata* owner : entities) {
            for (const PersistentMember& member : owner->members()) {
                if (!member.isList() || member.association->join() == JoinKind::MappedBy) continue;
                // Only the entity whose class declares the list field adds the key, so a subclass
                // that inherits the list does not add the same key again.
                if (member.field->owner() != &owner->type()) continue;
                // The element type must be this entity's type exactly; a list whose elements are a
                // base class puts its key only in the base class's table.
                if (&member.association->access().target() != &entity->type()) continue;
                table.foreignKeys.push_back({member.joinColumn, owner->tableName(), owner->identityColumn()});
            }
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

// Shared by every caller of MappedTables under one mutex; entityCount is the number of registered
// entities that the newest generation was built from.
struct TableCache {
    std::mutex mutex;
    std::size_t entityCount = 0;
    // Every generation is kept: statements and row mappings hold on to table descriptions, and
    // a rebuild only happens when classes register after a first use (tests).
    std::vector<std::unique_ptr<std::vector<TableSchema>>> generations;
};

// The primary key is always NOT NULL, whatever the column's nullable flag says;
// ColumnDeclarationDiffers expects the same.
std::string ColumnDefinition(const Column& column, bool primaryKey) {
    std::string definition = QuotedName(column.name) + " " + DeclaredType(column);
    if (primaryKey) definition += " NOT NULL PRIMARY KEY";
    else if (!column.nullable) definition += " NOT NULL";
    return definition;
}

// Renders a value as SQL text for DEFAULT clauses and COALESCE fallbacks; text has its single
// quotes doubled, so it's becomes 'it''s', and any other alternative of SqlValue gives NULL.
// std::to_string writes six decimals, so 0.0 becomes 0.000000.
std::string SqlLiteral(const SqlValue& value) {
    if (const auto* integer = std::get_if<int64_t>(&value)) return std::to_string(*integer);
    if (const auto* real = std::get_if<double>(&value)) return std::to_string(*real);
    if (const auto* text = std::get_if<std::string>(&value)) {
        std::string quoted = "'";
        for (char c : *text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        return quoted + "'";
    }
    return "NULL";
}

// The name is passed apart from the table so that RebuildTable can create the new table under a
// temporary name; the first column in table.columns is taken as the primary key.
std::string CreateTableSql(const TableSchema& table, const std::string& name) {
    std::string sql = "CREATE TABLE " + QuotedName(name) + " (";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        if (i) sql += ", ";
        sql += ColumnDefinition(table.columns[i], i == 0);
    }
    // Deferred: the rows of one object graph may be written in any order within a transaction;
    // the keys are checked when it commits.
    for (const ForeignKey& key : table.foreignKeys)
        sql += ", FOREIGN KEY (" + QuotedName(key.column) + ") REFERENCES " + QuotedName(key.targetTable) + " (" +
               QuotedName(key.targetColumn) + ") DEFERRABLE INITIALLY DEFERRED";
    return sql + ")";
}

// Table Order and column CustomerId give IX_Order_CustomerId; CheckIndexes looks for exactly this
// name in sqlite_master, so creation and validation must both use this function.
std::string IndexName(const std::string& table, const std::string& column) { return "IX_" + table + "_" + column; }

// IF NOT EXISTS lets a CreateIndex action and the indexes that CreateIndexes adds for the same
// column meet without an error.
std::string CreateIndexSql(const std::string& table, const std::string& column) {
    return "CREATE INDEX IF NOT EXISTS " + QuotedName(IndexName(table, column)) + " ON " + QuotedName(table) + " (" +
           QuotedName(column) + ")";
}

struct FileColumn {
    std::string type;
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
};

// Keyed by column name, so the map is in name order, not in the table's column order.
std::map<std::string, FileColumn> FileColumns(SqliteConnection& connection, const std::string& table) {
    std::map<std::string, FileColumn> columns;
    // notnull is quoted because it is a keyword in SQLite; pk is nonzero for each column in the
    // primary key.
    SqliteStatement info = connection.Prepare("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
    info.Bind(1, table);
    while (info.Step())
        columns[info.ColumnText(0)] = FileColumn{info.ColumnText(1), info.ColumnInt(2) != 0, !info.IsNull(3),
                                                 info.ColumnInt(4) != 0};
    return columns;
}

// Each key becomes the text "from -> table.to", the same form CheckForeignKeys builds from the
// mapping, so the two sets compare as strings and a difference in letter case counts as a
// difference.
std::set<std::string> FileForeignKeys(SqliteConnection& connection, const std::string& table) {
    std::set<std::string> keys;
    SqliteStatement list = connection.Prepare("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)");
    list.Bind(1, table);
    while (list.Step()) keys.insert(list.ColumnText(0) + " -> " + list.ColumnText(1) + "." + list.ColumnText(2));
    return keys;
}

// ASCII-only upper-casing, so a file type declared as varchar(50) matches the VARCHAR(50) that
// DeclaredType gives.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Rebuilds `table` under the mapping: a new table, the rows copied by the columns both have (a
// NULL going into a NOT NULL column takes the column's default), the old one dropped.
void RebuildTable(SqliteConnection& connection, const TableSchema& table) {
    // A table of this name already in the file is dropped first, so the CREATE TABLE below does
    // not fail on it.
    const std::string temporary = table.name + "__REBUILD";
    connection.Execute("DROP TABLE IF EXISTS " + QuotedName(temporary));
    connection.Execute(CreateTableSql(table, temporary));
    // The columns are read from the table being replaced; only columns that both the mapping and
    // the file have are copied.
    const std::map<std::string, FileColumn> existing = FileColumns(connection, table.name);
    std::string into, select;
    for (const Column& column : table.columns) {
        if (!existing.contains(column.name)) continue;
        if (!into.empty()) {
            into += ", ";
            select += ", ";
        }
        into += QuotedName(column.name);
        // A nullable column is copied as it is; a NOT NULL Integer column Count reads as
        // COALESCE("Count", 0), so old NULLs do not break the insert.
        select += column.nullable ? QuotedName(column.name)
                                  : "COALESCE(" + QuotedName(column.name) + ", " + SqlLiteral(DefaultValue(column)) + ")";
    }
    // With no column in common, no rows are copied and the table comes back empty.
    if (!into.empty())
        connection.Execute("INSERT INTO " + QuotedName(temporary) + " (" + into + ") SELECT " + select + " FROM " +
                           QuotedName(table.name));
    // The old table must be gone before the new one can take its name; UpdateDatabase turns
    // foreign keys off around all of this.
    connection.Execute("DROP TABLE " + QuotedName(table.name));
    connection.Execute("ALTER TABLE " + QuotedName(temporary) + " RENAME TO " + QuotedName(table.name));
}

// One index per foreign-key column, named by IndexName.
void CreateIndexes(SqliteConnection& connection, const TableSchema& table) {
    for (const ForeignKey& key : table.foreignKeys) connection.Execute(CreateIndexSql(table.name, key.column));
}


// --- validation: one check each --------------------------------------------------------------

std::set<std::string> FileObjectNames(SqliteConnection& connection, const std::string& sql) {
    // Collects the first result column of each row; used for the names of tables and of indexes.
    std::set<std::string> names;
    SqliteStatement list = connection.Prepare(sql);
    while (list.Step()) names.insert(list.ColumnText(0));
    return names;
}

// A mapped column the file has, against its declaration: its type, NOT NULL and primary key.
// True when they differ (the table needs rebuilding; SQLite changes no column in place).
bool ColumnDeclarationDiffers(const TableSchema& table, const Column& column, bool primaryKey, const FileColumn& file,
                              SchemaDifferences& found) {
    // Checked in order: type, then NOT NULL, then primary key; only the first difference of a
    // column is reported.
    const std::string expected = DeclaredType(column);
    if (Upper(file.type) != expected)
        found.errors.push_back("Column " + table.name + "." + column.name + " has type " + file.type + ", expected " +
                               expected);
    else if (file.notNull != (primaryKey || !column.nullable))
        found.errors.push_back("Column " + table.name + "." + column.name + " is " +
                               (file.notNull ? "NOT NULL" : "nullable") + ", expected " +
                               (column.nullable && !primaryKey ? "nullable" : "NOT NULL"));
    else if (file.primaryKey != primaryKey)
        found.errors.push_back("Column " + table.name + "." + column.name +
                               (primaryKey ? " is not the primary key" : " is part of the primary key"));
    else
        return false;
    return true;
}

// Each mapped column: a missing one is added (SQLite adds a column only at the end and without
// a key, so a missing identity column needs the table rebuilt), a differently declared one needs
// the table rebuilt. True when it does.
bool CheckMappedColumns(const TableSchema& table, const std::map<std::string, FileColumn>& columns,
                        SchemaDifferences& found, std::vector<SchemaAction>& additions) {
    // Column 0 is the identity column, as in CreateTableSql.
    bool rebuild = false;
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& column = table.columns[i];
        const bool primaryKey = i == 0;
        auto existing = columns.find(column.name);
        if (existing != columns.end()) {
            rebuild |= ColumnDeclarationDiffers(table, column, primaryKey, existing->second, found);
            continue;
        }
        found.errors.push_back("Column " + table.name + "." + column.name + " does not exist");
        // ALTER TABLE ADD COLUMN cannot add a primary key, so a missing identity column can only
        // be had by a rebuild.
        if (primaryKey)
            rebuild = true;
        else
            additions.push_back(
                {SchemaActionKind::AddColumn, table.name, column.name, "Add column " + table.name + "." + column.name});
    }
    return rebuild;
}

// The file's columns that no member maps: a warning each; true when one needs a value no mapped
// entity gives (NOT NULL without a default), on which inserts would fail.
bool CheckUnmappedColumns(const TableSchema& table, const std::map<std::string, FileColumn>& columns,
                          SchemaDifferences& found) {
    // Each file column the mapping lacks is warned about, whatever its declaration.
    bool rebuild = false;
    for (const auto& [name, file] : columns) {
        if (table.column(name)) continue;
        found.warnings.push_back("Column " + table.name + "." + name + " is not mapped");
        // For example, an unmapped INTEGER NOT NULL column without a default makes every insert
        // that leaves it out fail, so the table is rebuilt without it; an unmapped primary-key
        // column does not count here.
        if (file.notNull && !file.hasDefault && !file.primaryKey) rebuild = true;
    }
    return rebuild;
}

// The foreign keys, mapped against the file's: a missing or an extra one needs the table rebuilt.
bool CheckForeignKeys(SqliteConnection& connection, const TableSchema& table, SchemaDifferences& found) {
    // Built in the same "from -> table.to" form as FileForeignKeys, so the two sets can be
    // compared directly.
    std::set<std::string> expectedKeys;
    for (const ForeignKey& key : table.foreignKeys)
        expectedKeys.insert(key.column + " -> " + key.targetTable + "." + key.targetColumn);
    const std::set<std::string> fileKeys = FileForeignKeys(connection, table.name);
    bool rebuild = false;
    for (const std::string& key : expectedKeys)
        if (!fileKeys.contains(key)) {
            found.warnings.push_back("Foreign key " + table.name + "." + key + " does not exist");
            rebuild = true;
        }
    for (const std::string& key : fileKeys)
        if (!expectedKeys.contains(key)) {
            found.warnings.push_back("Foreign key " + table.name + "." + key + " is not mapped");
            rebuild = true;
        }
    return rebuild;
}

// The index of each foreign-key column (a rebuilt table gets them with it).
void CheckIndexes(const TableSchema& table, const std::set<std::string>& fileIndexes, SchemaDifferences& found) {
    // Only called when no rebuild was asked for; indexes on columns without a foreign key are not
    // looked at.
    for (const ForeignKey& key : table.foreignKeys)
        if (!fileIndexes.contains(IndexName(table.name, key.column)))
            found.actions.push_back({SchemaActionKind::CreateIndex, table.name, key.column,
                                     "Create index " + IndexName(table.name, key.column)});
}

// A mapped table the file has: one rebuild when any check asks for it, else the added columns
// and the missing indexes.
void ValidateTable(SqliteConnection& connection, const TableSchema& table, const std::set<std::string>& fileIndexes,
                   SchemaDifferences& found) {
    // Every check runs even once a rebuild is needed, so all errors and warnings of the table are
    // reported.
    const std::map<std::string, FileColumn> columns = FileColumns(connection, table.name);
    std::vector<SchemaAction> additions;
    bool rebuild = CheckMappedColumns(table, columns, found, additions);
    rebuild |= CheckUnmappedColumns(table, columns, found);
    rebuild |= CheckForeignKeys(connection, table, found);
    if (rebuild) {
        // A rebuild replaces the column additions and the index actions, since RebuildTable and
        // CreateIndexes give the full mapped table and its indexes.
        found.actions.push_back({SchemaActionKind::RebuildTable, table.name, {}, "Rebuild table " + table.name});
        return;
    }
    for (SchemaAction& addition : additions) found.actions.push_back(std::move(addition));
    CheckIndexes(table, fileIndexes, found);
}

}  // namespace

// Linear search by exact name; nullptr when no column has that name.
const Column* TableSchema::column(const std::string& columnName) const {
    for (const Column& candidate : columns)
        if (candidate.name == columnName) return &candidate;
    return nullptr;
}

// A new generation is built only when the number of registered entities changes, so a reference
// returned earlier stays valid after a rebuild.
const std::vector<TableSchema>& MappedTables() {
    // Rebuilt when more entity classes were registered since (registration happens at start-up,
    // before the first database is opened; tests register in any order).
    static TableCache cache;
    std::lock_guard lock(cache.mutex);
    const std::size_t count = RegisteredEntities().size();
    if (cache.generations.empty() || count != cache.entityCount) {
        cache.generations.push_back(std::make_unique<std::vector<TableSchema>>(BuildTables()));
        cache.entityCount = count;
    }
    return *cache.generations.back();
}

// Matches by metadata pointer and throws for an entity with no table.
const TableSchema& TableOf(const EntityMetadata& entity) {
    for (const TableSchema& table : MappedTables())
        if (table.entity == &entity) return table;
    throw ELocalDatabaseError(entity.className() + " is not mapped to a table");
}

// A negative width gives TEXT and a zero width gives the default width, so a width of 40 gives
// VARCHAR(40). Every result is upper case, which the comparison through Upper relies on.
std::string DeclaredType(const Column& column) {
    switch (column.kind) {
        case ColumnKind::Text:
            if (column.width < 0) return "TEXT";
            return "VARCHAR(" + std::to_string(column.width > 0 ? column.width : kDefaultTextWidth) + ")";
        case ColumnKind::Integer: return "INTEGER";
        case ColumnKind::Int64: return "BIGINT";
        case ColumnKind::Real: return "FLOAT";
        case ColumnKind::Boolean: return "BOOLEAN";
        case ColumnKind::DateTime: return "DATETIME";
        case ColumnKind::Time: return "TIME";
        case ColumnKind::Guid: return "GUID";
        case ColumnKind::Enumeration: return "SMALLINT";
    }
    // Reached only for a kind value outside the cases above.
    return "TEXT";
}

// The value that fills NOT NULL columns in rebuilds and added columns: empty text, 0.0 for Real,
// DateTime and Time, the string form of an empty TGUID for Guid, and 0 for every other kind.
SqlValue DefaultValue(const Column& column) {
    switch (column.kind) {
        case ColumnKind::Text: return std::string();
        case ColumnKind::Real:
        case ColumnKind::DateTime:
        case ColumnKind::Time: return 0.0;
        case ColumnKind::Guid: return GUIDToString(TGUID{});
        default: return int64_t{0};
    }
}

// Double quotes inside the name are doubled, so a"b becomes "a""b".
std::string QuotedName(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Plain CREATE TABLE without IF NOT EXISTS: a mapped table already in the file makes this throw
// before Commit.
void TDatabaseManager::BuildDatabase() {
    SqliteTransaction transaction(connection_);
    for (const TableSchema& table : MappedTables()) {
        connection_.Execute(CreateTableSql(table, table.name));
        CreateIndexes(connection_, table);
    }
    transaction.Commit();
}

void TDatabaseManager::DestroyDatabase() {
    connection_.SetForeignKeys(false);
    try {
        SqliteTransaction transaction(connection_);
        for (const TableSchema& table : MappedTables()) connection_.Execute("DROP TABLE IF EXISTS " + QuotedName(table.name));
        transaction.Commit();
    } catch (...) {
        connection_.SetForeignKeys(true);
        throw;
    }
    connection_.SetForeignKeys(true);
}

// Only reads the file; the actions it returns are what UpdateDatabase carries out.
SchemaDifferences TDatabaseManager::ValidateDatabase() {
    SchemaDifferences found;
    // Internal tables whose names begin with sqlite_ are left out.
    const std::set<std::string> fileTables = FileObjectNames(
        connection_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    const std::set<std::string> fileIndexes =
        FileObjectNames(connection_, "SELECT name FROM sqlite_master WHERE type = 'index'");
    std::set<std::string> mapped;
    for (const TableSchema& table : MappedTables()) {
        mapped.insert(table.name);
        if (fileTables.contains(table.name)) {
            ValidateTable(connection_, table, fileIndexes, found);
        } else {
            found.errors.push_back("Table " + table.name + " does not exist");
            found.actions.push_back({SchemaActionKind::CreateTable, table.name, {}, "Create table " + table.name});
        }
    }
    // A table the mapping does not know is only warned about and never dropped.
    for (const std::string& table : fileTables)
        if (!mapped.contains(table)) found.warnings.push_back("Table " + table + " is not mapped");
    return found;
}

void TDatabaseManager::UpdateDatabase(const SchemaDifferences& differences) {
    // Foreign keys are off during the whole update, so dropping and renaming tables in a rebuild
    // does not trip over rows that refer to them.
    connection_.SetForeignKeys(false);
    try {
        SqliteTransaction transaction(connection_);
        // Actions are applied in the order ValidateDatabase produced them, in one transaction,
        // each looking up its table by name in the current mapping.
        for (const SchemaAction& action : differences.actions) {
            const TableSchema* table = nullptr;
            for (const TableSchema& candidate : MappedTables())
                if (candidate.name == action.table) table = &candidate;
            // An action for a table the mapping no longer has throws before Commit.
            if (!table) throw ELocalDatabaseError("Schema update: no mapped table " + action.table);
            switch (action.kind) {
                case SchemaActionKind::CreateTable:
                    connection_.Execute(CreateTableSql(*table, table->name));
                    CreateIndexes(connection_, *table);
                    break;
                case SchemaActionKind::AddColumn: {
                    // Dereferenced without a check: the action must name a column of the mapped
                    // table, as ValidateDatabase's additions do.
                    const Column& column = *table->column(action.column);
                    std::string sql = "ALTER TABLE " + QuotedName(table->name) + " ADD COLUMN " +
                                      ColumnDefinition(column, false);
                    // Rows already there need a value for a NOT NULL column.
                    if (!column.nullable) sql += " DEFAULT " + SqlLiteral(DefaultValue(column));
                    // The foreign key of an added column can only be given inline as REFERENCES,
                    // since ADD COLUMN takes no table constraint.
                    for (const ForeignKey& key : table->foreignKeys)
                        if (key.column == column.name)
                            sql += " REFERENCES " + QuotedName(key.targetTable) + " (" + QuotedName(key.targetColumn) +
                                   ") DEFERRABLE INITIALLY DEFERRED";
                    connection_.Execute(sql);
                    break;
                }
                // The old table's indexes went with it when it was dropped, so they are created
                // again on the rebuilt one.
                case SchemaActionKind::RebuildTable:
                    RebuildTable(connection_, *table);
                    CreateIndexes(connection_, *table);
                    break;
                case SchemaActionKind::CreateIndex: connection_.Execute(CreateIndexSql(table->name, action.column)); break;
            }
        }
        transaction.Commit();
    } catch (...) {
        connection_.SetForeignKeys(true);
        throw;
    }
    connection_.SetForeignKeys(true);
}

}  // namespace dral
