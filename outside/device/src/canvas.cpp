/*
 * Draws with integer pixel coordinates onto Cairo surfaces. TRasterImage owns an ARGB32 image
 * surface, fills and reads its pixels directly, moves it to and from PNG, and on request makes one
 * TCanvas over it. TCanvas wraps a Cairo context on any surface it is given: each shape is built
 * as a path, filled with the brush (solid or an 8 x 8 hatch tile) and stroked with the pen, and
 * odd pen widths are shifted half a pixel so lines cover whole pixels. The XOR pen modes exist
 * only on image surfaces, where a mask is rendered and the pixel bits are flipped by hand. Text
 * uses cached font faces; an exit handler, registered once, frees the font caches when no canvas
 * is left.
 */
#include "device/canvas.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "device/font_faces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/classes.h"
#include "platform/files.h"
#include "platform/sysutils.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Packs a colour as an opaque pixel word, for example pure red as 0xFFFF0000, the layout Cairo's
// ARGB32 format uses for each 32-bit pixel.
uint32_t ToArgb(TColor c) {
    return 0xFF000000u | (static_cast<uint32_t>(ColorRed(c)) << 16) |
           (static_cast<uint32_t>(ColorGreen(c)) << 8) | static_cast<uint32_t>(ColorBlue(c));
}

// Drops the alpha byte and rebuilds the colour from the red, green and blue bytes.
TColor FromArgb(uint32_t p) {
    return RGBColor((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// An 8 x 8 hatch tile of the brush colour on a transparent ground.
cairo_pattern_t* HatchPattern(TBrushStyle style, TColor c) {
    // The tile is written directly: it is flushed before the loop and marked dirty after, so Cairo
    // sees the new pixels.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < 8; ++x) {
            bool on = false;
            switch (style) {
                case bsHorizontal: on = y == 0; break;
                case bsVertical: on = x == 0; break;
                case bsFDiagonal: on = x == y; break;
                case bsBDiagonal: on = x == 7 - y; break;
                case bsCross: on = x == 0 || y == 0; break;
                case bsDiagCross: on = x == y || x == 7 - y; break;
                default: on = true; break;
            }
            row[x] = on ? ToArgb(c) : 0u;
        }
    }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
    // Repeating with nearest sampling keeps the hatch lines one pixel sharp at any offset.
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    // The pattern keeps its own reference to the tile, so the tile can be released here.
    cairo_surface_destroy(tile);
    return pat;
}

// Text drawing fills the font caches of Cairo and fontconfig; they are emptied when the
// process ends, unless a canvas still holds fonts then.
int gLiveCanvases = 0;

// Does nothing while any canvas is alive. Otherwise it releases the face cache first, then Cairo's
// static data and fontconfig's.
void ReleaseFontCaches() {
    if (gLiveCanvases > 0) return;
    ReleaseFontFaces();
    cairo_debug_reset_static_data();
    FcFini();
}

}  // namespace

// call_once registers the exit handler once, however often SelectFont calls this.
void EnsureFontCleanup() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(ReleaseFontCaches); });
}

// ---- TRasterImage -----------------------------------------------------------

TRasterImage::TRasterImage(int width, int height) { SetSize(width, height); }

TRasterImage::~TRasterImage() { Release(); }

// The canvas is deleted before the surface its context draws on, and the pointer returned by
// Canvas is invalid afterwards.
void TRasterImage::Release() {
    delete canvas_;
    canvas_ = nullptr;
    if (surface_) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    width_ = height_ = 0;
}

// The old surface is always released first, so a zero or negative size leaves an empty image.
void TRasterImage::SetSize(int width, int height) {
    Release();
    if (width <= 0 || height <= 0) return;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo returns an error surface instead of null when it fails, for example for a size it
    // cannot allocate; that surface is destroyed before the throw.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
        throw Exception("Raster " + IntToStr(width) + " x " + IntToStr(height) + " cannot be made");
    }
    width_ = width;
    height_ = height;
    // A new raster starts white.
    Fill(clWhite);
}

