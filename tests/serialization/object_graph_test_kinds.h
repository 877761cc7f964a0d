// Test-only entities with the member kinds no audit entity has (characters, a 64-bit integer, a
// byte array, a blob, a variant, a list kept in its field, associations without a property) and
// one the format has no form for (a set), and a class derived from an entity; registered once per
// process under names beginning with "TI", so that their type names read back.
#pragma once

#include <cstdint>
#include <vector>

#include "model/area.h"
#include "model/blob.h"
#include "model/variant_value.h"
#include "model/entity_declare.h"
#include "model/model_types.h"
#include "platform/rt/builder.h"

namespace dral::testing {

enum class TGraphFlag : std::int32_t { One, Two };

class TGraphKinds : public TBOBaseObject {
    DRAL_RT_CLASS(TGraphKinds)
public:
    TGUID FID{};
    char FAnsi = 0;
    char16_t FWide = 0;
    std::int64_t FBig = 0;
    std::vector<std::uint8_t> FBytes;
    Lazy<TGraphKinds*> FLink;
    TBlob FBlob;
    TVariantValue FVariant;
    Lazy<TGraphKinds*> FPeer;
    Lazy<std::vector<TGraphKinds*>> FChildren;
    std::vector<TGraphKinds*> FFriends;
};

class TGraphUnsupported : public TBOBaseObject {
    DRAL_RT_CLASS(TGraphUnsupported)
public:
    TGUID FID{};
    rt::Set<TGraphFlag> FFlags;
};

// A class derived from an entity without being one: it stores what an area stores.
class TIDerivedArea : public TIBF_Area {
    DRAL_RT_CLASS(TIDerivedArea)
};

inline void RegisterGraphKinds() {
    static const bool done = [] {
        // The fuzzer shares these kinds and has no test environment to open the model layer.
        RegisterModelTypes();
        rt::registerEnum<TGraphFlag>("TGraphFlag", "UGraphTest", {"One", "Two"});
        rt::ClassBuilder<TGraphKinds, TBOBaseObject> kinds("TIGraphKinds", "UGraphTest");
        kinds.attr<EntityAttribute>("ZAV_GraphKinds")
            .field("FID", &TGraphKinds::FID)
            .property("ID", &TGraphKinds::FID)
            .field("FAnsi", &TGraphKinds::FAnsi)
            .field("FWide", &TGraphKinds::FWide)
            .field("FBig", &TGraphKinds::FBig)
            .field("FBytes", &TGraphKinds::FBytes)
            .field("FBlob", &TGraphKinds::FBlob)
            .field("FVariant", &TGraphKinds::FVariant)
            .field("FFriends", &TGraphKinds::FFriends);
        ReferenceField(kinds, "FLink", &TGraphKinds::FLink, JoinKind::Explicit, "ZAV_GraphKinds_Link_ID",
                       Cascade::SaveMerge)
            .attr<SyncOIDOnlyAttribute>();
        ReferenceField(kinds, "FPeer", &TGraphKinds::FPeer, JoinKind::Explicit, "ZAV_GraphKinds_Peer_ID",
                       Cascade::SaveMerge);
        ListField(kinds, "FChildren", &TGraphKinds::FChildren, JoinKind::Explicit, "ZAV_GraphKinds_Parent_ID",
                  Cascade::SaveMerge);
        rt::ClassBuilder<TGraphUnsupported, TBOBaseObject> unsupported("TIGraphUnsupported", "UGraphTest");
        unsupported.attr<EntityAttribute>("ZAV_GraphUnsupported")
            .field("FID", &TGraphUnsupported::FID)
            .field("FFlags", &TGraphUnsupported::FFlags);
        rt::ClassBuilder<TIDerivedArea, TIBF_Area> derived("TIDerivedArea", "UGraphTest");
        return true;
    }();
    (void)done;
}

}  // namespace dral::testing
