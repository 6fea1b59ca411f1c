/*
 * Drives the card settings and the use settings screens with stubbed replies, taps and typing,
 * then reads the result from the voucher. Each fixture's open() makes the screen through the
 * registry, hands it the voucher and pushes it. Test and screen share that one object, so an edit
 * on screen can be read from it, and a change made by the test shows once the table is redrawn.
 * Permission flags and the replies a screen needs at opening are prepared before open().
 */
#include <gtest/gtest.h>

#include "account/MZKeyChainController.h"
#include "account/MZShopRights.h"
#include "marketing/MZVoucherOptionManager.h"
#include "marketing/screens/MZMarketColorSheets.h"
#include "marketing/screens/MZMarketProductController.h"
#include "marketing/screens/MZPreviewProductController.h"
#include "marketing/screens/MZVoucherFormCells.h"
#include "marketing/screens/MZVoucherUseSettingController.h"
#include "marketing/screens/MZWXCardController.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/marketing/screens/MarketingScreensTestSupport.h"

namespace markettest {
namespace {

using platform::IndexPath;
namespace ui = mztest::ui;
using MZVoucherFormCells::fieldOf;
using MZVoucherFormCells::switchOf;
using MZVoucherFormCells::valueOf;

class CardSettings : public MarketingScreensTest {
 protected:
  void open(std::shared_ptr<MZVoucherModel> v) {
    voucher = std::move(v);
    auto made = platform::ScreenRegistry::shared().instantiate("Market", "voucherCard");
    ASSERT_TRUE(made);
    screen = std::dynamic_pointer_cast<MZWXCardController>(*made);
    // The model is handed over before the push, so the screen already has it when it appears.
    screen->setVoucherModel(voucher);
    push(screen);
  }
  std::shared_ptr<platform::TableViewCell> cell(long section) {
    return screen->tableView->cellForRow(IndexPath::forRow(0, section));
  }
  // The subtitle sits in section 3 under tag 1; the title is the field in section 2.
  std::shared_ptr<platform::TextField> subtitleField() {
    return std::dynamic_pointer_cast<platform::TextField>(cell(3)->contentView()->viewWithTag(1));
  }
  std::shared_ptr<MZVoucherModel> voucher;
  std::shared_ptr<MZWXCardController> screen;
};

// The default colour is taken from the options while the card is still off. Turning the card on
// then grows the table from one section to five and puts the level back to 0, all members.
TEST_F(CardSettings, SwitchingTheCardOnOpensItsRowsAndResetsTheLevel) {
  http->on("POST", gateway(kOptions)).json(optionLists());
  auto v = std::make_shared<MZVoucherModel>();
  v->userLevel = "金卡会员";
  v->level = 2;
  open(v);
  EXPECT_EQ(screen->title(), "微信卡包");
  EXPECT_EQ(screen->numberOfSections(*screen->tableView), 1);
  EXPECT_EQ(voucher->wxCardColor, "Color010");  // the first option colour
  EXPECT_EQ(voucher->wxCardColorRGB, "#63b359");

  ASSERT_TRUE(ui::tap(*switchOf(*cell(0))));
  EXPECT_TRUE(voucher->isWXCardOn);
  EXPECT_EQ(voucher->userLevel, "所有会员等级");
  EXPECT_EQ(voucher->level, 0);
  EXPECT_EQ(screen->numberOfSections(*screen->tableView), 5);
  EXPECT_EQ(cell(1)->reuseIdentifier(), "settingsColor");

  // A level different from both the first one and the reset one shows that switching off leaves
  // the field alone.
  voucher->userLevel = "银卡会员";
  ASSERT_TRUE(ui::tap(*switchOf(*cell(0))));
  EXPECT_FALSE(voucher->isWXCardOn);
  EXPECT_EQ(voucher->userLevel, "银卡会员");  // off does not restore or reset
  EXPECT_EQ(screen->numberOfSections(*screen->tableView), 1);
}

TEST_F(CardSettings, ALateOptionReplyNeverReplacesAChosenColour) {
  // The first reply is held back, so the screen opens without a colour. Once released, it would
  // fill in the first option, as in the test above, if the merchant had not chosen by then.
  http->on("POST", gateway(kOptions)).once().hold().json(optionLists());
  auto v = std::make_shared<MZVoucherModel>();
  v->isWXCardOn = true;
  open(v);
  EXPECT_EQ(voucher->wxCardColor, "");
  // The merchant picks a colour from a sheet fed by lists held from before.
  auto options = std::make_shared<MZVoucherOptionModel>();
  // These lists have two colours and no Color011. Three colours in the sheet, and Color011 after
  // the tap, show that the sheet went over to its own refreshed list.
  options->colors = {{"#63b359", "Color010"}, {"#cc463d", "Color019"}};
  MZVoucherOptionManager::sharedInstance().setOptionModel(options);
  http->on("POST", gateway(kOptions)).json(optionLists());
  ASSERT_TRUE(ui::selectRow(*screen->tableView, IndexPath::forRow(0, 1)));
  settle();
  ASSERT_TRUE(screen->colorSheet);
  EXPECT_EQ(screen->colorSheet->colorArray().size(), 3u);  // the sheet's own refresh came
  ASSERT_TRUE(ui::tap(*std::dynamic_pointer_cast<platform::Button>(screen->colorSheet->hostView->viewWithTag(2))));
  EXPECT_EQ(voucher->wxCardColor, "Color011");
  http->releaseHeld();
  settle();
  EXPECT_EQ(voucher->wxCardColor, "Color011");
  EXPECT_EQ(voucher->wxCardColorRGB, "#2c9f67");
}

TEST_F(CardSettings, WithoutOptionsTheColourStaysEmpty) {
  // An error reply brings no first option, so there is no default to take.
  http->on("POST", gateway(kOptions)).json({{"error_response", {{"code", 500}, {"msg", "忙"}}}});
  auto v = std::make_shared<MZVoucherModel>();
  open(v);
  EXPECT_EQ(voucher->wxCardColor, "");
}

TEST_F(CardSettings, TitleAndSubtitleHoldEighteenCharacters) {
  auto v = std::make_shared<MZVoucherModel>();
  v->isWXCardOn = true;
  v->wxCardColor = "Color010";
  v->wxCardColorRGB = "63b359";  // without "#": the sheet marks nothing
  http->on("POST", gateway(kOptions)).json(optionLists());
  open(v);
  auto title = fieldOf(*cell(2));
  EXPECT_EQ(title->placeholder(), "点击设置");
  ASSERT_EQ(title->attributedPlaceholder().size(), 1u);
  EXPECT_EQ(title->attributedPlaceholder()[0].color, platform::Color::rgb255(153, 153, 153));
  // Twenty-five characters put in at once go past the limit of eighteen, so the change is refused.
  EXPECT_FALSE(screen->textFieldShouldChangeCharacters(*title, {0, 0}, std::string(25, 'a')));
  ASSERT_TRUE(ui::type(*title, "春季五元代金券"));
  // The model is read after Return, which ends the editing and stores the text.
  ASSERT_TRUE(ui::pressReturn(*fieldOf(*cell(2))));
  EXPECT_EQ(voucher->wxCardName, "春季五元代金券");

  const std::string eighteen = "一二三四五六七八九十一二三四五六七八";
  // Typing reports false for the refused character, but the eighteen before it stay in the field
  // and are stored. In UTF-8 they take 18 × 3 = 54 bytes, so the limit counts characters and not
  // bytes.
  EXPECT_FALSE(ui::type(*subtitleField(), eighteen + "九"));  // the 19th is refused
  ASSERT_TRUE(ui::pressReturn(*subtitleField()));
  EXPECT_EQ(voucher->wxCardSubName, eighteen);

  // The screen lies under the navigation bar, so its bounds are not the screen's.
  screen->view()->setFrame(platform::Rect(0, 64, 320, 504));
  ASSERT_TRUE(ui::selectRow(*screen->tableView, IndexPath::forRow(0, 1)));
  ASSERT_TRUE(screen->colorSheet);
  EXPECT_FALSE(screen->colorSheet->selectedColor);
  EXPECT_EQ(screen->colorSheet->view()->frame(), platform::Screen::main().bounds()) << "the sheet covers the whole screen";
}

TEST_F(CardSettings, AnExistingVoucherOnlyPreviews) {
  auto v = std::make_shared<MZVoucherModel>();
  // A group id marks a voucher that already exists. The switch, the colour row and the title are
  // then locked, and section 4 still opens the preview.
  v->groupId = 5;
  v->isWXCardOn = true;
  v->wxCardColor = "Color010";
  v->wxCardName = "卡";
  open(v);
  EXPECT_FALSE(switchOf(*cell(0))->isEnabled());
  EXPECT_EQ(cell(1)->reuseIdentifier(), "settingsColorNotEdit");
  EXPECT_FALSE(fieldOf(*cell(2))->isEnabled());
  ASSERT_TRUE(ui::selectRow(*screen->tableView, IndexPath::forRow(0, 1)));
  EXPECT_FALSE(screen->colorSheet);
  http->on("GET", "/v2/mzvapp/promocard/previewweixin").reply(200, "text/html", "<html><head><title>卡券</title></head></html>");
  ASSERT_TRUE(ui::selectRow(*screen->tableView, IndexPath::forRow(0, 4)));
  settle();
  EXPECT_NE(top(), screen);  // the card preview page
  // One request is expected, and it carries the card's title from the model.
  const auto sent = requestsTo("/v2/mzvapp/promocard/previewweixin");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("weixin_title"), "卡");
}

// --- use settings

class UseSettings : public MarketingScreensTest {
 protected:
  // The defaults describe a new voucher for all goods. Tests for existing vouchers pass isNew as
  // false, and allAtOpening says whether the voucher covered all goods when the screen opened.
  void open(std::shared_ptr<MZVoucherModel> v, bool isNew = true, bool allAtOpening = true) {
    voucher = std::move(v);
    auto made = platform::ScreenRegistry::shared().instantiate("Market", "voucherUse");
    ASSERT_TRUE(made);
    screen = std::dynamic_pointer_cast<MZVoucherUseSettingController>(*made);
    screen->setVoucherModel(voucher);
    screen->setOpening(isNew, allAtOpening);
    push(screen);
  }
  std::shared_ptr<platform::TableViewCell> cell(long section) {
    return screen->tableView->cellForRow(IndexPath::forRow(0, section));
  }
  // Reads the label from the cell afresh, so it gives the current text after a reload.
  std::string goodsText() { return valueOf(*cell(2))->text(); }
  void tapGoods() {
    ASSERT_TRUE(ui::selectRow(*screen->tableView, IndexPath::forRow(0, 2)));
    settle();
  }
  // The editor below has loaded the shop's permission flags already.
  void stubPermissions(bool cardSync) {
    // The stub has to be in place before updatePermission() asks for the flags, and settle() lets
    // the answer arrive before the test opens the screen.
    http->on("POST", gateway("xsm.account.authority/1.0.0/get")).json(permissions(cardSync));
    MZShopRights::shared().updatePermission();
    settle();
  }
  // The product chooser needs both the goods on sale and the goods groups, so tests that open it
  // stub the two together.
  void stubGoods() {
    http->on("POST", gateway(kOnSaleGoods)).json(goodsPage(1, 3));
    http->on("POST", gateway(kGroupPage)).json(groupPage());
  }
  std::shared_ptr<MZVoucherModel> voucher;
  std::shared_ptr<MZVoucherUseSettingController> screen;
};

TEST_F(UseSettings, ANewVoucherSwitchesBetweenAllAndChosenGoods) {
  stubPermissions(false);
  stubGoods();
  open(std::make_shared<MZVoucherModel>());
  EXPECT_EQ(screen->numberOfSections(*screen->tableView), 4);
  EXPECT_EQ(goodsText(), "全部商品");
  // The chooser's save hands back three goods.
  voucher->isUsedOnAllProducts = false;
  // Three empty products are enough, because the row shows their number and nothing about them:
  // "共3件".
  voucher->productArray.resize(3);
  screen->tableView->reloadData();
  EXPECT_EQ(goodsText(), "共3件");
  tapGoods();
  // Choosing all goods flips the flag and leaves the list. That is why the chooser opened further
  // down starts with the same three products.
  ASSERT_TRUE(ui::pressAlertButton("全部商品"));
  EXPECT_TRUE(voucher->isUsedOnAllProducts);
  EXPECT_EQ(voucher->productArray.size(), 3u);  // kept, no longer counted
  EXPECT_EQ(goodsText(), "全部商品");

  tapGoods();
  ASSERT_TRUE(ui::pressAlertButton("部分商品"));
  settle();
  auto chooser = std::dynamic_pointer_cast<MZMarketProductController>(top());
  ASSERT_TRUE(chooser);
  EXPECT_EQ(chooser->productUsedType, 2);
  EXPECT_EQ(chooser->productArray.size(), 3u);
  settle();
}

// An existing voucher that covered all goods cannot be narrowed. Its row is grey and has no arrow,
// and a tap brings up neither the question nor the chooser.
TEST_F(UseSettings, AnExistingVoucherOnAllGoodsKeepsThem) {
  stubPermissions(false);
  auto v = std::make_shared<MZVoucherModel>();
  v->groupId = 3;
  open(v, false, true);
  EXPECT_EQ(cell(2)->reuseIdentifier(), "textCellNoIndicator");
  EXPECT_EQ(valueOf(*cell(2))->textColor(), MZVoucherFormCells::grey(153));
  EXPECT_FALSE(switchOf(*cell(1))->isEnabled());
  tapGoods();
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_EQ(top(), screen);
}

TEST_F(UseSettings, AVoucherInProgressOpensTheChooserAndAnInvalidOneThePreview) {
  stubPermissions(false);
  stubGoods();
  auto v = std::make_shared<MZVoucherModel>();
  v->groupId = 3;
  v->isOnGoing = true;
  v->isUsedOnAllProducts = false;
  v->productArray.resize(2);
  open(v, false, false);
  tapGoods();
  // Unlike a new voucher, one in progress is not asked about all or some goods; the tap goes
  // straight to the chooser.
  EXPECT_FALSE(ui::visibleAlert());
  EXPECT_TRUE(std::dynamic_pointer_cast<MZMarketProductController>(top()));

  nav->popToViewController(screen, false);
  settle();
  // isOnGoing is still true at this point, so the expired flag takes precedence and the tap opens
  // the preview in place of the chooser.
  voucher->isExpired = true;
  tapGoods();
  auto preview = std::dynamic_pointer_cast<MZPreviewProductController>(top());
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->previewType, 1);
  EXPECT_EQ(preview->title(), "参与商品");
  EXPECT_FALSE(preview->tabView);
  settle();
}

