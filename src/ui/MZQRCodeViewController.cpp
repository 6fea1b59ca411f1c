#include "ui/MZQRCodeViewController.h"

#include <qrencode.h>

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/Screen.h"
#include "ui/MZColorManager.h"

using namespace platform;

namespace {

int pixelsFor(double points, double scale) { return static_cast<int>(std::ceil(points * scale - 1e-9)); }

Error qrError(std::int64_t code, std::string message) { return Error(MZQRCodeViewController::kErrorDomain, code, std::move(message)); }

// The sheet's artwork is a bundle picture; without it the sheet keeps a plain background so the
// code and the text still print.
const Color kSheetFallbackBackground = Color::rgb255(255, 80, 80);

}  // namespace

MZQRCodeViewController::MZQRCodeViewController() = default;

namespace {

std::shared_ptr<MZQRCodeViewController>& instanceSlot() {
  static std::shared_ptr<MZQRCodeViewController> instance = [] {
    registerResetHook([] { instanceSlot() = std::make_shared<MZQRCodeViewController>(); });
    return std::make_shared<MZQRCodeViewController>();
  }();
  return instance;
}

// Nearest-neighbour copy of a square picture into the square (0, 0, side, side) points of
// `target`, sampled at pixel centres exactly as the canvas samples; fully transparent source
// pixels leave the target as it is. The QR images are only opaque modules and transparent edges,
// so this equals drawing them with the canvas, at a fraction of its cost.
void copyNearest(const Image& source, Image& target, double side) {
  const double scale = target.scale();
  const int px = std::min(target.pixelWidth(), pixelsFor(side, scale));
  const int sw = source.pixelWidth();
  const int sh = source.pixelHeight();
  std::vector<int> sxs(static_cast<std::size_t>(px), -1), sys(static_cast<std::size_t>(px), -1);
  for (int i = 0; i < px; ++i) {
    const double centre = (i + 0.5) / scale;
    if (centre >= side) continue;
    sxs[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(centre / side * sw), 0, sw - 1);
    sys[static_cast<std::size_t>(i)] = std::clamp(static_cast<int>(centre / side * sh), 0, sh - 1);
  }
  for (int y = 0; y < px && y < target.pixelHeight(); ++y) {
    const int sy = sys[static_cast<std::size_t>(y)];
    if (sy < 0) continue;
    for (int x = 0; x < px; ++x) {
      const int sx = sxs[static_cast<std::size_t>(x)];
      if (sx < 0) continue;
      const std::uint8_t* p = source.pixelBytes(sx, sy);
      if (p[3] == 0) continue;
      std::memcpy(target.pixelBytes(x, y), p, 4);
    }
  }
}

// The sheet's artwork, decoded once per resource folder (null when the bundle has none), and
// whether every one of its pixels is opaque.
struct SheetArtwork {
  std::shared_ptr<const Image> image;
  bool opaque = false;
};

SheetArtwork sheetArtwork() {
  static std::mutex mutex;
  static std::filesystem::path folder;
  static std::optional<SheetArtwork> cached;
  const auto where = Bundle::resourcePath("images");
  std::lock_guard lock(mutex);
  if (!cached || folder != where) {
    SheetArtwork artwork;
    auto decoded = ImageCodec::named(MZQRCodeViewController::kSheetArtwork);
    if (decoded.ok() && *decoded && !(*decoded)->isEmpty()) {
      artwork.image = *decoded;
      const auto& bytes = artwork.image->pixels();
      artwork.opaque = true;
      for (std::size_t i = 3; i < bytes.size() && artwork.opaque; i += 4) artwork.opaque = bytes[i] == 255;
    }
    cached = artwork;
    folder = where;
  }
  return *cached;
}

// Pictures larger than the image codecs accept are refused before any pixel memory is taken.
bool drawable(double widthPoints, double heightPoints, double scale) {
  return widthPoints > 0 && heightPoints > 0 && pixelsFor(widthPoints, scale) <= 8192 && pixelsFor(heightPoints, scale) <= 8192;
}

}  // namespace

