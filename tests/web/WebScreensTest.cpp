#include <gtest/gtest.h>

#include <cstdlib>

#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(MZURLHelperTest, PagesLieOnTheConfiguredHostAndStayOnLoopbackWithoutOne) {
  {
    ScopedEnv host("MZ_MOBILE_WEB_URL", nullptr);
    ScopedEnv app("MZ_APP_STORE_ID", nullptr);
    EXPECT_EQ(MZURLHelper::forgetPasswordURL(), "http://127.0.0.1:8084/v2/buyer/auth/changepassword?mzvfrom=xsm");
    EXPECT_EQ(MZURLHelper::retrivePasswordURL(), "http://127.0.0.1:8084/v2/account/retrieve");
    EXPECT_EQ(MZURLHelper::mzvAppStoreURL(), "itms-apps://itunes.apple.com/app/id0");
  }
  ScopedEnv host("MZ_MOBILE_WEB_URL", "https://m.shop.test/");
  ScopedEnv app("MZ_APP_STORE_ID", "123");
  EXPECT_EQ(MZURLHelper::retrivePasswordURL(), "https://m.shop.test/v2/account/retrieve");
  EXPECT_EQ(MZURLHelper::mzvAppStoreURL(), "itms-apps://itunes.apple.com/app/id123");
}

TEST(MZWebViewControllerTest, APageScreenIsMadeOnlyForAnAddress) {
  MZWebViewController::registerScreens();
  EXPECT_FALSE(MZWebViewController::webViewWithUrl(std::nullopt));
  EXPECT_FALSE(MZWebViewController::webViewWithUrl(std::string(), true, true));
  auto plain = MZWebViewController::webViewWithUrl(std::string("http://a/b"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->url(), "http://a/b");
  EXPECT_FALSE(plain->transition());
  EXPECT_FALSE(plain->openJSBridge());
  EXPECT_EQ(plain->storyboardName(), "MZWebViewController");
  auto bridged = MZWebViewController::webViewWithUrl(std::string("http://a/c"), true, true);
  EXPECT_TRUE(bridged->transition());
  EXPECT_TRUE(bridged->openJSBridge());
}

}  // namespace
