// The notes helper over the notes document.
#include "sync/area_item_note_helper.h"

#include <algorithm>
#include <filesystem>

#include "localdb/application.h"
#include "model/json_document.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/guid.h"
#include "serialization/data_paths.h"

namespace dral {

namespace {

// Every byte at or below a space, control characters included, is cut from both ends. Bytes are
// compared as unsigned, so bytes above 127 are kept.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
    return s;
}

// One pass from left to right: text that comes together only once a part is gone stays.
void RemoveAll(std::string& text, std::string_view part) {
    // Text between matches is copied into a new string, and each search resumes after the removed
    // part, so matches never overlap. For example, removing "ab" from "aabb" finds it at 1, keeps
    // "a", resumes at 3 and appends "b", giving "ab".
    std::string kept;
    size_t from = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        kept.append(text, from, at - from);
        from = at + part.size();
    }
    kept.append(text, from);
    text = std::move(kept);
}

JsonDateTime NowInUtc() {
    const TDateTime local = Now();
    // TDateTime counts days, so the offset in seconds is divided by 86400. An offset of 7200
    // seconds subtracts about 0.0833 of a day.
    const TDateTime utc = local - static_cast<double>(LocalUtcOffsetSeconds(local)) / 86400.0;
    JsonDateTime parts;
    TryJsonDateTimeFromDateTime(utc, parts);
    return parts;
}

template <class Note>
std::vector<Note*> Select(std::vector<Note>& notes, std::string_view hash, bool byHash) {
    std::vector<Note*> result;
    for (Note& note : notes)
        if (!byHash || note.hash == hash) result.push_back(&note);
    return result;
}

template <class Note>
Note* FindById(std::vector<Note>& notes, std::string_view id) {
    // The ids are compared exactly (case counts), and the first match wins.
    auto found = std::find_if(notes.begin(), notes.end(), [&](const Note& note) { return note.id == id; });
    return found == notes.end() ? nullptr : &*found;
}

template <class Note>
void DeleteById(std::vector<Note>& notes, std::string_view id) {
    auto found = std::find_if(notes.begin(), notes.end(), [&](const Note& note) { return note.id == id; });
    if (found != notes.end()) notes.erase(found);
}

}  // namespace

TAreaItemNoteHelper::TAreaItemNoteHelper() = default;
TAreaItemNoteHelper::~TAreaItemNoteHelper() = default;

void TAreaItemNoteHelper::FromJson(std::string_view json) {
    // The old document is dropped first, so a read that raises leaves none. The next Document call
    // then makes an empty one.
    Notes.reset();
    const std::string_view trimmed = TrimBlanks(json);
    if (trimmed.empty() || SameAsciiText(trimmed, "null")) {
        Notes = std::make_unique<TAreaItemNotes>();
        return;
    }
    Notes = ReadJsonDocument<TAreaItemNotes>(trimmed);
    // A null result from the reader also ends in an empty document.
    if (!Notes) Notes = std::make_unique<TAreaItemNotes>();
}

std::string TAreaItemNoteHelper::ToJson() { return WriteJsonDocument(Document()); }

TAreaItemNotes& TAreaItemNoteHelper::Document() {
    // The document is made lazily, so every getter and mutator works before any FromJson.
    if (!Notes) Notes = std::make_unique<TAreaItemNotes>();
    return *Notes;
}

std::vector<TAreaItemPhotoNote*> TAreaItemNoteHelper::GetPhotoNotes() { return Select(Document().photoNotes, {}, false); }
std::vector<TAreaItemTextNote*> TAreaItemNoteHelper::GetTextNotes() { return Select(Document().textNotes, {}, false); }

TAreaItemPhotoNote* TAreaItemNoteHelper::GetPhotoNoteByID(std::string_view id) { return FindById(Document().photoNotes, id); }
TAreaItemTextNote* TAreaItemNoteHelper::GetTextNoteByID(std::string_view id) { return FindById(Document().textNotes, id); }

std::vector<TAreaItemPhotoNote*> TAreaItemNoteHelper::GetPhotoNotesForHash(std::string_view hash) {
    return Select(Document().photoNotes, hash, true);
}
std::vector<TAreaItemTextNote*> TAreaItemNoteHelper::GetTextNotesForHash(std::string_view hash) {
    return Select(Document().textNotes, hash, true);
}

TAreaItemPhotoNote& TAreaItemNoteHelper::AddPhotoNote(std::string_view hash, std::string_view photoPath,
                                                      std::string_view text) {
    TAreaItemPhotoNote note;
    note.id = GUIDToString(CreateGUID());
    note.hash = hash;
    note.text = text;
    // The prefix is added to photoPath as given, even if photoPath already carries one.
    note.photoPath = "mobile://" + std::string(photoPath);
    note.lastChangedDateTime = NowInUtc();
    note.isReadOnly = false;
    // The reference points into the vector and stops being valid after the next add or delete.
    return Document().photoNotes.emplace_back(std::move(note));
}

TAreaItemTextNote& TAreaItemNoteHelper::AddTextNote(std::string_view hash, std::string_view text) {
    TAreaItemTextNote note;
    note.id = GUIDToString(CreateGUID());
    note.hash = hash;
    note.text = text;
    note.lastChangedDateTime = NowInUtc();
    // Without an application object, userID and userName keep their default values.
    if (GApplication) {
        note.userID = GApplication->GetUserID();
        note.userName = GApplication->GetUserFullname();
    }
    return Document().textNotes.emplace_back(std::move(note));
}

void TAreaItemNoteHelper::DeletePhotoNote(std::string_view id) { DeleteById(Document().photoNotes, id); }
void TAreaItemNoteHelper::DeleteTextNote(std::string_view id) { DeleteById(Document().textNotes, id); }

void TAreaItemNoteHelper::ChangeNotesHash(std::string_view oldHash, std::string_view newHash) {
    TAreaItemNotes& notes = Document();
    for (TAreaItemTextNote& note : notes.textNotes)
        if (note.hash == oldHash) note.hash = newHash;
    for (TAreaItemPhotoNote& note : notes.photoNotes)
        if (note.hash == oldHash) note.hash = newHash;
}

std::string TAreaItemNoteHelper::GetPhotoPath(std::string_view uri) {
    std::string rest(uri);
    RemoveAll(rest, "mobile://://");
    RemoveAll(rest, "portal://://");
    return (std::filesystem::path(CaseHelpers::GetPhotoPath()) / std::string(TrimBlanks(rest))).string();
}

// The check is handed to the photos encoder's own test.
bool TAreaItemNoteHelper::IsMobile(std::string_view uri) { return TPhotosEncodeDecode::IsMobile(uri); }

}  // namespace dral
