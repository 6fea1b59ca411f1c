#include <gtest/gtest.h>

#include "tests/support/SessionSupport.h"

#include <filesystem>
#include <fstream>

#include "app/MZAppStartup.h"
#include "finance/MZCashierViewController.h"
#include "goods/MZCreateProductSuccessController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/lists/MZProductDataManager.h"
#include "goods/lists/screens/MZProductCell.h"
#include "goods/lists/screens/MZProductListViewController.h"
#include "goods/lists/screens/MZProductTableController.h"
#include "goods/lists/screens/MZProductWebController.h"
#include "goods/lists/screens/OmbrMenuAddition.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"
#include "ui/MZProgressHUD.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"
#include "web/share/MZShareController.h"
#include "web/share/PLShareSDKInterface.h"

// The roads into screens that one folder opens for another, taken from where the merchant takes
// them, in the application as start-up wires it.
namespace {

using nlohmann::json;
namespace ui = mztest::ui;

json readJson(const std::filesystem::path& relative) {
  std::ifstream in(std::filesystem::path(MZ_TEST_DATA_DIR) / ".." / relative);
  return json::parse(in);
}

// One goods item of the lists, number `id`, with its page on the scripted transport.
json listItem(int id) {
  auto item = readJson("goods/lists/fixtures/goods-page.json")["response"]["items"][0];
  item["num_iid"] = id;
  item["detail_url"] = "https://shop.example/d/" + std::to_string(id);
  return item;
}

class AppRoads : public accounttest::AccountTest {
 public:  // the tables of cases below open screens through these
  using AccountTest::http;

  void SetUp() override {
    AccountTest::SetUp();
    // Start-up tells the statistics server the application is active.
    http->on("POST", "/app/active").json(json::object());
    auto booted = MZAppStartup::configure(accounttest::testConfig());
    ASSERT_TRUE(booted) << booted.error();
    signIn();
    mztest::storeLevel(1);
  }

  static std::string gw(const std::string& method) { return "/gw/oauthentry/" + method; }
  std::size_t asked(const std::string& path) const { return requestsTo(path).size(); }

  // The goods management screen on a navigation stack, its on-sale list holding item 1.
  void openGoodsLists() {
    if (!listsScripted_) {
      http->on("POST", gw("mzv.itemcategories.tags/1.0.0/getpage"))
          .json({{"response", {{"total_results", 0}, {"tags", json::array()}}}});
      http->on("POST", gw("mzv.items.onsale/1.0.0/get"))
          .json({{"response", {{"total_results", 1}, {"items", json::array({listItem(1)})}}}});
      listsScripted_ = true;
    }
    lists = MZProductListViewController::make();
    navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
    window = ui::showInWindow(navigation);
    navigation->pushViewController(lists, false);
    mztest::settle();
  }
  std::shared_ptr<MZProductCell> row(long index) const {
    auto table = lists->productTableArray()[0]->tableView();
    return std::dynamic_pointer_cast<MZProductCell>(table->cellForRow(platform::IndexPath::forRow(index, 0)));
  }
  // A row's button opens its menu; the button of the item titled `title` is tapped.
  bool chooseFromRowMenu(long index, const std::string& title) {
    if (!ui::tap(*row(index)->actionBT())) return false;
    ui::advance(OmbrMenuViewAddition::kAnimation);
    auto menu = OmbrMenuAddition::sharedMenu().menuView();
    if (!menu) return false;
    const auto& items = menu->menuItems();
    const auto buttons = platform::findViews<platform::Button>(menu->contentView());
    for (std::size_t i = 0; i < items.size() && i < buttons.size(); ++i) {
      if (items[i].title == title) return ui::tap(*buttons[i]);
    }
    return false;
  }
  // The preview page of item 1, opened by tapping its row.
  std::shared_ptr<MZProductWebController> openPreview() {
    if (!pageScripted_) {
      http->on("GET", "/d/1").reply(200, "text/html", "<html><head><title>mug</title></head></html>");
      pageScripted_ = true;
    }
    openGoodsLists();
    EXPECT_TRUE(ui::selectRow(*lists->productTableArray()[0]->tableView(), platform::IndexPath::forRow(0, 0)));
    mztest::settle();
    return std::dynamic_pointer_cast<MZProductWebController>(navigation->topViewController());
  }

