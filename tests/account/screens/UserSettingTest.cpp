/*
 * Drives the personal account screen, its field editors and the change of avatar against scripted
 * replies. The screen starts from the session's values, fetches the account, and after a
 * successful save updates its labels. The fixture keeps the open screen and a log of what the
 * screen tells its host through overBlock, so tests can check when the host hears of a change as
 * well as what is sent. Replies are scripted before the step that asks for them, and held ones let
 * a test look at the screen while a request is under way.
 */
#include <optional>

#include "account/screens/MZUserDescController.h"
#include "account/screens/MZUserNicknameController.h"
#include "account/screens/MZUserSettingController.h"
#include "account/screens/MZUserSexController.h"
#include "account/screens/MZUserSignatureController.h"
#include "account/screens/UpdatePasswordViewController.h"
#include "media/PLCropViewController.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "tests/account/screens/ProfileScreenTestSupport.h"
#include "tests/support/SessionSupport.h"

namespace {

namespace ui = mztest::ui;
using nlohmann::json;
using platform::Color;
using platform::Image;

constexpr const char* kGetPath = "/gw/oauthentry/mzv.account/1.0.0/get";
// One method saves the nickname, signature, qq, gender and avatar alike, so the tests tell the
// edits apart by the parameters sent.
constexpr const char* kUpdatePath = "/gw/oauthentry/mzv.account/1.0.0/update";

// A complete account reply in which the overrides replace single fields: account({{"gender", 3}})
// keeps the other eight. Fields can be changed or added but not removed, so a test that needs an
// incomplete record writes it out itself.
json account(json overrides = json::object()) {
  json record = {{"account", "13800000000"}, {"admin_id", "42"}, {"avatar", "http://img/me.png"},
                 {"gender", 1},              {"mobile", "138"},  {"nick_name", "小明"},
                 {"qq", "10001"},            {"weixin_id", ""},  {"words", "你好"}};
  record.update(overrides);
  return {{"response", {{"account", record}}}};
}
// ok(false) is a readable reply that reports failure without a message, so it leads to the general
// error text.
json ok(bool flag = true) { return {{"response", {{"is_success", flag}}}}; }

// screen is the settings screen under test, which tapRow works on, so it has to be set before a
// row is tapped.
class UserSettingTest : public profiletest::ProfileScreenTest {
 protected:
  // Opens the screen as its storyboard entry and waits for the first fetch. The callback is set
  // before the push, so nothing told during the opening is missed.
  std::shared_ptr<MZUserSettingController> open(json reply = account()) {
    http->on("POST", kGetPath).json(std::move(reply));
    auto made = platform::ScreenRegistry::shared().instantiate("UserSetting", "mine_setting");
    EXPECT_TRUE(made);
    screen = std::dynamic_pointer_cast<MZUserSettingController>(*made);
    screen->overBlock = [this](bool flag, const std::shared_ptr<MZAccountModel>& model) {
      // Keeps the flag with the model's nickname. An empty second value means either no model or a
      // model without a nickname.
      told.push_back({flag, model ? model->nick_name : std::nullopt});
    };
    push(screen);
    return screen;
  }
  // Opens an editor from a row of the settings screen. The result is null when the row leads to a
  // different screen, which the tests assert on.
  template <class Editor>
  std::shared_ptr<Editor> tapRow(long section, long row) {
    EXPECT_TRUE(ui::selectRow(*screen->tableView(), {section, row}));
    settle();
    return std::dynamic_pointer_cast<Editor>(top());
  }
  std::shared_ptr<MZUserSettingController> screen;
  std::vector<std::pair<bool, std::optional<std::string>>> told;
};

// Checks the screen twice around one held reply: first with the session's values under the HUD,
// then with the fetched ones. open() is not used because it would not stop between the two.
TEST_F(UserSettingTest, OpeningShowsTheSessionThenTheFetchedAccount) {
  // A different picture from the one in the reply, so the session check at the end can pass only
  // if the fetch has replaced it.
  session()->saveUserAvatar(std::string("http://img/old.png"));
  http->on("POST", kGetPath).json(account({{"gender", 3}})).hold();
  auto made = platform::ScreenRegistry::shared().instantiate("UserSetting", "mine_setting");
  screen = std::dynamic_pointer_cast<MZUserSettingController>(*made);
  push(screen);
  EXPECT_EQ(screen->title(), "个人帐号");
  EXPECT_EQ(screen->nickNameLabel->text(), "nick");
  EXPECT_EQ(screen->accountLabel->text(), "13800000000");
  EXPECT_TRUE(hudVisible());
  EXPECT_EQ(screen->avatarImageView->layer().cornerRadius(), 8);

  http->releaseHeld();
  settle();
  EXPECT_FALSE(hudVisible());
  EXPECT_EQ(http->requests().at(0).parameters().at("account_id"), "42");
  EXPECT_EQ(screen->nickNameLabel->text(), "小明");
  // wxLabel shows the record's qq field: the reply has "10001" there and an empty weixin_id.
  EXPECT_EQ(screen->wxLabel->text(), "10001");
  EXPECT_EQ(screen->signLabel->text(), "你好");
  // The reply's gender is 3, which genderText shows as it does 2.
  EXPECT_EQ(screen->sexLabel->text(), "女");
  EXPECT_EQ(session()->fetchUserAvatar(), "http://img/me.png!160x160.jpg");
  EXPECT_EQ(images->requests().back(), "http://img/me.png!160x160.jpg");
  // Rows 1 to 4 of this section open the nickname, gender, qq and signature editors in the tests
  // below.
  ASSERT_EQ(screen->numberOfRows(*screen->tableView(), 1), 5);
}

// Only 0 and 1 have texts of their own. Other codes, even 3 and -1, fall through to the text for
// 2.
TEST_F(UserSettingTest, GenderTexts) {
  const std::vector<std::pair<std::int64_t, std::string>> cases = {{0, "保密"}, {1, "男"}, {2, "女"}, {3, "女"}, {-1, "女"}};
  for (const auto& [code, text] : cases) EXPECT_EQ(MZUserSettingController::genderText(code), text) << code;
}

// However the fetch fails, the screen stays usable: the HUD goes, one toast gives the reason, and
// the session's nickname remains.
TEST_F(UserSettingTest, AFailedOpeningKeepsTheSessionValues) {
  struct Case {
    const char* name;
    bool withAdminId;
    json reply;
    const char* toast;
  };
  // The second record has an account but lacks the other fields. It must be refused as a whole and
  // not shown in part.
  const std::vector<Case> cases = {
      {"server error", true, {{"error_response", {{"code", 1}, {"msg", "帐号不存在"}}}}, "帐号不存在"},
      {"record missing a field", true, {{"response", {{"account", {{"account", "1"}}}}}}, "服务器请求错误"},
      {"no admin id: nothing is sent", false, json(), "服务器请求错误"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp local;
    if (c.withAdminId) {
      MZKeyChainController::putNickName(std::string("nick"), profiletest::kSelfId);
      local->on("POST", kGetPath).json(c.reply);
    } else {
      // Takes the admin id out of the session. The screen then has no account to ask for and must
      // report the error without a request.
      mztest::storeSession({{"prf_ai", nullptr}});
    }
    auto made = platform::ScreenRegistry::shared().instantiate("UserSetting", "mine_setting");
    screen = std::dynamic_pointer_cast<MZUserSettingController>(*made);
    push(screen);
    EXPECT_FALSE(hudVisible());
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(screen->nickNameLabel->text(), "nick");
    // userInfo holds a fetched account only, so it stays empty here although the labels show
    // something.
    EXPECT_FALSE(screen->userInfo);
    if (!c.withAdminId) {
      EXPECT_TRUE(local->requests().empty());
    }
    nav->popToRootViewController(false);
  }
}

TEST_F(UserSettingTest, WideScreensMoveTheAccountLabelIn) {
  // The limit itself still counts as narrow: 380 keeps 15 and 381 gets 38.
  for (double width : {380.0, 381.0}) {
    SCOPED_TRACE(width);
    mztest::ScriptedHttp local;
    local->on("POST", kGetPath).json(account());
    // The width is set before the screen is made, so that it opens with this width.
    platform::Screen::main().setSize({width, 667});
    auto made = platform::ScreenRegistry::shared().instantiate("UserSetting", "mine_setting");
    screen = std::dynamic_pointer_cast<MZUserSettingController>(*made);
    push(screen);
    EXPECT_EQ(screen->trailSpaceConstraint, width > 380 ? 38 : 15);
    nav->popToRootViewController(false);
  }
}

// A save that changes nothing must close the editor quietly, while a real change has to reach five
// places: the gateway, the label, userInfo, the session and the host.
TEST_F(UserSettingTest, ANewNicknameIsSavedShownKeptInTheSessionAndToldToTheHost) {
  open();
  auto editor = tapRow<MZUserNicknameController>(1, 1);
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->title(), "昵称");
  EXPECT_EQ(editor->descField->text(), "小明");

  // The same name closes the editor without a request.
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(top(), screen);
  EXPECT_TRUE(toasts().empty());

  editor = tapRow<MZUserNicknameController>(1, 1);
  http->on("POST", kUpdatePath).json(ok());
  ui::eraseText(*editor->descField);
  // The blanks on both sides must be trimmed: "大明" is what is sent and shown.
  ui::type(*editor->descField, " 大明 ");
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  auto sent = requestsTo(kUpdatePath);
  ASSERT_EQ(sent.size(), 1u);
  auto params = sent[0].parameters();
  EXPECT_EQ(params["account_id"], "42");
  EXPECT_EQ(params["nick_name"], "大明");
  // Only the edited field goes out with the account id, so a save cannot write old values over the
  // other fields.
  for (const char* other : {"gender", "qq", "words", "avatar"}) EXPECT_EQ(params.count(other), 0u) << other;
  EXPECT_EQ(screen->nickNameLabel->text(), "大明");
  EXPECT_EQ(screen->userInfo->nick_name, "大明");
  session()->reloadData();
  EXPECT_EQ(session()->nickName(), "大明");
  // A single entry, so the unchanged save before it did not tell the host.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0], std::make_pair(true, std::optional<std::string>("大明")));
  EXPECT_EQ(toasts(), std::vector<std::string>{"更新成功"});
  EXPECT_EQ(top(), screen);
}

// Both ways of failing must leave the input in the editor for another try, and nothing may change
// on the settings screen or be told to the host.
TEST_F(UserSettingTest, AnUnsuccessfulSaveKeepsTheEditorOpenWithItsInput) {
  open();
  struct Case {
    const char* name;
    json reply;
    const char* toast;
  };
  const std::vector<Case> cases = {
      {"success flag false", ok(false), "服务器请求错误"},
      {"server error", {{"error_response", {{"code", 1}, {"msg", "签名含有敏感词"}}}}, "签名含有敏感词"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mztest::ScriptedHttp local;
    local->on("POST", kUpdatePath).json(c.reply);
    auto editor = tapRow<MZUserSignatureController>(1, 4);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->title(), "个人签名");
    // Typing adds to the text already there, so "你好" becomes "你好!".
    ui::type(*editor->descTextView, "!");
    ASSERT_TRUE(ui::tapButton("保存"));
    settle();
    EXPECT_EQ(local->requests().at(0).parameters().at("words"), "你好!");
    EXPECT_EQ(toasts(), std::vector<std::string>{c.toast});
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(editor->descTextView->text(), "你好!");
    EXPECT_EQ(screen->signLabel->text(), "你好");
    EXPECT_EQ(screen->userInfo->words, "你好");
    EXPECT_TRUE(told.empty());
    // The editor is still open after a failure. Going back drops its text, so the next case starts
    // from "你好" again and not from "你好!".
    nav->popToViewController(screen, false);
  }
}

// Two edits that treat the host differently: a new qq is told with the flag false, where a
// nickname is told with true, and a gender is not told at all.
TEST_F(UserSettingTest, QqAndGenderChanges) {
  open();
  auto qq = tapRow<MZUserDescController>(1, 3);
  ASSERT_TRUE(qq);
  EXPECT_EQ(qq->descField->keyboardType(), platform::KeyboardType::NumberPad);
  {
    mztest::ScriptedHttp local;
    local->on("POST", kUpdatePath).json(ok());
    // Without this the new digits would follow the old ones, giving "1000120002".
    ui::eraseText(*qq->descField);
    ui::type(*qq->descField, "20002");
    ASSERT_TRUE(ui::tapButton("保存"));
    settle();
    EXPECT_EQ(local->requests().at(0).parameters().at("qq"), "20002");
  }
  EXPECT_EQ(screen->wxLabel->text(), "20002");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_FALSE(told[0].first);
  EXPECT_EQ(toasts(), std::vector<std::string>{"更新成功"});

  auto sex = tapRow<MZUserSexController>(1, 2);
  ASSERT_TRUE(sex);
  EXPECT_EQ(sex->gender, 1);
  mztest::ScriptedHttp local;
  local->on("POST", kUpdatePath).json(ok());
  // Choosing a row saves at once, with no save button to tap. Row 0 sends code 0.
  ASSERT_TRUE(ui::selectRow(*sex->tableView(), {0, 0}));
  settle();
  auto sent = local->requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].parameters().at("gender"), "0");
  EXPECT_EQ(screen->sexLabel->text(), "保密");
  EXPECT_EQ(screen->userInfo->gender, 0);
  EXPECT_EQ(told.size(), 1u);  // the host is not told of a gender
  EXPECT_EQ(top(), screen);
}

