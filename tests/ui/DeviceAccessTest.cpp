#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZDeviceAccess.h"

namespace {

using platform::MediaAuthorization;

// Only a refusal stops the caller, and the person is told where to allow the source; a source not
// yet asked or restricted is left to the picker or the scanner.
TEST(DeviceAccess, OnlyARefusalStopsAndTellsWhereToAllow) {
  struct Case {
    const char* name;
    MediaAuthorization status;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"authorized", MediaAuthorization::Authorized, true},
      {"not determined", MediaAuthorization::NotDetermined, true},
      {"restricted", MediaAuthorization::Restricted, true},
      {"denied", MediaAuthorization::Denied, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AlbumSource::shared()->setAuthorization(c.status);
    platform::CameraSource::shared()->setAuthorization(c.status);
    for (const bool photo : {true, false}) {
      SCOPED_TRACE(photo ? "photo library" : "camera");
      EXPECT_EQ(photo ? MZDeviceAccess::checkPhotoPermission() : MZDeviceAccess::checkCameraPermission(), c.allowed);
      const auto alert = mztest::ui::visibleAlert();
      ASSERT_EQ(alert.has_value(), !c.allowed);
      if (!alert) continue;
      EXPECT_EQ(alert->title, "");
      EXPECT_EQ(alert->message, photo ? "请在iPhone的“设置-隐私-照片”选项中，允许佩萝商家版访问你的手机相册。"
                                      : "请在iPhone的“设置-隐私-相机”选项中，允许佩萝商家版访问你的相机。");
      EXPECT_EQ(alert->buttons, std::vector<std::string>{"好的"});
      ASSERT_TRUE(mztest::ui::pressAlertButton("好的"));
    }
  }
}

}  // namespace
