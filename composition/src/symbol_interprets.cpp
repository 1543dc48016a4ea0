/*
 * Draws map elements onto a device: filled areas, polylines, point marks, property-driven texts
 * and formatted text blocks. Each interpret picks its elements by class and resolves a code and a
 * colour from a fixed value, a result tool or an element property. It then either draws directly
 * with the device's pen, brush and font, or hands the element to a symbol table loaded from the
 * library path. Reset frees and reloads those tables for a device, and Close and Destroy free
 * them. Each element is drawn inside Beeping or Silent, so an exception ends only that element.
 */
#include "composition/symbol_interprets.h"

#include <algorithm>
#include <cmath>

#include "gravo/gravo.h"
#include "held_children.h"
#include "kernel/class_registry.h"
#include "kernel/command_line.h"
#include "kernel/property_access.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "space/space.h"

using composition_detail::ExchangeHeldChild;
using composition_detail::StillHeld;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Element properties are fetched by name as text and parsed, so codes, heights and coordinates all
// come through GetPropStringByName.
int32_t PropInt(TElement* e, const std::string& name) { return StrToInt(GetPropStringByName(e, name)); }
double PropFloat(TElement* e, const std::string& name) { return StrToFloat(GetPropStringByName(e, name)); }

// Serves both colour and code tools: the tool gets the element as input, runs, and its Result text
// is parsed as an integer.
int32_t ToolResult(TResultTool* tool, TElement* e) {
    tool->SetInput(e);
    tool->DoIt();
    return StrToInt(tool->Result);
}

// A failing element beeps and the drawing goes on with the next.
template <class F>
void Beeping(F&& draw) {
    try {
        draw();
    } catch (const std::exception&) {
        MessageBeep(0);
    }
}

template <class F>
void Silent(F&& draw) {
    try {
        draw();
    } catch (const std::exception&) {
        // Silent by name: a symbol that cannot be drawn leaves its place empty.
    }
}

// Takes the pointer by reference so the member is nulled after freeing, which lets Reset, Close
// and Destroy each call it on the same member.
template <class T>
void FreeTable(T*& table) {
    if (table) Free(table);
    table = nullptr;
}

// An empty configured file name falls back to the named file in the libraries directory; a
// non-empty one is used as given.
std::string LibraryFile(const std::string& named, const char* name) {
    return named.empty() ? PathOfLibraries + name : named;
}

// Compares the class exactly, so a subclass of cls does not match; null gives false.
bool ExactClass(TElement* e, TElementClass cls) { return e && e->ClassType() == cls; }

}  // namespace

TColor ResolveSymbolColorValue(TGeneralInterpret* in, TElement* e, TColor defaultValue) {
    TColor v;
    // Sources are tried in a fixed order: fixed colour, colour tool, the command line when
    // PropColor is set, then the caller's default. Example: UseColor false, no tool and an empty
    // PropColor give defaultValue.
    if (in->UseColor) {
        v = in->Color;
    } else if (TResultTool* tool = in->GetToolColor()) {
        v = ToolResult(tool, e);
    } else if (!in->PropColor.empty()) {
        std::string text;
        EvalCommandLine(e, in->GetCommandLine(), text);
        v = StrToInt(text);
    } else {
        v = defaultValue;
    }
    return v;
}

TColor SymbolColorOfValue(TGeneralInterpret* in, TColor v) {
    // The raw value becomes a colour through the palette first, else through the gravo table, else
    // it is used as it is. With palette selection but no palette, the value passes unchanged; the
    // gravo lookup takes only the low 16 bits.
    if (in->ColorByPalette) {
        TColorPalette* p = in->GetPalette();
        return p ? p->GetColor(v) : v;
    }
    if (in->ColorByGravo) return DejBarvicku(static_cast<uint16_t>(v));
    return v;
}

TColor ResolveSymbolColor(TGeneralInterpret* in, TElement* e, TColor defaultValue) {
    return SymbolColorOfValue(in, ResolveSymbolColorValue(in, e, defaultValue));
}

// ---- TGeneralSymbolColorInterpret --------------------------------------------------------

void TGeneralSymbolColorInterpret::Publish(PropertyTable& t) {
    using C = TGeneralSymbolColorInterpret;
    t.Obj<C, TSetUserSymbolColor>("SymbolColorTool", &C::GetSymbolColorTool, &C::SetSymbolColorTool);
}

TSetUserSymbolColor* TGeneralSymbolColorInterpret::GetSymbolColorTool() {
    return StillHeld<TSetUserSymbolColor>(this, FSymbolColorTool);
}

