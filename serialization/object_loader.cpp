// The object loader: for each property of an object's type (inherited ones included), a
// generic `TList<...>` is read and each of its objects loaded, any other class-typed property
// is read and its object loaded (an owning `TObjectList<...>` is visited, not walked); other
// properties are not read.
#include "serialization/object_loader.h"

#include "platform/rt/structured_type.h"
#include "platform/rt/value.h"
#include "serialization/reflection_helper.h"

namespace dral {

TObjectLoader::TObjectLoader(rt::Object* root) { LoadObject(root); }

void TObjectLoader::Visit(rt::Object* object) {
    if (object && !visited_.contains(object)) LoadObject(object);
}

const std::vector<TObjectLoader::Walked>& TObjectLoader::WalkedProperties(const rt::ClassType& type) {
    auto found = walked_.find(&type);
    if (found != walked_.end()) return found->second;
    std::vector<Walked> walked;
    for (const rt::Property* property : type.allProperties()) {
        if (!property->readable() || property->isIndexed() || !property->type()) continue;
        const rt::Type& propertyType = *property->type();
        if (IsGenericTList(propertyType)) {
            if (const auto* list = propertyType.as<rt::ListType>()) walked.push_back({property, list});
        } else if (propertyType.kind() == rt::Kind::Class) {
            walked.push_back({property, nullptr});
        }
    }
    return walked_.emplace(&type, std::move(walked)).first->second;
}

void TObjectLoader::LoadObject(rt::Object* object) {
    if (!object) return;
    loadedObjects_.push_back(object);
    visited_.insert(object);
    for (const Walked& walked : WalkedProperties(object->rtClass())) {
        rt::Value value;
        walked.property->get(walked.property->instanceOf(*object), value);
        if (!walked.list) {
            Visit(value.asObject());
            continue;
        }
        const std::size_t count = walked.list->view().count(value.data());
        for (std::size_t i = 0; i < count; ++i) {
            rt::Value item;
            walked.list->view().get(value.data(), i, item);
            if (item.type() && item.type()->kind() == rt::Kind::Class) Visit(item.asObject());
        }
    }
}

}  // namespace dral
