#pragma once
// The faces text is drawn with: Noto Sans for Latin text and Noto Sans Devanagari for Hindi,
// each regular and bold. Shaping is HarfBuzz's, glyph outlines FreeType's; neither header is
// seen outside this folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mw {

// A font file that cannot be read. The message is one line that says what to install.
class FontError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class FontStyle : uint8_t { Regular, Bold, Italic };
enum class Script : uint8_t { Latin, Devanagari };

// One glyph of a shaped run, in ems of the face (multiply by the font size).
struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;  // byte offset of the first character it stands for, in the whole text
  float advance = 0, offsetX = 0, offsetY = 0;
};

struct FaceMetrics {
  float ascender = 0, descender = 0, lineGap = 0;  // ems; descender is negative
  float lineHeight() const { return ascender - descender + lineGap; }
};

// A glyph's signed distance field: 128 on the outline, higher inside.
struct SdfBitmap {
  int width = 0, height = 0;
  int left = 0, top = 0;  // pixel offset of the bitmap's top-left from the pen, y up
  std::vector<uint8_t> pixels;
};

class FontSet {
 public:
  // Where Debian's fonts-noto-core puts its files.
  static std::filesystem::path DefaultFolder();
  // Opens every face; throws FontError naming the first missing font and its package.
  explicit FontSet(const std::filesystem::path& folder = DefaultFolder());
  ~FontSet();
  FontSet(const FontSet&) = delete;

  static constexpr int kFaces = 5;
  int FaceFor(Script script, FontStyle style) const;
  FaceMetrics Metrics(int face) const;
  bool HasGlyph(int face, char32_t c) const;
  uint32_t NominalGlyph(int face, char32_t c) const;  // 0 when missing

  // Shapes text[start, start + length) with the rest of `text` as context.
  void Shape(int face, Script script, std::string_view text, size_t start, size_t length,
             std::vector<ShapedGlyph>& out) const;
  // The same glyphs without shaping: each character's nominal glyph and advance, in order.
  void MapUnshaped(int face, std::string_view text, size_t start, size_t length, std::vector<ShapedGlyph>& out) const;

  // Renders a glyph's distance field at `pixelsPerEm`, reaching `spread` pixels either side.
  bool RenderSdf(int face, uint32_t glyph, int pixelsPerEm, int spread, SdfBitmap& out) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Checks that every face can be opened; the error line when one cannot.
std::optional<std::string> CheckFonts(const std::filesystem::path& folder = FontSet::DefaultFolder());

// UTF-8 helpers shared by the text code.
char32_t DecodeUtf8(std::string_view s, size_t& i);  // advances i; U+FFFD for a bad byte
size_t CountCodePoints(std::string_view s);
bool IsDevanagari(char32_t c);

}  // namespace mw
