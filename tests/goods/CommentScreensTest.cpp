/*
 * Drives the message-field list and its editor the way a user does: tapping, typing, picking a
 * format and answering alerts. A test opens the list with chosen fields, walks into the editor
 * over the navigation stack, and then reads what the list passed to its confirm block. The fixture
 * gathers those hand-overs in `handed`, so a test can check both the contents and that leaving or
 * a refused save handed over nothing. Screens change with transitions, so settle() has to run
 * before the top screen is read again.
 */
#include <gtest/gtest.h>

#include "goods/MZCommentViewController.h"
#include "goods/MZEditCommentViewController.h"
#include "goods/MZGoodsScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf16.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Switch.h"
#include "tests/goods/GoodsTestSupport.h"

namespace {

namespace ui = mztest::ui;
using Comments = MZCommentViewController::Comments;

// Each call makes a new object, so two calls with the same arguments give equal contents behind
// different pointers; the uniqueness test depends on that.
std::shared_ptr<CommentModel> field(const std::string& name, const std::string& type = "text") {
  return std::make_shared<CommentModel>(CommentModel{name, type, "0", "0"});
}

class CommentScreensTest : public goodstest::GoodsScreenTest {
 protected:
  void SetUp() override {
    GoodsScreenTest::SetUp();
    MZGoodsScreens::registerScreens();
  }
  // The confirm block is set before the push so that no hand-over can be missed. It copies the
  // vector but not the models: an entry of `handed` shares its CommentModel objects with the list.
  std::shared_ptr<MZCommentViewController> openList(Comments comments) {
    auto list = std::make_shared<MZCommentViewController>();
    list->comments = std::move(comments);
    list->confirmCommentBlock = [this](const Comments& c) { handed.push_back(c); };
    push(list);
    return list;
  }
  // Null when another screen is on top, for example when the list has not finished pushing the
  // editor.
  std::shared_ptr<MZEditCommentViewController> editor() {
    return std::dynamic_pointer_cast<MZEditCommentViewController>(top());
  }
  // The row must exist, because the result of findByTag is used unchecked; the multi-line row is
  // gone while the type is "tel".
  std::shared_ptr<platform::Switch> toggle(MZEditCommentViewController& e, long rowTag) {
    return std::dynamic_pointer_cast<platform::Switch>(ui::findByTag(e.tableView, rowTag)->viewWithTag(2));
  }
  // Opens the picker from the second row and confirms it. Index 0 gives "text" and 1 gives "tel".
  // A failed ASSERT here ends only this helper, and the calling test goes on.
  void chooseType(MZEditCommentViewController& e, long index) {
    ASSERT_TRUE(ui::selectRow(*e.tableView, {0, 1}));
    settle();
    ASSERT_TRUE(e.typePicker);
    e.typePicker->selectRow(index, 0);
    ASSERT_TRUE(ui::pressAlertButton("确定"));
    settle();
  }
  std::vector<Comments> handed;
};

TEST_F(CommentScreensTest, TheFirstFieldReplacesTheDescriptionAndIsSavedWithSwitchesOff) {
  auto list = openList({});
  // The row count is 1 both for an empty list, whose one row holds the description, and for a list
  // of one field. That is why the texts are checked as well, here and after the save.
  EXPECT_EQ(list->tableView->numberOfRows(0), 1);
  const auto texts = ui::visibleTexts(list->view());
  EXPECT_NE(std::find(texts.begin(), texts.end(), MZCommentViewController::kDescription), texts.end());
  ASSERT_TRUE(ui::tapButton("添加留言"));
  settle();
  auto e = editor();
  ASSERT_TRUE(e);
  EXPECT_EQ(e->title(), "添加留言");
  EXPECT_TRUE(e->showsMultipleSection());
  // The switch is left alone in this test, so the "0" saved below comes from the starting value
  // and not from a tap.
  EXPECT_FALSE(toggle(*e, MZEditCommentViewController::kMultipleRowTag)->isOn());
  ASSERT_TRUE(ui::type(*e->nameTextField, "姓名"));
  chooseType(*e, 0);
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(top(), list);
  ASSERT_EQ(handed.size(), 1u);
  ASSERT_EQ(handed[0].size(), 1u);
  EXPECT_EQ(handed[0][0]->name, "姓名");
  EXPECT_EQ(handed[0][0]->type, "text");
  EXPECT_EQ(handed[0][0]->required, "0");
  EXPECT_EQ(handed[0][0]->multiple, "0");  // as the switch showed
  EXPECT_EQ(list->tableView->numberOfRows(0), 1);
  EXPECT_TRUE(ui::findByText(list->tableView, "姓名"));
}

TEST_F(CommentScreensTest, SavingChecksTitleThenTypeThenUniqueness) {
  auto first = field("姓名");
  auto twin = field("电话", "tel");
  // The third field equals `twin` in contents but is another object, which lets the last part tell
  // a match by identity from a match by contents.
  auto list = openList({first, twin, field("电话", "tel")});
  // A new field: empty title, then no type, then another field's title.
  ASSERT_TRUE(ui::tapButton("添加留言"));
  settle();
  auto e = editor();
  ASSERT_TRUE(ui::tapButton("保存"));
  // Reading toasts() has to start the list afresh, since each later expectation names just the
  // newest message.
  EXPECT_EQ(toasts(), std::vector<std::string>{"留言标题不能为空"});
  // This title already belongs to `first`, yet the next save complains about the missing format:
  // uniqueness is checked last.
  ASSERT_TRUE(ui::type(*e->nameTextField, "姓名"));
  ASSERT_TRUE(ui::tapButton("保存"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"请选择留言格式"});
  chooseType(*e, 2);
  ASSERT_TRUE(ui::tapButton("保存"));
  EXPECT_EQ(toasts(), std::vector<std::string>{"留言标题不能重复"});
  EXPECT_EQ(top(), e);
  // The refused field is dropped through the discard question. Nothing is handed over for it, so
  // the next save is still the first entry in `handed`.
  ASSERT_TRUE(ui::tap(*e->navigationItem().leftBarButtonItem()));
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();

  // An existing field keeps its own title.
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 0}));
  settle();
  e = editor();
  EXPECT_EQ(e->title(), "编辑留言");
  // Only the switch changes. The title 姓名 is in the list already, as this very field's own, so the
  // uniqueness check has to leave the edited field out.
  toggle(*e, MZEditCommentViewController::kRequiredRowTag)->tap();
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  EXPECT_EQ(top(), list);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0][0]->required, "1");
  EXPECT_EQ(handed[0][0]->name, "姓名");

  // Of two fields with equal contents only the edited one changes.
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 1}));
  settle();
  e = editor();
  ASSERT_TRUE(ui::eraseText(*e->nameTextField));
  ASSERT_TRUE(ui::type(*e->nameTextField, "手机"));
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1][1]->name, "手机");
  // Row 2 had the same name and type as row 1. Finding the field to replace by its contents could
  // have changed this one.
  EXPECT_EQ(handed[1][2]->name, "电话");
  EXPECT_NE(handed[1][1], twin);  // the edited copy took its place
}