void TRasterImage::Fill(TColor c) {
    if (!surface_) return;
    // The canvas's pending drawing is flushed first, so it cannot land over the fill later.
    if (canvas_) canvas_->Flush();
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    uint32_t v = ToArgb(c);
    for (int y = 0; y < height_; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        // Only width_ words of each row are written; the stride may be longer.
        std::fill(row, row + width_, v);
    }
    cairo_surface_mark_dirty(surface_);
}

TColor TRasterImage::Pixel(int x, int y) const {
    // Outside the image, or on an empty one, the answer is -1 rather than a colour; alpha is
    // ignored.
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    return FromArgb(reinterpret_cast<const uint32_t*>(data + y * stride)[x]);
}

void TRasterImage::SetPixel(int x, int y, TColor c) {
    // Writes outside the image are silently ignored.
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    reinterpret_cast<uint32_t*>(data + y * stride)[x] = ToArgb(c);
    cairo_surface_mark_dirty(surface_);
}

TCanvas* TRasterImage::Canvas() {
    if (!surface_) return nullptr;
    // Made on the first call at 1 unit per pixel and 96 pixels per inch; the image owns it until
    // Release.
    if (!canvas_) canvas_ = new TCanvas(surface_, width_, height_, 1.0, 96);
    return canvas_;
}

void TRasterImage::Assign(const TRasterImage& source) {
    // Without this check, SetSize would release the surface that is about to be copied.
    if (&source == this) return;
    SetSize(source.width_, source.height_);
    if (!surface_) return;
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_surface(cr, source.surface_, 0, 0);
    // SOURCE copies the pixels as they are instead of blending them over the new white ground.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
}

void TRasterImage::SaveToPNG(const std::string& path) const {
    if (!surface_) throw EFCreateError("Empty raster, nothing to write to " + path);
    // Flushes the canvas so drawing not yet written reaches the file.
    if (canvas_) canvas_->Flush();
    // A temporary file of its own beside the picture, on the disk before the rename.
    bool written = false;
    try {
        TReplacingFileStream file(FromOsName(path));
        // Cairo's write callback is C code, so a stream exception is turned into a write-error
        // status here instead of crossing it.
        auto write = [](void* closure, const unsigned char* data, unsigned int length) {
            try {
                static_cast<TReplacingFileStream*>(closure)->WriteBuffer(data, length);
                return CAIRO_STATUS_SUCCESS;
            } catch (...) {
                return CAIRO_STATUS_WRITE_ERROR;
            }
        };
        // Commit runs only after Cairo reports the whole PNG written.
        if (cairo_surface_write_to_png_stream(surface_, write, &file) == CAIRO_STATUS_SUCCESS) {
            file.Commit();
            written = true;
        }
    } catch (const Exception&) {
        // Raised below as the file that could not be written.
    }
    // Any failure, from Cairo or from the stream, is raised as one EFCreateError naming the path.
    if (!written) throw EFCreateError("Cannot write " + path);
}

void TRasterImage::LoadFromPNG(const std::string& path) {
    // On a failed read Cairo also returns an error surface, which still has to be destroyed.
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(png);
        throw EFOpenError("Cannot read the picture " + path);
    }
    int w = cairo_image_surface_get_width(png);
    int h = cairo_image_surface_get_height(png);
    // SetSize makes a white raster, and the PNG is drawn over it with the default OVER operator.
    SetSize(w, h);
    if (surface_) {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_surface(cr, png, 0, 0);
        cairo_paint(cr);  // over the white ground: transparent parts become white
        cairo_destroy(cr);
    }
    cairo_surface_destroy(png);
}

// ---- TCanvas -----------------------------------------------------------------

TCanvas::TCanvas(cairo_surface_t* surface, int width, int height, double unitsPerPixel, int pixelsPerInch)
    : surface_(surface), cr_(cairo_create(surface)), width_(width), height_(height), ppi_(pixelsPerInch),
      raster_(cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
    if (unitsPerPixel != 1.0) cairo_scale(cr_, unitsPerPixel, unitsPerPixel);
    // Without antialiasing, lines and fills cover whole pixels; the even-odd rule makes inner
    // rings of a PolyPolygon into holes.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    // Counted so ReleaseFontCaches leaves fonts alone while a canvas exists.
    ++gLiveCanvases;
}