std::shared_ptr<MZQRCodeViewController> MZQRCodeViewController::shareInstance() { return instanceSlot(); }


bool MZQRCodeViewController::p_contain(std::string_view text, std::string_view character) {
  return !character.empty() && text.find(character) != std::string_view::npos;
}

Result<Image> MZQRCodeViewController::qrModules(std::string_view text) {
  if (text.empty()) return qrError(1, "nothing to encode");
  errno = 0;
  QRcode* code = QRcode_encodeData(static_cast<int>(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                                   QR_ECLEVEL_M);
  if (!code) {
    return errno == ERANGE ? qrError(2, "text too long for a QR code") : qrError(3, "QR encoding failed");
  }
  const int n = code->width;
  const int side = n + 2 * kQuietZoneModules;
  Image modules(side, side, 1, Color::whiteColor());
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      if (code->data[y * n + x] & 1) modules.setPixel(x + kQuietZoneModules, y + kQuietZoneModules, Color::black());
    }
  }
  QRcode_free(code);
  return modules;
}

Result<Image> MZQRCodeViewController::p_covertCIImage2UIImage(const Image& modules, double width) {
  if (!drawable(width, width, 1)) return qrError(4, "QR width out of range");
  const int px = pixelsFor(width, 1);
  Image out(px, px, 1, Color::clear());
  // Nearest neighbour, sampled at pixel centres as the canvas does, so modules stay hard-edged
  // squares; done row by row because this is the hot path of every QR image.
  const int m = modules.pixelWidth();
  std::vector<int> source(static_cast<std::size_t>(px), -1);
  for (int x = 0; x < px; ++x) {
    const double centre = x + 0.5;
    if (centre < width) source[static_cast<std::size_t>(x)] = std::min(m - 1, static_cast<int>(centre / width * m));
  }
  for (int y = 0; y < px; ++y) {
    const int sy = source[static_cast<std::size_t>(y)];
    if (sy < 0) continue;
    std::uint8_t* row = out.pixelBytes(0, y);
    for (int x = 0; x < px; ++x) {
      const int sx = source[static_cast<std::size_t>(x)];
      if (sx >= 0) std::memcpy(row + 4 * x, modules.pixelBytes(sx, sy), 4);
    }
  }
  return out;
}

Result<Image> MZQRCodeViewController::p_drawQRCodeWithString(std::string_view text, double width) {
  auto modules = qrModules(text);
  if (!modules.ok()) return modules;
  return p_covertCIImage2UIImage(*modules, width);
}

Image MZQRCodeViewController::p_drawImage(const Image& logo, const Image& qr, double width, double logoWidth) {
  const double scale = Screen::main().scale();
  const int px = pixelsFor(width, scale);
  Image out(px, px, scale, Color::whiteColor());
  copyNearest(qr, out, width);
  Canvas canvas(out);
  const double o = (width - logoWidth) / 2;
  canvas.strokeRoundedRect(Rect(o, o, logoWidth, logoWidth), 3, 2, Color::whiteColor());
  canvas.save();
  const Rect inner(o + 0.5, o + 0.5, logoWidth - 1, logoWidth - 1);
  canvas.clip(inner, 2);
  canvas.drawImage(logo, inner);
  canvas.restore();
  return out;
}

