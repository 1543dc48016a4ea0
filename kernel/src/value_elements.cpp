/*
 * Defines element classes that each hold one typed value (boolean, char, byte, float, string,
 * integer, pointer or path) and convert it to the other types through the As... getters and
 * setters, plus list elements that hold strings or integers. TTypeElement gives neutral defaults
 * that return zero, empty, false or null and ignore writes; each subclass overrides the
 * conversions it supports, and most of its setters leave the value unchanged when input cannot be
 * parsed or falls out of range. Each Publish method hands getters and setters to a PropertyTable
 * under property names. TStringListElement items are TStringElements with optional names, filled
 * from name=value lines, text files or other lists and found by name without regard to case.
 * TIntegerListElement can keep its values sorted.
 */
#include "kernel/value_elements.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>

#include "kernel/line_reader.h"
#include "kernel/class_registry.h"
#include "kernel/property_access.h"
#include "kernel/string_routines.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

// An integer text: leading blanks, a sign, decimal digits or "$"/"0x" hex, nothing after.
bool IntegerText(const std::string& text, int32_t& value) {
    // ValInt reports failure through a nonzero code, and value is written only on success, so
    // callers store only when this returns true: "$FF" gives 255, while "12x" fails.
    int code = 0;
    int32_t v = ValInt(text, code);
    if (code != 0) return false;
    value = v;
    return true;
}

// Truncates towards zero; false when the result leaves lo..hi (or x is no number).
bool TruncIn(double x, double lo, double hi, int32_t& value) {
    // NaN is tested first because every comparison with NaN is false, so NaN would slip past the
    // range test below.
    if (std::isnan(x)) return false;
    double t = std::trunc(x);
    if (t < lo || t > hi) return false;
    // Only whole values within lo..hi reach the cast. With 0..255, 255.9 gives 255, 256.0 is
    // rejected, and -0.7 truncates to -0 and is accepted as 0.
    value = static_cast<int32_t>(t);
    return true;
}

// The new element, named.
template <class T> T* Named(T* element, const std::string& name) {
    // SetName runs after the element is built, and the same pointer comes back, so each New(name,
    // value) can wrap New(value).
    element->SetName(name);
    return element;
}

// The item of that name, added when there is none.
TStringElement* ItemNamed(TStringListElement* list, const std::string& name) {
    TStringElement* item = list->GetStringElementByName(name);
    // An empty name never matches in GetStringElementByName, so every call with an empty name
    // appends a new unnamed item.
    return item ? item : list->AddName(name);
}

// Each item as a "name=value" line.
void AddNameValueLines(TStringListElement* list, TStringList& lines) {
    for (int32_t i = 0, n = list->ElementsCount(); i < n; ++i) {
        // Slots for which GetSElems gives null produce no line.
        TStringElement* item = list->GetSElems(i);
        if (!item) continue;
        // A line whose "=" lies beyond the 255th character is read as a name alone: such a
        // name without value is written alone, so that it reads back the same.
        const std::string name = item->OwnName(), value = item->GetAsString();
        std::string unused;
        const bool unsplit = value.empty() && name.find('=') != std::string::npos && !StringAsParameter(name, unused, unused);
        lines.Add(unsplit ? name : name + "=" + value);
    }
}

void* LiveAddress(int64_t address) {
    // Every integer-to-pointer conversion in this file goes through LiveObjectAt rather than a
    // plain cast.
    return LiveObjectAt(static_cast<uintptr_t>(address));
}

}  // namespace

const TTypeInfo* TypeInfoTType() {
    // The enum type is built once, on the first call, and shared after that; the names are passed
    // to MakeEnumType in this order.
    static const TTypeInfo* t = MakeEnumType(
        "TType", {"_Boolean", "_Char", "_Byte", "_Float", "_String", "_Integer", "_Pointer", "_Other"});
    return t;
}

// ---- TTypeElement ----------------------------------------------------------------------

