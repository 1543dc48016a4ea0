// Reading the symbol tables.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "kernel/class_registry.h"
#include "kernel/tools.h"
#include "platform/classes.h"
#include "platform/host.h"
#include "platform/sysutils.h"
#include "symbol/symbol.h"

std::string PathOfLibraries;

namespace {

// Sizes beyond this many millimetres are no symbol but a mistake in the table.
constexpr double kMaxMillimetres = 1000;
// The least hatch spacing and the least dash or gap length accepted, so a zero period such as
// "HATCH 0 0" is reported as a bad number.
constexpr double kMinSpacing = 0.1;

// Words are split at spaces and tabs, and a '#' ends the line even inside a word, so "7#x" gives
// "7"; a blank line or one holding only a comment gives no words, and LoadLines skips it.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '#') ++j;
        words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// The whole word must be the integer: from_chars takes no leading '+' or space, "12x" fails
// because the parse must reach the end, and a value out of range fails through its error code.
bool ReadInt(const std::string& w, int32_t& v) {
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    return r.ec == std::errc() && r.ptr == w.data() + w.size();
}

// A number with "." or ",", finite and within the table's limits.
bool ReadNumber(std::string w, double& v) {
    // A decimal comma is accepted, so "0,25" reads as 0.25.
    std::replace(w.begin(), w.end(), ',', '.');
    // from_chars does not accept a leading '+', so one is dropped first.
    if (!w.empty() && w[0] == '+') w.erase(0, 1);
    auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    // "nan" and "inf" parse but fail isfinite; 1e9 parses but is over kMaxMillimetres, so "STROKE
    // 1e9 1 1" is reported.
    return r.ec == std::errc() && r.ptr == w.data() + w.size() && std::isfinite(v) &&
           std::fabs(v) <= kMaxMillimetres;
}

// Reads words[first..] into the values; the reason names the first bad one.
struct TWordReader {
    // The reader keeps references to the line's words and to the caller's error text; each check
    // that fails writes its reason there and returns false, so a chain joined with && stops at the
    // first bad word.
    const std::vector<std::string>& words;
    std::string& error;

    // The counts include the keyword: "HATCH 45 3" is three words.
    bool Count(size_t least, size_t most) {
        if (words.size() >= least && words.size() <= most) return true;
        error = Cz("nesprávný počet údajů");
        return false;
    }
    bool Code(size_t i, int32_t& v) {
        if (i < words.size() && ReadInt(words[i], v) && v >= 1) return true;
        error = Cz("kód musí být celé číslo od 1: ") + Word(i);
        return false;
    }
    // -1 means no colour; 99999 is rejected because colour numbers are limited to 16 bits.
    bool Color(size_t i, int32_t& v) {
        if (i < words.size() && ReadInt(words[i], v) && v >= -1 && v <= 0xFFFF) return true;
        error = Cz("barva musí být číslo od -1 do 65535: ") + Word(i);
        return false;
    }
    // Only the exact words "0" and "1" are accepted; "2" or "true" is reported.
    bool Flag(size_t i, bool& v) {
        if (i < words.size() && (words[i] == "0" || words[i] == "1")) {
            v = words[i] == "1";
            return true;
        }
        error = Cz("příznak musí být 0 nebo 1: ") + Word(i);
        return false;
    }
    // The lower limit defaults to the table's negative limit; widths pass 0, and spacings and
    // dashes pass kMinSpacing.
    bool Number(size_t i, double& v, double least = -kMaxMillimetres) {
        if (i < words.size() && ReadNumber(words[i], v) && v >= least) return true;
        error = Cz("nesprávné číslo: ") + Word(i);
        return false;
    }
    // Past the end of the words this is empty, so a reason for a missing word ends right after its
    // colon.
    std::string Word(size_t i) const { return i < words.size() ? words[i] : std::string(); }
    // The title is joined with single spaces, so runs of spaces or tabs in it become one space.
    std::string Rest(size_t i) const {
        std::string t;
        for (; i < words.size(); ++i) t += (t.empty() ? "" : " ") + words[i];
        return t;
    }
};

// Reported for a detail line that comes before any header line, or after a header line that was
// rejected.
std::string NeedSymbol(const char* what) { return Cz("chybí záhlaví značky před řádkem ") + what; }

}  // namespace

// ---- symbols -----------------------------------------------------------------------------

TColor TSymbolColor::Effective(TColor fallback) const {
    // A user colour wins over the table's colour even when it is -1, and then the part is not
    // drawn.
    if (UserColored) return Color;
    if (ColorIndex < 0) return fallback;
    // The Color check during reading keeps the index within 0..65535, so the cast loses nothing.
    return DejBarvicku(static_cast<uint16_t>(ColorIndex));
}

