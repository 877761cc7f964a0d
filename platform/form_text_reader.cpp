/*
 * Reads a text description of components ("object Name: Class", property assignments, nested
 * objects, "end") into a root component and the components it owns. Lexer turns the text into
 * tokens with one token of lookahead. TReader walks the blocks recursively, creating or finding
 * each component, marking it as loading and letting its ReadState call back into
 * ReadComponentBody, and it assigns published properties through the rt type descriptions.
 * References to other components are kept as fixups and set only after the whole text is read. On
 * success each component read gets Loaded; an EReadError or other std::exception clears the
 * loading marks and is raised as EReadError naming a line.
 */
#include "platform/form_text_reader.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/ascii_case.h"
#include "platform/collection.h"
#include "platform/controls.h"
#include "platform/data_module.h"
#include "platform/hex_digit.h"
#include "platform/integer_idents.h"
#include "platform/standard_controls.h"
#include "platform/rt/method_type.h"
#include "platform/rt/structured_type.h"
#include "platform/rt/type_of.h"

namespace dral {

namespace {

// Ident also covers dotted names such as "Font.Style"; End marks the end of the text and is the
// kind of a fresh token.
enum class Tok : std::uint8_t { End, Ident, Integer, Float, String, Symbol };

// Only the field matching kind carries the value. text keeps a number as written, "$" included,
// for messages and for the hex rule in ReadScalar; line is where the token starts.
struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier (dotted for values) or symbol
    UString string;
    std::int64_t integer = 0;
    double real = 0;
    int line = 1;
};

bool IsIdentStart(char c) { return IsAsciiLetter(c) || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Strings are described by kind only, so messages never repeat their content.
std::string Describe(const Token& token) {
    switch (token.kind) {
        case Tok::End: return "the end of the text";
        case Tok::String: return "a string";
        case Tok::Ident:
        case Tok::Integer:
        case Tok::Float:
        case Tok::Symbol: return Quoted(token.text);
    }
    return "?";
}

}  // namespace

// current always holds the next unread token; the constructor reads the first one, and Advance or
// Take move on.
struct TReader::Lexer {
    std::string_view text;
    std::size_t pos = 0;
    int line = 1;
    Token current;

    explicit Lexer(std::string_view source) : text(source) { Advance(); }

    // Faults met while scanning, at the scanning position.
    [[noreturn]] void Fail(const std::string& cause) const { FailAt(line, cause); }
    // Static so TReader can report at a token's line, which after lookahead can lie before the
    // scanning position.
    [[noreturn]] static void FailAt(int atLine, const std::string& cause) {
        throw EReadError("Line " + std::to_string(atLine) + ": " + cause);
    }

    // Yields '\0' past the end, so lookahead tests need no bounds checks.
    char At(std::size_t i) const { return i < text.size() ? text[i] : '\0'; }

