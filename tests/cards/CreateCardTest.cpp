// The creation host's step machine, finish (with and without a picture, the upload or the add
// failing), the step base's save and leave by admin level, and step one's checks, level and
// postage choices, driven through the screens against the scripted transport.
#include <gtest/gtest.h>

#include "platform/ui/Label.h"

#include "cards/MZMemberCardChanges.h"

#include "cards/MZCreateMemberCardController.h"
#include "cards/MZStepOneController.h"
#include "cards/MZMemberCardService.h"
#include "media/MZQiniuTokenService.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "tests/cards/CardScreensTestSupport.h"

namespace cardstest {
namespace {

using nlohmann::json;
using S = MZMemberCardService;
namespace ui = mztest::ui;

// The picture store's answer, where code 0 means stored. Without the address the key is absent,
// not empty, which lets a test see what the add sends then.
json uploaded(int id, bool withUrl = true) {
  json data = {{"attachment_id", id}};
  if (withUrl) data["attachment_full_url"] = "http://up/" + std::to_string(id) + ".jpg";
  return {{"code", 0}, {"data", data}};
}

class CreateCardBase : public CardScreenTest {
 protected:
  // The path names no method, so the stub also has to match on the api method.
  void stubToken() {
    http->on("POST", "/api/oauthentry").withApiMethod(MZQiniuTokenService::kMethod).json({{"response", {{"upload_token", "T1"}}}});
  }
  std::shared_ptr<MZCreateMemberCardController> openHost() {
    host = MZMemberCardScreens::make<MZCreateMemberCardController>();
    // What the list hears: a created card is told as the member card changed event.
    cardChanges.add(MZMemberCardChanges::shared().observeCardChanged([&added = added](const MZMemberCardChanges::Change& change) {
      if (change.kind == MZMemberCardChanges::Change::Kind::Created) ++added;
    }));
    auto navigation = platform::NavigationController::make(host);
    root->presentViewController(navigation, false);
    settle();
    return host;
  }
  // The host is presented over root rather than pushed, so it is closed once root presents
  // nothing.
  bool hostShown() const { return root->presentedViewController() != nullptr; }
  void next() {
    // The same button moves on and, on step three, finishes the card, so the third press in a row
    // is the one that sends it.
    ASSERT_TRUE(ui::tap(*host->nextBtn));
    settle();
  }
  // Despite its name, forwardBtn is the button titled "上一步", which goes one step back.
  void back() {
    ASSERT_TRUE(ui::tap(*host->forwardBtn));
    settle();
  }
  // Types the name into step one and ends its editing, as leaving the field does.
  static void typeName(MZStepOneController& step, const std::string& name) {
    ASSERT_TRUE(ui::eraseText(*step.cardNameTF));
    ASSERT_TRUE(ui::type(*step.cardNameTF, name));
    step.tableView->endEditing(true);
  }
  // The notes step three requires, typed as a person does.
  void typeNotes(const std::string& notes) {
    ASSERT_TRUE(ui::type(*host->stepThreeController->notesTV, notes));
  }
  // The host shows a failed check as the alert's title, while its question on leaving is the
  // alert's message, so the two are read differently.
  std::optional<std::string> alertTitle() {
    auto alert = ui::visibleAlert();
    if (!alert) return std::nullopt;
    return alert->title;
  }
  // Gives an empty map when nothing was sent; a test's p.at then throws and fails there instead of
  // comparing with old data.
  std::map<std::string, std::string> lastSent(std::string_view method) {
    auto all = sentTo(method);
    return all.empty() ? std::map<std::string, std::string>{} : sent(all.back());
  }
  std::size_t uploads() const { return requestsTo("/").size(); }
  void finishUpload() {
    // The host keeps its upload tool while a picture is on its way, so waiting for it to go covers
    // success and failure alike; settle then lets the add and the closing run.
    mztest::runUntil([&] { return !(host && host->uploadImageTool); });
    settle();
  }

