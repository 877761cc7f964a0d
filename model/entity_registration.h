// The rt registration of each model family. Only RegisterModelTypes (model_types.h) calls them,
// once and in its table's order, so that every class is known before any metadata is built.
#pragma once

namespace dral {

// The business-object base every entity derives from.
void RegisterBOBaseObject();
// The file-type, file-state and time-record enumerations and the audit file's entities.
void RegisterAuditFileEntities();
// Organisations, the extension bases, the error log entry and the table hash.
void RegisterFrameworkEntities();
// Program, class mappings, value lists and the user extension with its parts.
void RegisterProgramEntities();
// The settings row and its parts.
void RegisterSettingsEntities();
// The documents that scripts see (the objects "State" and "DynamicUIConfiguration", and the PDF
// annotations the host hands out): each key is a public field of the same name.
void RegisterScriptDocumentClasses();

}  // namespace dral