// Destroys only the context; the surface stays with whoever passed it in.
TCanvas::~TCanvas() {
    cairo_destroy(cr_);
    --gLiveCanvases;
}

void TCanvas::Flush() { cairo_surface_flush(surface_); }

void TCanvas::SetSourceColor(TColor c) {
    cairo_set_source_rgb(cr_, ColorRed(c) / 255.0, ColorGreen(c) / 255.0, ColorBlue(c) / 255.0);
}

// Odd pen widths are drawn half a pixel in: a 1-pixel line along y 0 is stroked at y 0.5 and
// covers exactly row 0. Even widths are drawn on the line, and width 0 counts as 1.
double TCanvas::PenOffset() const {
    int w = std::max(1, pen_.Width());
    return (w % 2) ? 0.5 : 0.0;
}

// Dash lengths are fixed in user units and do not grow with the width. Butt caps end each line at
// its end point. Styles without a dash, psClear among them, draw solid.
void TCanvas::ApplyPen() {
    cairo_set_line_width(cr_, std::max(1, pen_.Width()));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    static const double dash[] = {18, 6};
    static const double dot[] = {3, 3};
    static const double dashDot[] = {9, 6, 3, 6};
    static const double dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (pen_.Style()) {
        case psDash: cairo_set_dash(cr_, dash, 2, 0); break;
        case psDot: cairo_set_dash(cr_, dot, 2, 0); break;
        case psDashDot: cairo_set_dash(cr_, dashDot, 4, 0); break;
        case psDashDotDot: cairo_set_dash(cr_, dashDotDot, 6, 0); break;
        default: cairo_set_dash(cr_, nullptr, 0, 0); break;
    }
}

// On other surfaces the XOR modes fall through to plain painting.
bool TCanvas::XorMode() const { return raster_ && (pen_.Mode() == pmXor || pen_.Mode() == pmNotXor); }

void TCanvas::StrokePath() {
    // With a clear pen the path is dropped, so it cannot join the next shape's path.
    if (pen_.Style() == psClear) {
        cairo_new_path(cr_);
        return;
    }
    ApplyPen();
    if (XorMode()) {
        XorPaint(false, pen_.Color());
        return;
    }
    SetSourceColor(pen_.Color());
    cairo_stroke(cr_);
}

// The path is kept after the fill, and callers clear it. In XOR mode XorPaint consumes it. A hatch
// leaves the ground between its lines untouched.
void TCanvas::FillPath(TColor c) {
    if (XorMode()) {
        XorPaint(true, c);
        return;
    }
    if (brush_.Style() == bsSolid) {
        SetSourceColor(c);
        cairo_fill_preserve(cr_);
    } else {
        cairo_pattern_t* pat = HatchPattern(brush_.Style(), c);
        cairo_set_source(cr_, pat);
        cairo_fill_preserve(cr_);
        cairo_pattern_destroy(pat);
    }
}