  std::shared_ptr<MZCreateMemberCardController> host;
  int added = 0;
  platform::Subscriptions cardChanges;
};

class CreateCardTest : public CreateCardBase {
 protected:
  void SetUp() override {
    CreateCardBase::SetUp();
    // The host refreshes the shop's permissions when it starts.
    stubPermissions();
    stubSelections();
  }
};

TEST_F(CreateCardTest, ForwardIsGuardedBackIsFreeAndTheLayoutFollowsTheStep) {
  openHost();
  ASSERT_TRUE(host->stepOneController && host->stepTwoController && host->stepThreeController);
  // One card for the three steps, and their tables in the host's pages.
  EXPECT_EQ(host->stepOneController->memberCard, host->memberCard);
  EXPECT_EQ(host->stepThreeController->memberCard, host->memberCard);
  EXPECT_EQ(host->stepTwoController->tableView->superview(), host->scrollView);
  // Step pages lie side by side, each as wide as the scroll view, so the second starts at one
  // width and the move to step two scrolls by the same amount.
  EXPECT_DOUBLE_EQ(host->stepTwoController->tableView->frame().x(), host->scrollView->bounds().width());
  EXPECT_EQ(host->title(), "基础设置");
  EXPECT_TRUE(host->forwardBtn->isHidden());
  EXPECT_DOUBLE_EQ(host->nextBtn->frame().x(), 15);

  next();  // an empty name
  EXPECT_EQ(host->currentStep, 1);
  EXPECT_EQ(alertTitle(), "会员卡名称不能为空");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));

  typeName(*host->stepOneController, "金卡");
  next();
  EXPECT_EQ(host->currentStep, 2);
  EXPECT_EQ(host->title(), "领取设置");
  EXPECT_FALSE(host->forwardBtn->isHidden());
  const double width = host->scrollView->bounds().width();
  EXPECT_DOUBLE_EQ(host->scrollView->contentOffset().x, width);
  // Past the left margin of 15 comes the back button with 5/14 of the width less 40, then a gap of
  // 10. At a width of 320 that is 15 + 100 + 10 = 125.
  EXPECT_DOUBLE_EQ(host->nextBtn->frame().x(), 15 + (width - 40) * 5 / 14 + 10);
  // The views in topView are tagged with their step's number; the current one is red and the one
  // just left is grey.
  EXPECT_EQ(host->topView->viewWithTag(2)->backgroundColor(), platform::Color::rgb255(255, 80, 80));
  EXPECT_EQ(host->topView->viewWithTag(1)->backgroundColor(), platform::Color::rgb255(213, 224, 232));
  // "上一步", laid out while hidden at no size, shows its title inside the frame it now has
  // (read as the picture reads it, not through the accessor, which lays the button out itself).
  for (const auto& part : host->forwardBtn->subviews()) {
    if (!dynamic_cast<platform::Label*>(part.get())) continue;
    EXPECT_DOUBLE_EQ(part->frame().midX(), host->forwardBtn->bounds().midX());
    EXPECT_DOUBLE_EQ(part->frame().midY(), host->forwardBtn->bounds().midY());
  }

  next();
  EXPECT_EQ(host->currentStep, 3);
  EXPECT_EQ(host->nextBtn->currentTitle(), "完成");
  // Back never checks: an invalid first step is still reached.
  host->memberCard->name = "";
  back();
  back();
  EXPECT_EQ(host->currentStep, 1);
  EXPECT_EQ(host->title(), "基础设置");
  EXPECT_EQ(host->nextBtn->currentTitle(), "下一步");
}

TEST_F(CreateCardTest, AStepsSheetsShowOverTheHost) {
  openHost();
  typeName(*host->stepOneController, "金卡");
  next();
  // Step two's controller is not on screen itself, only its table inside the host, so the sheet
  // has to be shown through the host. The choice reaches the host's card because the steps share
  // one model.
  auto& table = *host->stepTwoController->tableView;
  ASSERT_TRUE(ui::selectRow(table, platform::IndexPath::forRow(0, 0)));
  settle();
  ASSERT_TRUE(ui::visibleAlert());
  ASSERT_TRUE(ui::pressAlertButton("计时卡"));
  settle();
  EXPECT_EQ(host->memberCard->membercard_type, MZMemberCardModel::kTimed);
  EXPECT_EQ(table.dataSource()->numberOfSections(table), 4);
}