void TTypeElement::Publish(PropertyTable& t) {
    using C = TTypeElement;
    // Typ, TypeAsString and UpperName get a null setter and are read-only. Text is a second name
    // for the AsString pair. The pointer accessors are not published.
    t.Enum<C, TType>("Typ", TypeInfoTType(), &C::GetType, nullptr);
    t.Str<C>("TypeAsString", &C::GetTypeAsString, nullptr);
    t.Byte<C>("AsByte", &C::GetAsByte, &C::SetAsByte);
    t.Int<C>("AsInteger", &C::GetAsInteger, &C::SetAsInteger);
    t.Char<C>("AsChar", &C::GetAsChar, &C::SetAsChar);
    t.Str<C>("AsString", &C::GetAsString, &C::SetAsString);
    t.Float<C>("AsFloat", &C::GetAsFloat, &C::SetAsFloat);
    t.Bool<C>("AsBoolean", &C::GetAsBoolean, &C::SetAsBoolean);
    t.Str<C>("Text", &C::GetAsString, &C::SetAsString);
    t.Str<C>("UpperName", &C::GetUpperName, nullptr);
}

// These base defaults back every conversion a subclass does not override: getters give zero,
// empty, false or null, and setters drop the value.
TType TTypeElement::GetType() { return _Other; }
std::string TTypeElement::GetTypeAsString() { return std::string(); }
uint8_t TTypeElement::GetAsByte() { return 0; }
void TTypeElement::SetAsByte(uint8_t) {}
int32_t TTypeElement::GetAsInteger() { return 0; }
void TTypeElement::SetAsInteger(int32_t) {}
char TTypeElement::GetAsChar() { return 0; }
void TTypeElement::SetAsChar(char) {}
std::string TTypeElement::GetAsString() { return std::string(); }
void TTypeElement::SetAsString(const std::string&) {}
double TTypeElement::GetAsFloat() { return 0; }
void TTypeElement::SetAsFloat(double) {}
bool TTypeElement::GetAsBoolean() { return false; }
void TTypeElement::SetAsBoolean(bool) {}
void* TTypeElement::GetAsPointer() { return nullptr; }
void TTypeElement::SetAsPointer(void*) {}
// The upper-cased name is derived on each read and never stored.
std::string TTypeElement::GetUpperName() { return AnsiUpperCase(GetName()); }
// The base returns null; each value subclass in this file returns a fresh element of its own class
// holding the same value.
TTypeElement* TTypeElement::SelfCopy() { return nullptr; }

// ---- TBooleanElement ---------------------------------------------------------------------

void TBooleanElement::Publish(PropertyTable& t) {
    t.Bool<TBooleanElement>("Value", &TBooleanElement::GetAsBoolean, &TBooleanElement::SetAsBoolean);
}

TBooleanElement* TBooleanElement::New(bool value) {
    // The parameterless New builds the element, and the value is then set on the field directly.
    TBooleanElement* e = New();
    e->FValue = value;
    return e;
}

TBooleanElement* TBooleanElement::New(const std::string& name, bool value) { return Named(New(value), name); }

void TBooleanElement::SetAsString(const std::string& value) {
    // Only the exact lowercase words are accepted, matching what GetAsString writes, so the text
    // reads back the same; "TRUE" or "1" leaves the value as it was.
    if (value == "true") FValue = true;
    else if (value == "false") FValue = false;
}

std::string TBooleanElement::GetAsString() { return FValue ? "true" : "false"; }
// Any nonzero byte counts as true, and GetAsByte writes true back as 1.
void TBooleanElement::SetAsByte(uint8_t value) { FValue = value != 0; }
uint8_t TBooleanElement::GetAsByte() { return FValue ? 1 : 0; }

TTypeElement* TBooleanElement::SelfCopy() {
    // NewSameClass builds the copy, and only FValue is copied here.
    auto* c = NewSameClass<TBooleanElement>();
    c->FValue = FValue;
    return c;
}

// ---- TCharElement ------------------------------------------------------------------------

void TCharElement::Publish(PropertyTable& t) {
    t.Char<TCharElement>("Value", &TCharElement::GetAsChar, &TCharElement::SetAsChar);
}

TCharElement* TCharElement::New(char value) {
    TCharElement* e = New();
    e->FValue = value;
    return e;
}

TCharElement* TCharElement::New(const std::string& name, char value) { return Named(New(value), name); }

void TCharElement::SetAsString(const std::string& value) {
    // Only the first character is kept, so "xyz" stores 'x'; an empty string changes nothing.
    if (!value.empty()) FValue = value[0];
}

void TCharElement::SetAsInteger(int32_t value) {
    // Only 1..255 are accepted, so 0, negative values and values above 255 leave the character
    // unchanged.
    if (value > 0 && value < 256) FValue = static_cast<char>(value);
}

