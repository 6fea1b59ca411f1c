/*
 * Exercises the profile editors for nickname, QQ, signature and gender as screens pushed above a
 * root. Opener stands in for the screen that opens an editor: it records the value handed over
 * through overBlock and answers the completion with success, with failure or not at all. A
 * successful answer closes the editor and a failed one leaves it open with its input. The Back
 * item takes the other path: it saves nothing, and asks first when the input differs from what the
 * editor was opened with.
 */
#include <optional>

#include "account/screens/MZUserDescController.h"
#include "account/screens/MZUserNicknameController.h"
#include "account/screens/MZUserSexController.h"
#include "account/screens/MZUserSignatureController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "tests/account/screens/ProfileScreenTestSupport.h"

namespace {

namespace ui = mztest::ui;
using Completion = MZUserEditorBase::Completion;

// Records what an editor hands over and answers with the flag the test chooses.
struct Opener {
  std::vector<std::string> texts;
  std::vector<std::int64_t> genders;
  std::optional<bool> answerFailed = false;  // nothing: drops the completion on purpose, unanswered
  // Call this only while answerFailed holds a value, because it is dereferenced unchecked. Both
  // blocks below test for that first and abandon the completion otherwise.
  platform::Result<void> answer() const {
    if (*answerFailed) return platform::Error(platform::Error::kURLDomain, 500, "not saved", true);
    return platform::success();
  }
  // The block keeps a pointer to this Opener and reads answerFailed when a save happens, so a test
  // can change the answer between two saves of one editor. Assigning opener = {} resets the
  // records in place and leaves the captured pointer valid.
  MZUserTextEditor::OverBlock textBlock() {
    return [this](const std::string& text, Completion done) {
      texts.push_back(text);
      if (!answerFailed) return done.abandon();
      done(answer());
    };
  }
  MZUserSexController::OverBlock genderBlock() {
    return [this](std::int64_t gender, Completion done) {
      genders.push_back(gender);
      if (!answerFailed) return done.abandon();
      done(answer());
    };
  }
};

class ProfileEditorsTest : public profiletest::ProfileScreenTest {
 protected:
  // Content and overBlock are set before the push, so the screen has both when it appears. A
  // content of std::nullopt means no value yet, which the editors can tell from an empty text.
  template <class Editor>
  std::shared_ptr<Editor> open(std::optional<std::string> content) {
    auto editor = std::make_shared<Editor>();
    editor->content = std::move(content);
    editor->overBlock = opener.textBlock();
    editor->setTitle("editor");
    push(editor);
    return editor;
  }
  // Returns false when the screen has no left bar item, so the caller's assertion fails instead of
  // a null item being tapped.
  bool tapBackItem(platform::ViewController& editor) {
    auto item = editor.navigationItem().leftBarButtonItem();
    return item && ui::tap(*item);
  }
  Opener opener;
};

// Trimming applies to the text handed over, not to the field: after a failed save the field still
// shows the blanks as typed. Blanks inside the text stay, and input of nothing but blanks is
// handed over as an empty text.
TEST_F(ProfileEditorsTest, NicknameIsHandedOverTrimmedAndTheEditorClosesOnlyWhenTheSaveDidNotFail) {
  struct Case {
    const char* typed;
    const char* handed;
  };
  const std::vector<Case> cases = {
      {"  小明\t ", "小明"},
      {"   ", ""},
      {"小 明", "小 明"},
      {"\u3000小明", "小明"},  // an ideographic space is a space too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    opener = {};
    // The first save fails and the second succeeds on the same editor, which shows that a failure
    // leaves it usable.
    opener.answerFailed = true;
    auto editor = open<MZUserNicknameController>(std::string("旧名"));
    EXPECT_EQ(editor->descField->text(), "旧名");
    ASSERT_TRUE(ui::eraseText(*editor->descField));
    ASSERT_TRUE(ui::type(*editor->descField, c.typed));
    ASSERT_TRUE(ui::tapButton("保存"));
    settle();
    EXPECT_EQ(opener.texts, std::vector<std::string>{c.handed});
    EXPECT_EQ(top(), editor);  // a failed save keeps the input
    EXPECT_EQ(editor->descField->text(), c.typed);
    opener.answerFailed = false;
    ASSERT_TRUE(ui::tapButton("保存"));
    settle();
    EXPECT_EQ(top(), root);
  }
}

TEST_F(ProfileEditorsTest, SaveButtonLooksAsTheFormsDo) {
  auto editor = open<MZUserNicknameController>(std::string("a"));
  auto button = editor->saveButton();
  EXPECT_EQ(button->frame(), platform::Rect(10, 10, 300, 44));
  EXPECT_EQ(button->layer().cornerRadius(), 4);
  // The background is an image, so its colour is read from a pixel.
  EXPECT_EQ(button->backgroundImageForState(platform::kStateNormal)->pixel(0, 0), platform::Color::rgb255(255, 80, 80));
  EXPECT_EQ(editor->navigationItem().leftBarButtonItem()->imageInsets(), (platform::EdgeInsets{0, -8, 0, 0}));
}

// Back compares the present text with the opening one and does not care whether typing took place:
// abc erased and typed again closes without a question. No value and an empty text count as
// different, so the last case asks although nothing was typed.
TEST_F(ProfileEditorsTest, BackAsksOnlyWhenTheInputDiffers) {
  struct Case {
    const char* name;
    std::optional<std::string> content;
    std::string typed;  // after erasing the field
    bool asks;
  };
  const std::vector<Case> cases = {
      {"typed back to the opening text", std::string("abc"), "abc", false},
      {"changed", std::string("abc"), "abd", true},
      {"no value, left empty", std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto editor = open<MZUserNicknameController>(c.content);
    ui::eraseText(*editor->descField);
    if (!c.typed.empty()) ui::type(*editor->descField, c.typed);
    ASSERT_TRUE(tapBackItem(*editor));
    // Back ends the editing before any question is answered.
    EXPECT_FALSE(editor->descField->isFirstResponder());
    if (c.asks) {
      auto alert = ui::visibleAlert();
      ASSERT_TRUE(alert);
      EXPECT_EQ(alert->message, "您的修改还未保存，返回后将会丢失");
      // Cancelling keeps the editor open, and the next Back has to ask again.
      ASSERT_TRUE(ui::pressAlertButton("取消"));
      settle();
      EXPECT_EQ(top(), editor);
      ASSERT_TRUE(tapBackItem(*editor));
      ASSERT_TRUE(ui::pressAlertButton("确定返回"));
    }
    settle();
    EXPECT_EQ(top(), root);
    // Neither way of leaving through Back hands a text over.
    EXPECT_TRUE(opener.texts.empty());
  }
}

TEST_F(ProfileEditorsTest, OlderSystemsAskWithAnAlertViewTagged101) {
  // The version must be set before Back is tapped, since it decides which kind of alert appears.
  // At 7.0 the question comes as an AlertView, found through visibleAlertViews().
  platform::Application::shared().setSystemVersion("7.0");
  auto editor = open<MZUserNicknameController>(std::string("abc"));
  // Typed without erasing first, so the text differs from abc and Back has to ask.
  ui::type(*editor->descField, "d");
  ASSERT_TRUE(tapBackItem(*editor));
  auto alerts = platform::AlertView::visibleAlertViews();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "提示");
  EXPECT_EQ(alerts[0]->tag(), 101);
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), editor);
  ASSERT_TRUE(tapBackItem(*editor));
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_EQ(top(), root);
}

