/*
 * Collections own their items through unique_ptr and set each new item's back-pointer on Add. The
 * item class is checked once at construction, so Add can make items from the class alone.
 */
#include "platform/collection.h"

namespace dral {

// Linear search; -1 for an item without a collection.
int TCollectionItem::Index() const {
    if (!FCollection) return -1;
    for (int i = 0; i < FCollection->Count(); ++i)
        if (FCollection->Items(i) == this) return i;
    return -1;
}

TCollection::TCollection(const rt::ClassType& AItemClass) : FItemClass(&AItemClass) {
    RegisterComponentTypes();
    // Throws unless the class derives from TCollectionItem and can be created.
    if (!AItemClass.isA(rt::classOf<TCollectionItem>()) || !AItemClass.canCreate())
        throw EComponentError("Class " + AItemClass.name() + " cannot be a collection's item class");
}

TCollectionItem& TCollection::Add() {
    std::unique_ptr<rt::Object> made = FItemClass->create();
    auto* item = dynamic_cast<TCollectionItem*>(made.get());
    if (!item) throw EComponentError("Class " + FItemClass->name() + " made no collection item");
    // Ownership is released only after the cast succeeds, so a failed cast leaves `made` to
    // destroy the object.
    made.release();
    FItems.emplace_back(item);
    item->FCollection = this;
    return *item;
}

void TCollection::Delete(int Index) {
    if (Index < 0 || Index >= Count()) throw EComponentError(std::string_view("List index out of bounds"));
    // Erasing destroys the item.
    FItems.erase(FItems.begin() + Index);
}

void TCollection::Clear() { FItems.clear(); }

}  // namespace dral