    // Only "\n" counts a line, so CRLF text counts each line once.
    void SkipBlanks() {
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '\n') {
                ++line;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                break;
            }
            ++pos;
        }
    }

    // Reads the next token into `current`.
    void Advance() {
        SkipBlanks();
        current = Token{};
        current.line = line;
        if (pos >= text.size()) return;
        const char c = text[pos];
        if (IsIdentStart(c)) {
            // A dot joins the name only when a letter or "_" follows, so "Font.Style" is one
            // token, while a dot before a digit ends it.
            const std::size_t start = pos;
            while (IsIdentChar(At(pos)) || (At(pos) == '.' && IsIdentStart(At(pos + 1)))) ++pos;
            current.kind = Tok::Ident;
            current.text.assign(text.substr(start, pos - start));
        } else if (IsDigit(c) || ((c == '-' || c == '+') && (IsDigit(At(pos + 1)) || At(pos + 1) == '$')) ||
                   c == '$') {
            // A sign starts a number only when a digit or "$" follows at once; otherwise "-" and
            // "+" are symbols.
            ReadNumber();
        } else if (c == '\'' || c == '#') {
            ReadString();
        } else {
            current.kind = Tok::Symbol;
            current.text.assign(1, c);
            ++pos;
        }
    }

    void ReadNumber() {
        const std::size_t start = pos;
        bool negative = false;
        if (At(pos) == '-' || At(pos) == '+') negative = text[pos++] == '-';
        if (At(pos) == '$') {
            ++pos;
            std::uint64_t value = 0;
            const std::size_t digits = pos;
            // The check runs before each shift: with any of the top four bits set, one more digit
            // would lose bits, so at most sixteen hex digits are taken.
            for (int digit; (digit = HexDigit(At(pos))) >= 0; ++pos) {
                if (value >> 60) Fail("Number " + Quoted(text.substr(start, pos - start + 1)) + " is too large");
                value = value << 4 | static_cast<std::uint64_t>(digit);
            }
            if (pos == digits) Fail("Hexadecimal digits expected after \"$\"");
            current.kind = Tok::Integer;
            // Negation is done in unsigned arithmetic and then cast, so "-$10" gives -16 and
            // "$FFFFFFFFFFFFFFFF" gives -1.
            current.integer = static_cast<std::int64_t>(negative ? 0 - value : value);
            current.text.assign(text.substr(start, pos - start));
            return;
        }
        while (IsDigit(At(pos))) ++pos;
        bool isFloat = false;
        // A "." starts decimals only when a digit follows it. An exponent needs a digit after "e"
        // or after its sign; pos += 2 steps over the letter and the sign or first digit.
        if (At(pos) == '.' && IsDigit(At(pos + 1))) {
            isFloat = true;
            ++pos;
            while (IsDigit(At(pos))) ++pos;
        }
        if ((At(pos) == 'e' || At(pos) == 'E') &&
            (IsDigit(At(pos + 1)) || ((At(pos + 1) == '-' || At(pos + 1) == '+') && IsDigit(At(pos + 2))))) {
            isFloat = true;
            pos += 2;
            while (IsDigit(At(pos))) ++pos;
        }
        const std::string_view number = text.substr(start, pos - start);
        // text is taken before any storage letter is skipped, so the letter never reaches
        // from_chars.
        current.text.assign(number);
        // Float values may carry the storage letter of their type (single, currency, date).
        if (isFloat && (At(pos) == 's' || At(pos) == 'c' || At(pos) == 'd')) ++pos;
        // A letter or digit glued to the number, as in "12px" or "1.5x", is an error rather than
        // two tokens.
        if (IsIdentChar(At(pos))) Fail("Invalid number " + Quoted(text.substr(start, pos - start + 1)));
        // std::from_chars does not accept a leading "+", so it is skipped; a "-" is left for
        // from_chars.
        const char* first = number.data() + (number.front() == '+' ? 1 : 0);
        const char* last = number.data() + number.size();
        if (isFloat) {
            current.kind = Tok::Float;
            auto [end, error] = std::from_chars(first, last, current.real);
            // A double out of range also fails here, as an invalid number.
            if (error != std::errc() || end != last) Fail("Invalid number " + Quoted(number));
        } else {
            current.kind = Tok::Integer;
            auto [end, error] = std::from_chars(first, last, current.integer);
            // Integers that do not fit in 64 bits are reported as too large.
            if (error != std::errc() || end != last) Fail("Number " + Quoted(number) + " is too large");
        }
    }

    // 'text' runs with '' for a quote and #code characters, joined directly or by "+".
    void ReadString() {
        // 'it''s'#13#10'x' gives "it's", CR, LF, "x". Quoted parts collect as UTF-8 and are
        // converted before each #code, which keeps the order.
        current.kind = Tok::String;
        std::string utf8;
        for (;;) {
            if (At(pos) == '\'') {
                ++pos;
                for (;;) {
                    // A quoted part must end on its own line.
                    if (pos >= text.size() || text[pos] == '\n' || text[pos] == '\r') Fail("Unterminated string");
                    if (text[pos] == '\'') {
                        if (At(pos + 1) != '\'') break;
                        ++pos;
                    }
                    utf8 += text[pos++];
                }
                ++pos;
            } else if (At(pos) == '#') {
                ++pos;
                const bool hex = At(pos) == '$';
                if (hex) ++pos;
                const std::size_t digits = pos;
                std::uint32_t code = 0;
                for (; hex ? HexDigit(At(pos)) >= 0 : IsDigit(At(pos)); ++pos) {
                    code = hex ? code * 16 + static_cast<std::uint32_t>(HexDigit(At(pos)))
                               : code * 10 + static_cast<std::uint32_t>(At(pos) - '0');
                    // Checked after each digit, so a long digit run fails as soon as it passes
                    // 0xFFFF.
                    if (code > 0xFFFF) Fail("Character code out of range");
                }
                if (pos == digits) Fail("Character code expected after \"#\"");
                current.string += UString::FromUtf8(utf8);
                utf8.clear();
                current.string += static_cast<char16_t>(code);
            } else {
                // A "+" after a string part joins it with the part on the next line.
                const std::size_t save = pos;
                const int saveLine = line;
                SkipBlanks();
                if (At(pos) == '+') {
                    ++pos;
                    SkipBlanks();
                    if (At(pos) == '\'' || At(pos) == '#') continue;
                    Fail("String expected after \"+\"");
                }
                // Without a "+", the scan goes back to just after the string, line count included,
                // so the blanks and the next token are read afresh.
                pos = save;
                line = saveLine;
                break;
            }
        }
        current.string += UString::FromUtf8(utf8);
    }

    // The bytes of a binary value "{ 0A1B ... }" whose "{" is the current token: pairs of hex
    // digits, blanks and line breaks anywhere between them. Leaves the scan after the "}".
    std::vector<std::uint8_t> ReadBinary() {
        // The lexer already passed the "{" when it became current, so scanning starts right after
        // it. The two digits of a byte must be adjacent: "0A" works, "0 A" does not.
        std::vector<std::uint8_t> bytes;
        for (;;) {
            SkipBlanks();
            if (pos >= text.size()) Fail("\"}\" expected but the end of the text found");
            if (text[pos] == '}') break;
            const int high = HexDigit(text[pos]);
            const int low = HexDigit(At(pos + 1));
            if (high < 0 || low < 0) Fail("Invalid binary value");
            bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
            pos += 2;
        }
        // current still holds the "{" token, so the caller must Advance afterwards.
        ++pos;
        return bytes;
    }

    Token Take() {
        // Moves the token out before Advance overwrites current.
        Token token = std::move(current);
        Advance();
        return token;
    }
    // A Symbol token holds exactly one character, so text[0] exists.
    bool IsSymbol(char c) const { return current.kind == Tok::Symbol && current.text[0] == c; }
    // Keywords and names compare without regard to ASCII case.
    bool IsWord(std::string_view word) const {
        return current.kind == Tok::Ident && SameAsciiText(current.text, word);
    }
    void ExpectSymbol(char c) {
        if (!IsSymbol(c)) FailAt(current.line, Quoted(std::string(1, c)) + " expected but " + Describe(current) + " found");
        Advance();
    }
    std::string ExpectIdent(const char* what) {
        if (current.kind != Tok::Ident)
            FailAt(current.line, std::string(what) + " expected but " + Describe(current) + " found");
        return Take().text;
    }
};