void TCharElement::SetAsByte(uint8_t value) { FValue = static_cast<char>(value); }
std::string TCharElement::GetAsString() { return std::string(1, FValue); }
// The character goes through unsigned char, so characters above 127 give 128..255 rather than
// negative numbers.
int32_t TCharElement::GetAsInteger() { return static_cast<unsigned char>(FValue); }
uint8_t TCharElement::GetAsByte() { return static_cast<uint8_t>(FValue); }

TTypeElement* TCharElement::SelfCopy() {
    auto* c = NewSameClass<TCharElement>();
    c->FValue = FValue;
    return c;
}

// ---- TByteElement ------------------------------------------------------------------------

void TByteElement::Publish(PropertyTable& t) {
    t.Byte<TByteElement>("Value", &TByteElement::GetAsByte, &TByteElement::SetAsByte);
}

TByteElement* TByteElement::New(uint8_t value) {
    TByteElement* e = New();
    e->FValue = value;
    return e;
}

TByteElement* TByteElement::New(const std::string& name, uint8_t value) { return Named(New(value), name); }

void TByteElement::SetAsInteger(int32_t value) {
    // Values outside 0..255 are ignored rather than wrapped, so 256 does not become 0.
    if (value >= 0 && value <= 255) FValue = static_cast<uint8_t>(value);
}

void TByteElement::SetAsFloat(double value) {
    int32_t v;
    // 12.9 stores 12, while 300.0, -1.0 and NaN leave the byte unchanged.
    if (TruncIn(value, 0, 255, v)) FValue = static_cast<uint8_t>(v);
}

void TByteElement::SetAsString(const std::string& value) {
    int32_t v;
    // The parsed number still passes the 0..255 check in SetAsInteger, so "0x1F" stores 31 but
    // "300" is ignored.
    if (IntegerText(value, v)) SetAsInteger(v);
}

void TByteElement::SetAsBoolean(bool value) { FValue = value ? 1 : 0; }
// A negative char wraps into the upper byte range, so char -1 stores 255.
void TByteElement::SetAsChar(char value) { FValue = static_cast<uint8_t>(value); }
std::string TByteElement::GetAsString() { return IntToStr(FValue); }
double TByteElement::GetAsFloat() { return FValue; }
int32_t TByteElement::GetAsInteger() { return FValue; }
char TByteElement::GetAsChar() { return static_cast<char>(FValue); }
bool TByteElement::GetAsBoolean() { return FValue != 0; }

TTypeElement* TByteElement::SelfCopy() {
    auto* c = NewSameClass<TByteElement>();
    c->FValue = FValue;
    return c;
}

// ---- TFloatElement -----------------------------------------------------------------------

void TFloatElement::Publish(PropertyTable& t) {
    t.Float<TFloatElement>("Value", &TFloatElement::GetAsFloat, &TFloatElement::SetAsFloat);
}

TFloatElement* TFloatElement::New(double value) {
    TFloatElement* e = New();
    e->FValue = value;
    return e;
}

TFloatElement* TFloatElement::New(const std::string& name, double value) { return Named(New(value), name); }

void TFloatElement::SetAsString(const std::string& value) {
    double v;
    // Text that TextToFloatC cannot parse leaves the value unchanged.
    if (TextToFloatC(value, v)) FValue = v;
}

// Every int32_t fits a double exactly, so this conversion never loses digits.
void TFloatElement::SetAsInteger(int32_t value) { FValue = value; }

