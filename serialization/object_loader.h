// Loads a whole object graph: every object and list property is read, recursively, so that
// each lazy association of the graph is fetched now.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/rt/structured_type.h"

namespace dral {

class TObjectLoader {
public:
    // Loads the graph of `root` at once; the loaded objects stay with their owner.
    explicit TObjectLoader(rt::Object* root);

    // Every object visited, in visiting order.
    const std::vector<rt::Object*>& loadedObjects() const { return loadedObjects_; }

private:
    struct Walked {
        const rt::Property* property;
        // The generic list type of a `TList<...>` property; nullptr for a class-typed one.
        const rt::ListType* list;
    };

    void LoadObject(rt::Object* object);
    void Visit(rt::Object* object);
    // The properties of a class that the loader reads, found once per class.
    const std::vector<Walked>& WalkedProperties(const rt::ClassType& type);

    std::vector<rt::Object*> loadedObjects_;
    // The visited test; a set beside the list keeps it from growing with the square of the graph.
    std::unordered_set<const rt::Object*> visited_;
    std::unordered_map<const rt::ClassType*, std::vector<Walked>> walked_;
};

}  // namespace dral