void TGeneralSymbolColorInterpret::SetSymbolColorTool(TSetUserSymbolColor* tool) {
    ExchangeHeldChild<TSetUserSymbolColor>(this, FSymbolColorTool, tool);
}

// Follows the same order as colours: the fixed Code only when useFixed is set, then the code tool,
// then the PropCode property, else 0, which every drawing path here treats as a non-symbol code.
int32_t TGeneralSymbolColorInterpret::ResolveCode(TElement* e, bool useFixed) {
    if (useFixed && UseCode) return Code;
    if (TResultTool* tool = GetToolCode()) return ToolResult(tool, e);
    if (!PropCode.empty()) return PropInt(e, PropCode);
    return 0;
}

void TGeneralSymbolColorInterpret::ColourSymbol(TZnacka* symbol, TElement* e, bool fillBackground) {
    TSetUserSymbolColor* tool = GetSymbolColorTool();
    if (!tool) return;
    // The tool is a single child, so every colour setting is copied onto it before each run and
    // none is left over from an earlier symbol.
    tool->FillBackground = fillBackground;
    tool->SetPalette(GetPalette());
    tool->PropColor = PropColor;
    tool->SetToolColor(GetToolColor());
    tool->Color = Color;
    tool->UseColor = UseColor;
    tool->ColorByGravo = ColorByGravo;
    tool->ColorByPalette = ColorByPalette;
    tool->SetElem(e);
    tool->SetInput(symbol);
    tool->DoIt();
}

// ---- areas -------------------------------------------------------------------------------

void TGeneralAreaInterpret::Publish(PropertyTable& t) {
    using C = TGeneralAreaInterpret;
    t.Bool<C>("FillBackground", &C::FillBackground, [](C* o, bool v) { o->FillBackground = v; });
}

bool TGeneralAreaInterpret::IsItsClass(TElement* e) { return As<TAreaString>(e) || As<TAreaElement>(e); }

bool TGeneralAreaInterpret::QGoInside(TElement*) { return false; }

bool TGeneralAreaInterpret::QProcessBefore(TElement* e) {
    try {
        auto* a = As<TAreaElement>(e);
        TDevice* d = GetDevice();
        // Area strings, and any element when there is no device or projection, are never processed
        // first. Others qualify when their largest extent reaches the projection's
        // GetModelLength(3) and they lie over the region; any exception counts as no.
        if (!a || As<TAreaString>(e) || !d || !d->GetProjection()) return false;
        return a->GetLargestExtent() >= d->GetProjection()->GetModelLength(3) && IsOverRegion(a);
    } catch (const std::exception&) {
        return false;
    }
}

// Only objects of exactly the TAreaString class, not subclasses, may be entered.
bool TGeneralAreaInterpret::CanUniGoInside(TElement* e) { return ExactClass(e, TAreaString::StaticClass()); }

void TGeneralAreaInterpret::Process(TElement* e) {
    auto* source = As<TAreaElement>(e);
    TDevice* d = GetDevice();
    if (!source || !d) return;
    TAreaElement* converted = nullptr;
    Beeping([&] {
        TAreaElement* a = source;
        // Polyline-based areas are drawn from a new area element created from them; converted
        // holds it so it is freed after the lambda, even if drawing threw.
        if (As<TPolyLineAreaElement>(source)) a = converted = source->CreateAreaElement();
        // Areas with no positive area draw nothing; white is the default colour when no colour
        // source is set.
        if (!a || a->GetWholeArea() <= 0) return;
        TColor v = ResolveSymbolColor(this, e, 0xFFFFFF);
        int32_t k = ResolveCode(e, true);
        auto rings = RingsOf(a);
        // Codes below 1000 are plain fills with a black outline of width 1, cleared for converted
        // polylines. Codes of 1000 and up name a symbol, and an unknown code or a missing table
        // draws nothing.
        if (k < 1000) {
            d->GetBrush()->SetColor(v);
            d->GetBrush()->SetStyle(bsSolid);
            d->GetPen()->SetColor(clBlack);
            d->GetPen()->SetWidth(1);
            d->GetPen()->SetStyle(converted ? psClear : psSolid);
            d->PolyPolygon(rings);
            return;
        }
        TPlosnaZnacka* symbol = FSymbols ? FSymbols->VratZnackuDleKodu(k) : nullptr;
        if (!symbol) return;
        ColourSymbol(symbol, e, FillBackground);
        d->PrepareForPolyPolygon(rings);
        FSymbols->VyplnPlochu(symbol, a);
    });
    if (converted) Free(converted);
}

