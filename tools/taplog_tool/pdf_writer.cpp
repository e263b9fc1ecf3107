/*
 * Draws laid-out sheets as the pages of a PDF held in a string. DrawSheetsAsPdf makes the NORMAL
 * and COMPRESSED fonts from one fontconfig match, then places each line's glyphs on a fixed grid
 * and ends a page after each sheet. Cairo remembers errors in its objects, so the drawing calls go
 * unchecked and the status is read at the end. The PDF is complete only once the surface is
 * finished, as cairo writes its closing parts then.
 */
#include "pdf_writer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>

#include "console/base/cp437.h"

namespace taplog::tool {
namespace {

constexpr unsigned char kDelete = 127;

// A deleter that names the C library's release function as a template argument, so the smart
// pointers below need no function pointer of their own and free their object on every return path.
template <typename T, void (*Free)(T*)>
struct Freer {
  void operator()(T* p) const { Free(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, Freer<FcPattern, FcPatternDestroy>>;
using FacePtr =
    std::unique_ptr<cairo_font_face_t, Freer<cairo_font_face_t, cairo_font_face_destroy>>;
using FontPtr =
    std::unique_ptr<cairo_scaled_font_t, Freer<cairo_scaled_font_t, cairo_scaled_font_destroy>>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, Freer<cairo_surface_t, cairo_surface_destroy>>;
using ContextPtr = std::unique_ptr<cairo_t, Freer<cairo_t, cairo_destroy>>;
using OptionsPtr =
    std::unique_ptr<cairo_font_options_t, Freer<cairo_font_options_t, cairo_font_options_destroy>>;

// The regular face of the printer font as fontconfig finds it; null with
// error when the family it gives is another or lacks a character.
PatternPtr FindPrinterFont(std::string& error) {
  PatternPtr wanted(FcPatternCreate());
  FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kPrinterFontFamily));
  FcPatternAddInteger(wanted.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(wanted.get(), FC_SLANT, FC_SLANT_ROMAN);
  // fontconfig expects both substitutions, the configuration's rules and then the defaults, to be
  // applied to a pattern before FcFontMatch.
  FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  PatternPtr found(FcFontMatch(nullptr, wanted.get(), &result));
  FcChar8* family = nullptr;
  FcCharSet* characters = nullptr;
  const std::string missing =
      std::string("the font ") + kPrinterFontFamily + " (Debian: fonts-dejavu-core)";
  // FcFontMatch gives the nearest font it has even when the family is not installed, so a result
  // alone proves nothing and the family name is compared. The family and characters pointers
  // belong to found and are valid only while it lives.
  if (!found || FcPatternGetString(found.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
      std::string(reinterpret_cast<const char*>(family)) != kPrinterFontFamily ||
      FcPatternGetCharSet(found.get(), FC_CHARSET, 0, &characters) != FcResultMatch) {
    error = "pdf needs " + missing + ", which fontconfig does not find";
    return nullptr;
  }
  // The first character missing ends the search; the number in the message is its code page 437
  // code, not its Unicode value.
  for (int code = 32; code < 256; ++code) {
    if (code == kDelete) continue;
    if (!FcCharSetHasChar(characters, Cp437ToUnicode(static_cast<unsigned char>(code)))) {
      error = "pdf needs " + missing + " with every code page 437 character; " +
              "the one fontconfig finds has no character " + std::to_string(code);
      return nullptr;
    }
  }
  return found;
}

// The font at a size: advance wide, height tall (font units of 1 em).
FontPtr ScaledFont(cairo_font_face_t* face, double width, double height) {
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, width, height);
  cairo_matrix_init_identity(&identity);
  OptionsPtr options(cairo_font_options_create());
  // Metrics hinting would round advances to whole units, which would ruin the measurement at size
  // 1 in MakePrinterFonts and pull glyphs off the printer's pitch.
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  return FontPtr(cairo_scaled_font_create(face, &size, &identity, options.get()));
}

struct PrinterFonts {
  FontPtr normal;
  FontPtr compressed;
  double baselineOffset = 0;  // from the top of a line
};

bool MakePrinterFonts(PrinterFonts& fonts, std::string& error) {
  PatternPtr pattern = FindPrinterFont(error);
  if (!pattern) return false;
  // The scaled fonts keep their own reference to the face, so face and pattern may be released
  // when this function returns.
  FacePtr face(cairo_ft_font_face_create_for_pattern(pattern.get()));
  FontPtr unit = ScaledFont(face.get(), 1, 1);
  cairo_text_extents_t m;
  cairo_scaled_font_text_extents(unit.get(), "M", &m);
  // Cairo reports a failure through the object's status instead of a null pointer. The advance is
  // checked as well because the sizes below are divided by it.
  if (cairo_scaled_font_status(unit.get()) != CAIRO_STATUS_SUCCESS || m.x_advance <= 0) {
    error = std::string("cannot use the font ") + kPrinterFontFamily;
    return false;
  }
  // The size that gives a NORMAL character its width; COMPRESSED ones are
  // as tall, and narrower.
  const double size = kNormalAdvance / m.x_advance;
  fonts.normal = ScaledFont(face.get(), size, size);
  fonts.compressed = ScaledFont(face.get(), kCompressedAdvance / m.x_advance, size);
  cairo_font_extents_t extents;
  cairo_scaled_font_extents(fonts.normal.get(), &extents);
  // The font's whole height centred on the line, so line-drawing characters
  // meet those of the lines above and below.
  fonts.baselineOffset = (kLineHeight + extents.ascent - extents.descent) / 2;
  return true;
}

// One line's characters from its first one on, blanks between them
// included, each in its column.
void DrawLine(cairo_t* cr, const PrinterFonts& fonts, const PrintedLine& line, double left,
              double baseline) {
  // Leading blanks are not drawn, but first is kept for the column sum below; a line of blanks
  // alone draws nothing.
  const size_t first = line.cells.find_first_not_of(' ');
  if (first == std::string::npos) return;
  std::string text;
  for (size_t i = first; i < line.cells.size(); ++i)
    text += Cp437Glyph(static_cast<unsigned char>(line.cells[i]));
  cairo_scaled_font_t* font = line.compressed ? fonts.compressed.get() : fonts.normal.get();
  const double advance = line.compressed ? kCompressedAdvance : kNormalAdvance;
  cairo_glyph_t* glyphs = nullptr;
  cairo_text_cluster_t* clusters = nullptr;
  int glyphCount = 0, clusterCount = 0;
  cairo_text_cluster_flags_t flags{};
  // With glyphs and clusters null, cairo allocates both arrays, which are freed at the end. The
  // clusters tie glyphs to the UTF-8 bytes they stand for, which keeps the text in the PDF
  // selectable and searchable.
  if (cairo_scaled_font_text_to_glyphs(font, 0, 0, text.data(), int(text.size()), &glyphs,
                                       &glyphCount, &clusters, &clusterCount,
                                       &flags) != CAIRO_STATUS_SUCCESS)
    return;                               // cairo's status says so at the end
  for (int i = 0; i < glyphCount; ++i) {  // one glyph a character
    // Cairo's own positions are replaced, so rounding in the font's advances cannot add up along a
    // line. With first 4, i 2 and an advance of 7.2, the glyph stands 43.2 right of left.
    glyphs[i].x = left + double(first + size_t(i)) * advance;
    glyphs[i].y = baseline;
  }
  cairo_set_scaled_font(cr, font);
  cairo_show_text_glyphs(cr, text.data(), int(text.size()), glyphs, glyphCount, clusters,
                         clusterCount, flags);
  cairo_glyph_free(glyphs);
  cairo_text_cluster_free(clusters);
}

// Cairo hands over the PDF in pieces of binary data, so the length decides how much is appended,
// not a zero byte.
cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool DrawSheetsAsPdf(const std::vector<Sheet>& sheets, const Paper& paper, const std::string& title,
                     std::string& pdf, std::string& error) {
  PrinterFonts fonts;
  if (!MakePrinterFonts(fonts, error)) return false;
  pdf.clear();
  // The surface keeps the address of pdf and writes to it until it is finished, so the string must
  // outlive the surface.
  SurfacePtr surface(
      cairo_pdf_surface_create_for_stream(AppendToString, &pdf, paper.width, paper.height));
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "taplog-tool");
  ContextPtr cr(cairo_create(surface.get()));
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  const double left = LeftMargin(paper);
  // A sheet without lines still becomes a page, a blank one.
  for (const Sheet& sheet : sheets) {
    for (size_t i = 0; i < sheet.lines.size(); ++i) {
      const double top = kTopMargin + double(i) * kLineHeight;
      DrawLine(cr.get(), fonts, sheet.lines[i], left, top + fonts.baselineOffset);
    }
    cairo_show_page(cr.get());
  }
  // Read before the context is released, since drawing errors are kept there. Errors from writing
  // the end of the PDF show up only in the surface, after it is finished; an earlier drawing error
  // takes precedence.
  cairo_status_t status = cairo_status(cr.get());
  cr.reset();
  cairo_surface_finish(surface.get());
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface.get());
  if (status != CAIRO_STATUS_SUCCESS) {
    // By now pdf may hold part of a document; a caller must use it only when the result is true,
    // as MakePdf does.
    error = std::string("cannot make the PDF: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

}  // namespace taplog::tool
