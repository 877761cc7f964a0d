// The photo names the stored audit files refer to, for the photo download and upload stages:
// the photo notes of each file's three notes texts, then the pages of its signable documents
// stored as photos or PDF, each name once, in the files' order.
#pragma once

#include <string>
#include <vector>

namespace dral {

class TIBF_File;

// Whether files marked done count.
enum class TDoneFiles { Skipped, Included };

// A notes text or signable-documents text that cannot be read is skipped with a diagnostic line,
// so one damaged file does not end every later run.
std::vector<std::string> PhotoNamesOf(const std::vector<TIBF_File*>& files, TDoneFiles done);

}  // namespace dral
