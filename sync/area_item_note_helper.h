// Reads one audit record's notes text into note objects, lists, finds, adds, deletes and re-keys
// the notes, writes the text back, and turns a photo's address into the path of its local file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/area_item_notes.h"

namespace dral {

class TAreaItemNoteHelper {
public:
    TAreaItemNoteHelper();
    ~TAreaItemNoteHelper();
    TAreaItemNoteHelper(const TAreaItemNoteHelper&) = delete;
    TAreaItemNoteHelper& operator=(const TAreaItemNoteHelper&) = delete;

    // Replaces the document. An empty text, blanks only or the JSON null in any letter case give
    // a new empty document; a text that is not a JSON object raises EJsonDocumentError and
    // leaves no document.
    void FromJson(std::string_view json);
    // The document's JSON; an empty document is made first when there is none.
    std::string ToJson();

    // The document's own notes in document order (owned by the helper). Every operation below
    // works on an empty document when no FromJson came first.
    std::vector<TAreaItemPhotoNote*> GetPhotoNotes();
    std::vector<TAreaItemTextNote*> GetTextNotes();
    // The first note with exactly this id, or null.
    TAreaItemPhotoNote* GetPhotoNoteByID(std::string_view id);
    TAreaItemTextNote* GetTextNoteByID(std::string_view id);
    std::vector<TAreaItemPhotoNote*> GetPhotoNotesForHash(std::string_view hash);
    std::vector<TAreaItemTextNote*> GetTextNotesForHash(std::string_view hash);

    // Appends a note with a new identifier, stamped with the current time in UTC. A photo note's
    // address is "mobile://" + photoPath; a text note's author is the signed-in user.
    TAreaItemPhotoNote& AddPhotoNote(std::string_view hash, std::string_view photoPath, std::string_view text);
    TAreaItemTextNote& AddTextNote(std::string_view hash, std::string_view text);
    // Removes the first note with exactly this id; nothing when there is none.
    void DeletePhotoNote(std::string_view id);
    void DeleteTextNote(std::string_view id);
    // Every text note, then every photo note, keyed `oldHash` gets `newHash`.
    void ChangeNotesHash(std::string_view oldHash, std::string_view newHash);

    // The photos folder joined with the address once every "mobile://://" and then every
    // "portal://://" is removed and blanks are trimmed. Only a path: nothing opens or writes it.
    static std::string GetPhotoPath(std::string_view uri);
    // The address begins with "mobile://", letter case ignored.
    static bool IsMobile(std::string_view uri);

private:
    TAreaItemNotes& Document();

    std::unique_ptr<TAreaItemNotes> Notes;
};

}  // namespace dral