  // The edit form presented over the navigation: its first screen.
  std::shared_ptr<MZEditProductViewController> presentedForm() const {
    auto form = std::dynamic_pointer_cast<platform::NavigationController>(navigation->presentedViewController());
    return form ? std::dynamic_pointer_cast<MZEditProductViewController>(form->viewControllers().front()) : nullptr;
  }
  // What an edit form asks when it opens: the categories and the item to edit.
  void scriptEditForm() {
    http->on("POST", gw("mzv.itemcategories/1.0.0/get")).once().json(readJson("goods/fixtures/categories.json"));
    http->on("POST", gw("mzv.item/1.0.0/get")).once().json(readJson("goods/fixtures/item-full.json"));
  }

  std::shared_ptr<MZProductListViewController> lists;
  std::shared_ptr<platform::NavigationController> navigation;
  std::shared_ptr<platform::Window> window;

 private:
  bool listsScripted_ = false;
  bool pageScripted_ = false;
};

TEST_F(AppRoads, EditOnAGoodsRowOrOnThePreviewOpensTheFormOnThatItem) {
  struct Case {
    const char* name;
    std::function<void(AppRoads&)> open;
  };
  const std::vector<Case> cases = {
      {"row menu", [](AppRoads& t) {
         t.openGoodsLists();
         ASSERT_TRUE(t.chooseFromRowMenu(0, "编辑"));
       }},
      {"preview page", [](AppRoads& t) {
         auto page = t.openPreview();
         ASSERT_TRUE(page);
         ASSERT_TRUE(ui::tap(*page->toolButton("编辑")));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scriptEditForm();
    c.open(*this);
    mztest::settle();
    auto form = presentedForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->goodViewType, 1);
    EXPECT_EQ(form->goodId, "1");
    EXPECT_EQ(form->title(), "编辑商品");
    const auto loads = requestsTo(gw("mzv.item/1.0.0/get"));
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads.front().parameters().at("num_iid"), "1");
    ASSERT_TRUE(form->product);  // the loaded item fills the form
    EXPECT_TRUE(form->product->title);
    navigation->dismissViewController(false);
    mztest::settle();
    EXPECT_EQ(requestsTo(gw("mzv.item/1.0.0/get")).size(), 1u) << "a form closed unsaved: nothing is read again";
    http->forgetRequests();
  }
}

// The update's reply: the full item 1 as the server saved it, with `changes` over it.
json savedItem(const json& changes) {
  auto reply = readJson("goods/fixtures/item-full.json");
  auto& item = reply["response"]["item"];
  item["num_iid"] = 1;
  item["detail_url"] = "https://shop.example/d/1";
  item["item_imgs"] = json::array({{{"url", "https://img.example/1.jpg"}}});
  item["pic_url"] = "https://img.example/1.jpg";
  item["pic_thumb_url"] = "https://img.example/1_t.jpg";
  for (const auto& [key, value] : changes.items()) item[key] = value;
  return reply;
}

TEST_F(AppRoads, AnEditSavedFromThePreviewShowsTheSavedItemOnThePageAndInTheList) {
  scriptEditForm();
  auto page = openPreview();
  ASSERT_TRUE(page);
  ASSERT_TRUE(ui::tap(*page->toolButton("编辑")));
  mztest::settle();
  auto form = presentedForm();
  ASSERT_TRUE(form && form->product);
  EXPECT_FALSE(page->needRefresh());

  http->on("POST", gw("mzv.item/1.0.0/update")).json(savedItem({{"title", "亚麻衬衫"}}));
  const auto pageLoads = asked("/d/1");
  const auto listPages = asked(gw("mzv.items.onsale/1.0.0/get"));
  ASSERT_TRUE(ui::tap(*form->saveButton));
  mztest::settle();
  ui::advance(platform::ViewController::kTransitionDuration);
  mztest::settle();
  EXPECT_FALSE(navigation->presentedViewController());
  EXPECT_EQ(asked(gw("mzv.item/1.0.0/update")), 1u);
  // Coming back, the page loads itself again; the item is the one the save answered.
  EXPECT_TRUE(page->needRefresh());
  EXPECT_EQ(asked("/d/1"), pageLoads + 1);
  EXPECT_EQ(asked(gw("mzv.item/1.0.0/get")), 1u) << "only the form's load";
  ASSERT_TRUE(page->productModel());
  EXPECT_EQ(page->productModel()->title, "亚麻衬衫");

  ASSERT_TRUE(ui::tapBack(*navigation));
  mztest::settle();
  EXPECT_EQ(row(0)->titleLB()->text(), "亚麻衬衫");
  EXPECT_EQ(asked(gw("mzv.items.onsale/1.0.0/get")), listPages) << "the list asks nothing again";
}

TEST_F(AppRoads, AnEditSavedFromARowShowsTheSavedItemInItsListOrTakesItOut) {
  struct Case {
    const char* name;
    json changes;
    std::vector<std::string> onSaleTitles;
    std::size_t listAsks;  // the on-sale pages asked once the form is gone
  };
  const std::vector<Case> cases = {
      {"renamed", {{"title", "亚麻衬衫"}, {"price", "29.90"}}, {"亚麻衬衫"}, 0},
      {"sold out", {{"num", 0}, {"skus", json::array()}}, {}, 0},
      {"delisted", {{"is_listing", 0}}, {}, 0},
      // A reply that makes no list row: the list reads its first page again, as the server has it.
      {"reply without a row", {{"title", "亚麻衬衫"}, {"pic_url", nullptr}}, {"棉麻衬衫"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scriptEditForm();
    openGoodsLists();
    ASSERT_TRUE(chooseFromRowMenu(0, "编辑"));
    mztest::settle();
    auto form = presentedForm();
    ASSERT_TRUE(form && form->product);
    http->on("POST", gw("mzv.item/1.0.0/update")).once().json(savedItem(c.changes));
    const auto listPages = asked(gw("mzv.items.onsale/1.0.0/get"));
    ASSERT_TRUE(ui::tap(*form->saveButton));
    mztest::settle();
    ui::advance(platform::ViewController::kTransitionDuration);
    mztest::settle();
    ASSERT_FALSE(navigation->presentedViewController());

    auto onSale = lists->productTableArray()[0];
    std::vector<std::string> titles;
    for (const auto& item : onSale->items()) titles.push_back(item.title);
    EXPECT_EQ(titles, c.onSaleTitles);
    EXPECT_EQ(asked(gw("mzv.items.onsale/1.0.0/get")), listPages + c.listAsks);
    // The cached first page follows the list.
    std::vector<std::string> cached;
    MZProductDataManager::sharedInstance().loadOnSaleFromCacheWithBlock(
        {[&](platform::Result<std::vector<MZProductModel>> got) {
           if (got) for (const auto& item : got.value()) cached.push_back(item.title);
         },
         "read on-sale cache"});
    mztest::settle();
    EXPECT_EQ(cached, c.onSaleTitles);
    if (!c.onSaleTitles.empty()) {
      EXPECT_EQ(row(0)->titleLB()->text(), c.onSaleTitles.front());
    }
    http->forgetRequests();
  }
}

TEST_F(AppRoads, TheWebPagesCashierCallOpensTheCashier) {
  http->on("GET", "/v2/p").reply(200, "text/html", "<html><head><title>P</title></head></html>");
  // The cashier asks for its code, offer and notice as it opens.
  http->on("POST", "/gw/oauthentry/mzv.pay.qrcode/1.0.0/createqrcode").json({{"response", {{"qr_url", "https://m.example/pay"}}}});
  http->on("POST", "/gw/oauthentry/xsm.cashier.scanreduce/1.0.0/get").fail(-1009, "offline");
  http->on("POST", "/gw/oauthentry/xsm.activity.cashier/1.0.0/get").fail(-1009, "offline");
  navigation = platform::NavigationController::make(std::make_shared<platform::ViewController>());
  window = ui::showInWindow(navigation);
  auto page = MZWebViewController::webViewWithUrl("https://m.example/v2/p", MZWebViewController::kPushed, true);
  ASSERT_TRUE(page);
  navigation->pushViewController(page, false);
  ASSERT_TRUE(mztest::runUntil([&] { return page->webview() && !page->webview()->isLoading(); }));

  page->webview()->receiveNavigation("pelorajs://gotoNative?page=cashier_manage", platform::WebViewNavigationType::Other);
  mztest::settle();
  ui::advance(platform::ViewController::kTransitionDuration);
  EXPECT_TRUE(std::dynamic_pointer_cast<MZCashierViewController>(navigation->topViewController()));
}

// The Moments guide asks the screen that started the share for help, the link card, another way
// and the loading overlay; each goods screen that shares answers.
class MomentsGuideFromGoodsScreens : public AppRoads {
 protected:
  // Notes whether the loading overlay covered the screen while pictures were saved.
  struct WatchedAlbum : platform::PhotoAlbum {
    std::shared_ptr<platform::View> screen;
    int saves = 0;
    int savesUnderOverlay = 0;
    void saveImage(const platform::Image& image, Completion completion) override {
      auto hud = MZProgressHUD::shared();
      ++saves;
      if (hud->isVisible() && screen && hud->isDescendantOf(*screen)) ++savesUnderOverlay;
      PhotoAlbum::saveImage(image, std::move(completion));
    }
  };

  void SetUp() override {
    AppRoads::SetUp();
    platform::AlbumSource::shared()->setAuthorization(platform::MediaAuthorization::Authorized);
    platform::PhotoAlbum::setShared(album);
  }
  // Every share asks for a short link (none: the long one is shared) and fetches the pictures.
  void scriptShare() {
    if (shareScripted_) return;
    shareScripted_ = true;
    http->on("GET", "/v2/feature/pg02code").reply(200, "text/html", "<html><head><title>help</title></head></html>");
    http->on("POST", gw("mzv.utility.url/1.0.0/toShort")).fail(-1004);
    for (const char* picture : {"/301.jpg", "/301_t.jpg", "/301b.jpg"})
      http->on("GET", picture).reply(200, "image/jpeg", *platform::ImageCodec::encodeJPEG(platform::Image(4, 4), 0.9));
  }

  template <class Panel>
  static std::shared_ptr<Panel> panel() {
    auto window = platform::Application::shared().keyWindow();
    return window ? ui::findFirst<Panel>(window) : nullptr;
  }
  template <class Panel>
  static void tapPanel(long tag) {
    auto shown = panel<Panel>();
    ASSERT_TRUE(shown) << "no panel";
    ASSERT_TRUE(ui::tap(*shown->buttonWithTag(tag)));
    mztest::settle();
    ui::advance(SharePanelView::kAnimationSeconds);
    mztest::settle();
  }
  // The share sheet's "朋友圈", as the grid shows it.
  static bool tapMomentsInGrid() {
    mztest::settle();
    const bool tapped = ui::tapButton("朋友圈");
    mztest::settle();
    return tapped;
  }

  // Each goods screen that shares, opened from its real entry, and how it starts a Moments share.
  struct Screen {
    const char* name;
    std::function<std::shared_ptr<platform::ViewController>(MomentsGuideFromGoodsScreens&)> open;
    std::function<bool(MomentsGuideFromGoodsScreens&, platform::ViewController&)> share;
  };
  static std::vector<Screen> screens() {
    return {
        {"goods lists",
         [](MomentsGuideFromGoodsScreens& t) -> std::shared_ptr<platform::ViewController> {
           t.openGoodsLists();
           return t.lists;
         },
         [](MomentsGuideFromGoodsScreens& t, platform::ViewController&) {
           return t.chooseFromRowMenu(0, "推广") && tapMomentsInGrid();
         }},
        {"preview page",
         [](MomentsGuideFromGoodsScreens& t) -> std::shared_ptr<platform::ViewController> { return t.openPreview(); },
         [](MomentsGuideFromGoodsScreens&, platform::ViewController& page) {
           auto item = page.navigationItem().rightBarButtonItem();
           return item && ui::tap(*item) && tapMomentsInGrid();
         }},
        {"after create",
         [](MomentsGuideFromGoodsScreens& t) -> std::shared_ptr<platform::ViewController> {
           t.http->on("POST", gw("mzv.item/1.0.0/get")).json({{"response", {{"item", listItem(301)}}}});
           auto made = platform::ScreenRegistry::shared().instantiate(MZCreateProductSuccessController::kStoryboard,
                                                                      MZCreateProductSuccessController::kNavigationIdentifier);
           if (!made) return nullptr;
           t.navigation = std::dynamic_pointer_cast<platform::NavigationController>(*made);
           auto screen = std::dynamic_pointer_cast<MZCreateProductSuccessController>(t.navigation->viewControllers().front());
           screen->productId = "301";
           t.window = ui::showInWindow(t.navigation);
           mztest::settle();
           return screen;
         },
         [](MomentsGuideFromGoodsScreens&, platform::ViewController& screen) {
           auto& created = dynamic_cast<MZCreateProductSuccessController&>(screen);
           if (created.shareButtons.size() < 2) return false;
           const bool tapped = ui::tap(*created.shareButtons[1]);  // "朋友圈"
           mztest::settle();
           return tapped;
         }},
    };
  }

  std::shared_ptr<WatchedAlbum> album = std::make_shared<WatchedAlbum>();
  bool shareScripted_ = false;
};

TEST_F(MomentsGuideFromGoodsScreens, EveryGoodsScreenAnswersTheGuide) {
  for (const auto& s : screens()) {
    SCOPED_TRACE(s.name);
    http->forgetRequests();
    scriptShare();
    auto screen = s.open(*this);
    ASSERT_TRUE(screen);
    album->screen = screen->view();
    album->saves = album->savesUnderOverlay = 0;
    auto& share = MZShareController::shareInstance();

    // Several pictures are saved under the screen's loading overlay, gone once the panel says so.
    ASSERT_TRUE(s.share(*this, *screen));
    tapPanel<ShareMainView>(1);
    EXPECT_GT(album->saves, 0);
    EXPECT_EQ(album->savesUnderOverlay, album->saves);
    EXPECT_FALSE(MZProgressHUD::shared()->isVisible());

    // Another way starts the guide again for the same goods.
    const auto before = share.requests().size();
    tapPanel<ShareMultiplyPicView>(2);
    ASSERT_EQ(share.requests().size(), before + 1);
    EXPECT_TRUE(share.requests().back().productImageUrls);

    // The link card is the goods as a Moments web page, without pictures.
    tapPanel<ShareMainView>(3);
    ASSERT_EQ(share.requests().size(), before + 2);
    EXPECT_FALSE(share.requests().back().productImageUrls);
    EXPECT_NE(share.requests().back().url.find("https://shop.example/"), std::string::npos);

    // "帮助" opens the sharing help on the screen's navigation.
    ASSERT_TRUE(s.share(*this, *screen));
    tapPanel<ShareMainView>(SharePanelView::kHelpTag);
    ui::advance(platform::ViewController::kTransitionDuration);
    auto help = std::dynamic_pointer_cast<MZWebViewController>(screen->navigationController()->topViewController());
    ASSERT_TRUE(help && help != screen);
    EXPECT_EQ(help->loadUrl(), MZURLHelper::shareHelpURL());
  }
}

}  // namespace
