// The notes of an audit file's area items: photo notes (with the photo's path) and text notes
// (with the author).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

// The key strings given to visit are the JSON names. A C++ member can be renamed without changing
// the format, but changing a key string does change it.
class TAreaItemPhotoNote {
public:
    std::string id;
    std::string hash;
    std::string text;
    std::string photoPath;
    JsonDateTime lastChangedDateTime;
    // False for a note built in code.
    bool isReadOnly = false;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TAreaItemPhotoNote::id);
        visit("hash", &TAreaItemPhotoNote::hash);
        visit("text", &TAreaItemPhotoNote::text);
        visit("photoPath", &TAreaItemPhotoNote::photoPath);
        visit("lastChangedDateTime", &TAreaItemPhotoNote::lastChangedDateTime);
        visit("isReadOnly", &TAreaItemPhotoNote::isReadOnly);
    }
};

// Unlike a photo note, a text note has no photo path or read-only flag, but it records the user's
// ID and name.
class TAreaItemTextNote {
public:
    std::string id;
    std::string hash;
    std::string text;
    JsonDateTime lastChangedDateTime;
    std::string userID;
    std::string userName;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TAreaItemTextNote::id);
        visit("hash", &TAreaItemTextNote::hash);
        visit("text", &TAreaItemTextNote::text);
        visit("lastChangedDateTime", &TAreaItemTextNote::lastChangedDateTime);
        visit("userID", &TAreaItemTextNote::userID);
        visit("userName", &TAreaItemTextNote::userName);
    }
};

class TAreaItemNotes {
public:
    // Vectors of the two note classes, each of which has its own JsonMembers list; they are
    // written under the keys "photoNotes" and "textNotes".
    std::vector<TAreaItemPhotoNote> photoNotes;
    std::vector<TAreaItemTextNote> textNotes;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("photoNotes", &TAreaItemNotes::photoNotes);
        visit("textNotes", &TAreaItemNotes::textNotes);
    }
};

}  // namespace dral
