// Collections: an ordered list of items of one item class, kept by a persistent object and
// written in form text as "Name = < item ... end ... >".
#pragma once

#include <memory>
#include <vector>

#include "platform/components.h"

namespace dral {

class TCollection;

class TCollectionItem : public TPersistent {
    DRAL_RT_CLASS(TCollectionItem)

public:
    TCollection* Collection() const { return FCollection; }
    int Index() const;

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
};

class TCollection : public TPersistent {
    DRAL_RT_CLASS(TCollection)

public:
    // Items are made of AItemClass, which must derive from TCollectionItem and be creatable.
    explicit TCollection(const rt::ClassType& AItemClass);
    TCollection() : TCollection(rt::classOf<TCollectionItem>()) {}

    const rt::ClassType& ItemClass() const { return *FItemClass; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TCollectionItem* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
    // Appends a new item of the item class.
    TCollectionItem& Add();
    void Delete(int Index);
    void Clear();

private:
    const rt::ClassType* FItemClass;
    std::vector<std::unique_ptr<TCollectionItem>> FItems;
};

}  // namespace dral