TEST_F(UseSettings, TheDescriptionKeepsItsPlaceholderApart) {
  stubPermissions(false);
  open(std::make_shared<MZVoucherModel>());
  // Looks the text view up through the cell at each call, so the checks after a reload see what
  // the table shows then.
  auto text = [&] { return std::dynamic_pointer_cast<platform::TextView>(cell(3)->contentView()->viewWithTag(1)); };
  // The placeholder is real text inside the view, so the screen has to keep it out of usedDesc.
  EXPECT_EQ(text()->text(), MZVoucherUseSettingController::kPlaceholder);
  auto view = text();
  ASSERT_TRUE(ui::type(*view, "满100可用"));
  // Leaving the field is what stores the text in the voucher.
  view->resignFirstResponder();
  EXPECT_EQ(voucher->usedDesc, "满100可用");

  view = text();
  // Clearing the field stores an empty description and puts the placeholder back in the view
  // alone.
  view->becomeFirstResponder();
  view->setText("");
  view->resignFirstResponder();
  EXPECT_EQ(voucher->usedDesc, "");
  EXPECT_EQ(view->text(), MZVoucherUseSettingController::kPlaceholder);

  voucher->usedDesc = MZVoucherUseSettingController::kPlaceholder;  // typed as such: shown as the placeholder
  screen->tableView->reloadData();
  EXPECT_EQ(text()->textColor(), platform::Color::lightGray());
}

