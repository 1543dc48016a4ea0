/*
 * Checks the kernel's value elements through their setters and getters. Each test builds an
 * element with New, holds it in Owned, feeds it texts and numbers, and checks which inputs take
 * effect. A refused input is seen only because the value set earlier stays, so the order of calls
 * inside a test matters. Later groups cover string lists (lookup by name, parsing lines, file
 * round trips, property lists), integer lists built from text, and the order in which
 * RegisterKernelClasses registers the classes. Properties are reached by name through the property
 * access functions, as they would be for a loaded element.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "kernel/class_registry.h"
#include "kernel/value_elements.h"
#include "kernel/kernel.h"
#include "kernel/property_access.h"
#include "platform/sysutils.h"
#include "test_support.h"

namespace {

// A minimal owner element for the PropertyList test: it publishes one integer and one string, both
// with null setters, so the list can only read them.
class TRectProbe : public TOwnerElement {
    ZARIX_CLASS(TRectProbe, TOwnerElement)
    static void Publish(PropertyTable& t) {
        t.Int<TRectProbe>("Left", [](TRectProbe* r) { return r->left; }, nullptr);
        t.Str<TRectProbe>("Caption", [](TRectProbe* r) { return r->caption; }, nullptr);
    }
    int32_t left = 0;
    std::string caption;
};

}  // namespace

// ---- value classes -------------------------------------------------------------------

TEST(TypeElements, BooleanTakesOnlyExactTexts) {
    Owned b(TBooleanElement::New("flag", false));
    // Upper-case "TRUE" is refused and the value stays false, while "true" and "1" set it; the
    // text form written back is lower case.
    b->SetAsString("TRUE");
    EXPECT_FALSE(b->GetAsBoolean());
    b->SetAsString("true");
    EXPECT_TRUE(b->GetAsBoolean());
    EXPECT_EQ(b->GetAsString(), "true");
    b->SetAsString("1");
    EXPECT_TRUE(b->GetAsBoolean());
    b->SetAsString("false");
    EXPECT_EQ(b->GetAsString(), "false");
    // Any non-zero byte sets true, and reading it as a byte gives 1.
    b->SetAsByte(7);
    EXPECT_EQ(b->GetAsByte(), 1);
    EXPECT_EQ(b->GetAsInteger(), 0);  // not a conversion of this class
    EXPECT_EQ(b->GetType(), _Boolean);
    EXPECT_EQ(b->GetTypeAsString(), "boolean");
    // GetUpperName is the element's name in upper case.
    EXPECT_EQ(b->GetUpperName(), "FLAG");
}

TEST(TypeElements, CharAndByteRanges) {
    Owned c(TCharElement::New('q'));
    // The next three setters are all refused: 0 and 256 lie outside the range the character
    // accepts, and the empty text has no character, so 'q' stays.
    c->SetAsInteger(0);
    c->SetAsInteger(256);
    c->SetAsString("");
    EXPECT_EQ(c->GetAsChar(), 'q');
    c->SetAsInteger(65);
    EXPECT_EQ(c->GetAsString(), "A");
    // A longer text gives its first character.
    c->SetAsString("xyz");
    EXPECT_EQ(c->GetAsChar(), 'x');
    // 0xE1 reads back as 225, so the character is treated as unsigned.
    c->SetAsByte(0xE1);
    EXPECT_EQ(c->GetAsInteger(), 225);

    Owned b(TByteElement::New(9));
    // Each setter in this run is refused: 256 in any form, -1, trailing junk, and the empty text.
    // The byte keeps 9.
    b->SetAsInteger(256);
    b->SetAsFloat(256);
    b->SetAsString("256");
    b->SetAsInteger(-1);
    b->SetAsString("12a");
    b->SetAsString("");
    EXPECT_EQ(b->GetAsByte(), 9);
    // A float in range is truncated: 255.9 gives 255.
    b->SetAsFloat(255.9);
    EXPECT_EQ(b->GetAsInteger(), 255);
    // A "$" prefix reads as hexadecimal, so "$10" is 16, and the value is written back in decimal.
    b->SetAsString("$10");
    EXPECT_EQ(b->GetAsString(), "16");
    // Leading blanks and a "0x" prefix are accepted too: 0x1F gives 31.
    b->SetAsString("  0x1F");
    EXPECT_EQ(b->GetAsFloat(), 31);
    b->SetAsChar('A');
    EXPECT_EQ(b->GetAsByte(), 65);
    b->SetAsBoolean(false);
    EXPECT_FALSE(b->GetAsBoolean());
}

TEST(TypeElements, FloatTextIgnoresTheLocale) {
    // SeparatorScope makes the comma the decimal separator for the rest of the test; the float
    // element's text still uses a point.
    SeparatorScope comma(',');
    Owned f(TFloatElement::New(0));
    f->SetAsString("1.5e3");
    EXPECT_DOUBLE_EQ(f->GetAsFloat(), 1500);
    // The text form has a sign position (a blank for positive), 17 significant digits and a signed
    // four-digit exponent: 1500 is written 1.5E+0003.
    EXPECT_EQ(f->GetAsString(), " 1.5000000000000000E+0003");
    // A comma decimal and a non-number are both refused, so 1500 stays.
    f->SetAsString("1,5");
    f->SetAsString("abc");
    EXPECT_DOUBLE_EQ(f->GetAsFloat(), 1500);
    f->SetAsFloat(-0.1);
    // With 17 digits, -0.1 shows its binary error, and that is enough for the copy below to read
    // back the identical double.
    EXPECT_EQ(f->GetAsString(), "-1.0000000000000001E-0001");
    Owned g(TFloatElement::New(0));
    g->SetAsString(f->GetAsString());  // reads its own text back exactly
    EXPECT_EQ(g->GetAsFloat(), -0.1);
    f->SetAsFloat(-2.7);
    // Conversion to an integer truncates toward zero, and a value beyond the int32 range gives 0.
    EXPECT_EQ(f->GetAsInteger(), -2);
    f->SetAsFloat(3e10);
    EXPECT_EQ(f->GetAsInteger(), 0);
    f->SetAsInteger(-4);
    EXPECT_DOUBLE_EQ(f->GetAsFloat(), -4);
}

TEST(TypeElements, StringConversions) {
    // "Ano" counts as true and "yes" does not. Numeric texts are true when not zero: "0.0" is
    // false and "2" is true.
    Owned s(TStringElement::New("Ano"));
    EXPECT_TRUE(s->GetAsBoolean());
    s->SetAsString("0.0");
    EXPECT_FALSE(s->GetAsBoolean());
    s->SetAsString("2");
    EXPECT_TRUE(s->GetAsBoolean());
    s->SetAsString("yes");
    EXPECT_FALSE(s->GetAsBoolean());
    s->SetAsString("true");
    EXPECT_TRUE(s->GetAsBoolean());

    s->SetAsString("$10");
    EXPECT_EQ(s->GetAsInteger(), 16);
    bool ok = false;
    // A text with trailing junk gives 0 from GetAsInteger, and GetLongInt reports the failure
    // through ok.
    s->SetAsString("12a");
    EXPECT_EQ(s->GetAsInteger(), 0);
    s->GetLongInt(ok);
    EXPECT_FALSE(ok);
    s->SetAsInteger(-7);
    EXPECT_EQ(s->GetLongInt(ok), -7);
    EXPECT_TRUE(ok);
    // Unlike TBooleanElement, a string element writes true in upper case.
    s->SetAsBoolean(true);
    EXPECT_EQ(s->GetAsString(), "TRUE");

    // With a comma separator, SetAsFloat writes "1,5", and GetDouble reads that locale form back.
    SeparatorScope comma(',');
    s->SetAsFloat(1.5);
    EXPECT_EQ(s->GetAsString(), "1,5");
    EXPECT_DOUBLE_EQ(s->GetDouble(ok), 1.5);
    EXPECT_TRUE(ok);
    // GetAsFloat accepts either separator. GetDouble accepts only the locale one, so "1.25" gives
    // 0 with ok false.
    s->SetAsString("1.25");
    EXPECT_DOUBLE_EQ(s->GetAsFloat(), 1.25);  // either separator
    EXPECT_EQ(s->GetDouble(ok), 0);           // the locale form only
    EXPECT_FALSE(ok);
}

TEST(TypeElements, NameIsValueRule) {
    Owned s(TStringElement::New("old", "v"));
    // The whole text and both parts are trimmed, and the split is at the first "=", so the value
    // keeps any later "=".
    s->SetNameIsValue(" a = b=c ");
    EXPECT_EQ(s->GetName(), "a");
    EXPECT_EQ(s->GetAsString(), "b=c");
    EXPECT_EQ(s->GetNameIsValue(), "a=b=c");
    // An empty name, an empty text and a text of blanks are all refused; the element keeps
    // "a=b=c".
    s->SetNameIsValue("=x");
    s->SetNameIsValue("");
    s->SetNameIsValue("   ");
    EXPECT_EQ(s->GetNameIsValue(), "a=b=c");
    // "n=" leaves the name "a" and takes "n" as the value, and a text without "=" becomes the
    // value whole.
    s->SetNameIsValue("n=");
    EXPECT_EQ(s->GetName(), "a");
    EXPECT_EQ(s->GetAsString(), "n");
    s->SetNameIsValue("bare");
    EXPECT_EQ(s->GetAsString(), "bare");
    // The New overload with a second argument of 0 splits "k=v" into name and value.
    Owned t(TStringElement::New("k=v", 0));
    EXPECT_EQ(t->GetName(), "k");
    EXPECT_EQ(t->GetAsString(), "v");
}

TEST(TypeElements, IntegerTexts) {
    Owned i(TIntegerElement::New(5));
    i->SetAsString("$10");
    EXPECT_EQ(i->GetAsInteger(), 16);
    // Each text in this run is refused: trailing junk, an empty text, a fraction, and eleven
    // digits beyond int32. The value stays 16.
    i->SetAsString("12a");
    i->SetAsString("");
    i->SetAsString("1.5");
    i->SetAsString("99999999999");
    EXPECT_EQ(i->GetAsInteger(), 16);
    // A leading blank, a sign and "0x" are accepted together: -0x1f gives -31.
    i->SetAsString(" -0x1f");
    EXPECT_EQ(i->GetAsInteger(), -31);
    // 3e9 lies beyond int32 and is refused; -2.9 is truncated to -2.
    i->SetAsFloat(3e9);
    EXPECT_EQ(i->GetAsInteger(), -31);
    i->SetAsFloat(-2.9);
    EXPECT_EQ(i->GetAsInteger(), -2);
    i->SetAsInteger(300);
    // 300 lies outside the byte range, so GetAsByte gives 0 rather than 300 mod 256.
    EXPECT_EQ(i->GetAsByte(), 0);
    EXPECT_EQ(i->GetAsString(), "300");
    EXPECT_TRUE(i->GetAsBoolean());
    EXPECT_EQ(i->GetAsPointer(), nullptr);  // no object sits at 300
}

TEST(TypeElements, PointerTextNamesOnlyLiveObjects) {
    // The target is made without Owned so the test can free it and then look it up again.
    TIntegerElement* target = TIntegerElement::New(1);
    Owned p(TPointerElement::New(target));
    std::string text = p->GetAsString();
    // The pointer's text is the object's address in decimal.
    EXPECT_EQ(text, IntToStr(static_cast<int64_t>(reinterpret_cast<intptr_t>(target))));
    Owned q(TPointerElement::New(nullptr));
    // Reading that text back finds the object while it is alive.
    q->SetAsString(text);
    EXPECT_EQ(q->GetAsPointer(), target);
    Free(target);
    // After Free the same text gives null. Any other number also gives null and is written back as
    // "0".
    q->SetAsString(text);
    EXPECT_EQ(q->GetAsPointer(), nullptr);
    q->SetAsString("12345");
    EXPECT_EQ(q->GetAsPointer(), nullptr);
    EXPECT_EQ(q->GetAsString(), "0");
    // TPointerElement publishes no Value property.
    EXPECT_EQ(GetPropIndex(q, "Value"), -1);
}

TEST(TypeElements, SelfCopyKeepsClassNameAndValue) {
    Owned path(TPathElement::New("dir", "C:\\DATA"));
    // SelfCopy keeps the class (a TPathElement, not just a string element), the name and the
    // value.
    Owned copy(path->SelfCopy());
    ASSERT_TRUE(copy->Is<TPathElement>());
    EXPECT_EQ(copy->GetName(), "dir");
    EXPECT_EQ(copy->GetAsString(), "C:\\DATA");
    Owned unnamed(TFloatElement::New(2.5));
    Owned fc(unnamed->SelfCopy());
    // An unnamed element's own name is empty, unlike list items, whose GetNameAtIndex falls back
    // to the class name.
    EXPECT_EQ(static_cast<TTypeElement*>(fc)->OwnName(), "");
    EXPECT_EQ(fc->GetAsFloat(), 2.5);
    // The base class gives no copy and reports the type _Other.
    Owned base(TTypeElement::New());
    EXPECT_EQ(base->SelfCopy(), nullptr);
    EXPECT_EQ(base->GetType(), _Other);
}

TEST(TypeElements, PublishedProperties) {
    Owned i(TIntegerElement::New("n", 3));
    // Typ is published as the enum name's text.
    EXPECT_EQ(GetPropStringByName(i, "Typ"), "_Integer");
    EXPECT_EQ(GetPropStringByName(i, "TypeAsString"), "integer");
    EXPECT_EQ(GetPropStringByName(i, "UpperName"), "N");
    // The Text property takes the same texts as SetAsString: "$20" gives 32.
    SetPropStringByName(i, "Text", "$20");
    EXPECT_EQ(GetPropStringByName(i, "Value"), "32");
    EXPECT_EQ(GetPropStringByName(i, "AsByte"), "32");
    Owned s(TStringElement::New("k", "v"));
    SetPropStringByName(s, "NameIsValue", "a=b");
    EXPECT_EQ(GetPropStringByName(s, "NameIsValue"), "a=b");
    // Value is the last property TStringElement publishes.
    const TPropList& props = TStringElement::StaticClass()->Props;
    EXPECT_EQ(props.back().Name, "Value");  // a loaded element ends with its value
    // NameIsValue is published but not stored with the class.
    EXPECT_FALSE(GetPropInfo(s, "NameIsValue")->StoredOnClass());
}

// ---- string lists ------------------------------------------------------------------------

TEST(StringListElement, LookupAndPropertiesByName) {
    // Item names are matched without regard to case.
    Owned l(TStringListElement::New());
    l->AddNameString("MixedCase", "1");
    l->AddString("unnamed");
    EXPECT_EQ(l->GetStringByName("mixedcase"), "1");
    // An unnamed item shows the class name at its index, yet a lookup by that name does not find
    // it.
    EXPECT_EQ(l->GetStringByName("TStringElement"), "");  // an item without name has none
    EXPECT_EQ(l->GetIntegerByName("MIXEDCASE"), 1);
    // A missing name gives 0 or false and adds no item.
    EXPECT_EQ(l->GetIntegerByName("missing"), 0);
    EXPECT_FALSE(l->GetBooleanByName("missing"));
    // SetIntegerByName appends an item when none has the name, here at index 2.
    l->SetIntegerByName("count2", 4);
    EXPECT_EQ(l->ElementsCount(), 3);
    EXPECT_EQ(l->GetNameAtIndex(2), "count2");
    EXPECT_EQ(l->GetUpperName(2), "COUNT2");

    // Published properties come first; other names reach the items.
    EXPECT_EQ(l->GetPropertyStringByName("Count"), "3");
    // A name that is not a published property falls through to item lookup, still
    // case-insensitive.
    EXPECT_EQ(l->GetPropertyStringByName("mixedCASE"), "1");
    // Setting an unknown name adds an item; NextValue instead appends an unnamed item. The list is
    // then MixedCase, unnamed, count2, Colour, added.
    l->SetPropertyStringByName("Colour", "red");
    EXPECT_EQ(l->GetStringByName("colour"), "red");
    l->SetPropertyStringByName("NextValue", "added");
    EXPECT_EQ(l->GetString(4), "added");
    EXPECT_EQ(l->ElementsCount(), 5);
    // An existing item is set in place.
    l->SetIntegerByName("MIXEDCASE", 7);  // an existing item is set in place
    EXPECT_EQ(l->ElementsCount(), 5);
    EXPECT_EQ(l->GetString(0), "7");

    // An empty name finds no item: setting it appends one and leaves the unnamed item alone.
    EXPECT_EQ(l->GetStringElementByName(""), nullptr);
    // An empty name finds nothing when read, and setting it appends an item at index 5.
    EXPECT_EQ(l->GetStringByName(""), "");
    l->SetStringByName("", "new");
    EXPECT_EQ(l->ElementsCount(), 6);
    EXPECT_EQ(l->GetString(1), "unnamed");
    EXPECT_EQ(l->GetString(5), "new");
}

TEST(StringListElement, AddingLines) {
    // The constructor trims each line and splits it at "=". A line without "=" becomes a name with
    // an empty value, the opposite of SetNameIsValue, and the empty line is skipped, so two items
    // result.
    TStringList lines;
    lines.Add("name = value");
    lines.Add("  bare  ");
    lines.Add("");
    Owned l(TStringListElement::New(&lines));
    ASSERT_EQ(l->ElementsCount(), 2);
    EXPECT_EQ(l->GetNameAtIndex(0), "name");
    EXPECT_EQ(l->GetString(0), "value");
    EXPECT_EQ(l->GetNameAtIndex(1), "bare");
    EXPECT_EQ(l->GetString(1), "");

    lines.Clear();
    // "empty=" gives a name with an empty value, and "=only value" gives an item with no name.
    lines.Add("empty=");
    lines.Add("=only value");
    l->AddStringList(&lines);
    EXPECT_EQ(l->GetNameAtIndex(2), "empty");
    EXPECT_EQ(l->GetString(2), "");
    EXPECT_EQ(l->GetNameAtIndex(3), "TStringElement");  // no name of its own: the class name
    EXPECT_EQ(l->GetString(3), "only value");
    EXPECT_EQ(l->GetStringElementByName("TStringElement"), nullptr);

    // The NameIsValue command keeps its own rule.
    l->AddNameIsValue("no equals");
    // AddNameIsValue follows SetNameIsValue: "no equals" adds nothing here, and "x=" adds an
    // unnamed item whose value is "x".
    EXPECT_EQ(l->ElementsCount(), 4);
    l->AddNameIsValue("x=");
    EXPECT_EQ(l->GetNameAtIndex(4), "TStringElement");
    EXPECT_EQ(l->GetString(4), "x");

    // AddString keeps "p=q" as one value until ParamToNames splits it into name and value.
    l->AddString("p=q");
    l->ParamToNames();
    EXPECT_EQ(l->GetStringByName("p"), "q");
    // CreateStringList holds the values only, in item order.
    auto values = l->CreateStringList();
    ASSERT_EQ(values->Count(), 6);
    EXPECT_EQ((*values)[0], "value");
    EXPECT_EQ((*values)[5], "q");
}

TEST(StringListElement, FileFormRoundTrips) {
    // TempDir gives a scratch directory for the files this test writes.
    TempDir tmp("e_type_test");
    const std::string& dir = tmp.Path();
    ASSERT_FALSE(dir.empty());
    Owned l(TStringListElement::New());
    l->AddNameString("Plugin", "C:\\x.bpl");
    l->AddName("NoValue");
    l->AddString("no name");
    l->AddNameString("Eq", "a=b");
    SetPropStringByName(l, "SaveToFile", dir + "/list.zrx");
    // Each item is saved as name=value with CRLF endings; an item without a name is written
    // "=value", and a value holding "=" is written as it is.
    EXPECT_EQ(ReadFile(dir + "/list.zrx"), "Plugin=C:\\x.bpl\r\nNoValue=\r\n=no name\r\nEq=a=b\r\n");

    Owned back(TStringListElement::New());
    // Loading splits each line at its first "=", so every name and value comes back equal.
    SetPropStringByName(back, "LoadFromFile", dir + "/list.zrx");
    ASSERT_EQ(back->ElementsCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back->GetNameAtIndex(i), l->GetNameAtIndex(i));
        EXPECT_EQ(back->GetString(i), l->GetString(i));
    }

    // Lines whose "=" lies beyond the 255th character come back the same after a load and a save.
    const std::string late = std::string(254, 'n') + "x=v", later = std::string(300, 'n') + "=v";
    std::ofstream(dir + "/late.txt", std::ios::binary) << late << "\r\n" << later << "\r\n";
    // Two load-and-save rounds check that the saved file also loads back to the same lines.
    for (int round = 0; round < 2; ++round) {
        Owned again(TStringListElement::New());
        again->AddFile(dir + "/late.txt");
        again->IntoFile(dir + "/late.txt");
    }
    EXPECT_EQ(ReadFile(dir + "/late.txt"), late + "\r\n" + later + "\r\n");

    // A LF, a lone CR and the end of the file each end a line: three items, found by name in any
    // case.
    std::ofstream(dir + "/lf.txt", std::ios::binary) << "a=1\nb=2\rc=3";
    Owned lf(TStringListElement::New());
    lf->AddFile(dir + "/lf.txt");
    EXPECT_EQ(lf->ElementsCount(), 3);
    EXPECT_EQ(lf->GetStringByName("C"), "3");
    // A missing file adds nothing and raises nothing.
    lf->AddFile(dir + "/missing.txt");
    EXPECT_EQ(lf->ElementsCount(), 3);

    // Another list element appended through its property.
    EXPECT_TRUE(SetObjectPropByName(lf, "NextStringList", l));
    // The four items of l are appended after the three, so index 5 holds the third item of l.
    EXPECT_EQ(lf->ElementsCount(), 7);
    EXPECT_EQ(lf->GetString(5), "no name");
}

TEST(StringListElement, PropertyListNegatesSignedNames) {
    // Each name in the list reads that property of the element. A leading "-" negates the number,
    // so Left 10 gives "-10"; "-" alone and an unknown name give empty values, hence the join
    // "-10;Map;;".
    Owned rect(TRectProbe::New());
    rect->left = 10;
    rect->caption = "Map";
    Owned pl(TPropertyList::New());
    pl->AddName("-Left");
    pl->AddName("Caption");
    pl->AddName("-");
    pl->AddName("Missing");
    SetPropStringByName(pl, "Delimiter", ";");
    // Setting Element binds rect and fills the values at once.
    EXPECT_TRUE(SetObjectPropByName(pl, "Element", rect));
    EXPECT_EQ(pl->GetString(0), "-10");
    EXPECT_EQ(GetPropStringByName(pl, "Catenation"), "-10;Map;;");
    rect->left = -10;
    // SetByElement reads the values again: Left -10 under "-Left" gives "10".
    pl->SetByElement(rect);
    EXPECT_EQ(pl->GetString(0), "10");
    Owned empty(TPropertyList::New());
    EXPECT_EQ(empty->GetCatenation(), "");
}

// ---- integer lists -----------------------------------------------------------------------

TEST(IntegerListElement, SortedAddingAndValueTexts) {
    Owned l(TIntegerListElement::New());
    // Without KeepSorted the values keep the order they were added in.
    l->AddInteger(5);
    l->AddInteger(1);
    EXPECT_EQ(l->GetInteger(1), 1);  // appended while not sorted
    Owned s(TIntegerListElement::New());
    s->KeepSorted = true;
    // Fields that are not numbers and empty fields are skipped, and the second 3 is dropped while
    // duplicates are off. "$10" is 16, so the sorted result is 1, 2, 3, 16.
    s->SetValuesString(" 3, x, 1,$10, 3,, 2 ");
    ASSERT_EQ(s->ElementsCount(), 4);
    EXPECT_EQ(s->GetInteger(0), 1);
    EXPECT_EQ(s->GetInteger(1), 2);
    EXPECT_EQ(s->GetInteger(2), 3);
    EXPECT_EQ(s->GetInteger(3), 16);
    // With AllowDuplicates, a second 3 goes in at its sorted place: 1, 2, 3, 3, 16.
    s->AllowDuplicates = true;
    s->AddInteger(3);
    EXPECT_EQ(s->GetInteger(3), 3);
    EXPECT_TRUE(s->ValueExists(16));
    // PutInteger overwrites index 0 with 7 and does not sort again.
    s->PutInteger(0, 7);
    EXPECT_EQ(s->GetInteger(0), 7);
}

TEST(IntegerListElement, ListsFromText) {
    // A text with no number gives no list at all.
    EXPECT_EQ(CreateIntegerListElementFromString("n", ""), nullptr);
    EXPECT_EQ(CreateIntegerListElementFromString("n", "abc"), nullptr);
    // Text before the first number is skipped, the minus is read as a sign, and scanning ends at
    // "end": the list is 1, 2, -3.
    Owned l(CreateIntegerListElementFromString("n", "x = 1, 2 -3 end"));
    ASSERT_NE(l.p, nullptr);
    ASSERT_EQ(l->ElementsCount(), 3);
    EXPECT_EQ(l->GetInteger(2), -3);
    // A text that ends in something other than a number, and a long one, end too.
    Owned t(TStringElement::New("7 +"));
    // "7 +" gives the single item 7.
    Owned one(t->CreateIntegerList());
    EXPECT_EQ(one->ElementsCount(), 1);
    std::string many;
    // 200 repetitions of "1 " make 400 characters. Only 254 are scanned, which gives about 127
    // items, between the two bounds.
    for (int i = 0; i < 200; ++i) many += "1 ";
    Owned lots(CreateIntegerListElementFromString("", many));
    EXPECT_GT(lots->ElementsCount(), 100);
    EXPECT_LT(lots->ElementsCount(), 200);  // the scanner serves 254 characters
}

// ---- registration ------------------------------------------------------------------------

TEST(TypeElements, RegisteredInUnitOrder) {
    // ExpectRegisteredInOrder checks the class registry's order after registration.
    RegisterKernelClasses();
    ASSERT_NO_FATAL_FAILURE(ExpectRegisteredInOrder(
        {"TTypeElement", "TBooleanElement", "TCharElement", "TByteElement", "TFloatElement", "TIntegerListElement",
         "TStringElement", "TIntegerElement", "TPointerElement", "TStringListElement", "TPathElement",
         "TPropertyList"}));
    // A class is also found by its name without the leading "T".
    TElement* e = CreateElementByName("PathElement");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Is<TPathElement>());
    Free(e);
}
