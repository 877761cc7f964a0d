// The 8-bit Western code page (Windows-1252) that byte-wise string routines and buffer searches
// work in: conversion from and to UTF-16 and its upper-case mapping.
#pragma once

#include <string>
#include <string_view>

#include "platform/ustring.h"

namespace dral {

// Each UTF-16 character becomes one byte; characters the code page lacks (and each surrogate
// pair) become "?".
std::string ToWindows1252(std::u16string_view text);
// Each byte becomes its character; the five unassigned bytes (81 8D 8F 90 9D) map to the
// control characters of the same value, so they survive a round trip.
UString FromWindows1252(std::string_view bytes);
// Upper case within the code page (a-z, the accented letters, s/z/oe with caron and y-diaeresis).
unsigned char UpperCase1252(unsigned char byte);

}  // namespace dral