TEST_F(UseSettings, TheReminderSwitchSaysWhenItReminds) {
  stubPermissions(false);
  open(std::make_shared<MZVoucherModel>());
  auto& table = *screen->tableView;
  // The reminder of a new voucher is still off, since the tap in the next test turns it on. The
  // note is therefore shown whatever the switch says.
  auto note = screen->viewForFooter(table, 0);
  ASSERT_TRUE(note);
  EXPECT_EQ(ui::visibleTexts(note), std::vector<std::string>{"到期前4天提醒客户一次"});
  EXPECT_EQ(screen->heightForFooter(table, 0), 30);
  for (long section = 1; section < screen->numberOfSections(table); ++section) {
    EXPECT_FALSE(screen->viewForFooter(table, section)) << "only the reminder has a note, section " << section;
  }
}

TEST_F(UseSettings, ACardVoucherAsksForTheServicePhone) {
  // With the card on and card sync permitted there are five sections, against four for the plain
  // voucher above. The extra one holds the service phone.
  stubPermissions(true);
  auto v = std::make_shared<MZVoucherModel>();
  v->isWXCardOn = true;
  open(v);
  ASSERT_EQ(screen->numberOfSections(*screen->tableView), 5);
  ASSERT_TRUE(ui::tap(*switchOf(*cell(0))));
  EXPECT_TRUE(voucher->isRemindOnTime);
  // The phone row is the last one, so it is scrolled into view before its field is fetched and
  // typed into.
  screen->tableView->scrollToRow(IndexPath::forRow(0, 4), platform::TableScrollPosition::Bottom);
  auto phone = fieldOf(*cell(4));
  ASSERT_TRUE(ui::type(*phone, "0571-1234"));
  ASSERT_TRUE(ui::pressReturn(*phone));
  EXPECT_EQ(voucher->servicePhone, "0571-1234");
}

}  // namespace
}  // namespace markettest
