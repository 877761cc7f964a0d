// The generated scripts the compile and code-insight benchmarks share: routines of twelve lines
// with loops, conditions and calls (each calling the one before it) and a main block, in Pascal
// and the same program in Basic.
#pragma once

#include <string>

namespace dral {

// About `lines` lines; `tail` goes at the end of the main block.
inline std::string GeneratedScript(int lines, const std::string& tail = {}) {
    std::string text = "var Total, Count;\n";
    const int routines = (lines - 8) / 12;
    for (int i = 0; i < routines; ++i) {
        std::string name = "Routine" + std::to_string(i);
        text += "function " + name + "(a, b; var c);\n";
        text += "var x, y, k;\n";
        text += "begin\n";
        text += "  x := a + b * 2 - (a div 3) + $FF;\n";
        text += "  y := 'Line ' + #13#10 + 'x';\n";
        text += "  for k := 1 to 10 do\n";
        text += i > 0 ? "    x := x + Routine" + std::to_string(i - 1) + "(k, b, c);\n" : "    x := x + k;\n";
        text += "  while (x > 100) and not (y = '') do x := x div 2;\n";
        text += "  if x >= b then c := x else c := b; // keep the larger\n";
        text += "  Count := Count + 1;\n";
        text += "  Result := x * 1.5;\n";
        text += "end;\n";
    }
    text += "var r;\nbegin\n  Total := 0;\n  Count := 0;\n";
    text += "  Total := Routine" + std::to_string(routines - 1) + "(1, 2, r);\n";
    text += tail;
    text += "end.\n";
    return text;
}

// The same program in the Basic dialect, about `lines` lines.
inline std::string GeneratedBasicScript(int lines) {
    std::string text = "dim Total, Count\n";
    const int routines = (lines - 6) / 14;
    for (int i = 0; i < routines; ++i) {
        std::string name = "Routine" + std::to_string(i);
        text += "function " + name + "(a, b, byref c)\n";
        text += "  dim x, y, k\n";
        text += "  x = a + b * 2 - (a div 3) + 0xFF\n";
        text += "  y = \"Line \" & \"x\"\n";
        text += "  for k = 1 to 10\n";
        text += i > 0 ? "    x = x + Routine" + std::to_string(i - 1) + "(k, b, c)\n" : "    x = x + k\n";
        text += "  next\n";
        text += "  while (x > 100) and not (y = \"\")\n";
        text += "    x = x div 2\n";
        text += "  end while\n";
        text += "  if x >= b then c = x else c = b ' keep the larger\n";
        text += "  Count = Count + 1\n";
        text += "  " + name + " = x * 1.5\n";
        text += "end function\n";
    }
    text += "dim r\nTotal = 0\nCount = 0\n";
    text += "Total = Routine" + std::to_string(routines - 1) + "(1, 2, r)\n";
    return text;
}

}  // namespace dral
