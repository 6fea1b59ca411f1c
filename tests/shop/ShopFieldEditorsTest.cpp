/*
 * Exercises the one-line field editor and the introduction editor of a shop: typing, saving,
 * failing and leaving. A save posts the changed field to the update route; on success the editor
 * reports the text through modifyBlock and closes, on failure it stays open. The tests follow this
 * in three places: the requests sent, the texts collected in reported, and the screen on top of
 * the stack. Editors are pushed over a plain root controller, so a closed editor shows as root
 * being on top again.
 */
#include <gtest/gtest.h>

#include "platform/ui/NavigationController.h"
#include "service/MZServiceEnvironment.h"
#include "shop/MZShopFieldEditors.h"
#include "ui/MZNotificationManager.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/ui/UIDriver.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;

constexpr const char* kUpdate = "/gw/oauthentry/mzv.shop/1.0.0/update";

class ShopFieldEditorsTest : public accounttest::AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    signIn();
    root = std::make_shared<platform::ViewController>();
    nav = platform::NavigationController::make(root);
    ui::showInWindow(nav);
    // Sending the service environment's messages to the notification manager puts them where
    // windowOverlayTexts can read them. The handler is set through a static call and would outlive
    // this fixture, so TearDown clears it.
    MZServiceEnvironment::setToast([](const std::string& text) { MZNotificationManager::showNotificationwith(text); });
  }
  void TearDown() override {
    MZServiceEnvironment::setToast(nullptr);
    AccountTest::TearDown();
  }
  // Waits for pending work first, then for the push or pop animation such work may have started.
  // The reverse order could leave a transition half done.
  void settle() {
    mztest::settle();
    ui::advance(platform::ViewController::kTransitionDuration);
  }
  std::shared_ptr<MZModifyShopInfoViewController> openField(std::int64_t type, std::optional<std::string> value) {
    auto editor = MZModifyShopInfoViewController::initWithTitle("标题", value);
    editor->originValue = value;
    editor->setType(type);
    editor->modifyBlock = [this](const std::string& text) { reported.push_back(text); };
    nav->pushViewController(editor, false);
    settle();
    return editor;
  }
  // Erases before typing, so the field ends up holding exactly text; an empty text stops after
  // erasing. A failed ASSERT here ends this helper but not the calling test.
  void retype(platform::TextField& field, const std::string& text) {
    ASSERT_TRUE(ui::eraseText(field));
    if (!text.empty()) {
      ASSERT_TRUE(ui::type(field, text));
    }
  }
  bool onTop(const std::shared_ptr<platform::ViewController>& screen) { return nav->viewControllers().back() == screen; }

  std::shared_ptr<platform::ViewController> root;
  std::shared_ptr<platform::NavigationController> nav;
  std::vector<std::string> reported;
};

TEST_F(ShopFieldEditorsTest, EachTypeSendsItsOwnFieldAloneWithTheShop) {
  struct Case {
    std::int64_t type;
    const char* field;
    platform::KeyboardType keyboard;
  };
  http->on("POST", kUpdate).json({{"response", {{"is_success", true}}}});
  // Types 1 to 5 each name a different request field, and the two QQ fields bring up the number
  // pad. The typed text is all digits, so one value suits both keyboards.
  for (const auto& c : {Case{1, "contact_name", platform::KeyboardType::Default},
                        Case{2, "contact_qq", platform::KeyboardType::NumberPad},
                        Case{3, "contact_weixin", platform::KeyboardType::Default},
                        Case{4, "service_qq", platform::KeyboardType::NumberPad},
                        Case{5, "team_name", platform::KeyboardType::Default}}) {
    auto editor = openField(c.type, "旧值");
    EXPECT_EQ(editor->textField()->keyboardType(), c.keyboard) << c.field;
    retype(*editor->textField(), "10086");
    ASSERT_TRUE(ui::tapButton("保存"));
    settle();
    const auto sent = requestsTo(kUpdate).back().parameters();
    EXPECT_EQ(sent.at(c.field), "10086");
    EXPECT_EQ(sent.at("shop_id"), "7");
    EXPECT_EQ(sent.size(), 3u) << c.field;  // the field, the shop and the token
    EXPECT_TRUE(onTop(root)) << c.field;
    EXPECT_EQ(reported.back(), "10086");
  }
  // Five saves have succeeded by now, yet the window holds the message once: messages do not pile
  // up.
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"更新成功"});
}

TEST_F(ShopFieldEditorsTest, UnchangedSavesNothingAndAnotherTypeStays) {
  auto editor = openField(1, "林先生");
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_TRUE(onTop(root));
  // Type 9 maps to no field, so even a changed text sends nothing, reports nothing and leaves the
  // editor open.
  editor = openField(9, "林先生");
  retype(*editor->textField(), "林女士");
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_TRUE(onTop(editor));
  EXPECT_TRUE(requestsTo(kUpdate).empty());
  EXPECT_TRUE(reported.empty());
}