void TZnacka::Publish(PropertyTable& t) {
    t.Int<TZnacka>("Code", &TZnacka::Code, [](TZnacka* o, int32_t v) { o->Code = v; });
    t.Str<TZnacka>("Title", &TZnacka::Title, [](TZnacka* o, const std::string& v) { o->Title = v; });
}

// ---- TSymbolTable ------------------------------------------------------------------------

void TSymbolTable::Clear() {
    // The table owns its symbols and frees each one here.
    for (TZnacka* s : FSymbols) Free(s);
    FSymbols.clear();
    // Layer codes and messages go too, so a reload starts from nothing.
    FLayerCodes.clear();
    FMessages.clear();
    // Without this reset, detail lines at the top of the next load would go to a freed symbol.
    FCurrent = nullptr;
}

void TSymbolTable::Destroy() {
    Clear();
    inherited::Destroy();
}

// When the file cannot be read, TStringList throws before LoadLines clears the table, so the old
// contents stay.
void TSymbolTable::LoadFromFile(const std::string& path) {
    TStringList lines;
    lines.LoadFromFile(path);
    LoadLines(lines, path);
}

void TSymbolTable::LoadFromText(const std::string& text, const std::string& fileName) {
    TStringList lines;
    lines.SetText(text);
    LoadLines(lines, fileName);
}

void TSymbolTable::LoadLines(const TStringList& lines, const std::string& fileName) {
    Clear();
    for (int i = 0; i < lines.Count(); ++i) {
        std::vector<std::string> words = SplitWords(lines[i]);
        if (words.empty()) continue;
        // Only the keyword is upper-cased, so "hatch" is accepted while titles and layer names
        // keep their case here.
        words[0] = AnsiUpperCase(words[0]);
        std::string error;
        // LAYER lines are tried first. A malformed LAYER leaves an error, so the table's own
        // ReadLine is not tried for it; any other keyword returns false with no error and goes on
        // to ReadLine.
        if (ReadCommonLine(words, error) || (error.empty() && ReadLine(words, error))) continue;
        // ReadLine returned false without a reason, which means the keyword is not one of this
        // table's.
        if (error.empty()) error = Cz("neznámý řádek");
        // Reported line numbers start at 1, counting blank and comment lines.
        std::string report = Cz("Soubor ") + fileName + Cz(", řádek ") + std::to_string(i + 1) + ": " + error;
        FMessages.push_back(report);
        PostTextMsg(tm_TextNote, report, nullptr);
    }
    FCurrent = nullptr;
}

// The base table reads no lines of its own, so here every keyword except LAYER is reported as
// unknown.
bool TSymbolTable::ReadLine(const std::vector<std::string>&, std::string&) { return false; }