TEST_F(ProfileEditorsTest, QqEditorUsesTheNumberPadWhenAsked) {
  for (bool isNumber : {true, false}) {
    SCOPED_TRACE(isNumber);
    auto editor = std::make_shared<MZUserDescController>();
    editor->isNumber = isNumber;
    push(editor);
    EXPECT_EQ(editor->descField->keyboardType(),
              isNumber ? platform::KeyboardType::NumberPad : platform::KeyboardType::Default);
    // Popping directly avoids the Back question and puts the next editor on the root again.
    nav->popToRootViewController(false);
  }
}

TEST_F(ProfileEditorsTest, SignatureHintIsNeverSavedAndLineBreaksStay) {
  const auto hintColor = platform::Color::white(203.0 / 255.0);
  // Opened without a signature: the hint shows, and Save hands over the empty text.
  auto editor = open<MZUserSignatureController>(std::nullopt);
  // The hint is real text in the view, not a separate label, so the editor has to keep it out of
  // what it saves. Its grey sets it apart from typed text.
  EXPECT_EQ(editor->descTextView->text(), "请在此输入签名");
  EXPECT_EQ(editor->descTextView->textColor(), hintColor);
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(opener.texts, std::vector<std::string>{""});

  // Typing replaces the hint; a line break stays in what is handed over.
  opener = {};
  editor = open<MZUserSignatureController>(std::string(""));
  // The outer blanks are trimmed while the line break between the two lines is kept. The hint must
  // vanish at the first input, or it would turn up in the saved text.
  ASSERT_TRUE(ui::type(*editor->descTextView, " 第一行\n第二行 "));
  EXPECT_EQ(editor->descTextView->textColor(), platform::Color::white(34.0 / 255.0));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(opener.texts, std::vector<std::string>{"第一行\n第二行"});

  // Erasing everything brings the hint back when editing ends, and Back then closes at once.
  editor = open<MZUserSignatureController>(std::nullopt);
  ASSERT_TRUE(ui::type(*editor->descTextView, "x"));
  ASSERT_TRUE(editor->descTextView->deleteBackward());
  // Tapping Back ends the editing, which restores the hint. The restored hint must count as no
  // input: if it were compared as text, it would differ from the missing signature and raise the
  // question.
  ASSERT_TRUE(tapBackItem(*editor));
  EXPECT_EQ(editor->descTextView->text(), "请在此输入签名");
  EXPECT_FALSE(ui::visibleAlert());
  settle();
  EXPECT_EQ(top(), root);
}