TEST_F(ShopFieldEditorsTest, AnEmptyFieldIsSentAndFailuresKeepTheEditor) {
  // Keeping the reference lets the same route change its answer later in the test.
  auto& update = http->on("POST", kUpdate).json({{"error_response", {{"code", 50001}, {"msg", "名称重复"}}}});
  // No customer-service QQ yet: saving the empty field at once sends it empty.
  auto editor = openField(4, std::nullopt);
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(requestsTo(kUpdate).back().parameters().at("service_qq"), "");
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"名称重复"});
  EXPECT_TRUE(onTop(editor));
  update.json({{"response", {{"is_success", false}}}});
  // Lets the first message run out; otherwise the check for no overlay text could still find 名称重复.
  ui::advance(5);
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_TRUE(onTop(editor));  // not taken: no message, the editor stays
  EXPECT_TRUE(ui::windowOverlayTexts().empty());
  EXPECT_TRUE(reported.empty());
}

// Leaving treats an absent origin and an empty text as equal, although saving that same pair sends
// a request, as AnEmptyFieldIsSentAndFailuresKeepTheEditor shows. Clearing an existing value
// counts as a change and asks.
TEST_F(ShopFieldEditorsTest, LeavingAsksOnlyWhenTheTextChanged) {
  struct Case {
    const char* what;
    std::optional<std::string> origin;
    std::string typed;
    bool asks;
  };
  const std::vector<Case> cases = {
      {"unchanged", "林先生", "林先生", false},
      {"absent and empty", std::nullopt, "", false},
      {"empty origin and empty text", "", "", false},
      {"changed", "林先生", "林女士", true},
      {"cleared", "林先生", "", true},
  };
  for (const auto& c : cases) {
    auto editor = openField(1, c.origin);
    retype(*editor->textField(), c.typed);
    ui::tapBack(*nav);
    settle();
    if (!c.asks) {
      EXPECT_TRUE(onTop(root)) << c.what;
      continue;
    }
    auto alert = ui::visibleAlert();
    ASSERT_TRUE(alert) << c.what;
    EXPECT_EQ(alert->title, "提示");
    EXPECT_EQ(alert->message, "您的修改还未保存，返回后将会丢失");
    // Cancelling keeps both the editor and the typed text, and the next tap on back asks again.
    ASSERT_TRUE(ui::pressAlertButton("取消"));
    settle();
    EXPECT_TRUE(onTop(editor)) << c.what;
    EXPECT_EQ(editor->textField()->text(), c.typed);
    ui::tapBack(*nav);
    ASSERT_TRUE(ui::pressAlertButton("确定返回"));
    settle();
    EXPECT_TRUE(onTop(root)) << c.what;
  }
  EXPECT_TRUE(requestsTo(kUpdate).empty());
}

TEST_F(ShopFieldEditorsTest, TheIntroductionIsSavedOrLeftWithTheQuestion) {
  auto& update = http->on("POST", kUpdate).json({{"response", {{"is_success", true}}}});
  const auto open = [&](std::optional<std::string> origin) {
    auto editor = std::make_shared<MZShopIntroViewController>();
    editor->originIntro = origin;
    editor->modifyBlock = [this](const std::string& text) { reported.push_back(text); };
    nav->pushViewController(editor, false);
    settle();
    return editor;
  };
  auto editor = open("三代人的手工茶");
  EXPECT_EQ(editor->shopIntroTV->text(), "三代人的手工茶");
  {
    // The text lies on white; below it the page's grey runs on past the save button, with no band.
    const auto drawn = editor->view()->renderImage(1);
    const auto ground = platform::Color::rgb255(243, 244, 245);
    const auto button = editor->saveButton->convertRect(editor->saveButton->bounds(), editor->view().get());
    const auto text = editor->shopIntroTV->convertRect(editor->shopIntroTV->bounds(), editor->view().get());
    EXPECT_EQ(drawn->pixel(static_cast<int>(text.x() - 5), static_cast<int>(text.midY())), platform::Color::whiteColor());
    EXPECT_EQ(drawn->pixel(static_cast<int>(button.midX()), static_cast<int>(button.maxY() + 40)), ground);
    EXPECT_EQ(drawn->pixel(static_cast<int>(button.x() - 5), static_cast<int>(button.midY())), ground);
  }
  ASSERT_TRUE(ui::tapButton("保存"));  // unchanged
  settle();
  EXPECT_TRUE(onTop(root));
  EXPECT_TRUE(requestsTo(kUpdate).empty());

  // An absent introduction differs from the empty text: leaving asks.
  editor = open(std::nullopt);
  // This editor is stricter than the one-line one, which lets an absent value go with an empty
  // text unasked.
  ui::tapBack(*nav);
  settle();
  ASSERT_TRUE(ui::visibleAlert());
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  ASSERT_TRUE(ui::type(*editor->shopIntroTV, "四代人"));
  ui::tapBack(*nav);
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_TRUE(onTop(root));
  // Leaving must also give up the keyboard focus gained by typing.
  EXPECT_FALSE(editor->shopIntroTV->isFirstResponder());

  editor = open("三代人的手工茶");
  ASSERT_TRUE(ui::type(*editor->shopIntroTV, "，第四代"));
  update.json({{"error_response", {{"code", 50001}, {"msg", "含有敏感词"}}}});
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_TRUE(onTop(editor));
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"含有敏感词"});
  update.json({{"response", {{"is_success", true}}}});
  ui::advance(5);
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_TRUE(onTop(root));
  EXPECT_EQ(requestsTo(kUpdate).back().parameters().at("intro"), "三代人的手工茶，第四代");
  // The single entry shows that neither the unchanged save nor the refused one called modifyBlock.
  EXPECT_EQ(reported, std::vector<std::string>{"三代人的手工茶，第四代"});
}

}  // namespace