TEST_F(CommentScreensTest, TitlesAreCutToFiveUnitsOnWholeCharacters) {
  openList({});
  ASSERT_TRUE(ui::tapButton("添加留言"));
  settle();
  auto e = editor();
  struct Case {
    const char* typed;
    const char* kept;
  };
  // The limit counts UTF-16 units. "abcd" plus the emoji is 4 + 2 = 6 units; cutting at 5 would
  // leave half a pair, so the whole emoji goes and 4 units stay.
  const std::vector<Case> cases = {
      {"abcdefg", "abcde"},
      {"abcd\U0001F600", "abcd"},  // the emoji's two units would be cut in half
      {"一二三四五六", "一二三四五"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    ASSERT_TRUE(ui::eraseText(*e->nameTextField));
    // The text goes in with one call, as a paste does, so the cut has to cope with a run that
    // overshoots the limit by more than one unit.
    e->nameTextField->insertText(c.typed);
    EXPECT_EQ(e->nameTextField->text(), c.kept);
    EXPECT_EQ(e->comment->name, c.kept);
    EXPECT_EQ(platform::fromUtf16(platform::toUtf16(e->nameTextField->text())), c.kept);  // valid text
  }
}

// A keyboard taller than the room under the title row (10 points kept free) scrolls the table up
// by the difference, and back when it goes.
TEST_F(CommentScreensTest, ATallKeyboardScrollsTheTitleRowClearAndBackAgain) {
  openList({});
  ASSERT_TRUE(ui::tapButton("添加留言"));
  settle();
  auto e = editor();
  // Climbs from the text field to the cell around it, because the free room is measured from the
  // bottom of the whole row.
  std::shared_ptr<platform::View> row = e->nameTextField;
  while (row && !std::dynamic_pointer_cast<platform::TableViewCell>(row)) row = row->superview();
  ASSERT_TRUE(row);
  const double room = e->view()->bounds().height() - row->convertRect(row->bounds(), e->view().get()).maxY();
  const double before = e->tableView->contentOffset().y;
  auto keyboard = [](const char* name, double height) {
    // The frame starts at y 0 whatever the height, so the screen has to work from the height
    // alone.
    platform::NotificationCenter::defaultCenter().post(
        name, nullptr, {{platform::Keyboard::kFrameEndKey, platform::Keyboard::rectToJson({0, 0, 320, height})}});
  };

  keyboard(platform::Keyboard::kWillShowNotification, room + 30);
  // The keyboard is 30 points taller than the room, and 10 more are kept free: 30 + 10 = 40.
  EXPECT_DOUBLE_EQ(e->keyboardOffset, 40);
  EXPECT_DOUBLE_EQ(e->tableView->contentOffset().y, before + 40);
  keyboard(platform::Keyboard::kWillHideNotification, room + 30);
  EXPECT_DOUBLE_EQ(e->keyboardOffset, 0);
  EXPECT_DOUBLE_EQ(e->tableView->contentOffset().y, before);

  // The exact limit: a height of room - 10 plus the 10 free points fills the room, so the shift is
  // 0.
  keyboard(platform::Keyboard::kWillShowNotification, room - 10);  // fits: nothing moves
  EXPECT_DOUBLE_EQ(e->keyboardOffset, 0);
  EXPECT_DOUBLE_EQ(e->tableView->contentOffset().y, before);
}

TEST_F(CommentScreensTest, OnlyTextFieldsMayTakeSeveralLines) {
  openList({});
  ASSERT_TRUE(ui::tapButton("添加留言"));
  settle();
  auto e = editor();
  ASSERT_TRUE(ui::type(*e->nameTextField, "电话"));
  // No format is chosen yet, and the multi-line switch is already offered and stored.
  toggle(*e, MZEditCommentViewController::kMultipleRowTag)->tap();
  EXPECT_EQ(e->comment->multiple, "1");
  chooseType(*e, 1);
  EXPECT_FALSE(e->showsMultipleSection());
  EXPECT_FALSE(ui::findByTag(e->tableView, MZEditCommentViewController::kMultipleRowTag));
  chooseType(*e, 0);
  EXPECT_TRUE(e->showsMultipleSection());
  chooseType(*e, 1);
  // The switch was turned on earlier and then hidden by the change to "tel". Saving must write
  // "0", or a phone field would carry a multi-line setting nobody can see.
  ASSERT_TRUE(ui::tapButton("保存"));
  settle();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0][0]->type, "tel");
  EXPECT_EQ(handed[0][0]->multiple, "0");
}

