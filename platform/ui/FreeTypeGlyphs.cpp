#include "platform/ui/FreeTypeGlyphs.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

namespace platform {
namespace {

constexpr const char* kDomain = "platform.glyphs";
// A bitmap is kept only for sizes a screen uses; past this a character is left to its box.
constexpr int kMaxPixelSize = 256;
// Coloured glyph pictures kept for drawing again.
constexpr std::size_t kMaxPictures = 4096;

}  // namespace

struct FreeTypeGlyphs::Face {
  FT_Library library = nullptr;
  // The Chinese font first, then the fonts that fill in what it lacks.
  std::vector<FT_Face> faces;
  ~Face() {
    for (auto face : faces) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

FreeTypeGlyphs::~FreeTypeGlyphs() = default;

std::vector<std::filesystem::path> FreeTypeGlyphs::fontCandidates() {
  return {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
          "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", "/usr/share/fonts/truetype/arphic/uming.ttc"};
}

std::vector<std::filesystem::path> FreeTypeGlyphs::fallbackCandidates() {
  return {"/usr/share/fonts/truetype/ancient-scripts/Symbola_hint.ttf", "/usr/share/fonts/truetype/ancient-scripts/Symbola.ttf"};
}

std::optional<std::filesystem::path> FreeTypeGlyphs::installedFont() {
  for (const auto& path : fontCandidates()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return std::nullopt;
}

Result<void> FreeTypeGlyphs::install() {
  const auto font = installedFont();
  if (!font) return Error(kDomain, 4, "no Chinese font installed");
  MZ_TRY(auto glyphs, open(*font));
  Canvas::setGlyphPainter(std::move(glyphs));
  return success();
}

Result<std::shared_ptr<FreeTypeGlyphs>> FreeTypeGlyphs::open(const std::filesystem::path& fontFile) {
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0) return Error(kDomain, 1, "the font library did not start");
  // A face that opens and maps Unicode joins the list; otherwise the error code says what failed.
  auto add = [&face](const std::filesystem::path& file) -> std::optional<int> {
    FT_Face opened = nullptr;
    if (FT_New_Face(face->library, file.c_str(), 0, &opened) != 0) return 2;
    if (FT_Select_Charmap(opened, FT_ENCODING_UNICODE) != 0) {
      FT_Done_Face(opened);
      return 3;
    }
    face->faces.push_back(opened);
    return std::nullopt;
  };
  if (const auto failed = add(fontFile)) {
    return Error(kDomain, *failed,
                 *failed == 2 ? "no font could be read from " + fontFile.string() : fontFile.string() + " has no Unicode character map");
  }
  // The first installed fallback draws the symbols and emoji the Chinese font lacks.
  for (const auto& fallback : fallbackCandidates()) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(fallback, ec) && !add(fallback)) break;
  }
  auto glyphs = std::shared_ptr<FreeTypeGlyphs>(new FreeTypeGlyphs());
  glyphs->face_ = std::move(face);
  return glyphs;
}

const FreeTypeGlyphs::Glyph* FreeTypeGlyphs::glyph(char32_t c, int pixelSize, bool bold) {
  if (pixelSize <= 0 || pixelSize > kMaxPixelSize) return nullptr;
  const auto key = std::make_tuple(c, pixelSize, bold);
  if (auto it = cache_.find(key); it != cache_.end()) return &it->second;
  Glyph out;
  FT_Face face = face_->faces.front();
  FT_UInt index = 0;
  for (auto candidate : face_->faces) {
    index = FT_Get_Char_Index(candidate, c);
    if (index != 0) {
      face = candidate;
      break;
    }
  }
  if (index != 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) == 0 &&
      FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
    if (bold) FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      out.inFont = true;
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      out.width = static_cast<int>(bitmap.width);
      out.height = static_cast<int>(bitmap.rows);
      out.left = face->glyph->bitmap_left;
      out.top = face->glyph->bitmap_top;
      out.advance = static_cast<double>(face->glyph->advance.x) / 64.0;
      // Kept with the glyph: the face's size is whichever size was loaded last.
      out.ascender = static_cast<double>(face->size->metrics.ascender) / 64.0;
      out.descender = static_cast<double>(face->size->metrics.descender) / 64.0;
      out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
      for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        std::copy(row, row + out.width, out.coverage.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
      }
    }
  }
  return &cache_.emplace(key, std::move(out)).first->second;
}

bool FreeTypeGlyphs::paintGlyph(Canvas& canvas, char32_t c, const Rect& box, const Font& font, Color color) {
  const double scale = canvas.target().scale();
  std::lock_guard lock(mutex_);
  const Glyph* g = glyph(c, static_cast<int>(std::lround(font.pointSize * scale)), font.bold);
  if (!g) return false;
  // A character the font draws as nothing is painted as nothing, never as the missing-glyph box.
  if (g->coverage.empty()) return g->inFont;
  const double ascender = g->ascender, descender = g->descender;
  // On the target's pixels: the pen starts where the glyph's advance is centred in the box, and
  // the baseline leaves the font's ascent and descent centred on the line.
  const Point shift = canvas.translation();
  const double boxX = (box.x() + shift.x) * scale, boxY = (box.y() + shift.y) * scale;
  // A glyph the font makes wider than the model's advance (the Chinese font's full-width curly
  // quotes, which the model measures as Latin punctuation) has its ink centred in the box instead,
  // so it never reaches into the next character's place.
  const double boxWidth = box.width() * scale;
  const double penX = g->advance > boxWidth + 1 ? std::round(boxX + (boxWidth - g->width) * 0.5) - g->left
                                                : std::round(boxX + (boxWidth - g->advance) * 0.5);
  const double baseline = std::round(boxY + (box.height() * scale - (ascender - descender)) * 0.5 + ascender);
  const int pixelSize = static_cast<int>(std::lround(font.pointSize * scale));
  const auto key = std::make_tuple(c, pixelSize, font.bold, color.red, color.green, color.blue, color.alpha);
  auto found = pictures_.find(key);
  if (found == pictures_.end()) {
    // A screen draws its texts in a few colours; a picture of many keeps the memory bounded.
    if (pictures_.size() >= kMaxPictures) pictures_.clear();
    Image picture(g->width, g->height, scale);
    for (int y = 0; y < g->height; ++y) {
      for (int x = 0; x < g->width; ++x) {
        const auto cover = g->coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(g->width) + static_cast<std::size_t>(x)];
        if (cover == 0) continue;
        picture.setPixel(x, y, Color::rgb(color.red, color.green, color.blue, color.alpha * cover / 255.0));
      }
    }
    found = pictures_.emplace(key, std::move(picture)).first;
  }
  const Image& picture = found->second;
  const Rect at((penX + g->left) / scale - shift.x, (baseline - g->top) / scale - shift.y, g->width / scale, g->height / scale);
  canvas.drawImage(picture, at);
  return true;
}

}  // namespace platform