std::string TFloatElement::GetAsString() {
    // 17 significant digits: the text reads back to the same double. Never through the
    // C locale, so the point stays a point.
    char buf[64];
    // Scientific notation with 16 digits after the point gives 17 significant digits. 1.5 becomes
    // "1.5000000000000000e+00", and the code below rewrites the exponent as "E+0000".
    char* end = std::to_chars(buf, buf + sizeof buf, FValue, std::chars_format::scientific, 16).ptr;
    std::string s(buf, end);
    size_t e = s.find('e');
    if (e != std::string::npos) {
        int exp = 0;
        const char* from = s.c_str() + e + 1;
        // std::from_chars does not accept a leading '+', so the '+' is skipped before the exponent
        // is parsed.
        if (*from == '+') ++from;
        std::from_chars(from, s.c_str() + s.size(), exp);
        char tail[16];
        // The exponent always carries a sign and at least four digits, so 1e-300 ends in "E-0300".
        std::snprintf(tail, sizeof tail, "E%c%04d", exp < 0 ? '-' : '+', std::abs(exp));
        s = s.substr(0, e) + tail;
    } else {
        // Only infinities and NaN come without an 'e'; they are upper-cased to "INF", "-INF" or
        // "NAN".
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Non-negative numbers get a leading blank in place of the minus sign, so 1.5 reads "
    // 1.5000000000000000E+0000".
    if (s.empty() || s[0] != '-') s.insert(s.begin(), ' ');
    return s;
}

int32_t TFloatElement::GetAsInteger() {
    int32_t v = 0;
    // The value is truncated towards zero, so 3.9 gives 3 and -3.9 gives -3. NaN and anything
    // outside the int32_t range, such as 3e9, give 0.
    return TruncIn(FValue, INT32_MIN, INT32_MAX, v) ? v : 0;
}

TTypeElement* TFloatElement::SelfCopy() {
    auto* c = NewSameClass<TFloatElement>();
    c->FValue = FValue;
    return c;
}

// ---- TStringElement ----------------------------------------------------------------------

void TStringElement::Publish(PropertyTable& t) {
    using C = TStringElement;
    // Derived from Name and Value, which are stored themselves.
    t.Str<C>("NameIsValue", &C::GetNameIsValue, &C::SetNameIsValue).Stored(false);
    // Last, so that a loaded element ends with its stored value.
    t.Str<C>("Value", &C::GetAsString, &C::SetAsString);
}

TStringElement* TStringElement::New(const std::string& value) {
    TStringElement* e = New();
    e->FValue = value;
    return e;
}

TStringElement* TStringElement::New(const std::string& name, const std::string& value) {
    return Named(New(value), name);
}

TStringElement* TStringElement::New(const std::string& text, int32_t) {
    TStringElement* e = New();
    // The int32_t argument only selects this overload. The text is split as "name=value", so "a=b"
    // makes an item named a with value b.
    e->SetNameIsValue(text);
    return e;
}

void TStringElement::SetAsInteger(int32_t value) { FValue = IntToStr(value); }

int32_t TStringElement::GetAsInteger() {
    int32_t v = 0;
    // Text that IntegerText rejects, including an empty string, reads as 0.
    return IntegerText(FValue, v) ? v : 0;
}

void TStringElement::SetAsFloat(double value) { FValue = FloatToStr(value); }
double TStringElement::GetAsFloat() { return StrToExtended(FValue); }
// Upper-case words are written here; GetAsBoolean compares in upper case, so they read back the
// same.
void TStringElement::SetAsBoolean(bool value) { FValue = value ? "TRUE" : "FALSE"; }

bool TStringElement::GetAsBoolean() {
    // Numeric text counts as true when it is nonzero, so "0.0" is false and "2" is true. Other
    // text is true only when it equals "TRUE" or "ANO" in any case.
    if (StringIsFloat(FValue)) return StrToExtended(FValue) != 0;
    std::string up = AnsiUpperCase(FValue);
    return up == "TRUE" || up == "ANO";
}

TTypeElement* TStringElement::SelfCopy() {
    auto* c = NewSameClass<TStringElement>();
    c->FValue = FValue;
    return c;
}

int32_t TStringElement::GetLongInt(bool& ok) {
    int code = 0;
    int32_t v = ValInt(FValue, code);
    // ok mirrors ValInt's code, and the returned number is whatever ValInt gave, even on failure.
    ok = code == 0;
    return v;
}

bool TStringElement::GetBoolean(bool, bool& ok) {
    // The first argument is not used, and ok is always true, since GetAsBoolean always produces a
    // value.
    ok = true;
    return GetAsBoolean();
}

double TStringElement::GetDouble(bool& ok) {
    double v = 0;
    // On a parse failure ok is false and the result is 0.
    ok = TextToFloat(FValue, v);
    return ok ? v : 0;
}

std::string TStringElement::GetNameIsValue() { return GetName() + "=" + FValue; }

void TStringElement::SetNameIsValue(const std::string& text) {
    // Empty text, or text whose name part is empty, leaves both name and value as they were. When
    // the split gives no value, the name part becomes the value and the element keeps its current
    // name.
    if (text.empty()) return;
    std::string name, value;
    StringAsParameter(text, name, value);
    if (name.empty()) return;
    if (!value.empty()) {
        SetName(name);
        FValue = value;
    } else {
        FValue = name;
    }
}

TIntegerListElement* TStringElement::CreateIntegerList() {
    TCtiRadekClass cti(FValue);
    TIntegerListElement* list = nullptr;
    // Stops at the end of the line, on an error, and when a read consumed nothing.
    while (!cti.KonecRadku()) {
        int32_t before = cti.Pozice();
        int32_t v = cti.DejLongInt();
        // The position check stops the loop when a read neither fails nor advances, which would
        // otherwise spin forever on the same character.
        if (cti.DosloKChybe() || cti.Pozice() == before) break;
        // The list is created only when the first integer is read, so text with no leading integer
        // returns null; the caller owns the list.
        if (!list) list = TIntegerListElement::New();
        list->AddInteger(v);
    }
    return list;
}

// ---- TIntegerElement ---------------------------------------------------------------------

void TIntegerElement::Publish(PropertyTable& t) {
    t.Int<TIntegerElement>("Value", &TIntegerElement::GetAsInteger, &TIntegerElement::SetAsInteger);
}

TIntegerElement* TIntegerElement::New(int32_t value) {
    TIntegerElement* e = New();
    e->FValue = value;
    return e;
}

TIntegerElement* TIntegerElement::New(const std::string& name, int32_t value) {
    return Named(New(value), name);
}

void TIntegerElement::SetAsString(const std::string& value) {
    int32_t v;
    // Unparsable or trailing-garbage text leaves the integer unchanged.
    if (IntegerText(value, v)) FValue = v;
}

void TIntegerElement::SetAsFloat(double value) {
    int32_t v;
    // NaN, infinities and values beyond the int32_t range are ignored; 2.7 stores 2.
    if (TruncIn(value, INT32_MIN, INT32_MAX, v)) FValue = v;
}

void TIntegerElement::SetAsBoolean(bool value) { FValue = value ? 1 : 0; }
void TIntegerElement::SetAsByte(uint8_t value) { FValue = value; }
void TIntegerElement::SetAsPointer(void* value) {
    FValue = static_cast<int32_t>(reinterpret_cast<intptr_t>(value));
}
std::string TIntegerElement::GetAsString() { return IntToStr(FValue); }
// Values outside 0..255 read as 0, so 256 and -1 both give 0.
uint8_t TIntegerElement::GetAsByte() { return (FValue >= 0 && FValue <= 255) ? static_cast<uint8_t>(FValue) : 0; }
bool TIntegerElement::GetAsBoolean() { return FValue != 0; }
double TIntegerElement::GetAsFloat() { return FValue; }
// The stored number is treated as an address and passed through LiveObjectAt.
void* TIntegerElement::GetAsPointer() { return LiveAddress(FValue); }

TTypeElement* TIntegerElement::SelfCopy() {
    auto* c = NewSameClass<TIntegerElement>();
    c->FValue = FValue;
    return c;
}

// ---- TPointerElement ---------------------------------------------------------------------

TPointerElement* TPointerElement::New(void* value) {
    TPointerElement* e = New();
    e->FValue = value;
    return e;
}

TPointerElement* TPointerElement::New(const std::string& name, void* value) {
    return Named(New(value), name);
}

// The integer is treated as an address and goes through LiveObjectAt, as in
// TIntegerElement::GetAsPointer.
void TPointerElement::SetAsInteger(int32_t value) { FValue = LiveAddress(value); }
int32_t TPointerElement::GetAsInteger() {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(FValue));
}
std::string TPointerElement::GetAsString() {
    return IntToStr(static_cast<int64_t>(reinterpret_cast<intptr_t>(FValue)));
}
void TPointerElement::SetAsString(const std::string& value) {
    int code = 0;
    // The text is read as a 64-bit number before LiveObjectAt maps it to a pointer.
    FValue = LiveAddress(ValInt64(value, code));
}

