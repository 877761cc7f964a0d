// The reading and writing rules shared by every JSON document class: a document is written by
// `WriteJSON(JsonWriter&, const Document&)` (members under their explicit keys, in declaration
// order) and read by `ReadJSON(const nlohmann::json&, Document&)` (members matched by exact key; a
// missing key or a JSON null keeps the value of a newly constructed document). Both walk the
// document's member list (json_members.h) unless the class has rules of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/json_writer.h"

namespace dral {

inline constexpr char kInvalidJsonObjectMessage[] = "The input value is not a valid Object";

// Raised when a text cannot be read as a document.
class EJsonDocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A JSON object gives the parsed object; a JSON null, an empty text or a text of blanks gives
// nothing; anything else (another JSON value, malformed text) raises EJsonDocumentError with
// kInvalidJsonObjectMessage.
std::optional<nlohmann::json> ParseJsonDocument(std::string_view text);

// Reads "2023-03-20T14:05:09.123Z" (seconds, fraction and the "Z" are optional); nothing on any
// other text.
std::optional<JsonDateTime> ParseJsonDateTime(std::string_view text);

// --- reading members -------------------------------------------------------------------------
// Each leaves `target` as it is when `key` is missing or null; a value of the wrong JSON type
// raises EJsonDocumentError naming the key.

void ReadMember(const nlohmann::json& object, std::string_view key, std::string& target);
void ReadMember(const nlohmann::json& object, std::string_view key, bool& target);
void ReadMember(const nlohmann::json& object, std::string_view key, int32_t& target);
void ReadMember(const nlohmann::json& object, std::string_view key, int64_t& target);
void ReadMember(const nlohmann::json& object, std::string_view key, uint32_t& target);
void ReadMember(const nlohmann::json& object, std::string_view key, double& target);
void ReadMember(const nlohmann::json& object, std::string_view key, JsonDateTime& target);
void ReadMember(const nlohmann::json& object, std::string_view key, std::vector<std::string>& target);

// One element of a member's array as a 32-bit integer; another JSON type (null included) or a
// value out of range raises EJsonDocumentError naming `key`.
void ReadIntegerElement(const nlohmann::json& value, std::string_view key, int32_t& target);

[[noreturn]] void ThrowInvalidMember(std::string_view key);
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view key);

// A whole document (defined at the end of this file).
template <class Document>
void WriteJSON(JsonWriter& w, const Document& document);
template <class Document>
void ReadJSON(const nlohmann::json& object, Document& document);

// A nested document; a JSON null gives no document.
template <class Document>
void ReadMember(const nlohmann::json& object, std::string_view key, std::unique_ptr<Document>& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr) return;
    if (value->is_null()) {
        target.reset();
        return;
    }
    if (!value->is_object()) ThrowInvalidMember(key);
    auto document = std::make_unique<Document>();
    ReadJSON(*value, *document);
    target = std::move(document);
}

// An array of documents, owned by value. A null element carries no document and is skipped, so
// a document never holds an empty slot.
template <class Document>
void ReadMember(const nlohmann::json& object, std::string_view key, std::vector<Document>& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    if (!value->is_array()) ThrowInvalidMember(key);
    std::vector<Document> items;
    items.reserve(value->size());
    for (const nlohmann::json& element : *value) {
        if (element.is_null()) continue;
        if (!element.is_object()) ThrowInvalidMember(key);
        ReadJSON(element, items.emplace_back());
    }
    target = std::move(items);
}

// --- writing members -------------------------------------------------------------------------

inline void WriteMember(JsonWriter& w, std::string_view key, std::string_view value) { w.Key(key).String(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, const std::string& value) { w.Key(key).String(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, const char* value) { w.Key(key).String(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, bool value) { w.Key(key).Boolean(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, int32_t value) { w.Key(key).Integer(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, int64_t value) { w.Key(key).Integer(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, uint32_t value) { w.Key(key).Unsigned(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, double value) { w.Key(key).Real(value); }
inline void WriteMember(JsonWriter& w, std::string_view key, const JsonDateTime& value) { w.Key(key).DateTime(value); }
void WriteMember(JsonWriter& w, std::string_view key, const std::vector<std::string>& values);

template <class Document>
void WriteMember(JsonWriter& w, std::string_view key, const std::unique_ptr<Document>& document) {
    w.Key(key);
    if (document) {
        WriteJSON(w, *document);
    } else {
        w.Null();
    }
}

template <class Document>
void WriteMember(JsonWriter& w, std::string_view key, const std::vector<Document>& documents) {
    w.Key(key).BeginArray();
    for (const Document& document : documents) WriteJSON(w, document);
    w.EndArray();
}

// --- documents by their member lists ----------------------------------------------------------

template <class Document>
void WriteJsonMembers(JsonWriter& w, const Document& document) {
    w.BeginObject();
    Document::JsonMembers([&](std::string_view key, auto member) { WriteMember(w, key, document.*member); });
    w.EndObject();
}

template <class Document>
void ReadJsonMembers(const nlohmann::json& object, Document& document) {
    Document::JsonMembers([&](std::string_view key, auto member) { ReadMember(object, key, document.*member); });
}

// A class's own WriteJSON/ReadJSON when it has one, its member list otherwise.
template <class Document>
void WriteJSON(JsonWriter& w, const Document& document) {
    if constexpr (requires { document.WriteJSON(w); }) {
        document.WriteJSON(w);
    } else {
        WriteJsonMembers(w, document);
    }
}

template <class Document>
void ReadJSON(const nlohmann::json& object, Document& document) {
    if constexpr (requires { document.ReadJSON(object); }) {
        document.ReadJSON(object);
    } else {
        ReadJsonMembers(object, document);
    }
}

// --- whole documents -------------------------------------------------------------------------

template <class Document>
std::string WriteJsonDocument(const Document& document) {
    JsonWriter w;
    WriteJSON(w, document);
    return w.Take();
}

// Reads a document by the rules of ParseJsonDocument: nothing for null or blanks.
template <class Document>
std::unique_ptr<Document> ReadJsonDocument(std::string_view text) {
    std::optional<nlohmann::json> object = ParseJsonDocument(text);
    if (!object) return nullptr;
    auto document = std::make_unique<Document>();
    ReadJSON(*object, *document);
    return document;
}

// For the documents whose reading routine takes an empty text for a new, empty document: that,
// and any other text as ReadJsonDocument reads it.
template <class Document>
std::unique_ptr<Document> ReadJsonDocumentOrNew(std::string_view text) {
    if (text.empty()) return std::make_unique<Document>();
    return ReadJsonDocument<Document>(text);
}

}  // namespace dral