TEST_F(CreateCardTest, LeavingAsksOnEveryStepAndDiscardsTheCard) {
  openHost();
  // Nothing has been typed yet and the host still asks, unlike a step opened alone, which asks
  // only after a change.
  ASSERT_TRUE(ui::tap(*host->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(ui::visibleAlert()->message, MZCreateMemberCardController::kLeaveQuestion);
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_TRUE(hostShown());
  ASSERT_TRUE(ui::tap(*host->navigationItem().leftBarButtonItem()));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_FALSE(hostShown());
  EXPECT_EQ(added, 0);
  EXPECT_TRUE(sentTo(S::kAdd.path).empty());
}

TEST_F(CreateCardTest, FinishAddsTheCardAndReportsItOnlyWhenAdded) {
  struct Case {
    const char* name;
    json reply;
    bool closes;
    std::vector<std::string> toasts;
  };
  // Only a refusal that carries a reason is shown as a toast. A plain false leaves the screen as
  // it is without a word, where saving an existing card would say "修改失败".
  const std::vector<Case> cases = {
      {"added", success(true), true, {}},
      {"refused with a reason", refused("名称重复"), false, {"名称重复"}},
      {"not added, no reason", success(false), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    added = 0;
    // Forgetting the earlier requests keeps lastSent on this case, and a reply given once can't
    // answer the next one.
    http->forgetRequests();
    http->on("POST", gateway(S::kAdd.path)).once().json(c.reply);
    openHost();
    typeName(*host->stepOneController, "金卡");
    next();
    next();
    typeNotes("到店出示");
    next();
    const auto p = lastSent(S::kAdd.path);
    EXPECT_EQ(p.at("name"), "金卡");
    // Without a picture the key is left out, not sent as 0 or empty.
    EXPECT_EQ(p.count("front_img_id"), 0u);
    EXPECT_EQ(hostShown(), !c.closes);
    EXPECT_EQ(added, c.closes ? 1 : 0);
    EXPECT_EQ(toasts(), c.toasts);
    if (!c.closes) {
      EXPECT_EQ(host->currentStep, 3);
      EXPECT_EQ(host->memberCard->name, "金卡");
      // A refused card leaves the host up, so it is dismissed by hand before the next case
      // presents its own from the same root.
      root->dismissViewController(false);
      settle();
    }
  }
}

TEST_F(CreateCardTest, APictureIsUploadedBeforeTheAddAndAFailedUploadSendsNoCard) {
  stubToken();
  // Two answers for the same path are used in the order given: the first upload fails, the second
  // succeeds without an address.
  http->on("POST", "/").once().json({{"code", 40001}, {"msg", "bad"}});
  http->on("POST", "/").once().json(uploaded(7, false));
  http->on("POST", gateway(S::kAdd.path)).json(success(true));
  openHost();
  typeName(*host->stepOneController, "图卡");
  host->memberCard->bgImage = platform::Image(4, 4);
  next();
  next();
  // This third press is already the finish, yet the notes are checked before the upload: the count
  // of one upload further down includes none for this press.
  next();  // no notes yet
  EXPECT_EQ(alertTitle(), "使用须知不能为空");
  ASSERT_TRUE(ui::pressAlertButton("知道了"));
  typeNotes("到店出示");
  next();
  finishUpload();
  EXPECT_EQ(uploads(), 1u);
  EXPECT_TRUE(sentTo(S::kAdd.path).empty());
  EXPECT_FALSE(toasts().empty());
  EXPECT_TRUE(hostShown());

  next();  // "完成" again: the same picture goes up again
  finishUpload();
  EXPECT_EQ(uploads(), 2u);
  const auto p = lastSent(S::kAdd.path);
  EXPECT_EQ(p.at("front_img_id"), "7");
  EXPECT_EQ(p.at("front_img_url"), "");  // an upload without an address sends the empty text
  EXPECT_EQ(added, 1);
  EXPECT_FALSE(hostShown());
}

// ---- the step base, opened alone from a card's detail

class StepSaveTest : public CreateCardBase {
 protected:
  std::shared_ptr<MZStepOneController> openStep(std::int64_t level, const json& reply = card(4)) {
    setLevel(level);
    step = MZMemberCardScreens::make<MZStepOneController>(MZStepBaseController::kStoryboard, MZStepOneController::kIdentifier);
    step->memberCard = std::make_shared<MZMemberCardModel>(*S::cardFromDictionary(reply));
    // backReload records the name it is handed, so reloaded shows both whether the step reported
    // back and with which card; the callback is set before the push, like the card itself.
    step->backReload = [this](const std::shared_ptr<MZMemberCardModel>& card) { reloaded.push_back(card ? card->name : ""); };
    push(step);
    return step;
  }
  bool stepShown() const { return top() == step; }
  void save() {
    ASSERT_TRUE(step->saveButton);
    ASSERT_TRUE(ui::tap(*step->saveButton));
    // Without a picture no tool exists and the wait ends at once; with one, the update is sent
    // only after the upload, and settle then lets its answer arrive.
    mztest::runUntil([&] { return !step->uploadImageTool; });
    settle();
  }
  std::shared_ptr<MZStepOneController> step;
  std::vector<std::string> reloaded;
};

TEST_F(StepSaveTest, SaveClosesOnlyOnASavedUpdate) {
  struct Case {
    const char* name;
    bool changed;
    bool picture;
    std::optional<json> upload;  // the store's answer, when a picture goes up
    std::optional<json> update;  // the gateway's answer, when the update is sent
    bool closes;
    std::vector<std::string> toasts;
  };
  // upload and update say both what is stubbed and what must be sent. An empty update means no
  // request may go out, either because nothing changed or because the upload failed first.
  const std::vector<Case> cases = {
      {"nothing changed", false, false, std::nullopt, std::nullopt, true, {}},
      {"saved", true, false, std::nullopt, success(true), true, {"修改成功"}},
      {"refused with a reason", true, false, std::nullopt, refused("卡已下架"), false, {"卡已下架"}},
      {"answered not saved", true, false, std::nullopt, success(false), false, {"修改失败"}},
      {"picture then saved", true, true, uploaded(9), success(true), true, {"修改成功"}},
      {"picture upload fails", true, true, json{{"code", 40001}, {"msg", "上传凭证过期"}}, std::nullopt, false, {"上传凭证过期"}},
  };
  stubToken();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reloaded.clear();
    http->forgetRequests();
    if (c.upload) http->on("POST", "/").once().json(*c.upload);
    if (c.update) http->on("POST", gateway(S::kUpdate.path)).once().json(*c.update);
    openStep(1);
    if (c.picture) step->memberCard->bgImage = platform::Image(4, 4);
    if (c.changed) typeName(*step, "新名字");
    save();
    EXPECT_EQ(stepShown(), !c.closes);
    EXPECT_EQ(sentTo(S::kUpdate.path).size(), c.update ? 1u : 0u);
    EXPECT_EQ(uploads(), c.upload ? 1u : 0u);
    EXPECT_EQ(toasts(), c.toasts);
    // Closing alone does not prove a save: with nothing changed the step closes too, but sends
    // nothing and must not report back.
    const bool saved = c.update && c.closes;
    EXPECT_EQ(reloaded, saved ? std::vector<std::string>{"新名字"} : std::vector<std::string>{});
    if (c.update) {
      const auto p = lastSent(S::kUpdate.path);
            EXPECT_EQ(p.at("name"), "新名字");
            if (c.picture) {
              EXPECT_EQ(p.at("front_img_id"), "9");
            }
    }
    if (!c.closes) {
      // What was entered stays for another try.
      EXPECT_EQ(step->cardNameTF->text(), "新名字");
      EXPECT_EQ(step->memberCard->name, "新名字");
      nav->popToRootViewController(false);
      settle();
    }
  }
}

TEST_F(StepSaveTest, LeavingAsksOnlyAStaffMemberWithChanges) {
  struct Case {
    std::int64_t level;
    bool changed;
    bool asks;
  };
  // Levels 1 and 2 are asked once something changed; level 0 has no save button, and its tap
  // changes nothing, so it leaves without a question.
  for (const auto& c : std::vector<Case>{{1, false, false}, {1, true, true}, {2, true, true}, {0, true, false}}) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " changed " << c.changed);
    openStep(c.level);
    EXPECT_EQ(step->saveButton != nullptr, c.level != 0);
    if (c.changed) {
      // Tapping an active row counts as a change, even when the sheet is then cancelled.
      ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(0, 2)));
      settle();
      if (c.level != 0) {
        ASSERT_TRUE(ui::pressAlertButton("取消"));
      }
      settle();
    }
    ASSERT_TRUE(ui::tap(*step->navigationItem().leftBarButtonItem()));
    settle();
    if (c.asks) {
      EXPECT_EQ(ui::visibleAlert()->message, MZStepBaseController::kLeaveQuestion);
      // Cancelling keeps the step open and the change pending, so the second try has to ask again.
      ASSERT_TRUE(ui::pressAlertButton("取消"));
      settle();
      EXPECT_TRUE(stepShown());
      ASSERT_TRUE(ui::tap(*step->navigationItem().leftBarButtonItem()));
      settle();
      ASSERT_TRUE(ui::pressAlertButton("确认返回"));
      settle();
    }
    EXPECT_FALSE(stepShown());
    EXPECT_TRUE(sentTo(S::kUpdate.path).empty());
  }
}