// A component reference met while reading, kept until every component exists. It holds the object
// and property to set, plus the owner, path and line for messages.
struct TReader::Fixup {
    TComponent* component;
    rt::Object* object;
    const rt::Property* property;
    std::string path;
    std::string name;
    int line;
};

TReader::TReader(std::string_view AText) : FText(AText) {}

TReader::~TReader() = default;

void TReader::Fail(const std::string& ACause) const { Lexer::FailAt(FLexer->current.line, ACause); }

void TReader::FailProperty(const TComponent& AComponent, const std::string& APath, const std::string& ACause) const {
    // An unnamed component is named in messages by its class.
    const std::string owner = AComponent.Name().IsEmpty() ? AComponent.rtClass().name() : AComponent.Name().ToUtf8();
    // FPropertyLine is the line where the property's name started, not where scanning stopped.
    Lexer::FailAt(FPropertyLine, "Error reading " + owner + "." + APath + ": " + ACause);
}

void TReader::ReadRootComponent(TComponent& ARoot) {
    // Registers the control and data-module classes that FindClass looks up, each time a root is
    // read.
    RegisterStandardControlTypes();
    RegisterDataModuleTypes();
    // Each read starts a fresh lexer and clears depth, the loaded list and the fixups, so a reader
    // can be used again after a failure.
    FLexer = std::make_unique<Lexer>(FText);
    FRoot = &ARoot;
    FDepth = 0;
    FLoaded.clear();
    FFixups.clear();
    try {
        if (!FLexer->IsWord("object") && !FLexer->IsWord("inherited") && !FLexer->IsWord("inline"))
            Fail("\"object\" expected but " + Describe(FLexer->current) + " found");
        FLexer->Advance();
        std::string name = FLexer->ExpectIdent("Component name");
        // The root's class name is read but not checked against ARoot's class. A header with a
        // single identifier takes it as the class name and leaves the root's name as it is.
        if (FLexer->IsSymbol(':')) {
            FLexer->Advance();
            FLexer->ExpectIdent("Class name");
        } else {
            name.clear();
        }
        if (!name.empty()) ARoot.SetName(UString::FromUtf8(name));
        // The root is marked loading before any property is set. FLoaded gathers components in
        // reading order, both for the Loaded calls and for clearing the mark on failure.
        ARoot.SetLoading(true);
        FLoaded.push_back(&ARoot);
        ARoot.ReadState(*this);
        if (FLexer->current.kind != Tok::End) Fail("End of text expected but " + Describe(FLexer->current) + " found");
        // Fixups run only after every component exists, so a property may refer to a component
        // declared later in the text.
        ResolveFixups();
    } catch (const EReadError&) {
        for (TComponent* component : FLoaded) component->SetLoading(false);
        throw;
    } catch (const std::exception& error) {
        for (TComponent* component : FLoaded) component->SetLoading(false);
        Fail(error.what());
    }
    // Reached only when the whole text was read: the root first, then the others in the order they
    // appeared.
    for (TComponent* component : FLoaded) component->Loaded();
}

