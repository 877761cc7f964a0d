// Checks of the change notifications of entity setters, shared by the entity test files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/entity_metadata.h"
#include "platform/rt/value.h"

namespace dral {

// An entity that records its change notifications.
template <class E>
class Recording : public E {
public:
    void UpdateAdapter(std::string_view propertyName, bool changed) override {
        calls.emplace_back(std::string(propertyName), changed);
    }
    std::vector<std::pair<std::string, bool>> calls;
};

using Calls = std::vector<std::pair<std::string, bool>>;

// Every writable property of each class is assigned its zero value through rt: a notifying
// setter reports its own name exactly once, a plain one (client expressions, audit-step texts,
// flag slots, the Parts' plain rows) nothing.
enum class FlagSlots { Notifying, Direct };

template <class E>
void ExpectNotifications(const std::vector<std::string>& plain, FlagSlots flags = FlagSlots::Notifying) {
    Recording<E> entity;
    const EntityMetadata* metadata = MetadataOf(&entity);
    ASSERT_NE(metadata, nullptr);
    for (const rt::Property* property : metadata->type().allProperties()) {
        if (!property->writable()) continue;
        entity.calls.clear();
        rt::Value value(*property->type());
        property->set(property->instanceOf(entity), value);
        const bool isPlain = std::find(plain.begin(), plain.end(), property->name()) != plain.end() ||
                             property->name() == "ID" ||
                             (flags == FlagSlots::Direct && property->name()[0] == 'B' &&
                              std::isdigit(static_cast<unsigned char>(property->name()[1])));
        const PersistentMember* member = metadata->member(property->name());
        if (isPlain) {
            EXPECT_TRUE(entity.calls.empty()) << property->name();
            if (member) {
                EXPECT_FALSE(member->notifying) << property->name();
            }
        } else {
            ASSERT_EQ(entity.calls.size(), 1u) << property->name();
            EXPECT_EQ(entity.calls[0].first, property->name());
            if (member) {
                EXPECT_TRUE(member->notifying) << property->name();
            }
        }
    }
}

// A class none of whose setters notifies.
template <class E>
void ExpectNoNotifications() {
    std::vector<std::string> names;
    for (const rt::Property* property : rt::classOf<E>().allProperties()) names.push_back(property->name());
    ExpectNotifications<E>(names);
}

}  // namespace dral