TEST_F(UserSettingTest, PasswordRowOpensTheForm) {
  open();
  EXPECT_TRUE(tapRow<UpdatePasswordViewController>(2, 0));
}

// Follows one photo from the action sheet to the host: a 600 x 300 picture is cropped to 300 x
// 300, uploaded, and shown at 200 x 200. The upload's reply is held so that the overlay and its
// progress can be checked midway.
TEST_F(UserSettingTest, ANewAvatarFromTheCameraIsCroppedUploadedWithProgressAndToldToTheHost) {
  open();
  ASSERT_TRUE(ui::selectRow(*screen->tableView(), {0, 0}));
  auto sheet = ui::visibleAlert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->title, "修改头像");
  EXPECT_EQ(sheet->buttons, (std::vector<std::string>{"拍照", "从相册中选择", "取消"}));
  ASSERT_TRUE(ui::pressAlertButton("拍照"));
  settle();
  auto camera = platform::CameraSource::shared();
  ASSERT_TRUE(camera->isCapturing());
  ASSERT_TRUE(camera->takePhoto({Image(600, 300, 1, Color::rgb255(255, 80, 80)), platform::PhotoOrientation::Up}));
  settle();
  auto crop = std::dynamic_pointer_cast<PLCropViewController>(ui::topViewController());
  ASSERT_TRUE(crop);

  http->on("POST", kUpdatePath).json(ok()).hold();
  ASSERT_TRUE(ui::tap(*crop->doneItem()));
  settle();
  EXPECT_FALSE(screen->presentedViewController());
  ASSERT_EQ(http->heldCount(), 1u);
  auto upload = http->requests().back();
  ASSERT_EQ(upload.parts.size() >= 1, true);
  // Kept in a local so that the test can still ask, after the upload, whether the overlay has left
  // the window.
  auto overlay = screen->uploadImageView;
  ASSERT_TRUE(overlay);
  EXPECT_EQ(ui::windowOverlayTexts(), std::vector<std::string>{"正在上传图片"});
  ASSERT_TRUE(screen->uploadProgress());
  screen->uploadProgress()->update(999, 1000);
  mztest::settle();
  // 999 of 1000 bytes is 0.999, cut down to 99 whole percent and not rounded up, so the ring does
  // not look full before the end.
  EXPECT_DOUBLE_EQ(overlay->ring()->progress(), 0.99);

  // The host hears of it once the avatar is fetched again.
  mztest::ScriptedHttp after;
  // Scripted before the upload is released, because its success makes the screen fetch the account
  // again. The new picture name shows that the session took its value from that fetch.
  after->on("POST", kGetPath).json(account({{"avatar", "http://img/new.png"}}));
  http->releaseHeld();
  settle();
  EXPECT_FALSE(overlay->superview());
  EXPECT_EQ(toasts(), std::vector<std::string>{"更新成功"});
  auto shown = screen->avatarImageView->image();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->size(), (platform::Size{200, 200}));  // the 300 x 300 crop, drawn smaller
  EXPECT_EQ(session()->fetchUserAvatar(), "http://img/new.png!160x160.jpg");
  ASSERT_EQ(told.size(), 1u);
  // An avatar is told with the flag true and no nickname, unlike a nickname change, which carries
  // the name.
  EXPECT_EQ(told[0], std::make_pair(true, std::optional<std::string>()));
}