// ---- step one

TEST(StepOneChecks, TheFirstFailingCheckInOrder) {
  struct Case {
    std::string name, discount;
    std::optional<std::string> message;
  };
  // The limit counts characters, not bytes: 18 Chinese characters pass although they take 54 bytes
  // in UTF-8. Names that fail along with a discount of 20 show that the name is judged first, and
  // both ends of the discount's range, 0 and 10, are allowed, as is none.
  const std::vector<Case> cases = {
      {"", "", "会员卡名称不能为空"},
      {"   ", "20", "会员卡名称不能为空"},
      {"\t", "", "会员卡名称不能为空"},
      {std::string(18, 'a'), "", std::nullopt},
      {std::string(19, 'a'), "20", "会员名称不能超过18个字符"},
      {"一二三四五六七八九十一二三四五六七八", "", std::nullopt},
      {"一二三四五六七八九十一二三四五六七八九", "", "会员名称不能超过18个字符"},
      {"金卡", "10", std::nullopt},
      {"金卡", "0", std::nullopt},
      {"金卡", "", std::nullopt},
      {"金卡", "10.01", "折扣必须在0-10.0之间"},
      {"金卡", "-1", "折扣必须在0-10.0之间"},
      {"金卡", "8.5", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " / " + c.discount);
    MZMemberCardModel card;
    card.name = c.name;
    card.discount = c.discount;
    EXPECT_EQ(MZStepOneController::checkMessage(card), c.message);
  }
}