TTypeElement* TPointerElement::SelfCopy() {
    auto* c = NewSameClass<TPointerElement>();
    c->FValue = FValue;
    return c;
}

// ---- TPathElement ------------------------------------------------------------------------

TPathElement* TPathElement::New(const std::string& value) {
    TPathElement* e = New();
    // Unlike the other New overloads, the initial value goes through SetAsString, so any
    // conversion SetAsString applies also reaches the first value.
    e->SetAsString(value);
    return e;
}

TPathElement* TPathElement::New(const std::string& name, const std::string& value) {
    return Named(New(value), name);
}

// ---- TStringListElement ------------------------------------------------------------------

void TStringListElement::Publish(PropertyTable& t) {
    using C = TStringListElement;
    // Each of these has no getter and acts as a command when set: NextValue, NextName and
    // NextNameIsValue append an item, NextStringList copies another list in, and LoadFromFile and
    // SaveToFile read and write a text file. Loading replays them in stored order.
    t.Str<C>("NextValue", nullptr, &C::AddString);
    t.Str<C>("NextName", nullptr, &C::AddName);
    t.Str<C>("NextNameIsValue", nullptr, &C::AddNameIsValue);
    t.Obj<C, C>("NextStringList", nullptr, &C::AddStringListElement);
    t.Str<C>("LoadFromFile", nullptr, &C::AddFile);
    t.Str<C>("SaveToFile", nullptr, &C::IntoFile);
}

