// Listing of instruction lists.
#include "engine/core/code_dump.h"

#include <cstdio>
#include <string>

namespace dral {

namespace {

// Quotes text with single quotes, writing CR and LF as \r and \n and doubling an embedded quote,
// so it's becomes 'it''s'.
void Quoted(std::string& out, const UString& text) {
    out += '\'';
    for (char c : text.ToUtf8()) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\'') {
            out += "''";
        } else {
            out += c;
        }
    }
    out += '\'';
}

// Seventeen significant digits let the text read back as the same double; 0.1 prints as
// 0.10000000000000001.
std::string Number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

}  // namespace

// Operands follow the name in a fixed order, each only when the operation's field flags include
// it.
std::string DumpInstruction(const TSimplifiedCode& code, bool expandedPositions) {
    const std::uint16_t fields = InfoOf(code.OpCode).Fields;
    std::string out(InstructionName(code.OpCode));
    // A nameless operation shows its code, e.g. "op42".
    if (out.empty()) out = "op" + std::to_string(code.OpCode);
    auto item = [&](std::string text) {
        out += ' ';
        out += text;
    };
    if (fields & opTarget) item("->" + std::to_string(code.vInteger));
    if (fields & opTarget2) item("->" + std::to_string(code.vInteger2()));
    // A jump out of try statements shows how many it leaves; plain jumps stay as they were.
    if (code.OpCode == inJump && code.vByte != 0) item("leave=" + std::to_string(code.vByte));
    if (fields & opInteger) item(std::to_string(code.vInteger));
    // Nonzero vByte prints the value as unsigned with a "u" suffix, zero as signed.
    if (fields & opInt64) item(code.vByte ? std::to_string(code.valueUInt64()) + "u" : std::to_string(code.valueInt64()));
    if (fields & opDouble) item(Number(code.vDouble()));
    // With a 64-bit operand the byte is that signedness flag, so it is not printed again.
    if ((fields & opByte) && !(fields & opInt64)) item("b" + std::to_string(code.vByte));
    if ((fields & opInteger1)) item("i1=" + std::to_string(code.vInteger1));
    // With opTarget2, vInteger2 was already printed as the second target.
    if ((fields & opInteger2) && !(fields & opTarget2)) item("i2=" + std::to_string(code.vInteger2()));
    if (fields & opInteger3) item("i3=" + std::to_string(code.vInteger3()));
    if (fields & opString) {
        out += ' ';
        Quoted(out, code.vString);
    }
    if (fields & opMember) {
        // vSmallInt 1 marks a method; any other value shows as a property.
        item(code.vSmallInt == 1 ? "method" : "property");
        if (code.vSave2() != 0) {
            item("ref=" + std::to_string(MemberRefKind(code.vSave2())) + ":" +
                 std::to_string(MemberRefIndex(code.vSave2())) + ":" +
                 std::to_string(MemberRefClass(code.vSave2())));
        }
        if (!code.vString2().IsEmpty()) {
            out += ' ';
            Quoted(out, code.vString2());
        }
    }
    // Zero means no position; expanded rows and columns count from 0 and print from 1, so row 0,
    // column 4 shows as "@1:5".
    if (code.vDebugInfo != 0 && !expandedPositions) {
        item("@" + std::to_string(code.vDebugInfo));
    } else if (code.vDebugInfo != 0) {
        item("@" + std::to_string(LineNumberFromDebugInfo(code.vDebugInfo) + 1) + ":" +
             std::to_string(ColNumberFromDebugInfo(code.vDebugInfo) + 1));
    }
    return out;
}

std::string DumpCode(const ScriptCode& script, bool quickShapes) {
    std::string out;
    int index = 0;
    for (const TSimplifiedCode* code = script.FirstInstruction(); code; code = code->Next) {
        char prefix[16];
        // Four-digit index, 7 as "0007 "; from 10000 on it grows wider.
        std::snprintf(prefix, sizeof prefix, "%04d ", index++);
        out += prefix;
        out += DumpInstruction(*code, script.ExpandedDebugInfo());
        if (quickShapes && code->Quick->Shape != TQuickShape::None) {
            out += " quick:";
            out += QuickShapeName(code->Quick->Shape);
        }
        out += '\n';
        // Stops at the unit's last instruction even if Next goes on.
        if (code == script.LastInstruction()) break;
    }
    return out;
}

}  // namespace dral