void TGeneralAreaInterpret::Reset(TDevice* device) {
    inherited::Reset(device);
    // Any earlier table is freed first, so repeated Reset calls do not pile up tables; Process
    // copes with a null table.
    FreeTable(FSymbols);
    FSymbols = LoadSymbolTable<TAreaSymbols>(LibraryFile(SymbolFile, "\\Srafy.txt"), GetDevice());
}

void TGeneralAreaInterpret::Close() {
    FreeTable(FSymbols);
    inherited::Close();
}

void TGeneralAreaInterpret::Destroy() {
    FreeTable(FSymbols);
    inherited::Destroy();
}

// ---- lines -------------------------------------------------------------------------------

void TGeneralLineInterpret::Publish(PropertyTable& t) {
    using C = TGeneralLineInterpret;
    t.Str<C>("PropSymbol", &C::PropSymbol, [](C* o, const std::string& v) { o->PropSymbol = v; });
}

bool TGeneralLineInterpret::IsItsClass(TElement* e) { return As<TPolyLineElement>(e) || As<TPolyLineString>(e); }

bool TGeneralLineInterpret::QGoInside(TElement*) { return false; }

// Plain polylines are processed first; elements that are also areas are excluded.
bool TGeneralLineInterpret::QProcessBefore(TElement* e) { return As<TPolyLineElement>(e) && !As<TAreaElement>(e); }

bool TGeneralLineInterpret::CanUniGoInside(TElement* e) { return As<TPolyLineString>(e) != nullptr; }

void TGeneralLineInterpret::Process(TElement* e) {
    auto* line = As<TPolyLineElement>(e);
    // Anything that is not a polyline element, such as a polyline string, goes to the inherited
    // handling.
    if (!line) {
        inherited::Process(e);
        return;
    }
    TDevice* d = GetDevice();
    if (!d || !IsOverRegion(line)) return;
    Beeping([&] {
        d->GetPen()->SetStyle(psSolid);
        // With useFixed false the fixed Code is ignored, so lines take their code only from the
        // tool or the property.
        int32_t k = ResolveCode(e, false);
        // Codes above 999 draw through the line symbol table; other codes, or a code the table
        // lacks, draw a plain polyline.
        TLiniovaZnacka* symbol = k > 999 && FSymbols ? FSymbols->VratZnackuDleKodu(k) : nullptr;
        if (symbol) {
            ColourSymbol(symbol, e, false);
            FSymbols->ZobrazLinii(line, symbol);
        } else {
            // A value of 0 is no line with the code table, whatever colour it stands for.
            TColor v = ResolveSymbolColorValue(this, e, Color);
            if (ColorByGravo && v == 0) return;
            d->GetPen()->SetColor(SymbolColorOfValue(this, v));
            // Codes above 3 take the thick width computed in Reset, others the thin one.
            d->GetPen()->SetWidth(k > 3 ? FThick : FThin);
            // Each part runs from its start index in Parts() up to, but not including,
            // PartEnd(part), so parts are separate strokes with no segment joining them.
            for (int32_t part = 0; part < line->PartCount(); ++part) {
                int32_t first = line->Parts()[static_cast<size_t>(part)];
                d->MoveTo(line->X(first), line->Y(first));
                for (int32_t i = first + 1; i < line->PartEnd(part); ++i) d->LineTo(line->X(i), line->Y(i));
            }
        }
        // A symbol code above 999 adds a point symbol at the reference point, with kPi / 2 added
        // to the line orientation.
        if (FPointSymbols && line->GetSymbolCode() > 999)
            FPointSymbols->PaintSymbol(13, line->GetSymbolCode(), line->GetRefX(), line->GetRefY(),
                                       line->GetOrientation() + kPi / 2);
    });
}

void TGeneralLineInterpret::Reset(TDevice* device) {
    inherited::Reset(device);
    FreeTable(FSymbols);
    FreeTable(FPointSymbols);
    // Both widths start at 1. With a projection, the thick one becomes the page length of 0.0007
    // times the virtual scale, capped at 4. Example: a page length of 6 gives width 4, and one of
    // 2 gives 2.
    FThin = 1;
    FThick = 1;
    TDevice* d = GetDevice();
    if (TPageProjection* p = d ? d->GetProjection() : nullptr)
        FThick = std::min(4, p->GetPageLengthHoriz1(p->GetVirtualScale() * 0.0007));
    // Line symbols always load from this fixed library file rather than SymbolFile, and are given
    // the current region.
    FSymbols = LoadSymbolTable<TLineSymbols>(PathOfLibraries + "\\linzn.txt", d);
    if (FSymbols) FSymbols->SetRegion(GetRegion());
    FPointSymbols = LoadSymbolTable<TPointSymbols>(PathOfLibraries + "\\Fonty.txt", d);
}