TEST_F(ProfileEditorsTest, SignatureOpenedWithTextShowsItInBodyColour) {
  auto editor = open<MZUserSignatureController>(std::string("心情不错"));
  EXPECT_EQ(editor->descTextView->text(), "心情不错");
  // Text present at opening has a grey of 80, unlike the 34 of freshly typed text and the 203 of
  // the hint.
  EXPECT_EQ(editor->descTextView->textColor(), platform::Color::rgb255(80, 80, 80));
}

// A row's index is the gender code itself, so tapping row 2 hands over 2. There is no save button
// here: the tap calls overBlock.
TEST_F(ProfileEditorsTest, GenderRowsCheckTheCodeAndATapSavesAtOnce) {
  struct Case {
    std::int64_t gender;
    long tapped;
    std::optional<long> checkedBefore;
  };
  const std::vector<Case> cases = {
      {1, 1, 1},             // the checked row saves again
      {0, 2, 0},
      {5, 0, std::nullopt},  // outside 0 to 2: no mark until a tap
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gender);
    // Clears the genders recorded by the case before, so that one tap must give exactly one entry.
    opener = {};
    auto editor = std::make_shared<MZUserSexController>();
    editor->gender = c.gender;
    editor->overBlock = opener.genderBlock();
    push(editor);
    EXPECT_EQ(editor->title(), "性别");
    for (long row = 0; row < 3; ++row) {
      auto cell = editor->tableView()->cellForRow({0, row});
      EXPECT_EQ(cell->textLabel()->text(), std::vector<std::string>({"保密", "男", "女"})[row]);
      // An empty checkedBefore equals no row, so for gender 5 all three rows must be without a
      // mark.
      EXPECT_EQ(cell->accessoryType() == platform::CellAccessory::Checkmark, c.checkedBefore == row) << row;
    }
    ASSERT_TRUE(ui::selectRow(*editor->tableView(), {0, c.tapped}));
    // Checked before settling: the code is handed over during the tap, and the editor closes
    // afterwards.
    EXPECT_EQ(opener.genders, std::vector<std::int64_t>{c.tapped});
    settle();
    EXPECT_EQ(top(), root);
  }
}

TEST_F(ProfileEditorsTest, GenderBackAsksOnlyAfterAChange) {
  // The failed save leaves row 2 chosen against an opening gender of 1, and this unsaved
  // difference is what makes Back ask.
  opener.answerFailed = true;
  auto editor = std::make_shared<MZUserSexController>();
  editor->gender = 1;
  editor->overBlock = opener.genderBlock();
  push(editor);
  ASSERT_TRUE(ui::selectRow(*editor->tableView(), {0, 2}));
  settle();
  EXPECT_EQ(top(), editor);  // the failed save leaves it open
  ASSERT_TRUE(tapBackItem(*editor));
  ASSERT_TRUE(ui::visibleAlert());
  ASSERT_TRUE(ui::pressAlertButton("确定返回"));
  settle();
  EXPECT_EQ(top(), root);

  // No overBlock is needed this time, as no row is tapped. With the gender still at 1, Back closes
  // without a question.
  editor = std::make_shared<MZUserSexController>();
  editor->gender = 1;
  push(editor);
  ASSERT_TRUE(tapBackItem(*editor));
  EXPECT_FALSE(ui::visibleAlert());
  settle();
  EXPECT_EQ(top(), root);
}

}  // namespace
