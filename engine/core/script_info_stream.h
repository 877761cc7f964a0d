// The symbol-information block of the compiled-code stream: a unit's TdiScriptInfo written as its
// published properties in their declared order (routines with their variables, globals, main
// routine name, script class name, form resource, behaviour, unit name). Integers are 32-bit and
// little-endian, Booleans and enumerations one byte, texts a 32-bit count of UTF-16 code units and
// the units, collections a 32-bit count and their items.
#pragma once

#include "engine/core/script_info.h"
#include "platform/byte_stream.h"

namespace dral {

void WriteScriptInfo(TMemoryStream& stream, const TdiScriptInfo& info);

// Reads into `info`, whose routines and globals are expected empty. Short data raises EReadError;
// a count that cannot fit in the bytes left or an enumeration out of its range raises Exception
// "Invalid property value".
void ReadScriptInfo(TMemoryStream& stream, TdiScriptInfo& info);

}  // namespace dral