// The host is told only after both the upload and the fetch that follows it have worked. One half
// fails the first step, the other the second.
TEST_F(UserSettingTest, AFailedUploadOrRefetchLeavesTheHostUntold) {
  open();
  auto start = [&](json uploadReply) {
    mztest::ScriptedHttp local;
    local->on("POST", kUpdatePath).json(std::move(uploadReply));
    // Enters after the camera and the crop, since only the upload matters here.
    screen->updateAvatarWithImage(std::make_shared<Image>(100, 100, 1, Color::whiteColor()));
    settle();
  };
  start(ok(false));
  EXPECT_EQ(toasts(), std::vector<std::string>{"服务器请求错误"});
  // The upload overlay has to go after a failure too, not just after a success.
  EXPECT_TRUE(ui::windowOverlayTexts().empty());
  EXPECT_TRUE(told.empty());

  // Uploaded, but the record cannot be read again: the session keeps the old avatar.
  const auto before = session()->fetchUserAvatar();
  {
    mztest::ScriptedHttp local;
    local->on("POST", kUpdatePath).json(ok());
    local->on("POST", kGetPath).json({{"error_response", {{"code", 1}, {"msg", "读取失败"}}}});
    screen->updateAvatarWithImage(std::make_shared<Image>(100, 100, 1, Color::whiteColor()));
    settle();
  }
  auto shownToasts = toasts();
  // Looks for the one message among the toasts, so another toast beside it does not matter.
  EXPECT_NE(std::find(shownToasts.begin(), shownToasts.end(), "读取失败"), shownToasts.end());
  EXPECT_EQ(session()->fetchUserAvatar(), before);
  EXPECT_TRUE(told.empty());
}