TStringListElement* TStringListElement::New(const TStringList* list) {
    TStringListElement* e = New();
    // A null list gives an empty element.
    e->AddStringList(list);
    return e;
}

TStringElement* TStringListElement::GetSElems(int32_t index) { return As<TStringElement>(Get(index)); }

void TStringListElement::PutSElems(int32_t index, TStringElement* item) {
    TElement* old = Get(index);
    // A null item, or the item already at that index, leaves the list unchanged.
    if (!item || old == item) return;
    Put(index, item);
    // The new item is owned before the old one is released, so the slot always has an owner.
    item->AddOwner(this);
    if (old) {
        // The replaced item leaves this list; freed when nobody else holds it.
        old->RemoveOwner(this);
        if (IndexOf(old) < 0 && old->NoOwners()) Free(old);
    }
}

std::string TStringListElement::GetString(int32_t index) {
    TStringElement* item = GetSElems(index);
    return item ? item->GetAsString() : std::string();
}

void TStringListElement::PutString(int32_t index, const std::string& text) {
    if (TStringElement* item = GetSElems(index)) item->SetAsString(text);
}

std::string TStringListElement::GetNameAtIndex(int32_t index) {
    TStringElement* item = GetSElems(index);
    return item ? item->GetName() : std::string();  // the class name for an item without one
}

void TStringListElement::PutName(int32_t index, const std::string& name) {
    if (TStringElement* item = GetSElems(index)) item->SetName(name);
}

std::string TStringListElement::GetUpperName(int32_t index) { return AnsiUpperCase(GetNameAtIndex(index)); }

TStringElement* TStringListElement::GetStringElementByName(const std::string& name) {
    // Items without a name of their own are found by index only.
    if (name.empty()) return nullptr;
    const std::string up = AnsiUpperCase(name);
    for (int32_t i = 0, n = ElementsCount(); i < n; ++i) {
        TStringElement* item = GetSElems(i);
        // The comparison ignores case, and the first match wins when several items share a name.
        if (item && !item->OwnName().empty() && AnsiUpperCase(item->OwnName()) == up) return item;
    }
    return nullptr;
}

std::string TStringListElement::GetStringByName(const std::string& name) {
    TStringElement* item = GetStringElementByName(name);
    return item ? item->GetAsString() : std::string();
}

int32_t TStringListElement::GetIntegerByName(const std::string& name) {
    TStringElement* item = GetStringElementByName(name);
    bool ok;
    // A non-numeric value is not reported; the number is whatever GetLongInt returns, and a
    // missing name gives 0.
    return item ? item->GetLongInt(ok) : 0;
}

bool TStringListElement::GetBooleanByName(const std::string& name) {
    TStringElement* item = GetStringElementByName(name);
    return item ? item->GetAsBoolean() : false;
}

double TStringListElement::GetDoubleByName(const std::string& name) {
    TStringElement* item = GetStringElementByName(name);
    bool ok;
    // Both a missing name and an unparsable value give 0.
    return item ? item->GetDouble(ok) : 0;
}

