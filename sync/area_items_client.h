// TQDEAreaItems: the catalogue resources of the service. The catalogue download saves the
// archive and unpacks it into the data folder's CSV folder; the other calls read the list hash
// of a class, the item counts per class and one page of a class's items. Transport errors
// report message and content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sync/catalogue_models.h"
#include "sync/qde_token.h"

namespace dral {

// The "items" array of a search page (moved out of `page`) and its length in `count`; null and 0
// when the page has no "items" array.
nlohmann::json TakeSearchPageItems(nlohmann::json& page, std::int32_t& count);

class TQDEAreaItems {
public:
    // The session is not owned and must outlive the client.
    explicit TQDEAreaItems(TQDEToken& session) : fSession(session) {}

    // The items of the last search page (a copy of its "items" array); null when the page had
    // none or no page was read.
    nlohmann::json data;
    std::vector<TQDEModel_AreaItemTypeDescriptorWithCount> areaItemsAndCounts;

    // GET "AreaItems/AreaItemsForUserAsZIP". On 200 the reply's bytes become csv.zip and the CSV
    // folder of the data folder (InstallCatalogArchive); a refused archive or a file-system
    // failure raises ECatalogArchiveError or EInOutError, which this call does not catch, and
    // leaves both as they were.
    [[nodiscard]] bool AreaItemsForUserAsZIP(int& responseCode, std::string& errorString);

    // GET "AreaItems/ListHash" ?"classIdentifier". `listHash` is cleared first, and on a 200
    // object reply set to its "hash".
    [[nodiscard]] bool GetAreaItemListHash(std::string_view classIdentifier, std::string& listHash,
                                           int& responseCode, std::string& errorString);

    // GET "AreaItems/AllAreaItemCounts"; the array into `areaItemsAndCounts`, emptied first.
    [[nodiscard]] bool GetAreaItemsCounts(int& responseCode, std::string& errorString);

    // GET "AreaItems/AreaItemSearchAndPage" ?"classIdentifier", "startIndex", "itemCount". On a
    // 200 object reply true; `data` is its "items" array and `objectCount` that array's length,
    // or null and 0 when the object has no "items" array.
    [[nodiscard]] bool GetAreaItemsSearchAndPage(std::string_view classIdentifier, std::int32_t startIndex,
                                                 std::int32_t itemCount, std::int32_t& objectCount,
                                                 int& responseCode, std::string& errorString);

private:
    TQDEToken& fSession;
};

}  // namespace dral
