// Feeds arbitrary text (UTF-8, invalid sequences replaced) to the Basic compiler of a script
// unit: the compile either succeeds or raises the engine's compile error (or the runtime error
// of a form file that is not there), and a silent compile of the same text (which goes on past
// errors) never fails. Compiled code is not run: the compile-time handlers are what the text
// reaches.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/scripter_errors.h"
#include "engine/languages/scripter_language.h"
#include "platform/utf.h"

namespace {

using namespace dral;

TdiRarorezo& Scripter() {
    static std::unique_ptr<TdiRarorezo> scripter = [] {
        auto made = TdiRarorezo::Create();
        made->SetOptionExplicit(false);
        made->SetCurrentScript(made->AddScript(slBasic));
        return made;
    }();
    return *scripter;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TdiScript& unit = *Scripter().CurrentScript();
    TStringList lines;
    lines.SetText(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)));
    unit.SetSourceCode(lines);
    try {
        unit.Compile();
    } catch (const EdiCompileError&) {
    } catch (const EdiRarorezoRuntime&) {
        // A #FORM line names a form file that is not there: the unit's runtime error, as the
        // scripter reports a missing form file.
    }
    unit.SilentCompile();
    return 0;
}
