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

void TObjectLoader::LoadObject(rt::Object* object) {
    if (!object) return;
    loadedObjects_.push_back(object);
    visited_.insert(object);
    for (const rt::Property* property : object->rtClass().allProperties()) {
        if (!property->readable() || property->isIndexed()) continue;
        const rt::Type* type = property->type();
        if (!type) continue;
        if (IsGenericTList(*type)) {
            const auto* list = type->as<rt::ListType>();
            if (!list) continue;
            rt::Value value;
            property->get(property->instanceOf(*object), value);
            const std::size_t count = list->view().count(value.data());
            for (std::size_t i = 0; i < count; ++i) {
                rt::Value item;
                list->view().get(value.data(), i, item);
                if (item.type() && item.type()->kind() == rt::Kind::Class) Visit(item.object());
            }
        } else if (type->kind() == rt::Kind::Class) {
            rt::Value value;
            property->get(property->instanceOf(*object), value);
            Visit(value.object());
        }
    }
}

}  // namespace dral