void TReader::ReadComponentBody(TComponent& AComponent) {
    // FLexer exists only while ReadRootComponent runs, so a call from anywhere else fails here.
    if (!FLexer) throw EReadError(std::string_view("The reader has no text open"));
    ReadPropertiesInto(AComponent, AComponent, true);
}

void TReader::ReadPropertiesInto(rt::Object& AObject, TComponent& AComponent, bool AllowChildren) {
    // The counter is not unwound on failure; ReadRootComponent resets it for the next read.
    if (++FDepth > kMaxDepth) Fail("Objects nested too deeply");
    for (;;) {
        if (FLexer->current.kind == Tok::End) Fail("\"end\" expected but the end of the text found");
        if (FLexer->IsWord("end")) {
            FLexer->Advance();
            break;
        }
        if (FLexer->IsWord("object") || FLexer->IsWord("inherited") || FLexer->IsWord("inline")) {
            // Collection items are read with AllowChildren false, so an "object" block inside an
            // "item" fails.
            if (!AllowChildren) Fail("A collection item cannot hold objects");
            ReadChild(AComponent);
        } else {
            ReadProperty(AObject, AComponent);
        }
    }
    --FDepth;
}

void TReader::ReadChild(TComponent& AParent) {
    const int line = FLexer->current.line;
    // Checked before the child is created, so a block nested too deeply fails at its own line
    // without creating a component.
    if (FDepth >= kMaxDepth) Lexer::FailAt(line, "Objects nested too deeply");
    // Both "inherited" and "inline" refer to a component the root already holds.
    const bool inherited = !FLexer->IsWord("object");
    FLexer->Advance();
    std::string name = FLexer->ExpectIdent("Component name");
    std::string className;
    if (FLexer->IsSymbol(':')) {
        FLexer->Advance();
        className = FLexer->ExpectIdent("Class name");
    } else {
        // Without ":", the single identifier is the class name and the component stays unnamed.
        className = std::move(name);
        name.clear();
    }
    TComponent* child = nullptr;
    if (inherited) {
        child = FRoot->FindComponent(UString::FromUtf8(name).View());
        if (!child) Lexer::FailAt(line, "Inherited component " + Quoted(name) + " not found");
    } else {
        const rt::ClassType* cls = FindClass(className);
        if (!cls) Lexer::FailAt(line, "Class " + className + " not found");
        try {
            std::unique_ptr<TComponent> made = CreateComponent(*cls);
            made->SetName(UString::FromUtf8(name));
            // Each created component is inserted into the root, whatever block it appears in. An
            // EComponentError raised while creating, naming or inserting it is reported at the
            // block's line.
            child = &FRoot->InsertComponent(std::move(made));
        } catch (const EComponentError& error) {
            Lexer::FailAt(line, error.what());
        }
        auto* control = dynamic_cast<TControl*>(child);
        // Only a control read inside a windowed control gets that parent; components found through
        // "inherited" keep their parent.
        if (auto* parent = dynamic_cast<TWinControl*>(&AParent); control && parent) control->SetParent(parent);
    }
    child->SetLoading(true);
    FLoaded.push_back(child);
    child->ReadState(*this);
}