TEST_F(StepSaveTest, TheLevelIsShownFromItsValueAndOutOfRangeValuesAreSet) {
  struct Case {
    int levelNum, shown, stored;
  };
  // The level shown is the value divided by 10, rounded up and held between 1 and 10: 15 gives 2
  // and 21 gives 3. The stored value changes only outside 10 to 100, so 0 becomes 10 and 150
  // becomes 100, while 15 stays 15.
  for (const auto& c : std::vector<Case>{{0, 1, 10}, {10, 1, 10}, {15, 2, 15}, {20, 2, 20}, {21, 3, 21}, {100, 10, 100}, {150, 10, 100}}) {
    SCOPED_TRACE(c.levelNum);
    openStep(1, card(4, {{"level_num", c.levelNum}}));
    EXPECT_EQ(step->cardLevelTF->text(), std::to_string(c.shown) + "级");
    EXPECT_EQ(step->memberCard->level_num, c.stored);
    nav->popToRootViewController(false);
    settle();
  }
}

TEST_F(StepSaveTest, TheLevelPickerOpensOnTheCardsLevelAndStoresTheChoice) {
  openStep(1, card(4, {{"level_num", 100}}));
  ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(1, 0)));
  settle();
  ASSERT_TRUE(step->levelPicker);
  // Rows count from 0, so level 10 is row 9, and row 2 is level 3, stored as 30.
  EXPECT_EQ(step->levelPicker->selectedRow(0), 9);
  EXPECT_EQ(step->levelPicker->tag(), MZStepOneController::kLevelPickerTag);
  step->levelPicker->spinToRow(2, 0);
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  // Cancelling drops the spun row, but the tap alone has already marked the card as changed.
  EXPECT_EQ(step->memberCard->level_num, 100);
  EXPECT_EQ(step->cardLevelTF->text(), "10级");
  EXPECT_TRUE(step->isUpdate);

  ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(1, 0)));
  settle();
  step->levelPicker->spinToRow(2, 0);
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(step->memberCard->level_num, 30);
  EXPECT_EQ(step->cardLevelTF->text(), "3级");
}

