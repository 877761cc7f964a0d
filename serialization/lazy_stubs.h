// The lazy-loading stubs of the object-graph format: the description of an unloaded association
// ("$proxy") and of an unread blob ("$lazyblob"), the loaders a reader's caller supplies, and the
// controllers the reader leaves on a member that a stub named, which ask those loaders when the
// member is first read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/blob.h"
#include "model/lazy.h"
#include "model/persistence_attributes.h"
#include "model/variant_value.h"
#include "platform/rt/object.h"

namespace dral {

enum class TProxyType : std::uint8_t { Single, List };

// An unloaded association: whether it is a list, the owner's class and member and its key.
struct TJsonProxyInfo {
    TProxyType proxyType = TProxyType::Single;
    std::string className;
    std::string memberName;
    TVariantValue key;
};

// Where an unloaded association's entities come from (none or one for a single association).
class TJsonProxyLoader {
public:
    virtual ~TJsonProxyLoader() = default;
    virtual std::vector<rt::Object*> LoadProxy(const TJsonProxyInfo& info) = 0;
};

// Where an unread blob's content comes from.
class TJsonBlobLoader {
public:
    virtual ~TJsonBlobLoader() = default;
    virtual std::vector<std::uint8_t> ReadBlob(const TBlobInfo& info) = 0;
};

// Kept by the association's holder until it is first read; without a loader the association
// loads as none (an empty list).
class TJsonProxyController {
public:
    TJsonProxyController(const HolderAccess& access, std::shared_ptr<TJsonProxyLoader> loader, TJsonProxyInfo info)
        : FAccess(access), FProxyLoader(std::move(loader)), FProxyInfo(std::move(info)) {}

    void Load(LazyBase& holder);

private:
    const HolderAccess& FAccess;
    std::shared_ptr<TJsonProxyLoader> FProxyLoader;
    TJsonProxyInfo FProxyInfo;
};

// Kept by the blob until it is first read; without a loader the content is empty bytes.
class TJsonBlobController final : public TBlobController {
public:
    TJsonBlobController(std::shared_ptr<TJsonBlobLoader> loader, TBlobInfo info)
        : FBlobLoader(std::move(loader)), FBlobInfo(std::move(info)) {}

    const TBlobInfo& Info() const override { return FBlobInfo; }
    std::vector<std::uint8_t> ReadBlob() override;

private:
    std::shared_ptr<TJsonBlobLoader> FBlobLoader;
    TBlobInfo FBlobInfo;
};

}  // namespace dral
