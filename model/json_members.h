// One list of a document class's members for both directions: a class names each member once,
// with its JSON key, and both writing and reading walk that list, so a key can never be written
// under one spelling and read under another, nor a member be written but never read.
//
//   struct JSONProgramLogo {
//       std::string utilityName;
//       std::string logoFilename;
//
//       template <class Visit>
//       static void JsonMembers(Visit&& visit) {
//           visit("utilityName", &JSONProgramLogo::utilityName);
//           visit("logoFilename", &JSONProgramLogo::logoFilename);
//       }
//   };
//
// That list is all a document needs: the free WriteJSON and ReadJSON (json_document.h) read and
// write any class that has one. A document with rules of its own (the expression depth guard)
// declares a member `void ReadJSON(const nlohmann::json&)` or `void WriteJSON(JsonWriter&) const`
// for that direction, and the free function calls it instead. The list's order is the written
// order. Members are read and written by the ReadMember and WriteMember overloads
// (json_document.h, or one declared next to a member's own type), so a missing or null key keeps
// the member's constructed value. Because the list holds member
// pointers, the same list can also describe the members to other clients (the run-time type
// registration of classes that scripts see).
#pragma once

#include <string>
#include <string_view>

#include "model/json_document.h"

namespace dral {

// Describes a document's members to a run-time type builder as public fields named like their
// keys (for the documents that scripts read and change).
template <class Document, class Builder>
void AddJsonMembersAsFields(Builder& builder) {
    Document::JsonMembers([&](std::string_view key, auto member) { builder.field(std::string(key), member); });
}

}  // namespace dral