bool LoadSymbolFile(TSymbolTable* table, const std::string& path, TDevice* device) {
    // The files that could not be read since they were last read: each is reported once,
    // not at every drawing.
    static std::set<std::string> unread;
    std::string reason;
    try {
        table->LoadFromFile(path);
        // The device is bound only after a successful read.
        table->SetDevice(device);
        // Removing the path makes a later failure of the same file be reported again.
        unread.erase(path);
        return true;
    } catch (const Exception& e) {
        reason = e.Message();
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // insert(...).second is true only on the first failure since the last good read, so the second
    // failure in a row posts nothing.
    if (unread.insert(path).second) {
        TZarixTextMessage* m = TZarixTextMessage::CreateMessage(tm_TextNote, nullptr, nullptr, nullptr, false);
        m->SetMessageText(Cz("Tabulka symbolů ") + path + Cz(" nenačtena: ") + reason);
        m->Post();
        NoteErrorShown();
    }
    return false;
}

// Reads "LAYER class code", which gives elements of that class a code when their own code is 0.
bool TSymbolTable::ReadCommonLine(const std::vector<std::string>& words, std::string& error) {
    if (words[0] != "LAYER") return false;
    TWordReader r{words, error};
    int32_t code = 0;
    // "LAYER OKOLI" has no code and fails the count.
    if (!r.Count(3, 3) || !r.Code(2, code)) return false;
    // Stored upper-cased and compared with an upper-cased class name in LayerCode, so letter case
    // does not matter.
    std::string name = AnsiUpperCase(words[1]);
    auto it = std::find_if(FLayerCodes.begin(), FLayerCodes.end(), [&](const auto& p) { return p.first == name; });
    // A repeated class name replaces its earlier code, so the last LAYER line wins.
    if (it != FLayerCodes.end()) it->second = code;
    else FLayerCodes.emplace_back(name, code);
    return true;
}

// lower_bound keeps FSymbols sorted by code, which Find relies on.
bool TSymbolTable::AddSymbol(TZnacka* symbol, std::string& error) {
    auto it = std::lower_bound(FSymbols.begin(), FSymbols.end(), symbol->Code,
                               [](TZnacka* s, int32_t code) { return s->Code < code; });
    if (it != FSymbols.end() && (*it)->Code == symbol->Code) {
        error = Cz("kód už má jiná značka: ") + std::to_string(symbol->Code);
        Free(symbol);
        FCurrent = nullptr;
        return false;
    }
    FSymbols.insert(it, symbol);
    FCurrent = symbol;
    return true;
}

// Binary search over the sorted codes; only an exact code match is returned.
TZnacka* TSymbolTable::Find(int32_t code) const {
    auto it = std::lower_bound(FSymbols.begin(), FSymbols.end(), code,
                               [](TZnacka* s, int32_t c) { return s->Code < c; });
    return it != FSymbols.end() && (*it)->Code == code ? *it : nullptr;
}

int32_t TSymbolTable::LayerCode(const std::string& className) const {
    // This returns early without upper-casing the name when no LAYER line was read.
    if (FLayerCodes.empty()) return 0;
    std::string name = AnsiUpperCase(className);
    for (const auto& [layer, code] : FLayerCodes)
        if (layer == name) return code;
    return 0;
}

int32_t TSymbolTable::LayerCode(TElement* element) const {
    return element && !FLayerCodes.empty() ? LayerCode(element->ClassName()) : 0;
}

// The serial taken now lets GetDevice check, through IsLive, that the pointer still names this
// device.
void TSymbolTable::SetDevice(TDevice* device) {
    FDevice = device;
    FDeviceSerial = device ? device->Serial() : 0;
}

// Pixels per metre of the page divided by 1000 gives pixels per millimetre of paper; the factor
// virtual scale / scale then sizes the symbols for the virtual scale. With the tests' 1000 pixels
// per metre and no virtual scale, vs equals the scale and the result is 1 pixel per millimetre.
double TSymbolTable::PixelsPerMillimetre() const {
    TDevice* d = GetDevice();
    TPageProjection* p = d ? d->GetProjection() : nullptr;
    T_Page* page = d ? d->GetPage() : nullptr;
    // A missing device, projection or page, or a projection that is not OK, gives 0.
    if (!p || !page || !p->GetIsOK()) return 0;
    double vs = p->GetVirtualScale() > 0 ? p->GetVirtualScale() : p->GetScale();
    return page->GetPixelsPerMetreX() / 1000.0 * vs / p->GetScale();
}

// An empty region or a null element never counts as outside.
bool TSymbolTable::Outside(TRectEntity* element) const {
    if (FRegion.IsEmpty() || !element) return false;
    return !FRegion.IsOverlap(element->Rect());
}

// ---- the three tables --------------------------------------------------------------------

TPlosnaZnacka* TAreaSymbols::VratZnackuDleKodu(int32_t code) const { return As<TPlosnaZnacka>(Find(code)); }

// Reads "AREA code colour background title...", "HATCH angle spacing" and "LINE offset width
// colour"; each HATCH starts a group, and each LINE adds a hatch line to the last group.
bool TAreaSymbols::ReadLine(const std::vector<std::string>& words, std::string& error) {
    TWordReader r{words, error};
    const std::string& key = words[0];
    if (key == "AREA") {
        auto* s = TPlosnaZnacka::New();
        // At least four words: the title is optional and may be several words.
        if (!r.Count(4, 1000) || !r.Code(1, s->Code) || !r.Color(2, s->Fill.ColorIndex) ||
            !r.Flag(3, s->FillBackground)) {
            Free(s);
            return false;
        }
        s->Title = r.Rest(4);
        return AddSymbol(s, error);
    }
    // This is nil before the first AREA, and after an AREA that was rejected.
    auto* s = As<TPlosnaZnacka>(Current());
    if (key == "HATCH") {
        TPatternGroup g;
        if (!s) error = NeedSymbol("HATCH");
        else if (r.Count(3, 3) && r.Number(1, g.Angle) && r.Number(2, g.Spacing, kMinSpacing)) {
            s->Groups.push_back(g);
            return true;
        }
        return false;
    }
    if (key == "LINE") {
        TPatternItem item;
        // A LINE needs a group as well. After a rejected "HATCH 0 0" the symbol has no group, so
        // the following LINE is reported as missing a header, before its colour is even read.
        if (!s || s->Groups.empty()) error = NeedSymbol("LINE");
        else if (r.Count(4, 4) && r.Number(1, item.Offset) && r.Number(2, item.Width, 0) && r.Color(3, item.ColorIndex)) {
            s->Groups.back().Items.push_back(item);
            return true;
        }
        return false;
    }
    return false;
}

TLiniovaZnacka* TLineSymbols::VratZnackuDleKodu(int32_t code) const { return As<TLiniovaZnacka>(Find(code)); }

// Reads "LINE code title..." headers and "STROKE offset width colour [dash gap]..." components.
bool TLineSymbols::ReadLine(const std::vector<std::string>& words, std::string& error) {
    TWordReader r{words, error};
    const std::string& key = words[0];
    if (key == "LINE") {
        auto* s = TLiniovaZnacka::New();
        if (!r.Count(2, 1000) || !r.Code(1, s->Code)) {
            Free(s);
            return false;
        }
        s->Title = r.Rest(2);
        return AddSymbol(s, error);
    }
    if (key == "STROKE") {
        auto* s = As<TLiniovaZnacka>(Current());
        TLineComponent c;
        if (!s) {
            error = NeedSymbol("STROKE");
            return false;
        }
        // From 4 to 24 words, which allows up to ten dash and gap pairs.
        if (!r.Count(4, 24) || !r.Number(1, c.Offset) || !r.Number(2, c.Width, 0) || !r.Color(3, c.ColorIndex))
            return false;
        // An odd number of values after the colour, as in "STROKE 0 0.3 1 3", is reported.
        if ((words.size() - 4) % 2) {
            error = Cz("úseky a mezery musí být v párech");
            return false;
        }
        for (size_t i = 4; i < words.size(); ++i) {
            double v = 0;
            // Every dash and every gap must be at least kMinSpacing.
            if (!r.Number(i, v, kMinSpacing)) return false;
            c.Dashes.push_back(v);
        }
        s->Components.push_back(std::move(c));
        return true;
    }
    return false;
}

TBodovaZnacka* TPointSymbols::VratZnackuDleKodu(int32_t code) const { return As<TBodovaZnacka>(Find(code)); }

// Reads "POINT code title..." headers, and the shapes that follow: "CIRCLE x y radius width colour
// filled", "POLYLINE width colour x y x y..." and "POLYGON width colour filled x y x y...".
bool TPointSymbols::ReadLine(const std::vector<std::string>& words, std::string& error) {
    TWordReader r{words, error};
    const std::string& key = words[0];
    if (key == "POINT") {
        auto* s = TBodovaZnacka::New();
        if (!r.Count(2, 1000) || !r.Code(1, s->Code)) {
            Free(s);
            return false;
        }
        s->Title = r.Rest(2);
        return AddSymbol(s, error);
    }
    // An unknown keyword returns false with no error, so LoadLines reports it as an unknown line.
    if (key != "CIRCLE" && key != "POLYLINE" && key != "POLYGON") return false;
    auto* s = As<TBodovaZnacka>(Current());
    if (!s) {
        error = NeedSymbol(key.c_str());
        return false;
    }
    TPointShape shape;
    if (key == "CIRCLE") {
        T2DPoint c;
        shape.Kind = TPointShape::Circle;
        // Exactly seven words, so "CIRCLE 0 0 1 0.2 4 2" fails only on its fill flag.
        if (!r.Count(7, 7) || !r.Number(1, c.X) || !r.Number(2, c.Y) || !r.Number(3, shape.Radius, 0) ||
            !r.Number(4, shape.Width, 0) || !r.Color(5, shape.ColorIndex) || !r.Flag(6, shape.Filled))
            return false;
        shape.Points.push_back(c);
    } else {
        bool polygon = key == "POLYGON";
        shape.Kind = polygon ? TPointShape::Polygon : TPointShape::Line;
        // Coordinates start after the width and colour, and for a polygon also after its fill
        // flag.
        size_t first = polygon ? 4 : 3;
        if (!r.Number(1, shape.Width, 0) || !r.Color(2, shape.ColorIndex) || (polygon && !r.Flag(3, shape.Filled)))
            return false;
        // At least two points and whole pairs. "POLYLINE 0.2 1 0 0 1" has only three coordinates,
        // and "POLYGON 0.2 1 0 0 0" has one; there is no upper limit on points.
        if (words.size() < first + 4 || (words.size() - first) % 2) {
            error = Cz("souřadnice musí být v párech, aspoň dva body");
            return false;
        }
        for (size_t i = first; i < words.size(); i += 2) {
            T2DPoint p;
            if (!r.Number(i, p.X) || !r.Number(i + 1, p.Y)) return false;
            shape.Points.push_back(p);
        }
    }
    s->Shapes.push_back(std::move(shape));
    return true;
}

void RegisterSymbolClasses() {
    // The flag makes repeated calls register nothing twice.
    static bool done = false;
    if (done) return;
    done = true;
    RegisterZarixClass<TZnacka>();
    RegisterZarixClass<TLiniovaZnacka>();
    RegisterZarixClass<TPlosnaZnacka>();
    RegisterZarixClass<TBodovaZnacka>();
    RegisterZarixClass<TAreaSymbols>();
    RegisterZarixClass<TLineSymbols>();
    RegisterZarixClass<TPointSymbols>();
}
