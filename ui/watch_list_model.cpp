// Value texts of the watch list.
#include "ui/watch_list_model.h"

#include <exception>

#include "engine/core/value_arrays.h"
#include "engine/core/value_conversions.h"
#include "ui/qt_text.h"

namespace dral {

namespace {

// A value without a text of its own (an object, a nested array) shows its kind's name.
void AppendValue(QString& out, const ScriptValue& value) {
    try {
        out += ToQString(VarToStr(value));
    } catch (const std::exception&) {
        out += ToQString(KindName(value.Kind()));
    }
}

// Each index of the first dimension with its element; a row of a many-dimensional array has
// no text of its own and shows the array kind's name.
QString ArrayText(const ScriptArrayRep& array) {
    QString out = QStringLiteral("(Array): ");
    if (array.DimensionCount() < 1) return out;
    const ScriptArrayBound bound = array.Bound(0);
    const bool flat = array.DimensionCount() == 1;
    out.reserve(out.size() + bound.count * 12);
    for (std::int32_t n = 0; n < bound.count; ++n) {
        out += QLatin1Char('{');
        out += QString::number(static_cast<qint64>(bound.low) + n);
        out += QStringLiteral(": ");
        if (flat) {
            AppendValue(out, array.Elements()[static_cast<std::size_t>(n)]);
        } else {
            out += ToQString(KindName(static_cast<TVarType>(varArray | array.ElementKind())));
        }
        out += QStringLiteral("}, ");
    }
    return out;
}

}  // namespace

QString WatchValueText(TWatchStatus status, const ScriptValue& result) {
    switch (status) {
        case wsNotEvaluated: return QStringLiteral("(not evaluated)");
        case wsCompileError: return QStringLiteral("(compile error on expression)");
        case wsRuntimeError: return QStringLiteral("(runtime error on expression)");
        case wsProcessNotAvailable: return QStringLiteral("(process not accessible)");
        case wsEvaluated: break;
    }
    const ScriptValue& value = Deref(result);
    if (value.IsArray() && value.ArrayPayload()) return ArrayText(*value.ArrayPayload());
    QString out;
    AppendValue(out, value);
    return out;
}

}  // namespace dral