void TReader::ReadProperty(rt::Object& AObject, TComponent& AComponent) {
    // Kept for messages raised later about this property, including those from fixups.
    FPropertyLine = FLexer->current.line;
    const std::string path = FLexer->ExpectIdent("Property name");
    FLexer->ExpectSymbol('=');
    // "Font.Style": every part but the last names an object-valued property to step into.
    rt::Object* target = &AObject;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = path.find('.', start);
        const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const rt::Property* property = target->rtClass().propertyByName(part);
        // Only published, non-indexed properties can be set from the text.
        if (!property || property->visibility() != rt::Visibility::Published || property->isIndexed())
            FailProperty(AComponent, path, "Property " + part + " does not exist");
        if (dot == std::string::npos) {
            AssignValue(*target, AComponent, *property, path);
            return;
        }
        rt::Value inner;
        // Each part before the last must be a readable object-valued property. Its current object
        // is stepped into, and the last part is assigned on it, while messages still name the
        // outer component.
        if (!property->readable() || !property->type() || property->type()->kind() != rt::Kind::Class)
            FailProperty(AComponent, path, part + " is not an object property");
        property->get(property->instanceOf(*target), inner);
        target = inner.asObject();
        if (!target) FailProperty(AComponent, path, part + " is nil");
        start = dot + 1;
    }
}

void TReader::ReadCollection(TCollection& ACollection, TComponent& AComponent) {
    if (++FDepth > kMaxDepth) Fail("Objects nested too deeply");
    // Existing items are removed first, so the text replaces the collection's content.
    ACollection.Clear();
    while (!FLexer->IsSymbol('>')) {
        if (!FLexer->IsWord("item")) Fail("\"item\" or \">\" expected but " + Describe(FLexer->current) + " found");
        FLexer->Advance();
        TCollectionItem& item = ACollection.Add();
        ReadPropertiesInto(item, AComponent, false);
    }
    FLexer->Advance();
    --FDepth;
}

namespace {

// The byte lists a binary value "{ 0A1B ... }" fills.
bool IsByteList(const rt::Type& AType) {
    const auto* list = AType.as<rt::ListType>();
    const auto* element = list ? list->elementType() : nullptr;
    const auto* ordinal = element ? element->as<rt::OrdinalType>() : nullptr;
    // Only lists of unsigned 8-bit integers take a "{ ... }" value.
    return ordinal && ordinal->kind() == rt::Kind::Integer && ordinal->storage() == rt::OrdinalKind::U8;
}

}  // namespace

// Uses the component and path that AssignValue stored, so ReadScalar must run only under
// AssignValue.
void TReader::FailValue(const std::string& ACause) const { FailProperty(*FValueComponent, FValuePath, ACause); }