TEST_F(CommentScreensTest, LeavingAsksOnlyAboutChangesAndDeletingNeedsNoQuestion) {
  auto list = openList({field("姓名")});
  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 0}));
  settle();
  ASSERT_TRUE(editor()->navigationItem().leftBarButtonItem());
  ASSERT_TRUE(ui::tap(*editor()->navigationItem().leftBarButtonItem()));
  settle();
  EXPECT_EQ(top(), list);  // unchanged: no question

  ASSERT_TRUE(ui::selectRow(*list->tableView, {0, 0}));
  settle();
  auto e = editor();
  toggle(*e, MZEditCommentViewController::kRequiredRowTag)->tap();
  ASSERT_TRUE(ui::tap(*e->navigationItem().leftBarButtonItem()));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃修改留言？");
  ASSERT_TRUE(ui::pressAlertButton("取消"));
  settle();
  EXPECT_EQ(top(), e);
  // The switch change is still unsaved here, yet deleting goes through without an alert.
  ASSERT_TRUE(ui::tapButton("删除"));
  settle();
  EXPECT_EQ(top(), list);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_TRUE(handed[0].empty());
  const auto texts = ui::visibleTexts(list->view());
  EXPECT_NE(std::find(texts.begin(), texts.end(), MZCommentViewController::kDescription), texts.end());

  ASSERT_TRUE(ui::tapButton("添加留言"));
  settle();
  EXPECT_FALSE(ui::findByText(editor()->view(), "删除"));
  // Nothing was typed into this new field, and the question still comes, with the wording for
  // adding instead of editing.
  ASSERT_TRUE(ui::tap(*editor()->navigationItem().leftBarButtonItem()));
  ASSERT_TRUE(ui::visibleAlert());
  EXPECT_EQ(ui::visibleAlert()->message, "确定放弃新增留言？");
  ASSERT_TRUE(ui::pressAlertButton("确定"));
  settle();
  EXPECT_EQ(top(), list);
  EXPECT_EQ(handed.size(), 1u);
}