void TGeneralLineInterpret::Close() {
    FreeTable(FSymbols);
    FreeTable(FPointSymbols);
    inherited::Close();
}

void TGeneralLineInterpret::Destroy() {
    FreeTable(FSymbols);
    FreeTable(FPointSymbols);
    inherited::Destroy();
}

// ---- points ------------------------------------------------------------------------------

bool TGeneralPointInterpret::IsItsClass(TElement* e) { return As<TPointElement>(e) || As<TPointString>(e); }

bool TGeneralPointInterpret::QGoInside(TElement* e) { return As<TPointString>(e) != nullptr; }

bool TGeneralPointInterpret::QProcessBefore(TElement* e) { return As<TPointElement>(e) != nullptr; }

void TGeneralPointInterpret::Process(TElement* e) {
    auto* p = As<TPointElement>(e);
    if (!p) {
        inherited::Process(e);
        return;
    }
    TDevice* d = GetDevice();
    // Points need a device with a projection, a position inside the region and attributes;
    // anything else is skipped without a beep.
    if (!d || !d->GetProjection() || !IsInsideRegion(p->GetX(), p->GetY()) || !p->GetAttributes()) return;
    Beeping([&] {
        d->GetPen()->SetColor(ResolveSymbolColor(this, e, Color));
        d->GetPen()->SetStyle(psSolid);
        // Codes of 1000 and up go to the point symbol table when one is loaded; lower codes, or no
        // table, draw a plain mark.
        if (FSymbols && p->GetCode() >= 1000) {
            FSymbols->InterpretSymbol(p, p->GetCode());
            return;
        }
        DrawPlainPointMark(d, p);
    });
}

void TGeneralPointInterpret::Reset(TDevice* device) {
    inherited::Reset(device);
    FreeTable(FSymbols);
    FSymbols = LoadSymbolTable<TPointSymbols>(LibraryFile(SymbolFile, "\\Fonty.txt"), GetDevice());
}

void TGeneralPointInterpret::Close() {
    FreeTable(FSymbols);
    inherited::Close();
}

void TGeneralPointInterpret::Destroy() {
    FreeTable(FSymbols);
    inherited::Destroy();
}

// ---- texts -------------------------------------------------------------------------------

void TGeneralTextInterpret::Publish(PropertyTable& t) {
    using C = TGeneralTextInterpret;
    t.Str<C>("PropText", &C::PropText, [](C* o, const std::string& v) { o->PropText = v; });
    t.Str<C>("PropFont", &C::PropFont, [](C* o, const std::string& v) { o->PropFont = v; });
    t.Str<C>("ValFont", &C::ValFont, [](C* o, const std::string& v) { o->ValFont = v; });
    t.Bool<C>("AbsSize", &C::AbsSize, [](C* o, bool v) { o->AbsSize = v; });
}

void TGeneralTextInterpret::Process(TElement* e) {
    TDevice* d = GetDevice();
    if (!d) return;
    Silent([&] {
        TPageProjection* p = d->GetProjection();
        // Font setup happens only on canvas devices with a projection; other devices get TextOut
        // with their font unchanged.
        if (As<TCanvasDevice>(d) && p) {
            double h = PropHeight.empty() ? Height : PropFloat(e, PropHeight);
            // A height of 0 or less skips the element entirely, text included.
            if (h <= 0) return;
            // AbsSize selects the true scale, otherwise the virtual scale; the scaled height is
            // converted to page units and set negative.
            double scale = AbsSize ? p->GetScale() : p->GetVirtualScale();
            d->GetFont()->SetHeight(-p->GetPageLengthVert1(scale * h));
            // An empty PropFont, or an empty value in that property, falls back to ValFont.
            std::string font = PropFont.empty() ? std::string() : GetPropStringByName(e, PropFont);
            d->GetFont()->SetName(font.empty() ? ValFont : font);
            d->GetFont()->SetColor(PropColor.empty() ? Color : PropInt(e, PropColor));
        }
        d->TextOut(PropFloat(e, PropX), PropFloat(e, PropY), GetPropStringByName(e, PropText));
    });
}

// ---- formatted text blocks ---------------------------------------------------------------

