// Reading and writing of the workbench configuration file.
#include "model/configuration.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "model/json_members.h"
#include "platform/exception.h"
#include "platform/file_contents.h"
#include "platform/log.h"

namespace dral {

// A missing member or JSON null leaves target unchanged.
void ReadMember(const nlohmann::json& object, std::string_view key, TRect& target) {
    const nlohmann::json* value = FindMember(object, key);
    if (value == nullptr || value->is_null()) return;
    const auto isPair = [](const nlohmann::json& element) { return element.is_array() && element.size() == 2; };
    // The whole shape is checked before any element is read: six elements, the last two being
    // two-element arrays.
    if (!value->is_array() || value->size() != 6 || !isPair((*value)[4]) || !isPair((*value)[5])) {
        ThrowInvalidMember(key);
    }
    const nlohmann::json& array = *value;
    // Filled in a local and assigned at the end, so an element that raises leaves target as it
    // was.
    TRect rect;
    ReadIntegerElement(array[0], key, rect.Left);
    ReadIntegerElement(array[1], key, rect.Top);
    ReadIntegerElement(array[2], key, rect.Right);
    ReadIntegerElement(array[3], key, rect.Bottom);
    // The corners overwrite the edges: [10,20,300,400,[11,21],[301,401]] gives Left 11, Top 21,
    // Right 301 and Bottom 401.
    ReadIntegerElement(array[4][0], key, rect.Left);
    ReadIntegerElement(array[4][1], key, rect.Top);
    ReadIntegerElement(array[5][0], key, rect.Right);
    ReadIntegerElement(array[5][1], key, rect.Bottom);
    target = rect;
}

void WriteMember(JsonWriter& w, std::string_view key, const TRect& rect) {
    w.Key(key).BeginArray();
    w.Integer(rect.Left).Integer(rect.Top).Integer(rect.Right).Integer(rect.Bottom);
    // The corners repeat the edge values, so a file written here reads back the same rect.
    w.BeginArray().Integer(rect.Left).Integer(rect.Top).EndArray();
    w.BeginArray().Integer(rect.Right).Integer(rect.Bottom).EndArray();
    w.EndArray();
}

std::unique_ptr<TConfiguration> TConfiguration::LoadFromFile(const std::string& fileName) {
    std::optional<std::string> text = ReadWholeFile(fileName);
    std::unique_ptr<TConfiguration> configuration;
    if (text) configuration = ReadJsonDocument<TConfiguration>(*text);
    // A null result from ReadJsonDocument (JSON null or blanks) and a missing file both give a
    // default configuration.
    return configuration ? std::move(configuration) : std::make_unique<TConfiguration>();
}

void TConfiguration::SaveToFile(const std::string& fileName) const {
    ReplaceFileContents(fileName, WriteJsonDocument(*this));
}

std::unique_ptr<TConfiguration> LoadConfigurationSettingBadFileAside(const std::string& fileName) {
    std::string message;
    // Only these two exception types set the file aside; any other exception propagates to the
    // caller.
    try {
        return TConfiguration::LoadFromFile(fileName);
    } catch (const EJsonDocumentError& e) {
        message = e.what();
    } catch (const Exception& e) {
        message = e.what();
    }
    const std::string aside = fileName + ".bad";
    // For "configuration.json" the file becomes "configuration.json.bad". The default
    // configuration is returned whether or not the rename works.
    if (std::rename(fileName.c_str(), aside.c_str()) == 0) {
        Log("Configuration " + fileName + " set aside as " + aside + ": " + message);
    } else {
        Log("Configuration " + fileName + " could not be read (" + message + ") nor set aside: " +
            std::strerror(errno));
    }
    return std::make_unique<TConfiguration>();
}

}  // namespace dral
