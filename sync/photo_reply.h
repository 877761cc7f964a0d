// The reading of a photo download's reply: a JSON object whose "data" member holds the image in
// Base64, hundreds of kilobytes of it. The JSON parser lexes a string one character at a time into
// a buffer of its own (about 4 ms for a photo of 500 KB, more than the download and the write
// together), so string values are taken out of the text first: a value whose text holds only
// printable ASCII and escapes of ASCII characters is valid whatever it holds, stays in the reply
// body, and is read from there; the parser reads the rest, an empty string in its place, and
// decides as before whether the body is a JSON object. Other strings are left to the parser.
#pragma once

#include <string>
#include <string_view>

namespace dral {

// Reads `body`, the 200 reply of "Photos/Photo": true when it is a JSON object, `bytes` then the
// decoded Base64 of its "data" member (empty when it has none or null); false when the body is not
// JSON or another kind, `bytes` unchanged. A "name" or "data" that is neither a string nor null
// raises EJsonDocumentError naming it, `bytes` unchanged. The outcome is that of parsing the whole
// body, reading it into TQDEModel_Photo and decoding its data with DecodeBase64.
bool ReadPhotoReply(std::string_view body, std::string& bytes);

}  // namespace dral