TEST_F(StepSaveTest, ThePostageSheetOffersOnlyTheOpposite) {
  openStep(1);
  EXPECT_EQ(step->postWayTF->text(), "享受免运费");
  ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(0, 2)));
  settle();
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->buttons, (std::vector<std::string>{"不享受免运费", "取消"}));
  ASSERT_TRUE(ui::pressAlertButton("不享受免运费"));
  settle();
  EXPECT_EQ(step->memberCard->is_postage_free, 0);
  EXPECT_EQ(step->postWayTF->text(), "不享受免运费");
  ASSERT_TRUE(ui::selectRow(*step->tableView, platform::IndexPath::forRow(0, 2)));
  settle();
  ASSERT_TRUE(ui::pressAlertButton("享受免运费"));
  settle();
  EXPECT_EQ(step->memberCard->is_postage_free, 1);
}

TEST_F(StepSaveTest, OnlyTheDiscountIsFilteredAsAnAmount) {
  openStep(1, card(4, {{"name", ""}, {"discount", ""}}));
  // Each of these would break an amount filter, by letters, a second point or a leading point, so
  // they prove that the filter is tied to the discount field and not to typing in general.
  for (const std::string name : {"0元体验卡", "V1.0.1卡", ".卡"}) {
    SCOPED_TRACE(name);
    typeName(*step, name);
    EXPECT_EQ(step->cardNameTF->text(), name);
    EXPECT_EQ(step->memberCard->name, name);
  }
  ASSERT_TRUE(ui::type(*step->cardDiscountTF, "8.55"));
  EXPECT_FALSE(ui::type(*step->cardDiscountTF, "5"));  // a third decimal is refused
  step->tableView->endEditing(true);
  EXPECT_EQ(step->memberCard->discount, "8.55");
}

TEST_F(StepSaveTest, CustomerServiceCanNeitherTypeNorChoose) {
  openStep(0);
  EXPECT_FALSE(step->cardNameTF->isEnabled());
  EXPECT_FALSE(step->cardDiscountTF->isEnabled());
  EXPECT_FALSE(step->postWayTF->isEnabled());
  // The level row and the postage row, which open a sheet for staff, are still selectable here but
  // must stay without effect.
  for (auto path : {platform::IndexPath::forRow(1, 0), platform::IndexPath::forRow(0, 2)}) {
    ASSERT_TRUE(ui::selectRow(*step->tableView, path));
    settle();
    EXPECT_FALSE(ui::visibleAlert());
  }
  EXPECT_FALSE(step->levelPicker);
  EXPECT_FALSE(step->isUpdate);
}

}  // namespace
}  // namespace cardstest