void TReader::AssignValue(rt::Object& AObject, TComponent& AComponent, const rt::Property& AProperty,
                          const std::string& APath) {
    FValueComponent = &AComponent;
    FValuePath = APath;
    const rt::Type* type = AProperty.type();
    if (!type) FailValue("Property has no type");
    void* instance = AProperty.instanceOf(AObject);
    auto expect = [&](Tok kind, const char* what) {
        if (FLexer->current.kind != kind)
            FailValue(std::string(what) + " expected but " + Describe(FLexer->current) + " found");
        return FLexer->Take();
    };

    // A collection is filled in place through the getter, so this branch comes before the writable
    // check and also works for read-only properties.
    if (type->kind() == rt::Kind::Class && FLexer->IsSymbol('<')) {
        FLexer->Advance();
        rt::Value current;
        if (!AProperty.readable()) FailValue("Property cannot be read");
        AProperty.get(instance, current);
        auto* collection = dynamic_cast<TCollection*>(current.asObject());
        if (!collection) FailValue("Property is not a collection");
        ReadCollection(*collection, AComponent);
        return;
    }
    if (!AProperty.writable()) FailValue("Property is read-only");

    // List items are appended to this fresh value, and the value is set as a whole, replacing the
    // old content.
    rt::Value value(*type);
    if (FLexer->IsSymbol('(')) {
        // "( 'one' 'two' )": the items, separated by blanks, of a list property.
        const auto* list = type->as<rt::ListType>();
        if (!list || list->ownsElements() || !list->elementType()) FailValue("Property does not take a list of values");
        FLexer->Advance();
        while (!FLexer->IsSymbol(')')) {
            rt::Value item(*list->elementType());
            ReadScalar(*list->elementType(), item);
            list->view().append(value.data(), item);
        }
        FLexer->Advance();
    } else if (FLexer->IsSymbol('{')) {
        if (!IsByteList(*type)) FailValue("Property does not take a binary value");
        const auto& list = static_cast<const rt::ListType&>(*type);
        rt::Value item(*list.elementType());
        for (const std::uint8_t byte : FLexer->ReadBinary()) {
            item.setOrdinal(byte);
            list.view().append(value.data(), item);
        }
        // Replaces the "{" that stayed current while ReadBinary scanned the bytes.
        FLexer->Advance();
    } else if (type->kind() == rt::Kind::Class) {
        const Token token = expect(Tok::Ident, "Component name");
        // Any name other than "nil" (in any case) becomes a fixup and is not set now; "nil" is set
        // at once.
        if (!SameAsciiText(token.text, "nil")) {
            FFixups.push_back(Fixup{&AComponent, &AObject, &AProperty, APath, token.text, FPropertyLine});
            return;
        }
        value.setObject(nullptr);
    } else if (type->kind() == rt::Kind::Method) {
        const Token token = expect(Tok::Ident, "Event handler name");
        const UString handler = UString::FromUtf8(token.text);
        // OnFindMethod does the binding itself and answers whether the handler was found, so no
        // value is set here.
        if (!OnFindMethod || !OnFindMethod(AComponent, AProperty, handler))
            FailValue("Event handler " + Quoted(token.text) + " not found");
        return;
    } else {
        ReadScalar(*type, value);
    }
    AProperty.set(instance, value);
}