void TGeneralFormatedTextBlockInterpret::Publish(PropertyTable& t) {
    using C = TGeneralFormatedTextBlockInterpret;
    t.Obj<C, TFormatedTextBlock>("TextBlock", &C::GetTextBlock, &C::SetTextBlock);
    t.Bool<C>("AbsSize", &C::AbsSize, [](C* o, bool v) { o->AbsSize = v; });
}

TFormatedTextBlock* TGeneralFormatedTextBlockInterpret::GetTextBlock() {
    // A block that is no longer held is replaced by a new empty child, so Process always has a
    // block.
    if (!StillHeld<TFormatedTextBlock>(this, FTextBlock)) {
        FTextBlock = TFormatedTextBlock::New();
        AddElement(FTextBlock);
    }
    return FTextBlock;
}

void TGeneralFormatedTextBlockInterpret::SetTextBlock(TFormatedTextBlock* block) {
    ExchangeHeldChild<TFormatedTextBlock>(this, FTextBlock, block);
}

void TGeneralFormatedTextBlockInterpret::Process(TElement* e) {
    TDevice* d = GetDevice();
    TPageProjection* p = d ? d->GetProjection() : nullptr;
    if (!As<TCanvasDevice>(d) || !p) return;
    Silent([&] {
        TFormatedTextBlock* block = GetTextBlock();
        TParagraphStyle* s = block->GetParagraphStyle();
        if (!s) return;
        // TextHeight 0 selects device mode: TextSize and LineSize are device units, positions are
        // device coordinates, and y grows by LineSize per paragraph. Otherwise sizes are scaled
        // model units, and y shrinks by the scaled LineHeight per paragraph.
        bool deviceMode = s->TextHeight == 0;
        bool fromElement = !PropX.empty() && !PropY.empty();
        double x = X, y = Y, step;
        if (deviceMode) {
            if (s->TextSize == 0) return;
            d->GetFont()->SetHeight(-s->TextSize);
            step = s->LineSize;
            if (fromElement) {
                x = p->GetPageX(PropFloat(e, PropX));
                y = p->GetPageY(PropFloat(e, PropY));
            } else {
                // Fixed X and Y are rounded to whole device units before the integer casts in
                // draw.
                x = std::nearbyint(X);
                y = std::nearbyint(Y);
            }
        } else {
            double scale = AbsSize ? p->GetScale() : p->GetVirtualScale();
            d->GetFont()->SetHeight(-p->GetPageLengthVert1(scale * s->TextHeight));
            step = scale * s->LineHeight;
            if (fromElement) {
                x = PropFloat(e, PropX);
                y = PropFloat(e, PropY);
            }
            // A model position of exactly 0,0 is replaced by the model point of page corner 0,0.
            if (x == 0 && y == 0) {
                T2DPoint corner = p->GetModelPoint(0, 0);
                x = corner.X;
                y = corner.Y;
            }
        }
        d->GetFont()->SetName(s->FontName);
        d->GetFont()->SetColor(s->TextColor);
        d->GetBrush()->SetStyle(bsClear);
        double startX = x;
        // Each run draws at the current x and advances x by its width, in device or model units to
        // match the mode; empty runs neither draw nor move.
        auto draw = [&](const std::string& text) {
            if (text.empty()) return;
            if (deviceMode) {
                d->TextOutDevice(static_cast<int>(x), static_cast<int>(y), text);
                x += d->TextWidth(text);
            } else {
                d->TextOut(x, y, text);
                x += d->TextModelWidth(text);
            }
        };
        for (int32_t i = 0; i < block->ElementsCount(); ++i) {
            auto* paragraph = As<TParagraph>(block->Get(i));
            if (!paragraph) continue;
            // Every paragraph restarts at the block's start x; its own text is drawn first, then
            // its formatted runs in order.
            x = startX;
            draw(paragraph->GetText());
            for (int32_t j = 0; j < paragraph->ElementsCount(); ++j) {
                auto* text = As<TFormatedText>(paragraph->Get(j));
                if (!text) continue;
                // Variable runs take their text from the element property named after the run,
                // which overwrites the text stored in the block for every element drawn.
                if (As<TVariableText>(text)) text->SetText(GetPropStringByName(e, text->GetName()));
                draw(text->GetText());
            }
            y += deviceMode ? step : -step;
        }
    });
}

void RegisterSymbolInterpretsUnit() {
    RegisterZarixClass<TGeneralAreaInterpret>();
    RegisterZarixClass<TGeneralLineInterpret>();
    RegisterZarixClass<TGeneralPointInterpret>();
    RegisterZarixClass<TGeneralTextInterpret>();
    RegisterZarixClass<TGeneralFormatedTextBlockInterpret>();
}