void TStringListElement::SetStringByName(const std::string& name, const std::string& text) {
    // The item is created first when no item has this name, so setting never fails; with an empty
    // name, a new item is appended each time.
    ItemNamed(this, name)->SetAsString(text);
}

void TStringListElement::SetIntegerByName(const std::string& name, int32_t value) {
    ItemNamed(this, name)->SetLongInt(value);
}

void TStringListElement::SetDoubleByName(const std::string& name, double value) {
    ItemNamed(this, name)->SetDouble(value);
}

TStringElement* TStringListElement::AddString(const std::string& text) {
    TStringElement* item = TStringElement::New(text);
    AddElement(item);
    return item;
}

TStringElement* TStringListElement::AddNameString(const std::string& name, const std::string& text) {
    TStringElement* item = TStringElement::New(name, text);
    AddElement(item);
    return item;
}

TStringElement* TStringListElement::AddName(const std::string& name) { return AddNameString(name, ""); }

void TStringListElement::AddNameIsValue(const std::string& text) {
    // Text without '=' adds nothing. Splitting is left to SetNameIsValue, so "a=b" becomes item a
    // holding b.
    if (text.find('=') == std::string::npos) return;
    TStringElement* item = TStringElement::New();
    item->SetNameIsValue(text);
    AddElement(item);
}

void TStringListElement::AddLine(const std::string& line) {
    if (line.find('=') == std::string::npos) {
        AddName(BezVnejsichMezer(line));  // trimmed as the name of a name=value line
        return;
    }
    std::string name, value;
    // The line is split at its '=' into name and value, and both go to a new item.
    StringAsParameter(line, name, value);
    AddNameString(name, value);
}

void TStringListElement::AddStringList(const TStringList* list) {
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i)
        if (!(*list)[i].empty()) AddLine((*list)[i]);
}

void TStringListElement::AddStringListElement(TStringListElement* other) {
    if (!other) return;
    TStringList lines;
    // The other list is copied through its text lines, so this list gets new items with the same
    // names and values and shares no element with the other list.
    AddNameValueLines(other, lines);
    AddStringList(&lines);
}

void TStringListElement::AddFile(const std::string& path) {
    // A missing file adds nothing, and an existing file's lines are appended after the items
    // already held.
    if (!FileExists(path)) return;
    TStringList lines;
    lines.LoadFromFile(path);
    AddStringList(&lines);
}

void TStringListElement::IntoFile(const std::string& path) {
    TStringList lines;
    // Each item is written as one line, in the same form that AddFile reads back.
    AddNameValueLines(this, lines);
    lines.SaveToFile(path);
}

std::unique_ptr<TStringList> TStringListElement::CreateStringList() {
    auto list = std::make_unique<TStringList>();
    // Only values are kept and names are dropped; the caller owns the returned list.
    for (int32_t i = 0, n = ElementsCount(); i < n; ++i)
        if (TStringElement* item = GetSElems(i)) list->Add(item->GetAsString());
    return list;
}

void TStringListElement::ParamToNames() {
    for (int32_t i = 0, n = ElementsCount(); i < n; ++i) {
        TStringElement* item = GetSElems(i);
        // Only items whose value holds '=' change: value "a=b" becomes name a with value b, and
        // other items keep their name and value.
        if (item && item->GetAsString().find('=') != std::string::npos)
            item->SetNameIsValue(item->GetAsString());
    }
}

std::string TStringListElement::GetPropertyStringByName(const std::string& name) {
    std::string s = GetPropStringByName(this, name);
    // A published property is tried first. An empty property value, like an unknown name, falls
    // back to the item of that name.
    return s.empty() ? GetStringByName(name) : s;
}

void TStringListElement::SetPropertyStringByName(const std::string& name, const std::string& value) {
    // A name that is a published property sets the property; any other name sets or creates an
    // item.
    if (GetPropIndex(this, name) >= 0) SetPropStringByName(this, name, value);
    else SetStringByName(name, value);
}

// ---- TPropertyList -----------------------------------------------------------------------

void TPropertyList::Publish(PropertyTable& t) {
    using C = TPropertyList;
    // Delimiter is a plain field read and written through lambdas. It goes between the items in
    // Catenation.
    t.Str<C>("Delimiter", [](C* p) { return p->Delimiter; },
             [](C* p, const std::string& v) { p->Delimiter = v; });
    t.Obj<C, TElement>("Element", nullptr, &C::SetByElement);
    t.Str<C>("Catenation", &C::GetCatenation, nullptr);
}

