// The photo names the stored audit files refer to; see file_photo_names.h.
#include "sync/file_photo_names.h"

#include <memory>
#include <unordered_set>

#include "model/audit_file.h"
#include "model/json_document.h"
#include "model/signable_documents.h"
#include "platform/guid.h"
#include "platform/log.h"
#include "serialization/data_paths.h"
#include "sync/area_item_note_helper.h"

namespace dral {
namespace {

// Adds the photo names of `file` to `names` (each once).
void AddPhotoNames(TIBF_File& file, std::vector<std::string>& names, std::unordered_set<std::string>& seen) {
    // The set holds the name PhotoFileName derives from the URI, not the URI itself: two URIs with
    // the same derived name add it once, at the position of the first.
    const auto add = [&](const std::string& uri) {
        std::string name = TPhotosEncodeDecode::PhotoFileName(uri);
        if (seen.insert(name).second) names.push_back(std::move(name));
    };
    const std::string fileId = GUIDToString(file.GetID());
    // The three notes texts are read in this fixed order; a missing text is read as an empty text.
    for (const NullableString* text : {&file.GetAreaItemNotes(), &file.GetFileNotes(), &file.GetAreaNotes()}) {
        TAreaItemNoteHelper helper;
        try {
            helper.FromJson(text->valueOr(""));
        } catch (const EJsonDocumentError& error) {
            Log("Notes of file " + fileId + " skipped: " + error.what());
            continue;
        }
        for (const TAreaItemPhotoNote* note : helper.GetPhotoNotes()) add(note->photoPath);
    }
    const std::string signable = file.GetSignableDocuments().valueOr("");
    // With no signable-documents text, the file adds only its notes photos.
    if (signable.empty()) return;
    std::unique_ptr<TSignableDocuments> documents;
    try {
        documents = ReadJsonDocument<TSignableDocuments>(signable);
    } catch (const EJsonDocumentError& error) {
        Log("Signable documents of file " + fileId + " skipped: " + error.what());
        return;
    }
    // A null result adds no pages.
    if (!documents) return;
    // Only documents stored as photos or as PDF add their pages.
    for (const TSignableDocument& document : documents->documents)
        if (document.isStoredAsPhotos || document.isPDF)
            for (const std::string& page : document.pages) add(page);
}

}  // namespace

std::vector<std::string> PhotoNamesOf(const std::vector<TIBF_File*>& files, TDoneFiles done) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (TIBF_File* file : files) {
        // Null entries are always passed over; a done file is passed over only with
        // TDoneFiles::Skipped.
        if (file == nullptr || (done == TDoneFiles::Skipped && file->GetFileState() == TEnumFileState::Done)) continue;
        AddPhotoNames(*file, names, seen);
    }
    return names;
}

}  // namespace dral