// Renders the current path into a mask and flips the raster's colour bits under it.
void TCanvas::XorPaint(bool fill, TColor c) {
    // The mask is an A8 surface the size of the canvas, drawn from the copied path with the same
    // fill rule and no antialiasing.
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
    cairo_t* m = cairo_create(mask);
    cairo_set_antialias(m, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(m, CAIRO_FILL_RULE_EVEN_ODD);
    // The mask's own context does not share cr_'s clip, so the clip rectangle is drawn again on
    // it.
    if (clipped_) {
        cairo_rectangle(m, clip_.Left, clip_.Top, clip_.Width(), clip_.Height());
        cairo_clip(m);
    }
    cairo_append_path(m, path);
    double x1, y1, x2, y2;
    if (fill) {
        cairo_fill_extents(m, &x1, &y1, &x2, &y2);
        cairo_fill(m);
    } else {
        // The stroke uses the width and dashes that ApplyPen set on cr_.
        cairo_set_line_width(m, cairo_get_line_width(cr_));
        int n = cairo_get_dash_count(cr_);
        std::vector<double> dashes(n);
        double offset = 0;
        if (n) cairo_get_dash(cr_, dashes.data(), &offset);
        cairo_set_dash(m, n ? dashes.data() : nullptr, n, offset);
        cairo_stroke_extents(m, &x1, &y1, &x2, &y2);
        cairo_stroke(m);
    }
    cairo_destroy(m);
    cairo_path_destroy(path);
    cairo_new_path(cr_);
    cairo_surface_flush(mask);
    cairo_surface_flush(surface_);
    // The extents bound the pixel loop, widened by one pixel and clamped to the raster. For
    // example, x from 2.5 to 7.5 scans columns 2 to 8.
    int left = std::max(0, static_cast<int>(std::floor(x1)));
    int top = std::max(0, static_cast<int>(std::floor(y1)));
    int right = std::min(width_, static_cast<int>(std::ceil(x2)) + 1);
    int bottom = std::min(height_, static_cast<int>(std::ceil(y2)) + 1);
    const unsigned char* md = cairo_image_surface_get_data(mask);
    int ms = cairo_image_surface_get_stride(mask);
    unsigned char* td = cairo_image_surface_get_data(surface_);
    int ts = cairo_image_surface_get_stride(surface_);
    // Only the colour bits are flipped, and alpha is kept. NotXor flips with the complement, so a
    // black pen inverts the pixels. Drawing the same shape a second time restores them.
    uint32_t bits = ToArgb(c) & 0x00FFFFFFu;
    if (pen_.Mode() == pmNotXor) bits = ~bits & 0x00FFFFFFu;
    for (int y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(td + y * ts);
        for (int x = left; x < right; ++x)
            if (md[y * ms + x] >= 128) row[x] ^= bits;
    }
    cairo_surface_mark_dirty(surface_);
    cairo_surface_destroy(mask);
}

// Sets the start for LineTo only; nothing is drawn.
void TCanvas::MoveTo(int x, int y) { pos_ = {x, y}; }

// Each call moves the position to its end point, so successive calls draw connected lines.
void TCanvas::LineTo(int x, int y) {
    double o = PenOffset();
    cairo_move_to(cr_, pos_.X + o, pos_.Y + o);
    cairo_line_to(cr_, x + o, y + o);
    StrokePath();
    pos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPixelPoint>& points) {
    // Fewer than two points draw nothing, and the position is left unchanged.
    if (points.size() < 2) return;
    double o = PenOffset();
    cairo_move_to(cr_, points[0].X + o, points[0].Y + o);
    for (size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].X + o, points[i].Y + o);
    StrokePath();
}

void TCanvas::Segments(const std::vector<TPixelPoint>& ends) {
    // Points are taken in pairs, and an odd last point is ignored.
    if (ends.size() < 2) return;
    double o = PenOffset();
    // Only lines that may touch the clip join the path, as separate strokes outside it
    // would be left out of a page.
    double left, top, right, bottom;
    cairo_clip_extents(cr_, &left, &top, &right, &bottom);
    // The margin of half the pen width plus 2 keeps segments whose stroke can still reach into the
    // clip.
    double margin = pen_.Width() / 2.0 + 2;
    left -= margin, top -= margin, right += margin, bottom += margin;
    bool any = false;
    for (size_t i = 0; i + 1 < ends.size(); i += 2) {
        double ax = ends[i].X + o, ay = ends[i].Y + o, bx = ends[i + 1].X + o, by = ends[i + 1].Y + o;
        if (std::max(ax, bx) < left || std::min(ax, bx) > right || std::max(ay, by) < top || std::min(ay, by) > bottom)
            continue;
        cairo_move_to(cr_, ax, ay);
        cairo_line_to(cr_, bx, by);
        any = true;
    }
    if (any) StrokePath();
    // Even when nothing was drawn, the position becomes the end of the last whole pair: with 5
    // points, index 3.
    pos_ = ends[(ends.size() & ~size_t{1}) - 1];
}

