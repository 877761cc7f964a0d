// TStrelbyObjectManager: the object manager over one SQLite connection. It owns every entity it
// created, was handed, loaded or stored (an identity map keyed by class and GUID for the
// persistent ones), installs loaders on their lazy associations, and writes them with the
// cascade sets of the mapping: Save and Remove each in one transaction, Flush writing every
// changed column snapshot in one transaction, StrelbySaveWithID in a savepoint. A failed call
// leaves neither rows nor identity-map entries behind.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "localdb/sqlite_connection.h"
#include "model/entity_metadata.h"
#include "platform/guid.h"

namespace dral {

class ObjectManagerCore;

// A misuse of the object manager (the mapper's own errors: an object already persistent, a
// new object that carries an identifier, an object the manager does not hold).
class EObjectManagerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TStrelbyObjectManager {
public:
    explicit TStrelbyObjectManager(SqliteConnection& connection);
    TStrelbyObjectManager(const TStrelbyObjectManager&) = delete;
    TStrelbyObjectManager& operator=(const TStrelbyObjectManager&) = delete;
    // Destroys every object it holds.
    ~TStrelbyObjectManager();

    // --- objects the manager owns before they are stored ------------------------------------
    // A new, transient entity owned by the manager (destroyed with it unless stored).
    template <class T>
    T& New() {
        auto created = std::make_unique<T>();
        T& entity = *created;
        Adopt(std::move(created));
        return entity;
    }
    // Takes over an entity made elsewhere (a reader's), still transient.
    rt::Object& Adopt(std::unique_ptr<rt::Object> entity);
    // The manager holds the object (transient, persistent or removed).
    bool Owns(const rt::Object* entity) const;

    // --- reading --------------------------------------------------------------------------------
    rt::Object* Find(const rt::ClassType& type, const TGUID& id);
    std::vector<rt::Object*> FindAll(const rt::ClassType& type);
    // The first stored row of the class (in storage order), or nil.
    rt::Object* FindFirst(const rt::ClassType& type);
    // Stored rows of the class, without loading them.
    int64_t Count(const rt::ClassType& type);

    template <class T>
    T* Find(const TGUID& id) { return static_cast<T*>(Find(rt::classOf<T>(), id)); }
    template <class T>
    std::vector<T*> FindAll() {
        std::vector<T*> typed;
        for (rt::Object* entity : FindAll(rt::classOf<T>())) typed.push_back(static_cast<T*>(entity));
        return typed;
    }
    template <class T>
    T* FindFirst() { return static_cast<T*>(FindFirst(rt::classOf<T>())); }

    // --- writing --------------------------------------------------------------------------------
    // Inserts a new entity (given a new GUID) and, cascading, the new entities it reaches;
    // associated entities that carry an identifier are attached for update at the next flush.
    // Refuses an entity that carries an identifier.
    void Save(rt::Object& entity);
    // Save for a new entity without identifier; one that carries an identifier is attached and
    // written as an update at the next flush; a persistent one waits for the flush.
    void SaveOrUpdate(rt::Object& entity);
    // Attaches an entity that carries an identifier for update at the next flush.
    void Update(rt::Object& entity);
    // Deletes the entity's rows and those of its remove cascade. The objects stay alive (owned by
    // the manager, out of the identity map) until the manager is cleared.
    void Remove(rt::Object& entity);
    // Writes every managed entity whose columns differ from its snapshot, new entities reached
    // from them and the join columns of changed lists.
    void Flush();
    // Inserts the entity under the identifier it carries (see the .cpp for the steps).
    void StrelbySaveWithID(rt::Object& entity);

    // --- the four added operations ------------------------------------------------------------
    // Empties the identity map and destroys every object the manager holds.
    void Clear();
    // The managed instance with the entity's class and identity, else the entity itself.
    rt::Object* GetManagedInstance(rt::Object* entity);
    // Points the entity's references and list elements at the managed instances of their
    // identities (where the manager holds another object with that identity).
    rt::Object* GetManagedInstanceForAssociations(rt::Object* entity);
    // True when the manager does not hold the entity as persistent or when a mapped column
    // differs from its snapshot.
    bool IsObjectChanged(rt::Object* entity);

    SqliteConnection& connection();

private:
    // Everything behind the calls (object_manager_internal.h).
    std::unique_ptr<ObjectManagerCore> core_;
};

}  // namespace dral
