// Loading what a lazy-loading stub described, through the loader its reader was given.
#include "serialization/lazy_stubs.h"

namespace dral {

void TJsonProxyController::Load(LazyBase& holder) {
    FAccess.setLoaded(holder, FProxyLoader ? FProxyLoader->LoadProxy(FProxyInfo) : std::vector<rt::Object*>{});
}

std::vector<std::uint8_t> TJsonBlobController::ReadBlob() {
    return FBlobLoader ? FBlobLoader->ReadBlob(FBlobInfo) : std::vector<std::uint8_t>{};
}

}  // namespace dral