Image MZQRCodeViewController::p_drawQRCodePrintWithQRCodeImage(const Image* qr, const std::string& info, double width) {
  const double scale = Screen::main().scale();
  const double height = width * kSheetHeight / kSheetWidth;
  const int pw = pixelsFor(width, scale), ph = pixelsFor(height, scale);
  const auto artwork = sheetArtwork();
  // The artwork is tiled from the top left; the tiles end where the last one does.
  Size tile, tiled;
  if (artwork.image) {
    tile = artwork.image->size();
    for (double y = 0; y < height; y += tile.height) tiled.height = y + tile.height;
    for (double x = 0; x < width; x += tile.width) tiled.width = x + tile.width;
  }
  // Opaque tiles over the centre of every pixel leave nothing of a white ground to show.
  const bool covered =
      artwork.opaque && (pw - 0.5) / scale < tiled.width && (ph - 0.5) / scale < tiled.height;
  Image out(pw, ph, scale, covered ? Color::clear() : Color::whiteColor());
  Canvas canvas(out);
  if (artwork.image) {
    for (double y = 0; y < height; y += tile.height) {
      for (double x = 0; x < width; x += tile.width) canvas.drawImage(*artwork.image, Rect(x, y, tile.width, tile.height));
    }
  } else {
    logWarning(std::string("QR sheet: no artwork ") + kSheetArtwork + ", plain background");
    canvas.fill(kSheetFallbackBackground);
  }
  if (qr) canvas.drawImage(*qr, Rect(210, 365, 330, 330));
  const Font font = Font::system(p_contain(info, "\xC2\xA5") ? 50 : 45);
  const Size s = FontMetrics::boundingSize(info, font, Size{width, 0});
  canvas.drawText(info, Rect(0, (140 - s.height) / 2 + 225, width, s.height), font, Color::whiteColor(),
                  TextAlignment::Center);
  return out;
}

void MZQRCodeViewController::createQRCodeImageWithQRCodeImageUrl(const std::string& text, bool hasLogoCenter,
                                                                 ImageBlock imageBlock) {
  createQRCodeImageWithQRCodeImageUrl(text, hasLogoCenter, 150, 30, std::move(imageBlock));
}

void MZQRCodeViewController::createQRCodeImageWithQRCodeImageUrl(const std::string& text, bool hasLogoCenter,
                                                                 double width, double shopLogoWidth,
                                                                 ImageBlock imageBlock) {
  auto hand = [&imageBlock](std::shared_ptr<Image> image) {
    if (imageBlock) imageBlock(std::move(image));
  };
  auto plain = p_drawQRCodeWithString(text, width);
  if (!plain.ok()) {
    logWarning("QR code: " + plain.error().message);
    hand(nullptr);
    return;
  }
  auto qr = std::make_shared<Image>(std::move(*plain));
  if (!hasLogoCenter || !(shopLogoWidth > 0) || !(shopLogoWidth < width) ||
      !drawable(width, width, Screen::main().scale())) {
    hand(qr);
    return;
  }
  // The session's stored "team_logo"; without one no logo is drawn.
  const auto url = MZKeyChainController::sharedInstance()->fetchTeamLogo();
  if (!url || url->empty()) {
    hand(qr);
    return;
  }
  // Each call keeps its own block, so overlapping calls on the one image view each get theirs.
  shopLogoImageView_->setImageWithURL(
      *url, MZColorManager::imageForDefaultAvatar(),
      [qr, width, shopLogoWidth, block = std::move(imageBlock)](const Result<std::shared_ptr<Image>>& logo) {
        std::shared_ptr<Image> out = qr;
        if (logo.ok() && *logo && !(*logo)->isEmpty()) {
          out = std::make_shared<Image>(p_drawImage(**logo, *qr, width, shopLogoWidth));
        }
        if (block) block(out);
      });
}

void MZQRCodeViewController::createQRCodePrintWithQRCodeImageUrl(const std::string& text, bool hasLogoCenter,
                                                                 const std::string& info, double width,
                                                                 ImageBlock imageBlock) {
  if (!drawable(width, width * kSheetHeight / kSheetWidth, Screen::main().scale())) {
    logWarning("QR sheet: width out of range");
    if (imageBlock) imageBlock(nullptr);
    return;
  }
  createQRCodeImageWithQRCodeImageUrl(
      text, hasLogoCenter, width / 2, width / 10,
      [info, width, block = std::move(imageBlock)](std::shared_ptr<Image> qr) {
        if (!qr) {
          // Without a code there is nothing worth printing.
          if (block) block(nullptr);
          return;
        }
        auto sheet = std::make_shared<Image>(p_drawQRCodePrintWithQRCodeImage(qr.get(), info, width));
        if (block) block(sheet);
      });
}
