// The workbench configuration kept in `configuration.json`: the bounds and shown state of the
// main window and the tool windows, and the project file opened last.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

// Window bounds in screen pixels. In JSON text the array [left,top,right,bottom,[left,top],
// [right,bottom]]: the edges, then the two corners again.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const TRect&, const TRect&) = default;
};

// The edges are read in the written order, so the corners, read last, win. Any other shape
// raises EJsonDocumentError naming the key.
void ReadMember(const nlohmann::json& object, std::string_view key, TRect& target);
void WriteMember(JsonWriter& w, std::string_view key, const TRect& rect);

class TConfiguration {
public:
    std::string lastProjectPath;
    TRect posClassMapping;
    TRect posProjectView;
    TRect posSelectItem;
    TRect posValueList;
    TRect posViewExpressions;
    TRect posOptions;
    TRect posMain;
    bool visibleClassMapping = false;
    bool visibleProjectView = false;
    bool visibleSelectItem = false;
    bool visibleValueList = false;
    bool visibleViewExpressions = false;
    bool visibleOptions = false;

    // A missing file, or one holding JSON null or only blanks, gives a new configuration. A text
    // that is not a JSON object raises EJsonDocumentError "The input value is not a valid
    // Object"; a member of the wrong type raises it naming the key; a file that cannot be read
    // raises EInOutError.
    static std::unique_ptr<TConfiguration> LoadFromFile(const std::string& fileName);
    // One line of 7-bit JSON text (so UTF-8 without byte-order mark), written to a temporary file
    // and renamed over the old one. Failures raise EInOutError and leave the old file whole.
    void SaveToFile(const std::string& fileName) const;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("lastProjectPath", &TConfiguration::lastProjectPath);
        visit("posClassMapping", &TConfiguration::posClassMapping);
        visit("posProjectView", &TConfiguration::posProjectView);
        visit("posSelectItem", &TConfiguration::posSelectItem);
        visit("posValueList", &TConfiguration::posValueList);
        visit("posViewExpressions", &TConfiguration::posViewExpressions);
        visit("posOptions", &TConfiguration::posOptions);
        visit("posMain", &TConfiguration::posMain);
        visit("visibleClassMapping", &TConfiguration::visibleClassMapping);
        visit("visibleProjectView", &TConfiguration::visibleProjectView);
        visit("visibleSelectItem", &TConfiguration::visibleSelectItem);
        visit("visibleValueList", &TConfiguration::visibleValueList);
        visit("visibleViewExpressions", &TConfiguration::visibleViewExpressions);
        visit("visibleOptions", &TConfiguration::visibleOptions);
    }
};

// For program start: a configuration file that cannot be read is logged (path and message),
// renamed to "<fileName>.bad" and replaced by a new configuration, so a damaged file never stops
// the workbench from starting and is kept for a look.
std::unique_ptr<TConfiguration> LoadConfigurationSettingBadFileAside(const std::string& fileName);

}  // namespace dral
