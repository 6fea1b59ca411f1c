#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "account/MZKeyChainController.h"
#include "finance/MZCashierQRViews.h"
#include "finance/MZCashierService.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/FreeTypeGlyphs.h"
#include "platform/ui/ScreenLookup.h"
#include "program/MZCommandInterpreter.h"
#include "program/MZProgram.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/shell/ShellCalls.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Of the white pixels between the sheet's top and its code (where the shop's name is written),
// the share that fills the box around them: a name drawn as solid boxes fills nearly all of it.
double whiteShareOfTheNameBox(const platform::Image& sheet) {
  const double s = sheet.scale();
  const int top = static_cast<int>(225 * s), bottom = static_cast<int>(365 * s);
  int minX = sheet.pixelWidth(), maxX = -1, minY = bottom, maxY = -1;
  auto white = [&](int x, int y) {
    const auto* p = sheet.pixelBytes(x, y);
    return p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255;
  };
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < sheet.pixelWidth(); ++x) {
      if (!white(x, y)) continue;
      minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return 0;
  long whites = 0;
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) whites += white(x, y) ? 1 : 0;
  }
  return static_cast<double>(whites) / static_cast<double>((maxX - minX + 1) * (maxY - minY + 1));
}

// A picture the application makes itself (the printable sheet saved to the album) draws its words
// in glyphs from the program's start, before any screen was written as a picture.
TEST(ProgramPictures, ASheetSavedBeforeAnyPngHasTheShopsNameInGlyphs) {
  ASSERT_TRUE(platform::FreeTypeGlyphs::installedFont()) << "no Chinese font is installed: scripts/setup installs one";
  mztest::ScriptedHttp http;
  shelltest::launchPings(*http);
  shelltest::noAdvertisement(*http);
  http->on("POST", "/gw/oauthentry/" + std::string(MZCashierService::kBottomNotice.path)).json({{"response", {{"is_show", 0}}}});
  ASSERT_TRUE(MZProgram::launch(accounttest::testConfig()));
  MZKeyChainController::putTeamWithName("林记茶铺", 7, 1);

  auto preview = std::make_shared<MZQrcodePrintPreviewViewController>();
  preview->setQrcodeUrl("http://127.0.0.1:9/pay/fixed");
  auto top = platform::screen::topViewController();
  ASSERT_TRUE(top && top->navigationController());
  top->navigationController()->pushViewController(preview, false);
  std::ostringstream out;
  MZCommandInterpreter interpreter{out};
  auto saved = interpreter.run("tap 保存到手机");
  ASSERT_TRUE(saved) << saved.error().message;
  mztest::settle();

  const auto& calls = platform::PhotoAlbum::shared()->calls();
  ASSERT_EQ(calls.size(), 1u);
  auto bytes = platform::readFile(calls.front().file);
  ASSERT_TRUE(bytes);
  auto sheet = platform::ImageCodec::decodePNG(*bytes, 2);
  ASSERT_TRUE(sheet);
  const double share = whiteShareOfTheNameBox(*sheet);
  EXPECT_GT(share, 0.02) << "the name is drawn";
  EXPECT_LT(share, 0.6) << "the name is drawn as boxes";
  platform::Canvas::setGlyphPainter(nullptr);
}

}  // namespace