void TCanvas::RectPath(double l, double t, double w, double h) {
    // A fresh path, so no earlier path is filled or stroked along with the rectangle.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, l, t, w, h);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    // The corners are put in order first. An empty width or height draws nothing, and the fill
    // covers the whole area.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    if (right == left || bottom == top) return;
    if (brush_.Style() != bsClear) {
        RectPath(left, top, right - left, bottom - top);
        FillPath(brush_.Color());
        cairo_new_path(cr_);
    }
    if (pen_.Style() == psClear) return;
    double w = std::max(1, pen_.Width());
    // The outline is inset by half the pen width so it stays inside the right and bottom edges,
    // which are not drawn. With width 1 from 0 to 10 it covers columns 0 and 9; with width 3,
    // columns 0 to 2 and 7 to 9.
    double inset = w / 2.0;
    double rw = std::max(0.0, right - left - w);
    double rh = std::max(0.0, bottom - top - w);
    RectPath(left + inset, top + inset, rw, rh);
    StrokePath();
}

void TCanvas::FillRect(const TPixelRect& r) {
    // Fills only: no outline is drawn, and an empty or inverted rectangle does nothing.
    if (r.Width() <= 0 || r.Height() <= 0 || brush_.Style() == bsClear) return;
    RectPath(r.Left, r.Top, r.Width(), r.Height());
    FillPath(brush_.Color());
    cairo_new_path(cr_);
}

void TCanvas::PolyPath(const std::vector<std::vector<TPixelPoint>>& rings, double off) {
    // Empty rings are skipped, and every other ring is closed back to its first point.
    cairo_new_path(cr_);
    for (const auto& ring : rings) {
        if (ring.empty()) continue;
        cairo_move_to(cr_, ring[0].X + off, ring[0].Y + off);
        for (size_t i = 1; i < ring.size(); ++i) cairo_line_to(cr_, ring[i].X + off, ring[i].Y + off);
        cairo_close_path(cr_);
    }
}

void TCanvas::Polygon(const std::vector<TPixelPoint>& points) { PolyPolygon({points}); }

void TCanvas::PolyPolygon(const std::vector<std::vector<TPixelPoint>>& rings) {
    bool any = false;
    // At least one ring with two or more points is needed, or nothing is drawn.
    for (const auto& r : rings) any = any || r.size() >= 2;
    if (!any) return;
    if (brush_.Style() != bsClear) {
        // The fill always takes a half-pixel offset, while the outline takes the pen's offset.
        PolyPath(rings, 0.5);
        FillPath(brush_.Color());
        cairo_new_path(cr_);
    }
    PolyPath(rings, PenOffset());
    StrokePath();
}

void TCanvas::Ellipse(int left, int top, int right, int bottom) {
    double w = right - left, h = bottom - top;
    // A zero width or height draws nothing.
    if (w == 0 || h == 0) return;
    auto path = [&] {
        cairo_new_path(cr_);
        // The matrix is restored before stroking, so the circle scaled into an ellipse keeps a pen
        // of uniform width.
        cairo_save(cr_);
        cairo_translate(cr_, left + w / 2, top + h / 2);
        cairo_scale(cr_, w / 2, h / 2);
        cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
        cairo_restore(cr_);
    };
    if (brush_.Style() != bsClear) {
        path();
        FillPath(brush_.Color());
        cairo_new_path(cr_);
    }
    path();
    StrokePath();
}

