// The rt registration of each entity family. Only RegisterAuditEntities (audit_file.h) calls
// them, once and in this order, so that every class is known before any metadata is built.
#pragma once

namespace dral {

// Organisations, the extension bases, the error log entry and the table hash.
void RegisterFrameworkEntities();
// Program, class mappings, value lists and the user extension with its parts.
void RegisterProgramEntities();
// The settings row and its parts.
void RegisterSettingsEntities();

}  // namespace dral
