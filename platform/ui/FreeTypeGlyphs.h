#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/graphics/Canvas.h"

namespace platform {

// Real glyphs from a font file (FreeType) for the pictures a person looks at: each character is
// drawn in the box the font-metrics model gave it, centred across its advance and on the line's
// middle, so the layout and every frame stay exactly as the model lays them out.
class FreeTypeGlyphs : public GlyphPainter {
 public:
  // The Chinese fonts Debian ships, in the order they are preferred.
  static std::vector<std::filesystem::path> fontCandidates();
  // The first candidate that is installed; nullopt when none is.
  static std::optional<std::filesystem::path> installedFont();
  // Fonts for what the Chinese font lacks (symbols, emoji, drawn in one colour); `open` adds the
  // first one installed.
  static std::vector<std::filesystem::path> fallbackCandidates();
  static Result<std::shared_ptr<FreeTypeGlyphs>> open(const std::filesystem::path& fontFile);
  // Opens the installed Chinese font and paints with it every text drawn from then on: the screens'
  // pictures and those the application makes (a sheet saved to the album). Without one, texts stay
  // the model's boxes and the error says why.
  static Result<void> install();

  ~FreeTypeGlyphs() override;
  bool paintGlyph(Canvas& canvas, char32_t c, const Rect& box, const Font& font, Color color) override;

  // The character's coverage (0-255 a pixel, rows top to bottom) at `pixelSize`, with where its
  // bitmap lies from the pen on the baseline; an empty bitmap when the font has no such glyph.
  struct Glyph {
    int width = 0, height = 0;
    int left = 0, top = 0;  // from the pen: right, and up from the baseline
    double advance = 0;     // pixels
    // The font's ascent and descent (negative) at this size, in pixels.
    double ascender = 0, descender = 0;
    std::vector<std::uint8_t> coverage;
    // The font has the character; a blank (an ideographic space) has it and leaves no ink.
    bool inFont = false;
  };
  const Glyph* glyph(char32_t c, int pixelSize, bool bold);

 private:
  FreeTypeGlyphs() = default;
  struct Face;
  std::unique_ptr<Face> face_;
  std::mutex mutex_;
  std::map<std::tuple<char32_t, int, bool>, Glyph> cache_;
  // Glyphs as pictures in the colours drawn, for drawing them again as they are.
  std::map<std::tuple<char32_t, int, bool, double, double, double, double>, Image> pictures_;
};

}  // namespace platform
