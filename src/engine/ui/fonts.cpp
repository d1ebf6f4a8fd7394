/*
 * Opens a fixed set of font files, each in both FreeType and HarfBuzz, and turns text into glyphs
 * and glyphs into distance fields. The constructor loads every face or throws, so the other
 * methods can index faces without checking for null handles. HarfBuzz gives glyph ids, advances
 * and offsets, which are divided by the face's units per em; FreeType renders a glyph id from the
 * same file. The UTF-8 helpers at the end walk text by byte offset, the same offsets that glyph
 * clusters carry.
 */
#include "engine/ui/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <fmt/format.h>
#include <hb-ot.h>
#include <hb.h>

#include <array>

namespace mw {

namespace {

struct FaceFile {
  const char* file;
  const char* name;
};
// In face order: Latin regular, bold, italic; Devanagari regular, bold.
constexpr std::array<FaceFile, FontSet::kFaces> kFaceFiles{{
    {"NotoSans-Regular.ttf", "Noto Sans"},
    {"NotoSans-Bold.ttf", "Noto Sans Bold"},
    {"NotoSans-Italic.ttf", "Noto Sans Italic"},
    {"NotoSansDevanagari-Regular.ttf", "Noto Sans Devanagari"},
    {"NotoSansDevanagari-Bold.ttf", "Noto Sans Devanagari Bold"},
}};
constexpr const char* kPackage = "fonts-noto-core";

std::string MissingLine(const FaceFile& f, const std::filesystem::path& folder) {
  return fmt::format("font '{}' ({}) is missing from {}: install the package {}", f.name, f.file, folder.string(),
                     kPackage);
}

}  // namespace

// Holds the library handles so that their types stay out of the header. Handles start null because
// loading may stop partway.
struct FontSet::Impl {
  FT_Library library = nullptr;
  struct Face {
    FT_Face ft = nullptr;
    hb_face_t* hbFace = nullptr;
    hb_font_t* hb = nullptr;
    float upem = 1000;
    FaceMetrics metrics;
    std::string name;
  };
  std::array<Face, kFaces> faces;
  int sizedFace = -1, sizedPixels = 0;  // the FreeType size last set

  // Also runs when the FontSet constructor throws, since impl_ is complete by then; hence the null
  // checks. Faces go before the library, because FT_Done_FreeType frees any faces still open and a
  // later FT_Done_Face would touch freed memory.
  ~Impl() {
    for (auto& f : faces) {
      if (f.hb) hb_font_destroy(f.hb);
      if (f.hbFace) hb_face_destroy(f.hbFace);
      if (f.ft) FT_Done_Face(f.ft);
    }
    if (library) FT_Done_FreeType(library);
  }
};

std::filesystem::path FontSet::DefaultFolder() { return "/usr/share/fonts/truetype/noto"; }

FontSet::FontSet(const std::filesystem::path& folder) : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library)) throw FontError("the font library could not start");
  for (int i = 0; i < kFaces; ++i) {
    const FaceFile& ff = kFaceFiles[i];
    auto& f = impl_->faces[i];
    const std::string path = (folder / ff.file).string();
    if (!std::filesystem::exists(path) || FT_New_Face(impl_->library, path.c_str(), 0, &f.ft))
      throw FontError(MissingLine(ff, folder));
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) throw FontError(MissingLine(ff, folder));
    f.hbFace = hb_face_create(blob, 0);
    // The HarfBuzz face holds its own reference to the blob, so ours can be dropped at once.
    hb_blob_destroy(blob);
    f.hb = hb_font_create(f.hbFace);
    f.upem = static_cast<float>(hb_face_get_upem(f.hbFace));
    // With the scale equal to the units per em, HarfBuzz answers in font units, and dividing by
    // upem gives ems: an advance of 600 at upem 1000 is 0.6.
    hb_font_set_scale(f.hb, static_cast<int>(f.upem), static_cast<int>(f.upem));
    hb_font_extents_t ext{};
    hb_font_get_h_extents(f.hb, &ext);
    f.metrics = {ext.ascender / f.upem, ext.descender / f.upem, ext.line_gap / f.upem};
    f.name = ff.name;
  }
}

// Defined here because destroying impl_ needs the complete Impl.
FontSet::~FontSet() = default;

// Returns an index into kFaceFiles, so the two must keep the same order. Latin styles map straight
// to 0, 1 and 2; Devanagari has no italic face and falls back to regular, 3.
int FontSet::FaceFor(Script script, FontStyle style) const {
  if (script == Script::Devanagari) return style == FontStyle::Bold ? 4 : 3;
  return static_cast<int>(style);
}

FaceMetrics FontSet::Metrics(int face) const { return impl_->faces.at(face).metrics; }

uint32_t FontSet::NominalGlyph(int face, char32_t c) const {
  // Glyph 0 is the font's missing-glyph slot, so it doubles as the "not found" answer.
  hb_codepoint_t g = 0;
  return hb_font_get_nominal_glyph(impl_->faces.at(face).hb, c, &g) ? g : 0;
}
bool FontSet::HasGlyph(int face, char32_t c) const { return NominalGlyph(face, c) != 0; }

