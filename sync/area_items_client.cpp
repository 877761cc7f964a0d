// The catalogue resources.
#include "sync/area_items_client.h"

#include "sync/catalog_archive.h"
#include "sync/resource_call.h"

namespace dral {

nlohmann::json TakeSearchPageItems(nlohmann::json& page, std::int32_t& count) {
    // A page that is not an object is treated like one without "items": page.end() stands for
    // "absent" in both cases.
    const auto items = page.is_object() ? page.find("items") : page.end();
    if (items == page.end() || !items->is_array()) {
        count = 0;
        return nullptr;
    }
    count = static_cast<std::int32_t>(items->size());
    return std::move(*items);
}

bool TQDEAreaItems::AreaItemsForUserAsZIP(int& responseCode, std::string& errorString) {
    // The error text is cleared first, so a successful call returns an empty message.
    errorString.clear();
    fSession.PrepareRequest(RestMethod::Get, "AreaItems/AreaItemsForUserAsZIP");
    fSession.AddAccessToken();
    // The HTTP layer keeps every body as the bytes that came (no character set is applied) and
    // calls back on this thread only, so nothing needs switching around this request.
    if (!fSession.Send(responseCode, errorString, TransportErrorText::MessageAndContent)) return false;
    // Any status other than 200, including other 2xx codes, fails, and the common text for that
    // code replaces whatever Send wrote.
    if (responseCode != 200) {
        errorString = CommonStatusText(responseCode);
        return false;
    }
    // The archive stays in the response, its one copy in memory, while it is unpacked.
    InstallCatalogArchive(fSession.restResponse->RawBytes());
    // This line is reached only after InstallCatalogArchive has returned; its exceptions pass
    // through to the caller.
    return true;
}

bool TQDEAreaItems::GetAreaItemListHash(std::string_view classIdentifier, std::string& listHash, int& responseCode,
                                        std::string& errorString) {
    // The hash is cleared before the request, so a failed call never leaves an earlier hash
    // behind.
    listHash.clear();
    nlohmann::json reply;
    if (!GetJsonReply(fSession, "AreaItems/ListHash", {{"classIdentifier", std::string(classIdentifier)}},
                      JsonKind::Object, TransportErrorText::MessageAndContent, responseCode, errorString, reply))
        return false;
    TQDEModel_HashID hash;
    ReadJSON(reply, hash);
    listHash = std::move(hash.hash);
    return true;
}

bool TQDEAreaItems::GetAreaItemsCounts(int& responseCode, std::string& errorString) {
    // The list is emptied before the request, so a failure leaves it empty rather than stale.
    areaItemsAndCounts.clear();
    nlohmann::json reply;
    if (!GetJsonReply(fSession, "AreaItems/AllAreaItemCounts", {}, JsonKind::Array,
                      TransportErrorText::MessageAndContent, responseCode, errorString, reply))
        return false;
    // The result is ReadModels' own, so a 200 reply whose elements do not read as models still
    // returns false, with responseCode 200.
    return ReadModels(reply, areaItemsAndCounts);
}

bool TQDEAreaItems::GetAreaItemsSearchAndPage(std::string_view classIdentifier, std::int32_t startIndex,
                                              std::int32_t itemCount, std::int32_t& objectCount, int& responseCode,
                                              std::string& errorString) {
    // Reset first, so after a failed call `data` is null rather than the previous page.
    data = nullptr;
    nlohmann::json page;
    // The numbers go out as decimal text; for example, startIndex 40 and itemCount 20 are sent as
    // "40" and "20".
    if (!GetJsonReply(fSession, "AreaItems/AreaItemSearchAndPage",
                      {{"classIdentifier", std::string(classIdentifier)},
                       {"startIndex", std::to_string(startIndex)},
                       {"itemCount", std::to_string(itemCount)}},
                      JsonKind::Object, TransportErrorText::MessageAndContent, responseCode, errorString, page))
        return false;
    // objectCount is set only here, so on a failed request it keeps the caller's value.
    data = TakeSearchPageItems(page, objectCount);
    return true;
}

}  // namespace dral
