/*
 * Gives the share tests a common fixture that registers the three kits, scripts network replies
 * and records toasts and final share results. A test sets up its pictures, starts a share, and
 * then reads the recorded results and toasts.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/ImageCodec.h"
#include "platform/kits/ShareKits.h"
#include "platform/ui/ViewController.h"
#include "service/MZServiceEnvironment.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "web/share/PLShareSDK.h"

namespace sharetest {

inline constexpr const char* kWechatId = "wx3a8f0e2d7c1b5e49";
inline constexpr const char* kQQId = "3867205913";
inline constexpr const char* kWeiboKey = "6475390182";
inline constexpr const char* kShortPath = "/gw/oauthentry/mzv.utility.url/1.0.0/toShort";
inline constexpr const char* kPictureHost = "http://127.0.0.1:9";

// Keeps every answer in order of arrival as a (result, type) pair, so a duplicate or misplaced
// answer shows up in a plain comparison.
struct ResultRecorder : PLShareDelegate {
  std::vector<std::pair<std::int64_t, std::int64_t>> results;
  void shareResponse(std::int64_t result, std::int64_t type) override { results.emplace_back(result, type); }
};

// A small JPEG of one colour: a real picture well under the thumbnail limit.
inline std::string smallJpeg(platform::Color colour = platform::Color::redColor()) {
  return *platform::ImageCodec::encodeJPEG(platform::Image(8, 8, 1, colour), 0.9);
}

// The gateway and picture host on the scripted transport, the kits registered as at start-up,
// toasts and final results recorded, and a key window.
class ShareTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    MZServiceEnvironment::setToast([this](const std::string& text) { toasts.push_back(text); });
    PLShareSDK::connectQQWithAppId(kQQId);
    PLShareSDK::connectWechatWithAppId(kWechatId);
    PLShareSDK::connectWeiboWithAppId(kWeiboKey);
    // The fixture holds its own pointer to the recorder, so the recorder lives through the test
    // however the SDK keeps its delegate.
    PLShareSDK::setResponseDelegate(results);
    window = mztest::ui::showInWindow(screen);
  }

  std::shared_ptr<platform::ShareKits> kits() const { return platform::ShareKits::shared(); }
  // Scripts the reply for a path without the host; pictureUrl adds the host to the same path to
  // form the address to share. The reply must be in place before the picture is requested.
  void picture(const std::string& path, const std::string& bytes) {
    http->on("GET", path).reply(200, "image/jpeg", bytes);
  }
  std::string pictureUrl(const std::string& path) const { return std::string(kPictureHost) + path; }

  std::vector<std::string> toasts;
  // The recorder and the screen are created with the fixture, so both exist before SetUp hands
  // them on.
  std::shared_ptr<ResultRecorder> results = std::make_shared<ResultRecorder>();
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  std::shared_ptr<platform::Window> window;
};

}  // namespace sharetest