void FontSet::Shape(int face, Script script, std::string_view text, size_t start, size_t length,
                    std::vector<ShapedGlyph>& out) const {
  auto& f = impl_->faces.at(face);
  hb_buffer_t* buf = hb_buffer_create();
  // The whole text is passed with a start and length, so HarfBuzz sees the neighbouring characters
  // and reports clusters as offsets into the whole text. Glyphs are appended to out, which is not
  // cleared.
  hb_buffer_add_utf8(buf, text.data(), static_cast<int>(text.size()), static_cast<unsigned>(start),
                     static_cast<int>(length));
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, script == Script::Devanagari ? HB_SCRIPT_DEVANAGARI : HB_SCRIPT_LATIN);
  hb_buffer_set_language(buf, hb_language_from_string(script == Script::Devanagari ? "hi" : "en", -1));
  hb_shape(f.hb, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  for (unsigned i = 0; i < n; ++i)
    out.push_back({info[i].codepoint, info[i].cluster, pos[i].x_advance / f.upem, pos[i].x_offset / f.upem,
                   pos[i].y_offset / f.upem});
  hb_buffer_destroy(buf);
}

void FontSet::MapUnshaped(int face, std::string_view text, size_t start, size_t length,
                          std::vector<ShapedGlyph>& out) const {
  auto& f = impl_->faces.at(face);
  for (size_t i = start; i < start + length;) {
    // DecodeUtf8 moves i past the character, so its starting byte is kept for the cluster.
    const size_t at = i;
    const char32_t c = DecodeUtf8(text, i);
    const uint32_t g = NominalGlyph(face, c);
    out.push_back({g, static_cast<uint32_t>(at), hb_font_get_glyph_h_advance(f.hb, g) / f.upem, 0, 0});
  }
}

bool FontSet::RenderSdf(int face, uint32_t glyph, int pixelsPerEm, int spread, SdfBitmap& out) const {
  auto& f = impl_->faces.at(face);
  // Only the last face and size are remembered; a change of either sets the size again, and a
  // failed call leaves the record as it was.
  if (impl_->sizedFace != face || impl_->sizedPixels != pixelsPerEm) {
    if (FT_Set_Pixel_Sizes(f.ft, 0, pixelsPerEm)) return false;
    impl_->sizedFace = face;
    impl_->sizedPixels = pixelsPerEm;
  }
  FT_Property_Set(impl_->library, "bsdf", "spread", &spread);
  if (FT_Load_Glyph(f.ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
  // Cleared before the outline check, so a glyph without an outline succeeds with a 0 by 0 bitmap,
  // which callers must tell from a failure.
  out = {};
  FT_GlyphSlot slot = f.ft->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) return true;  // a space
  // Coverage first, then the distance field from it: overlapping contours, which the outline
  // method mishandles, come out right this way.
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) || FT_Render_Glyph(slot, FT_RENDER_MODE_SDF)) return false;
  // This bitmap belongs to the face's glyph slot and is overwritten by the next load, so the
  // pixels are copied out. Rows in the source are pitch bytes apart; in out they are packed at
  // exactly width.
  const FT_Bitmap& b = slot->bitmap;
  out.width = static_cast<int>(b.width);
  out.height = static_cast<int>(b.rows);
  out.left = slot->bitmap_left;
  out.top = slot->bitmap_top;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) out.pixels[y * out.width + x] = b.buffer[y * b.pitch + x];
  return true;
}

std::optional<std::string> CheckFonts(const std::filesystem::path& folder) {
  try {
    // Opening the whole set is the check; the fonts are released again at once.
    FontSet fonts(folder);
  } catch (const FontError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// ---- UTF-8 ----

char32_t DecodeUtf8(std::string_view s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  // The leading bits tell how many bytes follow: 0 to 3, or -1 for a byte that cannot start a
  // character.
  const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra == 0) return s[i++];
  // A sequence cut off by the end of the text counts as a bad byte, so s[i + k] below stays in
  // range.
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte. E0 A4 95 has extra = 2: the lead gives 0, A4 makes
  // 0x24, and 95 makes 0x915.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + k]);
    if ((t & 0xC0) != 0x80) {
      // Skips only the lead byte, since the byte that broke the sequence may itself start a
      // character.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// Picks the shortest form by range: U+00E9 is below 0x800 and becomes C3 A9.
void AppendUtf8(std::string& s, char32_t c) {
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (c >> 18));
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Each bad byte counts as one, as DecodeUtf8 yields one U+FFFD for it; it moves at least one byte,
// so the loop ends.
size_t CountCodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    DecodeUtf8(s, i);
    ++n;
  }
  return n;
}

// The main Devanagari block, then Devanagari Extended and Vedic Extensions.
bool IsDevanagari(char32_t c) {
  return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0x1CD0 && c <= 0x1CFF);
}

}  // namespace mw
