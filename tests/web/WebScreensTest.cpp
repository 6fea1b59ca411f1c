/*
 * Checks the page addresses built from the server configuration, first with its defaults and then
 * with set values, and that a page screen is made only for an address that is not empty.
 */
#include <gtest/gtest.h>

#include "service/MZServerConfig.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

TEST(MZURLHelperTest, PagesLieOnTheConfiguredHostAndStayOnLoopbackWithoutOne) {
  // These rely on the default configuration, so they must come before the call to set().
  EXPECT_EQ(MZURLHelper::forgetPasswordURL(), "http://127.0.0.1:8084/v2/buyer/auth/changepassword?mzvfrom=xsm");
  EXPECT_EQ(MZURLHelper::retrivePasswordURL(), "http://127.0.0.1:8085/v2/account/retrieve");
  EXPECT_EQ(MZURLHelper::mzvAppStoreURL(), "https://127.0.0.1:8091/app/id0");
  auto config = MZServerConfig::current();
  config.mobileWebBase = "https://m.shop.test/";
  config.mainWebBase = "https://m.shop.test";
  // The id follows the fixed text "id": "123" gives id123, where the default gave id0.
  config.appStoreId = "123";
  config.appStoreBase = "https://apps.store.test";
  MZServerConfig::set(config);
  EXPECT_EQ(MZURLHelper::retrivePasswordURL(), "https://m.shop.test/v2/account/retrieve");
  EXPECT_EQ(MZURLHelper::mzvAppStoreURL(), "https://apps.store.test/app/id123");
}

TEST(MZWebViewControllerTest, APageScreenIsMadeOnlyForAnAddress) {
  MZWebViewController::registerScreens();
  EXPECT_FALSE(MZWebViewController::webViewWithUrl(std::nullopt));
  // Empty text counts as no address, whatever the flags say.
  EXPECT_FALSE(MZWebViewController::webViewWithUrl(std::string(), true, true));
  auto plain = MZWebViewController::webViewWithUrl(std::string("http://a/b"));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->url(), "http://a/b");
  // Both flags are off unless passed.
  EXPECT_FALSE(plain->transition());
  EXPECT_FALSE(plain->openJSBridge());
  EXPECT_EQ(plain->storyboardName(), "MZWebViewController");
  auto bridged = MZWebViewController::webViewWithUrl(std::string("http://a/c"), true, true);
  EXPECT_TRUE(bridged->transition());
  EXPECT_TRUE(bridged->openJSBridge());
}
