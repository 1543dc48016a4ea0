/*
 * Publishes the text elements of a composition: styles, a plain block of lines, formatted texts
 * with an attached style, paragraphs made of such texts, and blocks made of paragraphs. Styles and
 * the current paragraph are kept as pointers read back through StillHeld, so a child that is no
 * longer held reads as null. Paragraphs and texts are appended as child elements, either from an
 * object or by a name that creates a fresh, empty one. TFormatedTextBlock tracks one current
 * paragraph, which each add or name lookup replaces.
 */
#include "composition/texts.h"

#include "held_children.h"
#include "kernel/class_registry.h"

using composition_detail::ExchangeHeldChild;
using composition_detail::StillHeld;

// ---- styles ----------------------------------------------------------------------------

void TTextStyle::Publish(PropertyTable& t) {
    using C = TTextStyle;
    t.Int<C>("TextColor", &C::TextColor, [](C* c, TColor v) { c->TextColor = v; });
    t.Float<C>("TextHeight", &C::TextHeight, [](C* c, double v) { c->TextHeight = v; });
    t.Int<C>("TextSize", &C::TextSize, [](C* c, int32_t v) { c->TextSize = v; });
    t.Str<C>("FontName", &C::FontName, [](C* c, const std::string& v) { c->FontName = v; });
    // FontStyle is published as a set through TypeInfoFontStyles and kept in one byte.
    t.Set<C, uint8_t>("FontStyle", TypeInfoFontStyles(), &C::FontStyle, [](C* c, uint8_t v) { c->FontStyle = v; });
}

void TParagraphStyle::Publish(PropertyTable& t) {
    using C = TParagraphStyle;
    t.Float<C>("LineHeight", &C::LineHeight, [](C* c, double v) { c->LineHeight = v; });
    t.Int<C>("LineSize", &C::LineSize, [](C* c, int32_t v) { c->LineSize = v; });
}

// ---- TPlainTextBlock -------------------------------------------------------------------

void TPlainTextBlock::Publish(PropertyTable& t) {
    t.Obj<TPlainTextBlock, TPersistentStringList>("Lines", &TPlainTextBlock::GetLines, &TPlainTextBlock::SetLines);
}

void TPlainTextBlock::Destroy() {
    Free(FLines);
    FLines = nullptr;
    inherited::Destroy();
}

TPersistentStringList* TPlainTextBlock::GetLines() {
    // Runs a pending load before returning the list, and makes an empty list on first use.
    LoadPending();
    if (!FLines) FLines = TPersistentStringList::New();
    return FLines;
}

void TPlainTextBlock::SetLines(TPersistentStringList* lines) {
    // Null is ignored, so the lines cannot be cleared this way. The pending load is dropped so
    // that it cannot later overwrite the lines assigned now.
    if (!lines || lines == FLines) return;
    DropPending();
    GetLines()->AssignLines(*lines);
}

void TPlainTextBlock::LoadFromFile(const std::string& path) {
    // Clears the list first, so a file that LoadTextFileLines refuses leaves the block empty, and
    // the EFOpenError reaches the caller.
    TPersistentStringList* lines = GetLines();
    lines->Clear();
    LoadTextFileLines(*lines, path);
}

// ---- TPlainText ------------------------------------------------------------------------

void TPlainText::Publish(PropertyTable& t) {
    using C = TPlainText;
    t.Str<C>("Text", &C::GetText, &C::SetText);
    t.Obj<C, TTextStyle>("TextStyle", &C::GetTextStyle, &C::SetTextStyle);
    t.Bool<C>("NewStyle", nullptr, &C::SetNewStyle);
}

// Plain text has no style: reads give null, and writes, NewStyle included, do nothing.
TTextStyle* TPlainText::GetTextStyle() { return nullptr; }
void TPlainText::SetTextStyle(TTextStyle*) {}
void TPlainText::SetNewStyle(bool) {}

// ---- TFormatedText ---------------------------------------------------------------------

TTextStyle* TFormatedText::GetTextStyle() {
    // Gives null once the style is no longer among this element's children.
    return StillHeld(this, FStyle);
}

void TFormatedText::SetTextStyle(TTextStyle* style) {
    // ExchangeHeldChild swaps the held child, updating FStyle in place.
    ExchangeHeldChild<TTextStyle>(this, FStyle, style);
}

// TParagraph overrides this, so SetNewStyle there makes a paragraph style.
TTextStyle* TFormatedText::NewStyle() { return TTextStyle::New(); }

void TFormatedText::SetNewStyle(bool make) {
    // False does nothing, so an existing style is never removed this way.
    if (make) SetTextStyle(NewStyle());
}

// ---- TParagraph ------------------------------------------------------------------------

void TParagraph::Publish(PropertyTable& t) {
    using C = TParagraph;
    t.Obj<C, TParagraphStyle>("ParagraphStyle", &C::GetParagraphStyle, &C::SetParagraphStyle);
    t.Obj<C, TFormatedText>("NextText", nullptr, &C::SetNextText);
    t.Str<C>("NextTextName", nullptr, &C::SetNextTextName);
}

// Gives null when the held style is a plain TTextStyle rather than a paragraph style.
TParagraphStyle* TParagraph::GetParagraphStyle() { return As<TParagraphStyle>(GetTextStyle()); }
void TParagraph::SetParagraphStyle(TParagraphStyle* style) { SetTextStyle(style); }
TTextStyle* TParagraph::NewStyle() { return TParagraphStyle::New(); }

void TParagraph::SetNextText(TFormatedText* text) {
    // Texts are only ever appended, never replaced; null is ignored.
    if (text) AddElement(text);
}

void TParagraph::SetNextTextName(const std::string& name) {
    // The new text is appended even when a text with that name already exists.
    TFormatedText* text = TFormatedText::New();
    text->SetName(name);
    AddElement(text);
}

// ---- TFormatedTextBlock ----------------------------------------------------------------

void TFormatedTextBlock::Publish(PropertyTable& t) {
    using C = TFormatedTextBlock;
    t.Str<C>("NextParagraphName", nullptr, &C::SetNextParagraphName);
    t.Obj<C, TParagraph>("NextParagraph", nullptr, &C::SetNextParagraph);
    t.Str<C>("FindParagraphName", nullptr, &C::SetFindParagraphName);
    t.Obj<C, TParagraph>("ActualParagraph", &C::GetActualParagraph, nullptr);
}

void TFormatedTextBlock::SetNextParagraphName(const std::string& name) {
    TParagraph* paragraph = TParagraph::New();
    paragraph->SetName(name);
    AddElement(paragraph);
    // The paragraph just added becomes the current one.
    FActual = paragraph;
}

void TFormatedTextBlock::SetNextParagraph(TParagraph* paragraph) {
    if (!paragraph) return;
    AddElement(paragraph);
    FActual = paragraph;
}

void TFormatedTextBlock::SetFindParagraphName(const std::string& name) {
    // A missing name, or an element of another class, sets the current paragraph to null.
    FActual = As<TParagraph>(FindElementName(name));
}

TParagraph* TFormatedTextBlock::GetActualParagraph() {
    return StillHeld(this, FActual);
}

void RegisterTextsUnit() {
    RegisterZarixClass<TPlainTextBlock>();
    RegisterZarixClass<TFormatedText>();
    RegisterZarixClass<TVariableText>();
    RegisterZarixClass<TParagraph>();
    RegisterZarixClass<TFormatedTextBlock>();
    RegisterZarixClass<TTextStyle>();
    RegisterZarixClass<TParagraphStyle>();
}
