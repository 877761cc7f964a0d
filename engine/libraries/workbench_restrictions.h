// What the workbench takes away from its scripter at start-up: file, console, automation and
// engine-access routines of the system library, and the form and control classes. Scripts that
// call a removed routine no longer compile.
#pragma once

#include <array>
#include <string_view>

namespace dral {

class TdiCustomScripter;

inline constexpr std::array<std::string_view, 16> kWorkbenchRemovedRoutines = {
    "AssignFile", "Reset",           "Rewrite",            "Append",  "CloseFile", "Write",
    "WriteLn",    "ReadLn",          "EOF",                "FilePos", "FileSize",  "CreateOleObject",
    "GetActiveOleObject", "Machine", "Scripter",           "ChDir"};

inline constexpr std::array<std::string_view, 7> kWorkbenchRemovedClasses = {
    "TComponent", "TForm", "TCustomForm", "TControl", "TWinControl", "TPersistent", "TScrollingWinControl"};

// Removes the routines from the system library's class (names compared without regard to case)
// and the classes from the registry; names the scripter does not have are skipped. Run it
// before compiling: code compiled earlier may still refer to what it removes.
void RemoveWorkbenchRestrictedMembers(TdiCustomScripter& scripter);

}  // namespace dral
