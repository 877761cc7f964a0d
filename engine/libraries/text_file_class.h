// `TFileClass`: the object behind a script's text file (AssignFile, Reset, ReadLn, ...). It holds
// one text-file record; the script unit that made it owns it.
#pragma once

#include "platform/rt/object.h"
#include "platform/rt/type_of.h"
#include "platform/text_file.h"

namespace dral {

class TFileClass : public rt::Object {
    DRAL_RT_CLASS(TFileClass)

public:
    TFileClass() = default;
    // Assigns the name without opening the file (EInOutError for a name that is too long).
    explicit TFileClass(const UString& fileName) { FTextFile.Assign(fileName); }

    TTextFile& TextFile() { return FTextFile; }

    // Closes the file when it is open, reporting a failure; freeing the object through a script
    // does this first. (The destructor closes quietly.)
    void CloseIfOpen() {
        if (FTextFile.OpenMode() != TTextFile::Mode::Closed) FTextFile.Close();
    }

private:
    TTextFile FTextFile;
};

// Registers TFileClass with the run-time type layer (idempotent).
void RegisterFileClass();

}  // namespace dral
