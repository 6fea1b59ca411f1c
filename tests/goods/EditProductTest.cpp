/*
 * Tests the form that creates and edits goods, from its rows and pickers through its checks and
 * picture uploads to the add and update requests. A test registers server replies first, presents
 * the form, changes fields through the interface or directly on `product`, taps a save button, and
 * then reads alerts, toasts, the last request sent and the item-changed events. The order matters:
 * the form loads its categories, and an existing item, as it appears, so those replies must be in
 * place before it opens. Uploads finish outside a plain settle(), which is why tests with pictures
 * wait for a request or for the upload tool to go. Later fixtures reuse the first one for pictures
 * and for rows that lead to other screens.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "goods/MZCreateProductSuccessController.h"
#include "goods/MZEditProductViewController.h"
#include "goods/MZGoodsScreens.h"
#include "goods/MZRichTextEditorController.h"
#include "goods/MZProductPageTemplateController.h"
#include "goods/MZProductService.h"
#include "goods/MZProductTypeController.h"
#include "goods/MZSaleTimeText.h"
#include "goods/MZSellingTimeController.h"
#include "goods/lists/screens/MZTagSettingController.h"
#include "goods/lists/MZTagService.h"
#include "platform/foundation/RunLoop.h"
#include "goods/lists/MZProductDataManager.h"
#include "media/MZQiniuTokenService.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Switch.h"
#include "service/MZServiceEnvironment.h"
#include "tests/goods/GoodsTestSupport.h"
#include "tests/support/ui/FakeImageLoader.h"
#include "media/PLBrummelImagePicker.h"
#include "media/PLCropViewController.h"
#include "platform/foundation/Files.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/ImageLoader.h"
#include "ui/MZNotificationManager.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using S = MZProductService;

json categories() { return goodstest::fixture("categories.json"); }

// The item of item-full.json with `n` server pictures 1..n.
json itemWithPictures(int n) {
  auto reply = goodstest::fixture("item-full.json");
  json pictures = json::array();
  // Ids run from 701 to 700 + n and the addresses carry the same number, so a test can tell by id
  // which picture was sent or moved. Thumbnails end in "_t".
  for (int i = 1; i <= n; ++i) {
    const std::string id = std::to_string(700 + i);
    pictures.push_back({{"id", 700 + i}, {"url", "http://127.0.0.1/p/" + id + ".jpg"}, {"thumbnail", "http://127.0.0.1/p/" + id + "_t.jpg"}});
  }
  reply["response"]["item"]["item_imgs"] = pictures;
  return reply;
}

std::shared_ptr<platform::Image> picture() { return std::make_shared<platform::Image>(8, 8, 1, platform::Color::rgb255(10, 20, 30)); }

// Holds the form's fixture: opening it, reaching into its rows, and stubbing uploads. Two further
// fixtures build on it and rely on the same setup.
class EditProduct : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
    MZGoodsScreens::registerScreens();
    // This switch sits on a shared object and adds a section to the form. It is set for each test
    // because one of them turns it off.
    MZProductDataManager::sharedInstance().setSupport_purchase_right(true);
    // The callback captures the fixture, so its subscription is kept in a member and goes away
    // with it.
    listening.add(MZProductDataManager::sharedInstance().observeItemChanged(
        [this](const MZProductDataManager::ItemChange& change) { changes.push_back(change); }));
  }
  void TearDown() override {
    // The toast hook is global; taking it out keeps it from reaching into other suites.
    MZServiceEnvironment::setToast(nullptr);
    GoodsScreenTest::TearDown();
  }

  // An add or update reply: the item as the server saved it, with the pictures of a list row.
  static json savedReply(json reply = goodstest::fixture("item-full.json")) {
    // `reply` is the function's own copy, so callers can go on changing the result. A single
    // picture and the two cover addresses are put in so that the form can build a list row from
    // the reply.
    auto& item = reply["response"]["item"];
    item["item_imgs"] = json::array({{{"url", "http://127.0.0.1/f/31.jpg"}}});
    item["pic_url"] = "http://127.0.0.1/f/31.jpg";
    item["pic_thumb_url"] = "http://127.0.0.1/f/31_t.jpg";
    return reply;
  }
  // The one goods item changed event a save told: its kind and the saved item's number.
  void expectOneChange(MZProductDataManager::ItemChange::Kind kind, std::int32_t id) {
    // Exactly one event is demanded: a second would make listeners apply the same save twice. The
    // ASSERTs also guard the accesses after them.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].kind, kind);
    ASSERT_TRUE(changes[0].item) << "the reply makes a list row";
    EXPECT_EQ(changes[0].item->num_iid, id);
  }
  std::vector<MZProductDataManager::ItemChange> changes;
  platform::Subscriptions listening;

  // The form presented over the navigation stack, as the goods list opens it.
  std::shared_ptr<MZEditProductViewController> open(int type = 0, const std::string& id = "",
                                                    const json& categoryReply = categories()) {
    // Good for one request only. A test in which the form asks for the categories again has to
    // register another reply itself.
    http->on("POST", gateway(std::string(S::kCategories.path))).once().json(categoryReply);
    auto screen = std::make_shared<MZEditProductViewController>();
    screen->goodViewType = type;
    screen->goodId = id;
    // The form gets a navigation controller of its own, so screens it pushes land there and not on
    // `nav`.
    nav->presentViewController(platform::NavigationController::make(screen), false);
    settle();
    return screen;
  }
  std::shared_ptr<MZEditProductViewController> openItem(const json& reply) {
    // The item's reply has no once(), so it answers however often the form is opened in a test.
    // Type 1 with an id means editing; type 0, the default of open(), means a new item.
    http->on("POST", gateway(std::string(S::kGet.path))).json(reply);
    return open(1, "3021");
  }
  // A picture as the camera hands it over, added without cropping.
  static void addPicture(MZEditProductViewController& screen) {
    // Goes through the grid's own add() and not into `selectedPhotos` directly, since the shown
    // images and the photo list must stay in step. The id is not a server number, and kPicked
    // marks the photo as one still to be uploaded.
    auto photo = std::make_shared<PhotoModel>();
    photo->photoType = PhotoModel::kPicked;
    photo->photoImage = picture();
    photo->photoImageThumbnail = photo->photoImage;
    photo->photoId = "local.JPG";
    screen.pictureGrid->add({photo});
  }
  static std::shared_ptr<platform::TextField> field(MZEditProductViewController& screen, long section, long row, long tag) {
    // The table has cells only for rows in view, so the row is scrolled in first. Gives null when
    // the row has no cell or the tag belongs to something other than a text field.
    screen.tableView->scrollToRow({section, row}, platform::TableScrollPosition::Middle);
    auto cell = screen.tableView->cellForRow({section, row});
    return cell ? std::dynamic_pointer_cast<platform::TextField>(cell->contentView()->viewWithTag(tag)) : nullptr;
  }
  static void enter(platform::TextField& f, const std::string& text) {
    // The form tidies and stores a value when editing ends, so giving up focus is part of entering
    // it. Without that, "12" would not yet be stored as "12.00".
    ASSERT_TRUE(ui::type(f, text));
    f.resignFirstResponder();
  }
  static std::string valueOf(MZEditProductViewController& screen, long section, long row, long tag = 2) {
    screen.tableView->scrollToRow({section, row}, platform::TableScrollPosition::Middle);
    auto cell = screen.tableView->cellForRow({section, row});
    auto label = cell ? std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(tag)) : nullptr;
    return label ? label->text() : "<none>";
  }
  // The message of the alert now shown, pressed away.
  static std::string fault() {
    // The message is copied before the button is pressed, because pressing takes the alert away.
    // The first button is the one pressed, so this suits alerts where that answer changes nothing.
    auto alert = ui::visibleAlert();
    if (!alert) return "<no alert>";
    const std::string message = alert->message;
    ui::pressAlertButton(alert->buttons.front());
    return message;
  }
  // Fills every field a new item needs; the category comes with the list.
  void fillNewItem(MZEditProductViewController& screen) {
    // Writes to the product directly and so skips the formatting done by the fields; values must
    // be given in their stored form. The freight is left alone because a new form already has one.
    addPicture(screen);
    screen.product->title = "亚麻衬衫";
    screen.product->price = "19.90";
    screen.product->count = "5";
  }
  void stubUpload(const std::vector<json>& replies) {
    // One token reply serves all uploads, while the upload replies are used up in order, one per
    // picture. Their number has to match the pictures that need uploading.
    http->on("POST", "/api/oauthentry").withApiMethod(MZQiniuTokenService::kMethod).json({{"response", {{"upload_token", "T1"}}}});
    for (const auto& r : replies) http->on("POST", "/").once().json(r);
  }
  std::map<std::string, std::string> sent(const PLServiceEndpoint& endpoint) {
    auto requests = requestsTo(gateway(std::string(endpoint.path)));
    // The parameters of the latest request, or an empty map if none was sent. With an empty map
    // at() throws and [] gives an empty string.
    return requests.empty() ? std::map<std::string, std::string>{} : requests.back().parameters();
  }
};

TEST_F(EditProduct, ANewItemShowsTwelveSectionsWithThePriceAtTwoAndTheDefaultCategory) {
  auto screen = open();
  EXPECT_EQ(screen->title(), "新增商品");
  // The form's first row, the picture grid, lies below the navigation bar that shows it.
  auto shownIn = screen->navigationController();
  ASSERT_TRUE(shownIn);
  EXPECT_GE(mztest::ui::windowTop(*screen->tableView), mztest::ui::windowBottom(*shownIn->navigationBar()));
  // Sections that later tests count on: 1 is the goods type, 2 price and stock, 4 freight, 5
  // description, 6 category and group, 7 page template, 8 purchase right. The sale start is third
  // from the end and the buyer messages are last.
  EXPECT_EQ(screen->tableView->numberOfSections(), 12);
  EXPECT_EQ(screen->firstSKUSectionIndex, 2);
  EXPECT_EQ(screen->postFeeSectionIndex, 4);
  EXPECT_EQ(screen->kindInfoSectionIndex, 6);
  // The last parent has no children: the default is the first child of the last parent with one.
  EXPECT_EQ(screen->cid, "1001");
  EXPECT_EQ(valueOf(*screen, 6, 0), "服装/衬衫");
  EXPECT_EQ(valueOf(*screen, 6, 1), "未分组");
  EXPECT_EQ(valueOf(*screen, 4, 0), "统一运费 0.00元");
  EXPECT_EQ(valueOf(*screen, 5, 0), "未添加");
  ASSERT_TRUE(field(*screen, 2, 0, 2));
  EXPECT_EQ(field(*screen, 2, 0, 2)->placeholder(), "给商品定个好价格");
  ASSERT_TRUE(screen->displayButton && screen->warehouseButton);
  EXPECT_EQ(screen->displayButton->currentTitle(), "上架出售");

  MZProductDataManager::sharedInstance().setSupport_purchase_right(false);
  // The section indexes are worked out in initDataSource(), so it has to run before the table
  // reloads; together they drop the purchase-right section, 12 to 11.
  screen->initDataSource();
  screen->tableView->reloadData();
  EXPECT_EQ(screen->tableView->numberOfSections(), 11);
}

TEST_F(EditProduct, AFailedLoadIsToastedAndComingBackFromAPushedScreenKeepsOneBottomBar) {
  http->on("POST", gateway(std::string(S::kGet.path))).json(json{{"error_response", {{"code", 40001}, {"msg", "商品不存在"}}}});
  auto screen = std::make_shared<MZEditProductViewController>();
  screen->goodViewType = 1;
  screen->goodId = "3021";
  nav->presentViewController(platform::NavigationController::make(screen), false);
  settle();
  EXPECT_EQ(toasts(), (std::vector<std::string>{"商品不存在"}));
  // There is no product after a failed load, so the code behind the bar and the save button has to
  // cope with null.
  EXPECT_FALSE(screen->product);
  auto bar = screen->bottomSectionView;
  ASSERT_TRUE(bar);
  // Pushing and popping a plain screen makes the form appear a second time. The bottom bar must be
  // reused then, or a second one would be stacked on the first.
  screen->navigationController()->pushViewController(std::make_shared<platform::ViewController>(), false);
  screen->navigationController()->popViewController(false);
  settle();
  EXPECT_EQ(screen->bottomSectionView, bar);
  long bars = 0;
  for (const auto& v : screen->view()->subviews()) bars += v == bar;
  EXPECT_EQ(bars, 1);
  ASSERT_TRUE(ui::tap(*screen->saveButton));
  // The picture check needs no product and comes first, so saving stops there before the missing
  // product is used.
  EXPECT_EQ(fault(), "请添加至少一张商品图片") << "saving an item that never loaded stops at the first check";
}

TEST_F(EditProduct, TypedPricesStocksAndTitlesAreStoredInTheirFormats) {
  auto screen = open();
  enter(*field(*screen, 2, 0, 2), "12");
  EXPECT_EQ(screen->product->price, "12.00");
  // Stock is stored as a plain number, so leading zeros go: "007" becomes "7".
  enter(*field(*screen, 2, 1, 2), "007");
  EXPECT_EQ(screen->product->count, "7");
  auto price = field(*screen, 2, 0, 2);
  ASSERT_TRUE(ui::eraseText(*price));
  enter(*price, "abc");
  // Text that is no number is stored as an empty price, not as 0.00; saving then asks for a price.
  EXPECT_EQ(screen->product->price, "");

  auto title = screen->titleTextView;
  ASSERT_TRUE(title);
  // The placeholder is the text view's real text, not a separate hint. That is why the save check
  // has to treat this very text as a missing title.
  EXPECT_EQ(title->text(), "请输入商品名称");
  ASSERT_TRUE(ui::type(*title, std::string(90, 'a')));
  ASSERT_TRUE(title->insertText(std::string(30, 'b')) || true);
  // 90 characters are there already, so of the 30 inserted only 10 fit under the limit of 100.
  EXPECT_EQ(title->text(), std::string(90, 'a') + std::string(10, 'b'));
  title->resignFirstResponder();
  EXPECT_EQ(screen->product->title, std::string(90, 'a') + std::string(10, 'b'));
}

// Pasted titles: one that begins with a blank of any kind loses its blanks at once; saving trims
// both ends, so a title that only ends with one keeps it until then.
TEST_F(EditProduct, TitlesLoseBlanksOfEveryKind) {
  struct Case {
    const char* name;
    std::string pasted;
    std::string shown;
  };
  // The first four begin with a blank and lose those at both ends on entry. The last only ends
  // with blanks and shows them until it is saved, yet all five are sent as the same title.
  const std::vector<Case> cases = {
      {"spaces", " 衬衫 ", "衬衫"},
      {"ideographic spaces", "\u3000衬衫\u3000", "衬衫"},
      {"no-break space", "\u00A0衬衫", "衬衫"},
      {"em space and tab", "\u2003\t衬衫\u2003", "衬衫"},
      {"only at the end", "衬衫\u3000\u00A0", "衬衫\u3000\u00A0"},
  };
  // Neither reply is limited to one use, so each round can load the item and save it again.
  http->on("POST", gateway(std::string(S::kGet.path))).json(itemWithPictures(1));
  http->on("POST", gateway(std::string(S::kUpdate.path))).json(goodstest::fixture("item-full.json"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto screen = open(1, "3021");
    auto title = screen->titleTextView;
    ASSERT_TRUE(title && title->becomeFirstResponder());
    // The loaded title is cleared first, so the pasted text stands alone and its leading blank
    // really is at the start.
    title->setText("");
    ASSERT_TRUE(title->insertText(c.pasted));
    EXPECT_EQ(title->text(), c.shown);
    title->resignFirstResponder();
    ASSERT_TRUE(ui::tap(*screen->saveButton));
    settle();
    // sent() reads the newest request, which belongs to this round because its save was tapped
    // just above.
    EXPECT_EQ(sent(S::kUpdate).at("title"), "衬衫");
  }
}

TEST_F(EditProduct, SavingReportsTheFirstFaultInItsOrder) {
  // `change` spoils one thing in a form that is otherwise ready to save, so the alert can only
  // come from that one check.
  struct Case {
    const char* name;
    std::function<void(MZEditProductViewController&)> change;
    const char* message;
  };
  // Limits are tested one step beyond: 101 units against 100, 999.01 against 999, 25001 characters
  // against 25000. The first case empties only the grid, which shows that the picture check counts
  // what the grid displays.
  const std::vector<Case> cases = {
      {"no picture", [](auto& s) { s.moveNewGoodsImagesView->setImages({}); }, "请添加至少一张商品图片"},
      {"no title", [](auto& s) { s.product->title = ""; }, "请输入商品名称"},
      {"placeholder title", [](auto& s) { s.product->title = "请输入商品名称"; }, "请输入商品名称"},
      {"101 units", [](auto& s) { s.product->title = std::string(101, 'x'); }, "商品名称不能超过100个字"},
      {"no price", [](auto& s) { s.product->price = ""; }, "请输入价格"},
      {"zero price", [](auto& s) { s.product->price = "0.00"; }, "价格必须大于0"},
      {"no fee", [](auto& s) { s.product->postFee = ""; }, "请输入运费"},
      {"fee over 999", [](auto& s) { s.product->postFee = "999.01"; }, "运费必须在0-999区间内"},
      {"no stock", [](auto& s) { s.product->count = ""; }, "请输入库存"},
      {"stock too large", [](auto& s) { s.product->count = "1000000000"; }, "库存数量太大了，请合理设置"},
      {"no category", [](auto& s) { s.kindInfoString.reset(); }, "请选择品类"},
      {"long description", [](auto& s) { s.product->desc = std::string(25001, 'd'); }, "描述不能超过25000个字符"},
  };
  auto screen = open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The form is reused, so grid and photo list are both emptied before one picture is added;
    // otherwise pictures would pile up from case to case. Freight, description and category are
    // set back because fillNewItem() does not touch them.
    screen->moveNewGoodsImagesView->setImages({});
    screen->selectedPhotos.clear();
    fillNewItem(*screen);
    screen->product->postFee = "0";
    screen->product->desc.clear();
    screen->kindInfoString = "服装/衬衫";
    c.change(*screen);
    ASSERT_TRUE(ui::tap(*screen->displayButton));
    EXPECT_EQ(fault(), c.message);
  }
  // No case got as far as sending the item.
  EXPECT_TRUE(requestsTo(gateway(std::string(S::kAdd.path))).empty());
}

TEST_F(EditProduct, EverySKUPriceAndStockIsCheckedEvenWhenTheSpecificationsAreLocked) {
  struct Case {
    const char* name;
    bool locked;
    std::vector<std::pair<std::string, std::string>> skus;  // value, price; stock "3"
    const char* message;
  };
  // In the repeated case 红 comes first and third with different prices: the value alone decides,
  // and the two need not be neighbours. The locked cases show that prices are checked on items
  // whose specification names cannot be edited.
  const std::vector<Case> cases = {
      {"no spec value", false, {{"", "1.00"}}, "请添加规格名称"},
      {"no price", false, {{"红", ""}}, "请输入SKU价格"},
      {"zero price", false, {{"红", "0.00"}}, "SKU价格必须大于0"},
      {"repeated value", false, {{"红", "1.00"}, {"蓝", "1.00"}, {"红", "2.00"}}, "商品规格属性重复"},
      {"locked zero price", true, {{"红", "5.00"}, {"蓝", "0.00"}}, "SKU价格必须大于0"},
      {"locked empty price", true, {{"红", ""}}, "请输入SKU价格"},
  };
  auto screen = open();
  fillNewItem(*screen);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    screen->product->skus.clear();
    for (const auto& [value, price] : c.skus) {
      auto sku = std::make_shared<SKUModel>();
      sku->propertiesArray.push_back(SKUItemModel{"颜色", value});
      // Locked rows have two properties each, colour and size, unlike the single one of the
      // others.
      if (c.locked) sku->propertiesArray.push_back(SKUItemModel{"尺码", "L"});
      sku->price = price;
      sku->quantity = "3";
      screen->product->skus.push_back(sku);
    }
    // Set again in each round, because the product keeps the flag of the case before.
    screen->product->allowUpdateSKUProperties = !c.locked;
    ASSERT_TRUE(ui::tap(*screen->displayButton));
    EXPECT_EQ(fault(), c.message);
  }
}

TEST_F(EditProduct, AddingAndDeletingSKURowsSwapsThePriceRows) {
  auto screen = open();
  const long sections = screen->tableView->numberOfSections();
  // The first SKU takes over the section that held price and stock, so the number of sections
  // stays as it was.
  screen->skuButtonTapped();
  EXPECT_EQ(screen->tableView->numberOfSections(), sections);
  ASSERT_EQ(screen->product->skus.size(), 1u);
  EXPECT_EQ(screen->product->skus[0]->propertiesArray[0].name, "商品规格");
  ASSERT_TRUE(field(*screen, 2, 0, 1));
  EXPECT_EQ(field(*screen, 2, 0, 1)->placeholder(), "请输入商品规格");
  enter(*field(*screen, 2, 0, 1), " 红 ");
  enter(*field(*screen, 2, 0, 2), "8");
  auto stock = field(*screen, 2, 0, 3);
  ASSERT_TRUE(stock);
  // Entering and leaving the stock field without typing stores "0", so a SKU never keeps an empty
  // stock after its field was visited.
  stock->becomeFirstResponder();
  stock->resignFirstResponder();
  // Blanks around the typed value are dropped before it is stored: " 红 " becomes "红".
  EXPECT_EQ(screen->product->skus[0]->propertiesArray[0].value, "红");
  EXPECT_EQ(screen->product->skus[0]->price, "8.00");
  EXPECT_EQ(screen->product->skus[0]->quantity, "0");

  screen->skuButtonTapped();
  // From the second SKU on each has a section of its own, which moves the sections behind it down
  // by one: freight goes from 4 to 5.
  EXPECT_EQ(screen->tableView->numberOfSections(), sections + 1);
  EXPECT_EQ(screen->postFeeSectionIndex, 5);
  for (int i = 0; i < 2; ++i) {
    // Section 2 is used both times, because after the first removal the remaining SKU moves up
    // into it. Removing the last one brings the price and stock rows back.
    auto remove = std::dynamic_pointer_cast<platform::Button>(screen->tableView->cellForRow({2, 0})->contentView()->viewWithTag(4));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(ui::tap(*remove));
  }
  EXPECT_TRUE(screen->product->skus.empty());
  EXPECT_EQ(screen->tableView->numberOfSections(), sections);
  EXPECT_TRUE(field(*screen, 2, 1, 2)) << "the stock row is back";
}

TEST_F(EditProduct, TheSKUScreensResultSetsTheLowestPriceAndTheStockSum) {
  auto screen = open();
  std::vector<std::shared_ptr<SKUModel>> skus;
  // The lowest price comes twice, as "3.50" and "3.5", and the result has two decimals. The stocks
  // add up to 2 + 0 + 10 = 12.
  for (auto [price, stock] : std::vector<std::pair<const char*, const char*>>{{"5.00", "2"}, {"3.50", "0"}, {"3.5", "10"}}) {
    auto sku = std::make_shared<SKUModel>();
    sku->price = price;
    sku->quantity = stock;
    skus.push_back(sku);
  }
  screen->takeEditedSKUs(skus);
  EXPECT_EQ(screen->product->price, "3.50");
  EXPECT_EQ(screen->product->count, "12");
}

TEST_F(EditProduct, AnItemWithMorePicturesThanTheGridKeepsAndSendsThemAll) {
  auto screen = openItem(itemWithPictures(17));
  EXPECT_EQ(screen->title(), "编辑商品");
  // The grid holds 15 pictures at most, so 716 and 717 are not shown. The item must still keep
  // them, or saving would delete them on the server.
  EXPECT_EQ(screen->moveNewGoodsImagesView->imageArr().size(), 15u);
  EXPECT_EQ(screen->selectedPhotos.size(), 15u);
  EXPECT_EQ(valueOf(*screen, screen->kindInfoSectionIndex, 1), "新品 夏装 ");
  ASSERT_TRUE(screen->saveButton);

  // Reordering the shown pictures keeps the hidden ones after them.
  screen->moveNewGoodsImagesView->flowLayout->handleLongPressGesture(
      platform::GestureRecognizer::State::Began, screen->moveNewGoodsImagesView->flowLayout->frameForItem(2).origin);
  screen->moveNewGoodsImagesView->flowLayout->handleLongPressGesture(
      platform::GestureRecognizer::State::Changed, screen->moveNewGoodsImagesView->flowLayout->frameForItem(0).origin);
  screen->moveNewGoodsImagesView->flowLayout->handleLongPressGesture(platform::GestureRecognizer::State::Ended, {});
  // Gives the move time to finish before the save reads the order.
  ui::advance(1);

  http->on("POST", gateway(std::string(S::kUpdate.path))).json(savedReply());
  ASSERT_TRUE(ui::tap(*screen->saveButton));
  settle();
  // The third picture was dragged to the front, so 701, 702, 703 becomes 703, 701, 702. The loop
  // adds 704 to 717, the two hidden ones last.
  std::string expected = "703,701,702";
  for (int i = 4; i <= 17; ++i) expected += "," + std::to_string(700 + i);
  EXPECT_EQ(sent(S::kUpdate)["image_ids"], expected);
  expectOneChange(MZProductDataManager::ItemChange::Kind::Edited, 3021);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(EditProduct, ANewPictureIsUploadedAndSentByItsAttachmentId) {
  auto screen = open();
  fillNewItem(*screen);
  stubUpload({{{"data", {{"attachment_id", 31}, {"attachment_full_url", "http://127.0.0.1/f/31.jpg"}}}}});
  http->on("POST", gateway(std::string(S::kAdd.path))).json(savedReply());
  ASSERT_TRUE(ui::tap(*screen->warehouseButton));
  // The add request goes out only once the upload has answered with an id, so the test waits for
  // the request itself.
  ASSERT_TRUE(mztest::runUntil([&] { return !requestsTo(gateway(std::string(S::kAdd.path))).empty(); }));
  settle();
  const auto params = sent(S::kAdd);
  // The id from the upload reply takes the place of the local name "local.JPG" in what is sent.
  EXPECT_EQ(params.at("image_ids"), "31");
  EXPECT_EQ(params.at("cid"), "1001");
  EXPECT_EQ(params.at("title"), "亚麻衬衫");
  expectOneChange(MZProductDataManager::ItemChange::Kind::Created, 3021);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

// While its pictures upload the form lies under the upload's progress: the mask that keeps a finger
// from its controls is read as a cover, so none of them is numbered, nor left in sight without one.
TEST_F(EditProduct, WhilePicturesUploadTheFormLiesCovered) {
  auto screen = open();
  fillNewItem(*screen);
  http->on("POST", "/api/oauthentry").withApiMethod(MZQiniuTokenService::kMethod).json({{"response", {{"upload_token", "T1"}}}});
  // Held back so that the upload stays under way while the screen is read.
  http->on("POST", "/").hold();
  ASSERT_TRUE(ui::tap(*screen->displayButton));
  ASSERT_TRUE(mztest::runUntil([&] { return !requestsTo("/").empty(); }));
  const auto shown = platform::screen::ScreenText::capture(platform::screen::ScreenText::Checks::Compared);
  // The streamed part runs only when the expectation fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(shown.warnings.empty()) << shown.warnings.front() << "\n" << shown.text();
  EXPECT_FALSE(shown.find("上架出售")) << shown.text();
  http->releaseHeld();
  // Waits for the upload to end, so that none is still running when the fixture is taken down.
  ASSERT_TRUE(mztest::runUntil([&] { return !screen->uploadImageTool; }));
  settle();
}

TEST_F(EditProduct, AnUploadReplyWithoutAnIdIsAFailedUploadAndNothingIsSent) {
  auto screen = open();
  fillNewItem(*screen);
  // The reply carries an address but no attachment_id. The save sends pictures by id, so an
  // address alone is not enough.
  stubUpload({{{"data", {{"attachment_full_url", "http://127.0.0.1/f/31.jpg"}}}}});
  ASSERT_TRUE(ui::tap(*screen->displayButton));
  // No add request will come, so the end of the upload tool is the event to wait for.
  ASSERT_TRUE(mztest::runUntil([&] { return !screen->uploadImageTool; }));
  settle();
  EXPECT_TRUE(requestsTo(gateway(std::string(S::kAdd.path))).empty());
  // The photo keeps its local id; a failed upload must not leave it looking like a picture the
  // server knows.
  EXPECT_EQ(screen->selectedPhotos[0]->photoId, "local.JPG");
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
  EXPECT_EQ(toasts(), (std::vector<std::string>{"服务器请求错误"}));
}

TEST_F(EditProduct, DescriptionPicturesThatCannotBeReadLeaveNothingToUploadAndTheItemIsSaved) {
  auto screen = openItem(itemWithPictures(2));
  // The path does not exist, so no picture is left to upload. No token reply is registered either:
  // the form has to go straight on to the update.
  screen->localImageURLs = {"file:///no/such/picture.png"};
  screen->product->desc = "<img src=\"file:///no/such/picture.png\">";
  http->on("POST", gateway(std::string(S::kUpdate.path))).json(goodstest::fixture("item-full.json"));
  ASSERT_TRUE(ui::tap(*screen->saveButton));
  settle();
  // The item is sent once, and the activity indicator is off again even though the upload step had
  // nothing to do.
  EXPECT_EQ(requestsTo(gateway(std::string(S::kUpdate.path))).size(), 1u);
  EXPECT_FALSE(platform::Application::shared().isNetworkActivityIndicatorVisible());
}

TEST_F(EditProduct, DescriptionPicturesAreUploadedAndThenDroppedFromTheEditorsCache) {
  auto screen = openItem(itemWithPictures(1));
  const auto cached = PLBrummelImagePicker::cacheFolderPath() / "D1.png";
  auto png = platform::ImageCodec::encodePNG(*picture());
  ASSERT_TRUE(png);
  // A real PNG this time, because the form reads the file to upload it; it is written where the
  // description editor keeps its picked pictures.
  ASSERT_TRUE(platform::writeFileAtomically(cached, *png));
  const std::string local = "file://" + cached.string();
  screen->localImageURLs = {local};
  // The same address has to stand in the text and in `localImageURLs`: the list says what to
  // upload, and the text is where the address is replaced.
  screen->product->desc = "<p><img src=\"" + local + "\"></p>";
  stubUpload({{{"data", {{"attachment_id", 41}, {"attachment_full_url", "http://127.0.0.1/f/41.png"}}}}});
  http->on("POST", gateway(std::string(S::kUpdate.path))).json(goodstest::fixture("item-full.json"));
  ASSERT_TRUE(ui::tap(*screen->saveButton));
  ASSERT_TRUE(mztest::runUntil([&] { return !requestsTo(gateway(std::string(S::kUpdate.path))).empty(); }));
  settle();
  EXPECT_EQ(sent(S::kUpdate).at("desc"), "<p><img src=\"http://127.0.0.1/f/41.png\"></p>");
  EXPECT_FALSE(std::filesystem::exists(cached));
}

TEST_F(EditProduct, ASupplierItemWhosePriceChangedIsSavedOnlyAfterTheWarning) {
  auto reply = itemWithPictures(1);
  reply["response"]["item"]["is_supplier_item"] = 1;
  // Without SKUs the item's own price counts, so changing that one field is enough to bring up the
  // warning.
  reply["response"]["item"]["skus"] = json::array();
  auto screen = openItem(reply);
  screen->product->price = "8.00";
  ASSERT_TRUE(ui::tap(*screen->saveButton));
  auto alert = ui::visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->message, "您对商品所做的操作会造成分销商下架您的商品，确定要更改吗？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  // Cancelling sends nothing and is not remembered as an answer: the next save asks again.
  EXPECT_TRUE(requestsTo(gateway(std::string(S::kUpdate.path))).empty());
  http->on("POST", gateway(std::string(S::kUpdate.path))).json(goodstest::fixture("item-full.json"));
  ASSERT_TRUE(ui::tap(*screen->saveButton));
  ASSERT_TRUE(ui::pressAlertButton("确定更改"));
  settle();
  EXPECT_EQ(sent(S::kUpdate)["price"], "8.00");
}

TEST_F(EditProduct, AChildlessParentCannotBeConfirmedInThePicker) {
  auto screen = open();
  screen->chooseKindBtn_Clicked();
  settle();
  auto sheet = std::dynamic_pointer_cast<platform::AlertController>(ui::topViewController());
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(screen->kindPicker);
  EXPECT_EQ(screen->kindPicker->selectedRow(0), 0);
  screen->kindPicker->selectRow(1, 0);
  // Called by hand to report the pick to the form, which then reloads the second column for the
  // new parent.
  screen->didSelectRow(*screen->kindPicker, 1, 0);
  EXPECT_EQ(screen->kindPicker->numberOfRows(1), 0);
  for (const auto& action : sheet->actions()) {
    if (action->title() == "确定") {
      EXPECT_FALSE(action->isEnabled()) << "an empty column cannot be confirmed";
    }
  }
  // Turning the wheel changes nothing yet; the category is replaced only on confirming.
  EXPECT_EQ(screen->cid, "1001");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
}

TEST_F(EditProduct, TheCategoryRowExplainsWhyItCannotOpen) {
  auto reply = itemWithPictures(1);
  // An item whose category number is 0 is refused with an explanation, and the picker stays
  // closed.
  reply["response"]["item"]["cid"] = 0;
  auto screen = openItem(reply);
  screen->chooseKindBtn_Clicked();
  EXPECT_EQ(fault(), "暂不支持编辑综合类目的商品品类");
}

TEST_F(EditProduct, AFailedCategoryListIsAskedAgainFromTheRow) {
  auto fresh = open(0, "", json{{"error_response", {{"code", 500}, {"msg", "down"}}}});
  // The failing reply was good for one request. This one is registered before the tap, because the
  // tap both shows the alert and asks for the list again.
  http->on("POST", gateway(std::string(S::kCategories.path))).json(categories());
  fresh->chooseKindBtn_Clicked();
  EXPECT_EQ(fault(), "网速不给力，列表还在加载");
  settle();
  EXPECT_TRUE(fresh->cachedGoodKinds);
}

TEST_F(EditProduct, LeavingAsksUnlessNothingWasEntered) {
  auto screen = open();
  // A new form already has a freight value, which would count as an entry; it is emptied here so
  // that the form is truly untouched.
  screen->product->postFee.clear();
  screen->dismiss();
  settle();
  EXPECT_FALSE(nav->presentedViewController()) << "an untouched form closes at once";

  auto edited = openItem(itemWithPictures(1));
  // A picture picked for the description, not uploaded.
  const auto picked = PLBrummelImagePicker::cacheFolderPath() / "P1JPG";
  ASSERT_TRUE(platform::writeFileAtomically(picked, "jpeg"));
  // Nothing was changed in this item, and the question still comes: an existing item is not closed
  // without asking.
  edited->dismiss();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃编辑商品？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(nav->presentedViewController());
  // The picture waits in the cache for as long as the form may still be saved; only confirming to
  // leave deletes it.
  EXPECT_TRUE(std::filesystem::exists(picked));
  edited->dismiss();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_FALSE(nav->presentedViewController());
  EXPECT_FALSE(std::filesystem::exists(picked));
}

TEST_F(EditProduct, ANewItemOnSaleOpensTheAfterCreateScreenFromAnyPresenter) {
  // Presented by a plain screen, not a navigation controller.
  auto host = std::make_shared<platform::ViewController>();
  host->setTitle("host");
  push(host);
  // The steps of open() are repeated here because that helper always presents from `nav`.
  http->on("POST", gateway(std::string(S::kCategories.path))).json(categories());
  auto screen = std::make_shared<MZEditProductViewController>();
  host->presentViewController(platform::NavigationController::make(screen), false);
  settle();
  fillNewItem(*screen);
  // This upload reply has an id but no address, which is enough for a picture in the grid.
  stubUpload({{{"data", {{"attachment_id", 31}}}}});
  auto created = savedReply();
  // A number unlike the fixture's own shows that both the screen and the event take the id from
  // the add reply.
  created["response"]["item"]["num_iid"] = 4400;
  http->on("POST", gateway(std::string(S::kAdd.path))).json(created);
  http->on("POST", gateway(std::string(S::kGet.path))).json(goodstest::fixture("items-page.json")["response"]["items"][1]);
  ASSERT_TRUE(ui::tap(*screen->displayButton));
  ASSERT_TRUE(mztest::runUntil([&] { return !requestsTo(gateway(std::string(S::kAdd.path))).empty(); }));
  settle();
  auto shown = std::dynamic_pointer_cast<MZCreateProductSuccessController>(ui::topViewController());
  ASSERT_TRUE(shown) << "the after-create screen is in front";
  EXPECT_EQ(shown->productId, "4400");
  expectOneChange(MZProductDataManager::ItemChange::Kind::Created, 4400);
  // The snapshot covers the presenter while one screen is swapped for the other. If it stayed, it
  // would lie over the presenter for good.
  EXPECT_FALSE(host->view()->viewWithTag(MZEditProductViewController::kSnapshotTag)) << "the snapshot is gone";
}

}  // namespace

namespace {

// For tests that go through the picture grid, the camera, the album, cropping and the full-screen
// browser.
class EditProductPictures : public EditProduct {
 protected:
  void tapAdd(MZEditProductViewController& screen) {
    // The add cell comes after the pictures as the grid's last item, so its index is the item
    // count less one.
    auto& grid = *screen.moveNewGoodsImagesView;
    auto add = std::dynamic_pointer_cast<MZMoveNewGoodsSpecialAddCollectionViewCell>(
        grid.collectionView->cellForItem({0, grid.collectionView->numberOfItems(0) - 1}));
    ASSERT_TRUE(add);
    ASSERT_TRUE(ui::tap(*add->addBtn));
  }
};

// The title row's field ends at its own row: the add picture's frame is drawn whole below it, its
// top edge as well as its bottom (the field once reached 15 points into the picture row).
TEST_F(EditProductPictures, TheTitleFieldLeavesTheAddPictureWhole) {
  auto screen = open();
  auto& grid = *screen->moveNewGoodsImagesView;
  auto add = std::dynamic_pointer_cast<MZMoveNewGoodsSpecialAddCollectionViewCell>(
      grid.collectionView->cellForItem({0, grid.collectionView->numberOfItems(0) - 1}));
  ASSERT_TRUE(add);
  // Drawn at two pixels per point, hence the factor 2 when points are turned into pixel positions
  // below.
  auto shot = ui::keyWindow()->renderImage(2);
  ASSERT_TRUE(shot);
  // Converting to no view gives window coordinates, the same ones the rendered image uses.
  const auto f = add->addBtn->convertRect(add->addBtn->bounds(), nullptr);
  // The picture's frame is grey (217, 217, 217) on white.
  for (const double y : {f.minY() + 0.2, f.maxY() - 0.2}) {
    SCOPED_TRACE(y);
    const auto edge = shot->pixel(static_cast<int>(f.midX() * 2), static_cast<int>(y * 2));
    // The grey is 217 / 255, about 0.85, and white is 1, so anything below 0.9 means that the edge
    // is drawn and not covered.
    EXPECT_LT(edge.red, 0.9);
  }
  EXPECT_LE(screen->titleTextView->convertRect(screen->titleTextView->bounds(), nullptr).maxY(), f.minY());
}

TEST_F(EditProductPictures, ACameraPictureJoinsTheGridAndTheListWithoutCropping) {
  auto screen = open();
  tapAdd(*screen);
  ASSERT_TRUE(ui::pressAlertButton("拍照"));
  auto camera = platform::CameraSource::shared();
  ASSERT_TRUE(camera->isCapturing());
  // The picture is delivered by hand, and the crop question follows once the camera has closed.
  ASSERT_TRUE(camera->takePhoto({platform::Image(6, 6, 1, platform::Color::whiteColor()), platform::PhotoOrientation::Up}));
  settle();
  auto question = ui::visibleAlert();
  ASSERT_TRUE(question);
  EXPECT_EQ(question->message, "需要裁剪这些图片吗");
  ASSERT_TRUE(ui::pressAlertButton("不用了"));
  ASSERT_EQ(screen->selectedPhotos.size(), 1u);
  EXPECT_EQ(screen->moveNewGoodsImagesView->imageArr().size(), 1u);
  EXPECT_EQ(screen->selectedPhotos[0]->photoType, PhotoModel::kPicked);
  // Grid and photo list hold the same image object, not two copies.
  EXPECT_EQ(screen->moveNewGoodsImagesView->imageArr()[0], screen->selectedPhotos[0]->photoImage);
}

TEST_F(EditProductPictures, TheAlbumOffersWhatIsLeftAndCroppedPicturesAreAddedWhileACancelledCropAddsNothing) {
  auto screen = open();
  for (int i = 0; i < 12; ++i) addPicture(*screen);
  auto album = platform::AlbumSource::shared();
  for (const char* id : {"A", "B"})
    album->addAsset({std::string("assets-library://asset/asset.JPG?id=") + id, std::make_shared<platform::Image>(8, 4), nullptr});
  // The cancelled round runs first because it must leave the count at 12; the second round is then
  // offered 3 again, 15 less 12, and ends at 14. Grid and list are compared in both.
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled crop" : "crop");
    tapAdd(*screen);
    ASSERT_TRUE(ui::pressAlertButton("从相册中选择"));
    ASSERT_TRUE(album->lastRequest());
    EXPECT_EQ(album->lastRequest()->maxCount, 3u);
    ASSERT_TRUE(album->choose({0, 1}));
    settle();
    ASSERT_TRUE(ui::pressAlertButton("好的"));
    settle();
    auto crop = std::dynamic_pointer_cast<PLCropViewController>(ui::topViewController());
    ASSERT_TRUE(crop);
    if (cancel) {
      ASSERT_TRUE(ui::tap(*crop->navigationItem().leftBarButtonItem()));
      ASSERT_TRUE(ui::pressAlertButton("放弃"));
    } else {
      ASSERT_TRUE(ui::tap(*crop->doneItem()));
      // Each picture is confirmed by its own tap. The second tap has to wait for the slide, or it
      // would not meet the second picture.
      ui::advance(PLCropViewController::kSlideDuration);  // the strip slides to the second picture
      ASSERT_TRUE(ui::tap(*crop->doneItem()));
    }
    settle();
    EXPECT_EQ(screen->selectedPhotos.size(), cancel ? 12u : 14u);
    EXPECT_EQ(screen->moveNewGoodsImagesView->imageArr().size(), screen->selectedPhotos.size());
  }
  // Square crops of the 8 by 4 pictures.
  EXPECT_EQ(screen->selectedPhotos.back()->photoImage->size().width, screen->selectedPhotos.back()->photoImage->size().height);
}

TEST_F(EditProductPictures, TheBrowserDeletesTheShownPictureAndLeavesWithTheLast) {
  auto screen = open();
  addPicture(*screen);
  addPicture(*screen);
  // Kept to show that the first picture is the one deleted, not merely that one is left.
  auto second = screen->selectedPhotos[1];
  auto& grid = *screen->moveNewGoodsImagesView;
  auto cell = std::dynamic_pointer_cast<MZMoveNewGoodsCollectionViewCell>(grid.collectionView->cellForItem({0, 0}));
  ASSERT_TRUE(ui::tapView(*cell->contentView()));
  settle();
  auto browser = std::dynamic_pointer_cast<platform::PhotoBrowser>(ui::topViewController());
  ASSERT_TRUE(browser);
  EXPECT_EQ(browser->title(), "1/2");
  ASSERT_TRUE(ui::tap(*browser->actionItem()));
  ASSERT_TRUE(ui::pressAlertButton("算了"));
  EXPECT_EQ(screen->selectedPhotos.size(), 2u);
  ASSERT_TRUE(ui::tap(*browser->actionItem()));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  // Deleting works on the photo list, the grid and the browser's counter together: 1/2 becomes 1/1
  // with the second picture left.
  EXPECT_EQ(screen->selectedPhotos, (std::vector<std::shared_ptr<PhotoModel>>{second}));
  EXPECT_EQ(grid.imageArr().size(), 1u);
  EXPECT_EQ(browser->title(), "1/1");
  ASSERT_TRUE(ui::tap(*browser->actionItem()));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_TRUE(screen->selectedPhotos.empty());
  EXPECT_EQ(ui::topViewController(), screen) << "the browser left with the last picture";
}

TEST_F(EditProductPictures, AServerPictureIsShownFromItsAddressAndAFailedLoadShowsThePlaceholder) {
  // Installed before the form opens, since the thumbnails are asked for while the item loads. It
  // is a shared loader and is taken out again at the end.
  auto loader = mztest::FakeImageLoader::install();
  http->on("POST", gateway(std::string(S::kGet.path))).json(itemWithPictures(2));
  auto screen = open(1, "3021");
  ASSERT_EQ(loader->pendingCount(), 2u);
  ASSERT_TRUE(loader->finish("http://127.0.0.1/p/701_t.jpg", picture()));
  ASSERT_TRUE(loader->fail("http://127.0.0.1/p/702_t.jpg"));
  settle();
  // The picture whose thumbnail failed keeps its place; dropping it would shift the others and
  // lose it on saving.
  ASSERT_EQ(screen->moveNewGoodsImagesView->imageArr().size(), 2u);
  screen->pictureGrid->moveNewGoodsImagesViewDidSelectCellItemAt(*screen->moveNewGoodsImagesView->collectionView, {0, 1});
  settle();
  auto browser = std::dynamic_pointer_cast<platform::PhotoBrowser>(ui::topViewController());
  ASSERT_TRUE(browser);
  // The browser asks for the full picture, not for the "_t" thumbnail used in the grid.
  EXPECT_EQ(loader->requests().back(), "http://127.0.0.1/p/702.jpg");
  ASSERT_TRUE(loader->fail("http://127.0.0.1/p/702.jpg"));
  EXPECT_EQ(browser->imageView()->image(), browser->placeholder);
  platform::ImageLoader::setShared(nullptr);
}

}  // namespace

namespace {

// For tests that tap a row, let another screen return a value, and read the row again.
class EditProductRows : public EditProduct {
 protected:
  void tapRow(MZEditProductViewController& screen, long section, long row) {
    screen.tableView->scrollToRow({section, row}, platform::TableScrollPosition::Middle);
    ASSERT_TRUE(ui::selectRow(*screen.tableView, {section, row}));
    settle();
  }
};

TEST_F(EditProductRows, ChoosingVirtualGoodsFreesTheFreightAndPutsOneRequiredPhoneMessageFirst) {
  auto screen = open();
  screen->product->postFee = "12.00";
  screen->product->messages = std::vector<std::shared_ptr<CommentModel>>{};
  // Choosing the virtual type twice must not add a second phone message; the size checked
  // afterwards is 1.
  for (int round = 0; round < 2; ++round) {
    tapRow(*screen, 1, 0);
    auto chooser = std::dynamic_pointer_cast<MZProductTypeController>(ui::topViewController());
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(ui::selectRow(*chooser->tableView, {0, 1}));  // 虚拟商品, which goes back
    settle();
  }
  EXPECT_TRUE(screen->product->isVirtual);
  // The 12.00 entered before is overwritten, because virtual goods are not shipped; the freight
  // row then answers with a toast and opens nothing.
  EXPECT_EQ(screen->product->postFee, "0");
  ASSERT_EQ(screen->product->messages->size(), 1u);
  const auto& phone = *screen->product->messages->front();
  EXPECT_EQ(phone.name, "手机号");
  EXPECT_EQ(phone.type, "tel");
  EXPECT_EQ(phone.required, "1");
  EXPECT_EQ(phone.multiple, "0");
  screen->tableView->reloadData();
  EXPECT_EQ(valueOf(*screen, 1, 0), "虚拟商品");
  EXPECT_EQ(valueOf(*screen, screen->postFeeSectionIndex, 0), "统一运费 0.00元");
  tapRow(*screen, screen->postFeeSectionIndex, 0);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"虚拟商品 无需物流"}));
}

TEST_F(EditProductRows, PublishedAndDistributionGoodsRefuseTheirLockedRows) {
  auto reply = itemWithPictures(1);
  // With this type the form shows the distribution texts and locks the freight and message rows.
  // The goods type row is refused for another reason: the item is already published.
  reply["response"]["item"]["item_type"] = 10;
  auto screen = openItem(reply);
  tapRow(*screen, 1, 0);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"已发布商品，无法修改商品类型"}));
  EXPECT_EQ(valueOf(*screen, screen->postFeeSectionIndex, 0), "暂不支持运费设置");
  tapRow(*screen, screen->postFeeSectionIndex, 0);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"分销商品，暂不支持运费设置"}));
  const long messages = screen->tableView->numberOfSections() - 1;
  tapRow(*screen, messages, 0);
  EXPECT_EQ(toasts(), (std::vector<std::string>{"分销商品，暂不支持修改留言"}));
  // Three refused taps and still the same screen in front: none of the rows opened anything.
  EXPECT_EQ(ui::topViewController(), screen);
}

TEST_F(EditProductRows, TemplateDescriptionAndSaleStartRowsTakeTheirScreensValues) {
  auto screen = open();
  const long templateSection = screen->kindInfoSectionIndex + 1;
  tapRow(*screen, templateSection, 0);
  auto chooser = std::dynamic_pointer_cast<MZProductPageTemplateController>(ui::topViewController());
  ASSERT_TRUE(chooser);
  ASSERT_TRUE(chooser->collectionView->tapItem({0, 1}));  // the concise page, which goes back
  ui::advance(platform::ViewController::kTransitionDuration);
  EXPECT_EQ(ui::topViewController(), screen);
  EXPECT_EQ(valueOf(*screen, templateSection, 0), "简洁流畅版");

  tapRow(*screen, screen->postFeeSectionIndex + 1, 0);
  auto editor = std::dynamic_pointer_cast<MZRichTextEditorController>(ui::topViewController());
  ASSERT_TRUE(editor);
  ASSERT_TRUE(editor->editor()->editorView()->evaluateJavaScript("lumo_editor.typeText(\"纯棉\");"));
  ASSERT_TRUE(ui::tap(*editor->navigationItem().rightBarButtonItem()));
  // The text was typed with the keyboard up, so the editor waits kQuitDelay and then needs the
  // transition on top of that.
  ui::advance(MZRichTextEditorController::kQuitDelay + platform::ViewController::kTransitionDuration);
  EXPECT_NE(ui::topViewController(), editor);
  EXPECT_NE(screen->product->desc.find("纯棉"), std::string::npos);
  EXPECT_TRUE(screen->localImageURLs.empty());
  EXPECT_EQ(valueOf(*screen, screen->postFeeSectionIndex + 1, 0), "已添加");
  // The block is called directly with a lone line break, which counts as no description: the text
  // is stored empty and the row goes back to its first state.
  editor->completionBlock("<br />", {});
  EXPECT_EQ(screen->product->desc, "");
  EXPECT_EQ(valueOf(*screen, screen->postFeeSectionIndex + 1, 0), "未添加");
  // Parts made on the web site count as a description even while the text is empty.
  screen->product->has_component = true;
  screen->tableView->reloadData();
  EXPECT_EQ(valueOf(*screen, screen->postFeeSectionIndex + 1, 0), "已添加");

  const long saleStart = screen->tableView->numberOfSections() - 3;
  EXPECT_EQ(valueOf(*screen, saleStart, 0), "立即");
  tapRow(*screen, saleStart, 0);
  auto selling = std::dynamic_pointer_cast<MZSellingTimeController>(ui::topViewController());
  ASSERT_TRUE(selling);
  // The extra 800 milliseconds show that the time is cut to whole seconds before it is stored, and
  // not rounded up.
  const auto later = platform::RunLoop::main().clock().now() + std::chrono::hours(1) + std::chrono::milliseconds(800);
  selling->SellingTimeBlcok(later);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(later.time_since_epoch()).count();
  EXPECT_EQ(screen->product->auto_listing_time, seconds);
  EXPECT_EQ(valueOf(*screen, saleStart, 0), MZSaleTimeText::formText(platform::TimePoint{std::chrono::seconds(seconds)}));
}

// Both wheels and the confirm button below them lie in the window as the screen opens: a person
// sees where to confirm without scrolling.
TEST_F(EditProductRows, TheSaleStartScreenShowsItsConfirmButtonBelowTheWheelsWithoutScrolling) {
  auto screen = open();
  tapRow(*screen, screen->tableView->numberOfSections() - 3, 0);
  auto selling = std::dynamic_pointer_cast<MZSellingTimeController>(ui::topViewController());
  ASSERT_TRUE(selling);
  const double windowHeight = ui::keyWindow()->bounds().height();
  EXPECT_GE(ui::windowTop(*selling->datePicker), ui::windowTop(*selling->view()) + 64);
  // From top to bottom: date wheel, time wheel, button. The last check keeps the button's lower
  // edge inside the window.
  EXPECT_GE(ui::windowTop(*selling->confirmBtn), ui::windowBottom(*selling->timePicker));
  EXPECT_LE(ui::windowBottom(*selling->confirmBtn), windowHeight);
  EXPECT_EQ(selling->confirmBtn->currentTitle(), "确定");
}

TEST_F(EditProductRows, ThePurchaseRightSwitchShowsTheLevelAndTagRowsAndKeepsTheChoices) {
  auto screen = open();
  const long section = screen->kindInfoSectionIndex + 2;
  EXPECT_EQ(screen->tableView->numberOfRows(section), 1);
  screen->tableView->scrollToRow({section, 0}, platform::TableScrollPosition::Middle);
  auto toggle = std::dynamic_pointer_cast<platform::Switch>(screen->tableView->cellForRow({section, 0})->contentView()->viewWithTag(2));
  ASSERT_TRUE(toggle);
  ASSERT_TRUE(ui::tap(*toggle));
  EXPECT_EQ(screen->product->purchase_right, 1);
  // The switch alone gives one row; turned on, it adds the level row and the tag row beneath it.
  EXPECT_EQ(screen->tableView->numberOfRows(section), 3);
  EXPECT_EQ(valueOf(*screen, section, 1, 11), "点击选择");
  screen->product->ump_level = std::vector<MZRightId>{1, 2};
  screen->product->ump_level_text = std::vector<std::string>{"金卡", "银卡"};
  screen->tableView->reloadData();
  EXPECT_EQ(valueOf(*screen, section, 1, 11), "金卡 银卡");
  screen->tableView->scrollToRow({section, 0}, platform::TableScrollPosition::Middle);
  // Looked up again, because the reload may have given the row another cell and the old pointer
  // need not be the switch on screen.
  toggle = std::dynamic_pointer_cast<platform::Switch>(screen->tableView->cellForRow({section, 0})->contentView()->viewWithTag(2));
  ASSERT_TRUE(ui::tap(*toggle));
  EXPECT_EQ(screen->tableView->numberOfRows(section), 1);
  EXPECT_EQ(screen->product->ump_level->size(), 2u) << "switching off keeps the chosen levels";
  auto info = std::dynamic_pointer_cast<platform::Button>(screen->tableView->cellForRow({section, 0})->contentView()->viewWithTag(3));
  ASSERT_TRUE(info);
  ASSERT_TRUE(ui::tap(*info));
  EXPECT_EQ(fault(), MZEditProductViewController::kPurchaseRightNote);
}

// The purchase-right and member-discount switches are made before their row has its width; each
// must still end at the row's right edge, in the window, where a finger reaches it.
TEST_F(EditProductRows, EverySwitchLiesInsideItsRowInTheWindow) {
  auto screen = open();
  auto& table = *screen->tableView;
  std::vector<std::string> placed;
  for (long section = 0; section < table.numberOfSections(); ++section) {
    for (long row = 0; row < table.numberOfRows(section); ++row) {
      table.scrollToRow({section, row}, platform::TableScrollPosition::Middle);
      auto cell = table.cellForRow({section, row});
      // Tag 2 is also used for labels and text fields in other rows; the cast leaves only the
      // switches.
      auto toggle = cell ? std::dynamic_pointer_cast<platform::Switch>(cell->contentView()->viewWithTag(2)) : nullptr;
      if (!toggle) continue;
      auto name = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(1));
      placed.push_back(name ? name->text() : "?");
      SCOPED_TRACE(placed.back());
      const auto inWindow = toggle->convertRectToWindow(toggle->bounds());
      EXPECT_GE(inWindow.x(), 0);
      EXPECT_LE(inWindow.maxX(), platform::Screen::main().bounds().width());
      // At least 10 points from the row's right edge, measured in the window. A switch placed with
      // the wrong row width would miss this or leave the screen.
      EXPECT_LE(inWindow.maxX(), cell->convertRectToWindow(cell->bounds()).maxX() - 10) << "at the row's right edge";
    }
  }
  // Shows that the loop really met both switches; had it found none, the checks inside would have
  // passed unseen.
  EXPECT_EQ(placed, (std::vector<std::string>{"购买权限", "参与会员折扣"}));
}

TEST_F(EditProductRows, TheGroupChooserHandsBackTheTickedGroupsWithoutSaving) {
  MZTagSettingController::registerScreens();
  auto screen = open();
  const auto groups = goodstest::fixture("item-full.json")["response"]["item"]["item_tags"];
  http->on("GET", gateway(std::string(MZTagService::kGetAll.path))).json({{"response", {{"tags", groups}}}});
  screen->addGroupAction();
  settle();
  auto tags = std::dynamic_pointer_cast<MZTagSettingController>(ui::topViewController());
  ASSERT_TRUE(tags);
  ASSERT_EQ(tags->groupList().size(), 2u);
  // The second group is ticked before the first, and the result follows the order of ticking: 夏装
  // before 新品, the reverse of the list. Each name is followed by a blank, the last one too.
  ASSERT_TRUE(ui::selectRow(*tags->groupsTableView(), {0, 1}));
  ASSERT_TRUE(ui::selectRow(*tags->groupsTableView(), {0, 0}));
  ASSERT_TRUE(ui::tap(*tags->confirmBtn()));
  settle();
  EXPECT_EQ(screen->groupString, "夏装 新品 ");
  EXPECT_EQ(valueOf(*screen, screen->kindInfoSectionIndex, 1), "夏装 新品 ");
  EXPECT_EQ(ui::topViewController(), screen);
}

}  // namespace