// Ends at the crop screen, where giving up has to leave no request and no upload overlay behind.
TEST_F(UserSettingTest, AnAlbumPictureTakesTheSameRoad) {
  open();
  auto album = platform::AlbumSource::shared();
  album->addAsset({"assets-library://asset/asset.JPG?id=P1&ext=JPG", std::make_shared<Image>(40, 80, 1, Color::whiteColor()), nullptr});
  ASSERT_TRUE(ui::selectRow(*screen->tableView(), {0, 0}));
  ASSERT_TRUE(ui::pressAlertButton("从相册中选择"));
  settle();
  ASSERT_TRUE(album->lastRequest());
  EXPECT_EQ(album->lastRequest()->maxCount, 1u);
  ASSERT_TRUE(album->choose({0}));
  settle();
  auto crop = std::dynamic_pointer_cast<PLCropViewController>(ui::topViewController());
  ASSERT_TRUE(crop);
  // The crop starts as the largest square in the middle: 40 wide in a 40 x 80 picture, with (80 -
  // 40) / 2 = 20 left above it.
  EXPECT_EQ(crop->cropRect(), platform::Rect(0, 20, 40, 40));
  // Giving up uploads nothing.
  ASSERT_TRUE(ui::tap(*crop->navigationItem().leftBarButtonItem()));
  ASSERT_TRUE(ui::pressAlertButton("放弃"));
  settle();
  EXPECT_FALSE(screen->presentedViewController());
  EXPECT_TRUE(requestsTo(kUpdatePath).empty());
  EXPECT_FALSE(screen->uploadImageView);
}

TEST(AvatarDisplay, LargePicturesAreDrawnWithTheirShorterSideAt200) {
  struct Case {
    platform::Size in, out;
  };
  // The shorter side decides. Up to 160 the picture keeps its size, as 160 x 900 does. Above that
  // it is scaled until that side is 200: 300 x 600 becomes 200 x 400, and 161 x 161 even grows to
  // 200 x 200.
  const std::vector<Case> cases = {
      {{150, 400}, {150, 400}},
      {{300, 600}, {200, 400}},
      {{161, 161}, {200, 200}},
      {{160, 900}, {160, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.in));
    auto image = std::make_shared<Image>(static_cast<int>(c.in.width), static_cast<int>(c.in.height));
    EXPECT_EQ(MZUserSettingController::scaleImageToFit(image)->size(), c.out);
  }
  // The fraction becomes whole percent by cutting off: 0.999 gives 99, and 100 appears only when
  // everything is sent.
  EXPECT_EQ(MZUserSettingController::progressBytes(0.999), 99);
  EXPECT_EQ(MZUserSettingController::progressBytes(1.0), 100);
}

}  // namespace