void TPropertyList::SetByElement(TElement* element) {
    // A null element or an empty list changes nothing. Otherwise each item's own name names a
    // property of element, and the item's value is overwritten with that property's text.
    if (!element || NoElements()) return;
    for (int32_t i = 0, n = ElementsCount(); i < n; ++i) {
        TStringElement* item = GetSElems(i);
        if (!item) continue;
        std::string name = item->OwnName();
        bool negate = !name.empty() && name[0] == '-';
        if (negate) name.erase(0, 1);
        std::string value = GetPropStringByName(element, name);
        // A name starting with '-' flips the sign of the text. If Left is "12", the item "-Left"
        // gets "-12"; if Left is "-5", it gets "5". An empty value stays empty.
        if (negate && !name.empty() && !value.empty()) {
            if (value[0] == '-') value.erase(0, 1);
            else value.insert(value.begin(), '-');
        }
        item->SetAsString(value);
    }
}

std::string TPropertyList::GetCatenation() {
    std::string out;
    for (int32_t i = 0, n = ElementsCount(); i < n; ++i) {
        // The delimiter goes only between items, so "a" and "b" with ";" give "a;b", and an empty
        // list gives an empty string.
        if (i > 0) out += Delimiter;
        out += GetString(i);
    }
    return out;
}

// ---- TIntegerListElement -----------------------------------------------------------------

int32_t TIntegerListElement::GetInteger(int32_t index) {
    TIntegerElement* item = As<TIntegerElement>(Get(index));
    // A missing index, or an item that is not a TIntegerElement, reads as 0.
    return item ? item->GetAsInteger() : 0;
}

void TIntegerListElement::PutInteger(int32_t index, int32_t value) {
    if (TIntegerElement* item = As<TIntegerElement>(Get(index))) item->SetAsInteger(value);
}

bool TIntegerListElement::ValueExists(int32_t value) {
    for (int32_t i = 0, n = ElementsCount(); i < n; ++i) {
        TIntegerElement* item = As<TIntegerElement>(Get(i));
        if (item && item->GetAsInteger() == value) return true;
    }
    return false;
}

void TIntegerListElement::AddInteger(int32_t value) {
    // Duplicates are refused only when KeepSorted is set. The value goes before the first greater
    // one, so equal values stay in insertion order: adding 4 to 1,3,5 inserts at index 2, and
    // adding 6 falls through to the end.
    if (KeepSorted) {
        if (!AllowDuplicates && ValueExists(value)) return;
        for (int32_t i = 0, n = ElementsCount(); i < n; ++i) {
            if (GetInteger(i) > value) {
                InsertElement(i, TIntegerElement::New(value));
                return;
            }
        }
    }
    AddElement(TIntegerElement::New(value));
}

void TIntegerListElement::SetValuesString(const std::string& text) {
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        // Each comma-separated part is trimmed and added through AddInteger, so sorting and
        // duplicate rules apply. Parts that are not integers are skipped: "1, x,3," adds 1 and 3.
        // Existing values are kept.
        std::string part = BezVnejsichMezer(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        int32_t v;
        if (IntegerText(part, v)) AddInteger(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

TIntegerListElement* CreateIntegerListElementFromString(const std::string&, const std::string& text) {
    // The first argument is not used. A temporary string element parses the text and is freed
    // afterwards; the result is null when no integer is read.
    TStringElement* s = TStringElement::New(text);
    TIntegerListElement* list = s->CreateIntegerList();
    Free(s);
    return list;
}

// ---- registration ------------------------------------------------------------------------

void RegisterETypeUnit() {
    // Registers each of the twelve element classes defined in this file.
    RegisterZarixClass<TTypeElement>();
    RegisterZarixClass<TBooleanElement>();
    RegisterZarixClass<TCharElement>();
    RegisterZarixClass<TByteElement>();
    RegisterZarixClass<TFloatElement>();
    RegisterZarixClass<TIntegerListElement>();
    RegisterZarixClass<TStringElement>();
    RegisterZarixClass<TIntegerElement>();
    RegisterZarixClass<TPointerElement>();
    RegisterZarixClass<TStringListElement>();
    RegisterZarixClass<TPathElement>();
    RegisterZarixClass<TPropertyList>();
}