TCanvas::TFontMetrics TCanvas::SelectFont() {
    EnsureFontCleanup();
    const TFontFace& face = FontFaceFor(font_.Name(), font_.Style() & fsBold, font_.Style() & fsItalic);
    cairo_set_font_face(cr_, face.Face);
    // A non-zero Height gives the pixel size directly, whatever its sign. Otherwise Size is taken
    // in points: 10 points at 96 ppi give 13.33 pixels, and the size is never below 1.
    double px = font_.Height() != 0 ? std::abs(font_.Height()) : font_.Size() * ppi_ / 72.0;
    px = std::max(1.0, px);
    cairo_set_font_size(cr_, px);
    TFontMetrics m{face.Ascent * px, face.Descent * px};
    // When the face carries no ascent, Cairo's own font extents are used.
    if (m.Ascent <= 0) {
        cairo_font_extents_t fe;
        cairo_font_extents(cr_, &fe);
        m = {fe.ascent, fe.descent};
    }
    return m;
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    if (text.empty()) return;
    TFontMetrics m = SelectFont();
    std::string utf8 = ToUtf8(text);
    cairo_save(cr_);
    // Text alone is antialiased; the save and restore return the context to no antialiasing.
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_DEFAULT);
    cairo_translate(cr_, x, y);
    // Orientation is in tenths of a degree counter-clockwise. Cairo's y axis points down, hence
    // the minus: 900 turns the text to run upward.
    if (font_.Orientation() != 0) cairo_rotate(cr_, -font_.Orientation() * kPi / 1800.0);
    SetSourceColor(font_.Color());
    // The base line on a whole pixel below the cell's top, as the ascent of a raster font.
    cairo_move_to(cr_, 0, std::ceil(m.Ascent));
    cairo_show_text(cr_, utf8.c_str());
    if (font_.Style() & (fsUnderline | fsStrikeOut)) {
        cairo_text_extents_t te;
        cairo_text_extents(cr_, utf8.c_str(), &te);
        // The line width is a sixteenth of the cell height, at least 1. The underline lies below
        // the base line, and the strike-out lies at 0.65 of the ascent above it.
        double lw = std::max(1.0, (m.Ascent + m.Descent) / 16);
        cairo_set_line_width(cr_, lw);
        if (font_.Style() & fsUnderline) {
            cairo_move_to(cr_, 0, m.Ascent + lw * 1.5);
            cairo_rel_line_to(cr_, te.x_advance, 0);
        }
        if (font_.Style() & fsStrikeOut) {
            cairo_move_to(cr_, 0, m.Ascent * 0.65);
            cairo_rel_line_to(cr_, te.x_advance, 0);
        }
        cairo_stroke(cr_);
    }
    cairo_restore(cr_);
    // Clears the current point that show_text leaves behind.
    cairo_new_path(cr_);
}

int TCanvas::TextWidth(const std::string& text) {
    if (text.empty()) return 0;
    SelectFont();
    std::string utf8 = ToUtf8(text);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, utf8.c_str(), &te);
    // The advance includes the spacing after the last glyph and is rounded to whole pixels.
    return static_cast<int>(std::lround(te.x_advance));
}

// The text is ignored: the height is the font's ascent plus descent, rounded.
int TCanvas::TextHeight(const std::string&) {
    TFontMetrics m = SelectFont();
    return static_cast<int>(std::lround(m.Ascent + m.Descent));
}

void TCanvas::Draw(int x, int y, const TRasterImage& image) {
    // Draws unscaled with OVER, so transparent pixels show what lies beneath; the rectangle limits
    // the fill to the image.
    if (image.Empty()) return;
    cairo_save(cr_);
    cairo_set_source_surface(cr_, image.Surface(), x, y);
    cairo_rectangle(cr_, x, y, image.Width(), image.Height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void TCanvas::StretchDraw(const TPixelRect& r, const TRasterImage& image) {
    if (image.Empty() || r.Width() == 0 || r.Height() == 0) return;
    cairo_save(cr_);
    cairo_rectangle(cr_, r.Left, r.Top, r.Width(), r.Height());
    // Clips to the target, then scales the image into it: a 100 x 50 image in a 200 x 100
    // rectangle is drawn at twice its size.
    cairo_clip(cr_);
    cairo_translate(cr_, r.Left, r.Top);
    cairo_scale(cr_, static_cast<double>(r.Width()) / image.Width(), static_cast<double>(r.Height()) / image.Height());
    cairo_set_source_surface(cr_, image.Surface(), 0, 0);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

void TCanvas::SetClipRect(const TPixelRect& r) {
    // Replaces any earlier clip rather than intersecting with it. The rectangle is kept for
    // XorPaint, and a negative size gives an empty clip.
    cairo_reset_clip(cr_);
    clip_ = r;
    clipped_ = true;
    // The pending path is dropped, so the clip is the rectangle alone.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    cairo_clip(cr_);
}

void TCanvas::ResetClip() {
    // Also clears clipped_, so XorPaint stops clipping its mask.
    cairo_reset_clip(cr_);
    clipped_ = false;
}