TEST_F(CommentScreensTest, TenFieldsAreTheLimit) {
  Comments ten;
  for (int i = 0; i < 10; ++i) ten.push_back(field("留言" + std::to_string(i)));
  auto list = openList(ten);
  EXPECT_EQ(list->tableView->numberOfRows(0), 10);
  // With ten fields the add button leaves the view and the table takes over its space, so the test
  // has to call addComment() directly to reach the limit message.
  EXPECT_FALSE(list->bottomAddButtonView->superview());
  EXPECT_EQ(list->tableView->frame().height(), list->view()->bounds().height());
  list->addComment();
  EXPECT_EQ(toasts(), std::vector<std::string>{"商品留言不能超过10条"});
  EXPECT_EQ(top(), list);
  auto footer = list->tableViewModel->viewForFooter(*list->tableView, 0);
  EXPECT_TRUE(ui::findByText(footer, MZCommentViewController::kLimitHint));
}

}  // namespace

// Each switch's hint starts 8 points under its row, its box the height of its words: the two hints
// stand alike under their rows (a taller box drew the multi-line hint's words lower down).
TEST_F(CommentScreensTest, TheSwitchHintsStartJustUnderTheirRows) {
  openList({});
  ASSERT_TRUE(ui::tapButton("添加留言"));
  settle();
  auto e = editor();
  ASSERT_TRUE(e);
  const double line = platform::FontMetrics::lineHeight(platform::Font::system(12));
  const struct {
    long rowTag;
    const char* hint;
  } cases[] = {{MZEditCommentViewController::kRequiredRowTag, "若开启, 买家不输入留言则无法继续购买商品"},
               {MZEditCommentViewController::kMultipleRowTag, "若开启, 留言输入框能输入多行内容"}};
  for (const auto& c : cases) {
    const auto row = ui::findByTag(e->tableView, c.rowTag);
    const auto hint = ui::findByText(e->tableView, c.hint);
    ASSERT_TRUE(row && hint) << c.hint;
    // Both edges are taken in window coordinates, so it does not matter which views the row and
    // the hint sit in.
    EXPECT_NEAR(ui::windowTop(*hint) - ui::windowBottom(*row), 8, 0.5) << c.hint;
    EXPECT_NEAR(hint->frame().height(), line, 0.5) << c.hint;
  }
}