void TReader::ReadScalar(const rt::Type& AType, rt::Value& AValue) {
    auto expect = [&](Tok kind, const char* what) {
        if (FLexer->current.kind != kind)
            FailValue(std::string(what) + " expected but " + Describe(FLexer->current) + " found");
        return FLexer->Take();
    };
    switch (AType.kind()) {
        case rt::Kind::Integer:
        case rt::Kind::Int64:
        case rt::Kind::Char:
        case rt::Kind::WChar: {
            const auto& ordinal = static_cast<const rt::OrdinalType&>(AType);
            std::int64_t number = 0;
            // An identifier counts only when IdentToInteger knows it for this type; any other
            // identifier fails as a missing integer.
            if (FLexer->current.kind == Tok::Ident && IdentToInteger(AType, FLexer->current.text, number)) {
                FLexer->Advance();
            } else {
                const Token token = expect(Tok::Integer, "Integer");
                // "$FF00000F" is 4278190095, above INT32_MAX, so it becomes 4278190095 -
                // 4294967296 = -16777201. Signed hex text starts with "-" or "+" and is left as it
                // is.
                number = token.integer;
                // "$FF00000F" in a signed 32-bit type is the negative number of the same bits, as
                // colours are written.
                if (ordinal.storage() == rt::OrdinalKind::S32 && token.text.front() == '$' && number > INT32_MAX &&
                    number <= static_cast<std::int64_t>(UINT32_MAX))
                    number -= std::int64_t(1) << 32;
                // The range check runs after the hex rule, against the property type's own bounds.
                if (number < ordinal.minValue() || number > ordinal.maxValue())
                    FailValue("Value " + token.text + " is out of range");
            }
            AValue.setOrdinal(number);
            break;
        }
        case rt::Kind::Enumeration: {
            const Token token = expect(Tok::Ident, "Identifier");
            // valueOf answers a negative number for an unknown name.
            const std::int64_t ordinal = static_cast<const rt::EnumType&>(AType).valueOf(token.text);
            if (ordinal < 0) FailValue("Invalid value " + Quoted(token.text));
            AValue.setOrdinal(ordinal);
            break;
        }
        case rt::Kind::Float: {
            if (FLexer->current.kind == Tok::Integer) {
                // An integer token is also accepted for a float property.
                AValue.setFloat(static_cast<double>(FLexer->Take().integer));
            } else {
                AValue.setFloat(expect(Tok::Float, "Number").real);
            }
            break;
        }
        case rt::Kind::String:
        case rt::Kind::LString:
        case rt::Kind::WString:
        case rt::Kind::UString: {
            const Token token = expect(Tok::String, "String");
            // setText answers false for a string kind it cannot fill.
            if (!AValue.setText(AType, token.string)) FailValue("Unsupported string type " + AType.name());
            break;
        }
        case rt::Kind::Set: {
            if (!FLexer->IsSymbol('[')) FailValue("\"[\" expected but " + Describe(FLexer->current) + " found");
            FLexer->Advance();
            const auto* element = static_cast<const rt::SetType&>(AType).elementType();
            const auto* enumeration = element ? element->as<rt::EnumType>() : nullptr;
            if (!enumeration) FailValue("Unsupported set type " + AType.name());
            // Each element sets the bit of its ordinal, so repeats are harmless and "[]" gives 0;
            // ordinals above 63 do not fit the 64-bit mask and are refused.
            std::uint64_t bits = 0;
            while (!FLexer->IsSymbol(']')) {
                const Token name = expect(Tok::Ident, "Set element");
                const std::int64_t ordinal = enumeration->valueOf(name.text);
                if (ordinal < 0 || ordinal > 63) FailValue("Invalid set element " + Quoted(name.text));
                bits |= std::uint64_t(1) << ordinal;
                if (FLexer->IsSymbol(',')) {
                    FLexer->Advance();
                    // A comma must be followed by another element, so "[a,]" fails.
                    if (FLexer->IsSymbol(']')) FailValue("Set element expected but \"]\" found");
                } else if (!FLexer->IsSymbol(']')) {
                    FailValue("\",\" or \"]\" expected but " + Describe(FLexer->current) + " found");
                }
            }
            FLexer->Advance();
            AValue.setOrdinal(static_cast<std::int64_t>(bits));
            break;
        }
        default:
            FailValue("Unsupported property type " + AType.name());
    }
}

void TReader::ResolveFixups() {
    for (const Fixup& fixup : FFixups) {
        const UString name = UString::FromUtf8(fixup.name);
        // The root matches by its non-empty name, regardless of ASCII case; other names are looked
        // up among the root's components.
        TComponent* found = SameAsciiText(FRoot->Name().View(), name.View()) && !name.IsEmpty()
                                ? FRoot
                                : FRoot->FindComponent(name.View());
        // Errors are reported at the line of the reference, not at the end of the text.
        FPropertyLine = fixup.line;
        if (!found) FailProperty(*fixup.component, fixup.path, "Component " + Quoted(fixup.name) + " not found");
        rt::Value value(*fixup.property->type());
        try {
            value.setObject(found);
        } catch (const rt::Error&) {
            FailProperty(*fixup.component, fixup.path,
                         "Component " + Quoted(fixup.name) + " is not a " + fixup.property->type()->name());
        }
        fixup.property->set(fixup.property->instanceOf(*fixup.object), value);
    }
    FFixups.clear();
}

void ReadComponentText(std::string_view AText, TComponent& ARoot, TFindMethodEvent AFindMethod) {
    // A fresh reader for each text; the root and its components receive the values read.
    TReader reader(AText);
    reader.OnFindMethod = AFindMethod;
    reader.ReadRootComponent(ARoot);
}

// TReader calls ReadState once a component's header is read; this hands back to ReadComponentBody,
// which reads properties and children up to "end".
void TComponent::ReadState(TReader& Reader) { Reader.ReadComponentBody(*this); }

}  // namespace dral
