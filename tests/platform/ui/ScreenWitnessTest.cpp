#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LineChartView.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/ScreenElement.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;
using platform::screen::ScreenText;

namespace {

std::shared_ptr<Image> picture(const std::string& name) {
  auto image = Image::withColor(Color::systemBlue(), {16, 16}, 2);
  image->setName(name);
  return image;
}

// Shipping companies, one of them chosen; `tick` names the picture the chosen row shows.
class Companies : public TableViewDataSource {
 public:
  std::string tick = "list_edit_unselect";
  // The picture the other rows show.
  std::string plain = "list_edit_unselect";
  // The picture the chosen row shows highlighted, when it shows one.
  std::string highlighted;
  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 3; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("company", ip);
    cell->textLabel()->setText(std::vector<std::string>{"顺丰", "圆通", "申通"}[static_cast<std::size_t>(ip.row)]);
    auto mark = std::make_shared<ImageView>(picture(ip.row == 1 ? tick : plain));
    if (ip.row == 1 && !highlighted.empty()) {
      mark->setHighlightedImage(picture(highlighted));
      mark->setHighlighted(true);
    }
    mark->setFrame(Rect(280, 14, 16, 16));
    cell->contentView()->addSubview(mark);
    return cell;
  }
};

class Chooser : public TableViewDelegate {};

// A small form in a navigation stack: a title, a save button and a short list of choices.
class FormScreen : public ViewController {
 public:
  std::shared_ptr<Label> heading;
  std::shared_ptr<Button> save;
  std::shared_ptr<TableView> table;
  std::shared_ptr<Companies> companies = std::make_shared<Companies>();
  std::shared_ptr<Chooser> chooser = std::make_shared<Chooser>();

  void loadView() override {
    setView(std::make_shared<View>(Screen::main().bounds()));
    view()->setBackgroundColor(Color::whiteColor());
    heading = std::make_shared<Label>(Rect(20, 80, 280, 24));
    heading->setText("物流公司");
    view()->addSubview(heading);
    table = std::make_shared<TableView>(Rect(0, 110, 320, 132));
    table->registerCell("company", CellStyle::Default);
    table->setDataSource(companies);
    table->setDelegate(chooser);
    view()->addSubview(table);
    save = std::make_shared<Button>(ButtonType::Custom, Rect(100, 400, 120, 40));
    save->setTitle("保存");
    save->setTitleColor(Color::black());
    save->addAction(kTouchUpInside, [](Control&) {});
    view()->addSubview(save);
  }
  void viewDidLoad() override {
    setTitle("编辑");
    table->reloadData();
  }
};

class ScreenWitnessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form = std::make_shared<FormScreen>();
    mztest::ui::showInWindow(NavigationController::make(form));
    mztest::ui::advance(1);
  }
  std::shared_ptr<FormScreen> form;
};

// Each fault is planted in the screen's views, never in the print: the picture drawn beside the
// print shows what the print leaves out or what it says that the picture does not show. The same
// screen without the fault is silent.
TEST_F(ScreenWitnessTest, EachFaultPlantedInAScreenIsNamedAndOnlyWithIt) {
  struct Case {
    const char* fault;
    // Plants the fault (or lays the same view soundly); answers how to take it away again.
    std::function<std::function<void()>(FormScreen&, bool faulty)> plant;
    const char* warning;
  };
  const std::vector<Case> cases = {
      {"a button moved beside the window, out of the panel that kept it in",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         // A panel laid beside the window is not read; a button in it drawn back inside is seen.
         auto panel = std::make_shared<View>(Rect(faulty ? 320 : 0, 300, 320, 60));
         auto remove = std::make_shared<Button>(ButtonType::System, Rect(faulty ? -300 : 20, 10, 100, 40));
         remove->setTitle("删除");
         remove->addAction(kTouchUpInside, [](Control&) {});
         panel->addSubview(remove);
         form.view()->addSubview(panel);
         return [panel] { panel->removeFromSuperview(); };
       },
       "unprinted: Button \"删除\" takes a touch but has no number"},
      {"a date whose words show whole beside a panel over its box's middle (sound: only its first digits show)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         // The print leaves the date out either way, its box's middle being under the panel; a
         // person reads it only when its words show, and cannot from three digits.
         auto date = std::make_shared<Label>(Rect(20, 300, 280, 20));
         date->setText("11-20 14:14");
         date->setTextColor(Color::black());
         auto panel = std::make_shared<View>(Rect(faulty ? 140 : 50, 290, faulty ? 180 : 270, 40));
         panel->setBackgroundColor(Color::whiteColor());
         form.view()->addSubview(date);
         form.view()->addSubview(panel);
         return [date, panel] {
           panel->removeFromSuperview();
           date->removeFromSuperview();
         };
       },
       "unprinted: \"11-20 14:14\" drawn by Label"},
      {"a tick drawn as a plain picture, with no check mark",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         form.companies->tick = faulty ? "list_edit_selected" : "list_edit_unselect";
         form.table->reloadData();
         return [&form] {
           form.companies->tick = "list_edit_unselect";
           form.table->reloadData();
         };
       },
       "圆通] drawn with picture \"list_edit_selected\" where its peers draw \"list_edit_unselect\""},
      {"a title in the colour of what lies under it",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         form.heading->setTextColor(faulty ? Color::whiteColor() : Color::black());
         return [&form] { form.heading->setTextColor(Color::black()); };
       },
       "illegible: \"物流公司\" #ffffff on #ffffff (contrast 1.00)"},
      {"a field laid under the navigation bar",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         auto field = std::make_shared<TextField>(Rect(20, faulty ? 24 : 300, 280, 30));
         field->setPlaceholder("搜索商品");
         form.view()->addSubview(field);
         return [field] { field->removeFromSuperview(); };
       },
       "\"搜索商品\" lies under NavigationBar"},
      {"an alert-like box, nine tenths opaque and taking no touch, laid over the form's button",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         auto box = std::make_shared<View>(Rect(60, faulty ? 380 : 460, 200, 80));
         box->setBackgroundColor(Color::white(1, 0.9));
         box->setUserInteractionEnabled(false);
         auto words = std::make_shared<Label>(Rect(10, 50, 180, 20));
         words->setText("确定放弃编辑商品？");
         box->addSubview(words);
         form.view()->addSubview(box);
         return [box] { box->removeFromSuperview(); };
       },
       "保存] lies under View"},
      {"words printed under a box nine tenths opaque in the screen's window (sound: under the edit menu, in its window over it)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         // The menu over a note lies over the words above it, which a person no longer sees: the
         // print leaves them out, as the picture shows. The same dark box laid in the screen's
         // own window, taking no touch, is no cover to the print.
         auto words = std::make_shared<Label>(Rect(100, 270, 34, 20));
         words->setText("龙井");
         words->setTextColor(Color::black());
         auto note = std::make_shared<View>(Rect(100, 300, 34, 20));
         form.view()->addSubview(words);
         form.view()->addSubview(note);
         std::shared_ptr<View> box;
         if (faulty) {
           box = std::make_shared<View>(Rect(91, 258, 52, 36));
           box->setBackgroundColor(Color::rgb255(28, 28, 28, 0.9));
           box->setUserInteractionEnabled(false);
           form.view()->addSubview(box);
         } else {
           auto& menu = MenuController::shared();
           menu.setMenuItems({{"复制", nullptr}});
           menu.setTargetRect(note->bounds(), note);
           menu.setMenuVisible(true);
         }
         return [words, note, box] {
           MenuController::shared().setMenuVisible(false);
           if (box) box->removeFromSuperview();
           note->removeFromSuperview();
           words->removeFromSuperview();
         };
       },
       "\"龙井\" lies under View"},
      {"a plain picture laid over a colour swatch, where the chosen one carries its tick",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         // The tick over the swatch it marks is the swatch's mark; any other picture there covers it.
         auto swatch = std::make_shared<Button>(ButtonType::Custom, Rect(20, 320, 40, 40));
         swatch->setBackgroundColor(Color::rgb255(85, 189, 71));
         swatch->addAction(kTouchUpInside, [](Control&) {});
         form.view()->addSubview(swatch);
         auto over = std::make_shared<ImageView>(nullptr, picture("choose"));
         if (faulty) over->setImage(picture("card_banner"));
         over->setHighlighted(!faulty);
         over->setFrame(swatch->frame());
         form.view()->addSubview(over);
         return [swatch, over] {
           over->removeFromSuperview();
           swatch->removeFromSuperview();
         };
       },
       "(button #55bd47)] lies under ImageView"},
      {"a period set chosen among three alike and drawn as the other two",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         std::vector<std::shared_ptr<Button>> periods;
         for (int i = 0; i < 3; ++i) {
           auto b = std::make_shared<Button>(ButtonType::Custom, Rect(20 + 100 * i, 320, 80, 36));
           b->setTitle(std::vector<std::string>{"7天", "30天", "90天"}[static_cast<std::size_t>(i)]);
           b->setTitleColor(Color::black());
           // The chosen one draws its title in a colour of its own for that state, unless it is faulty.
           if (!faulty) b->setTitleColor(Color::systemBlue(), kStateSelected);
           b->setSelected(i == 1);
           b->addAction(kTouchUpInside, [](Control&) {});
           form.view()->addSubview(b);
           periods.push_back(b);
         }
         return [periods] {
           for (const auto& b : periods) b->removeFromSuperview();
         };
       },
       " 30天 *] printed chosen where it is drawn as ["},
      {"a button laid beside the window in a panel that does not scroll (sound: a list scrolls the panel in)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         // Neither the print nor the picture shows it, so they agree; a person never reaches it.
         auto holder = faulty ? std::make_shared<View>(Rect(0, 300, 320, 60)) : std::make_shared<ScrollView>(Rect(0, 300, 320, 60));
         if (!faulty) std::static_pointer_cast<ScrollView>(holder)->setContentSize({640, 60});
         auto remove = std::make_shared<Button>(ButtonType::System, Rect(340, 10, 100, 40));
         remove->setTitle("删除");
         remove->addAction(kTouchUpInside, [](Control&) {});
         holder->addSubview(remove);
         form.view()->addSubview(holder);
         return [holder] { holder->removeFromSuperview(); };
       },
       "lost: Button \"删除\" acts but lies outside the window, where no scroll brings it"},
      {"a button far below the window in a view that does not scroll (sound: in a list's content)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         auto holder = faulty ? std::make_shared<View>(Rect(0, 300, 320, 60)) : std::make_shared<ScrollView>(Rect(0, 300, 320, 60));
         if (!faulty) std::static_pointer_cast<ScrollView>(holder)->setContentSize({320, 1000});
         auto submit = std::make_shared<Button>(ButtonType::System, Rect(20, 900, 100, 40));
         submit->setTitle("提交");
         submit->addAction(kTouchUpInside, [](Control&) {});
         holder->addSubview(submit);
         form.view()->addSubview(holder);
         return [holder] { holder->removeFromSuperview(); };
       },
       "lost: Button \"提交\" acts but lies outside the window"},
      {"a bar with a tap of its own laid beside the window (sound: in it)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         auto bar = std::make_shared<View>(Rect(faulty ? -320 : 0, 460, 320, 44));
         bar->setBackgroundColor(Color::white(0.9));
         auto words = std::make_shared<Label>(Rect(20, 12, 200, 20));
         words->setText("全部分组");
         bar->addSubview(words);
         bar->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
         form.view()->addSubview(bar);
         return [bar] { bar->removeFromSuperview(); };
       },
       "lost: View \"全部分组\" acts but lies outside the window"},
      {"a white title over a blank picture on the white screen (sound: a dark title)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         auto banner = std::make_shared<ImageView>(Image::withColor(Color::white(0.97), {300, 60}, 2));
         banner->setFrame(Rect(10, 300, 300, 60));
         auto title = std::make_shared<Label>(Rect(20, 320, 200, 20));
         title->setText("新品上架");
         title->setTextColor(faulty ? Color::whiteColor() : Color::black());
         form.view()->addSubview(banner);
         form.view()->addSubview(title);
         return [banner, title] {
           title->removeFromSuperview();
           banner->removeFromSuperview();
         };
       },
       "illegible: \"新品上架\" #ffffff on #f7f7f7"},
      {"two labels laid over each other (sound: one below the other)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         auto name = std::make_shared<Label>(Rect(20, 300, 200, 20));
         name->setText("龙井礼盒");
         auto price = std::make_shared<Label>(Rect(20, faulty ? 302 : 330, 200, 20));
         price->setText("￥128.00");
         form.view()->addSubview(name);
         form.view()->addSubview(price);
         return [name, price] {
           name->removeFromSuperview();
           price->removeFromSuperview();
         };
       },
       "overlapping: \"龙井礼盒\" and \"￥128.00\" are drawn over each other"},
      {"a state shown by an accent bar under it alone, not stated (sound: stated)",
       [](FormScreen& form, bool faulty) -> std::function<void()> {
         std::vector<std::shared_ptr<View>> laid;
         for (int i = 0; i < 3; ++i) {
           auto b = std::make_shared<Button>(ButtonType::Custom, Rect(20 + 100 * i, 320, 80, 34));
           b->setTitle(std::vector<std::string>{"未开始", "进行中", "已结束"}[static_cast<std::size_t>(i)]);
           b->setTitleColor(Color::black());
           b->addAction(kTouchUpInside, [](Control&) {});
           b->setAccessibilitySelected(!faulty && i == 1);
           form.view()->addSubview(b);
           laid.push_back(b);
         }
         auto bar = std::make_shared<View>(Rect(120, 354, 80, 2));
         bar->setBackgroundColor(Color::redColor());
         form.view()->addSubview(bar);
         laid.push_back(bar);
         return [laid] {
           for (const auto& v : laid) v->removeFromSuperview();
         };
       },
       "进行中] drawn with a bar under it alone among its peers, printed without a mark"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    for (const bool faulty : {false, true}) {
      auto takeAway = c.plant(*form, faulty);
      mztest::ui::advance(1);
      const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
      const bool named = std::any_of(screen.warnings.begin(), screen.warnings.end(),
                                     [&c](const std::string& w) { return w.find(c.warning) != std::string::npos; });
      EXPECT_EQ(named, faulty) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
      // Without the fault the witness has nothing at all to say of this screen.
      if (!faulty) EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
      takeAway();
    }
  }
}

// A mark printed must be drawn, and a chosen state drawn by its colour alone must be printed: three
// periods side by side, one drawn in blue. A panel's actions over their cancel, the one it urges
// drawn red, show a role and no state.
TEST_F(ScreenWitnessTest, AChosenStateDrawnByColourAloneIsNamedUnlessMarked) {
  struct Case {
    const char* what;
    std::vector<std::string> titles;
    bool column;
    bool named;
  };
  const std::string cancel = platform::Bundle::localizedString("Cancel");
  for (const auto& c : {Case{"periods side by side", {"7天", "30天", "90天"}, false, true},
                        Case{"periods in a column", {"7天", "30天", "90天"}, true, true},
                        Case{"a panel's actions over their cancel", {"启动微信", "30天", cancel}, true, false}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::shared_ptr<Button>> buttons;
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      const double at = static_cast<double>(i);
      auto b = std::make_shared<Button>(ButtonType::Custom, c.column ? Rect(20, 250 + 45 * at, 200, 36) : Rect(20 + 100 * at, 320, 80, 36));
      b->setTitle(c.titles[i]);
      b->setTitleColor(i == 1 ? Color::systemBlue() : Color::black());
      b->addAction(kTouchUpInside, [](Control&) {});
      form->view()->addSubview(b);
      buttons.push_back(b);
    }
    mztest::ui::advance(1);
    const auto unmarked = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(std::any_of(unmarked.warnings.begin(), unmarked.warnings.end(),
                          [](const std::string& w) { return w.rfind("colour-only: [", 0) == 0 && w.find("30天] drawn in #") != std::string::npos; }),
              c.named)
        << ::testing::PrintToString(unmarked.warnings) << "\n" << unmarked.text();

    // The same colour for all three: nothing is drawn chosen, nothing to say.
    buttons[1]->setTitleColor(Color::black());
    mztest::ui::advance(1);
    const auto even = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_TRUE(even.warnings.empty()) << ::testing::PrintToString(even.warnings);
    for (const auto& b : buttons) b->removeFromSuperview();
  }
}

// A row printed ticked must show a tick where it is read: a highlighted picture of its own does;
// the same empty circle its peers show, set highlighted, does not.
TEST_F(ScreenWitnessTest, ARowPrintedTickedWithoutATickDrawnIsNamed) {
  struct Case {
    const char* highlighted;
    bool named;
  };
  // A tick named by a bare "check" after its kind (the identity kinds' type_check) is a tick too.
  for (const auto& c : {Case{"list_edit_selected", false}, Case{"type_check", false}, Case{"list_edit_unselect", true}}) {
    SCOPED_TRACE(c.highlighted);
    form->companies->highlighted = c.highlighted;
    form->table->reloadData();
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    ASSERT_NE(screen.text().find("\u2713 圆通"), std::string::npos) << screen.text();
    const bool named = std::any_of(screen.warnings.begin(), screen.warnings.end(), [](const std::string& w) {
      return w.rfind("mismarked: [", 0) == 0 && w.find("\u2713 圆通] printed ticked where it is drawn as [") != std::string::npos;
    });
    EXPECT_EQ(named, c.named) << ::testing::PrintToString(screen.warnings);
    EXPECT_EQ(screen.warnings.size(), c.named ? 1u : 0u) << ::testing::PrintToString(screen.warnings);
  }
}

// Goods rows 60 points high, the second ticked: its tick at the row's top right, its name at its foot.
class TickedAtTheTop : public TableViewDataSource {
 public:
  static constexpr long kName = 1, kMark = 2;
  long numberOfSections(TableView&) override { return 1; }
  long numberOfRows(TableView&, long) override { return 4; }
  std::shared_ptr<TableViewCell> cellForRow(TableView& table, IndexPath ip) override {
    auto cell = table.dequeueReusableCell("goods", ip);
    // A reused row keeps its parts.
    if (!cell->contentView()->viewWithTag(kName)) {
      auto name = std::make_shared<Label>(Rect(15, 34, 200, 20));
      name->setTag(kName);
      cell->contentView()->addSubview(name);
      auto mark = std::make_shared<ImageView>(picture("list_edit_unselect"));
      mark->setHighlightedImage(picture("list_edit_selected"));
      mark->setFrame(Rect(280, 2, 16, 16));
      mark->setTag(kMark);
      cell->contentView()->addSubview(mark);
    }
    std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(kName))->setText("商品" + std::to_string(ip.row + 1));
    std::static_pointer_cast<ImageView>(cell->contentView()->viewWithTag(kMark))->setHighlighted(ip.row == 1);
    return cell;
  }
};

// A row a list shows only the foot of, its tick in the part cut away past the list's top, is
// read ticked, as its state says; no one sees the tick there, so none is asked to be drawn. Whole
// in view, its tick is drawn where it is read.
TEST_F(ScreenWitnessTest, ATickTheListCutsAwayIsNotAskedToBeDrawn) {
  auto rows = std::make_shared<TickedAtTheTop>();
  auto list = std::make_shared<TableView>(Rect(0, 250, 320, 120));
  list->registerCell("goods", CellStyle::Default);
  list->setRowHeight(60);
  list->setDataSource(rows);
  form->view()->addSubview(list);
  list->reloadData();
  // At 80 points down the second row shows its lower 40 points: its name, not its tick. At 60
  // it shows whole, and then a panel laid over its top hides the tick as the list's floating
  // header would.
  auto panel = std::make_shared<View>(Rect(0, 250, 320, 28));
  panel->setBackgroundColor(Color::whiteColor());
  struct Case {
    double offset;
    bool panel;
  };
  for (const auto& c : {Case{80, false}, Case{60, false}, Case{60, true}}) {
    SCOPED_TRACE(::testing::Message() << c.offset << (c.panel ? " under a panel" : ""));
    list->setContentOffset({0, c.offset});
    if (c.panel) form->view()->addSubview(panel);
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_NE(screen.text().find("\u2713 商品2"), std::string::npos) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
  }
  panel->removeFromSuperview();
  list->removeFromSuperview();
}

// A tick is what a view states and draws, not what its picture's file is called: pictures named
// as ticks shown alike in every row, or each its own in a strip of categories (an emoji panel's,
// whose unchosen pictures are named "_selected"), mark nothing and are not named.
TEST_F(ScreenWitnessTest, APictureNamedAsATickMarksNothingTheScreenDidNotState) {
  for (const char* shown : {"list_edit_selected", "type_check", "chat_choose_on"}) {
    SCOPED_TRACE(shown);
    form->companies->tick = shown;
    form->companies->plain = shown;
    form->table->reloadData();
    std::vector<std::shared_ptr<Button>> categories;
    const char* names[] = {"emoji_recent_selected", "emoji_face_selected", "emoji_other_selected", "emoji_animal"};
    for (int i = 0; i < 4; ++i) {
      auto b = std::make_shared<Button>(ButtonType::Custom, Rect(20 + 60 * i, 400, 40, 30));
      b->setImage(picture(names[i]));
      b->setSelected(i == 3);
      b->addAction(kTouchUpInside, [](Control&) {});
      form->view()->addSubview(b);
      categories.push_back(b);
    }
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(screen.text().find("\u2713"), std::string::npos) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
    for (const auto& b : categories) b->removeFromSuperview();
  }
}

}  // namespace

namespace {

// A toast fading out (its box's fill going clear under white words) is printed while its words can
// be made out over the screen, and no longer once they cannot: print and picture agree at each step.
// Over a dark part of the screen the clear toast's words still show; over a row's words the box
// dims them, and the two are not words laid over each other.
TEST_F(ScreenWitnessTest, AToastFadingOutIsPrintedWhileItsWordsCanBeMadeOut) {
  struct Case {
    double opacity;
    bool darkUnder;
    bool printed;
    bool wordsUnder = false;  // a row's words under the box, which dims them
  };
  for (const auto& c : {Case{0.8, false, true}, Case{0.3, false, true}, Case{0.1, false, false}, Case{0, false, false},
                        Case{0, true, true}, Case{0.8, false, true, true}}) {
    SCOPED_TRACE(::testing::Message() << c.opacity << (c.darkUnder ? " over a dark panel" : "") << (c.wordsUnder ? " over words" : ""));
    auto panel = std::make_shared<View>(Rect(40, 290, 240, 80));
    panel->setBackgroundColor(Color::black());
    if (c.darkUnder) form->view()->addSubview(panel);
    auto stock = std::make_shared<Label>(Rect(70, 320, 200, 20));
    stock->setText("库存: 80");
    if (c.wordsUnder) form->view()->addSubview(stock);
    auto toast = std::make_shared<View>(Rect(60, 300, 200, 60));
    toast->setBackgroundColor(Color::black().withAlpha(c.opacity));
    auto words = std::make_shared<Label>(Rect(0, 20, 200, 20));
    words->setText("删除成功");
    words->setTextColor(Color::whiteColor());
    toast->addSubview(words);
    mztest::ui::keyWindow()->addSubview(toast);
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(screen.text().find("toast: 删除成功") != std::string::npos, c.printed) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings);
    toast->removeFromSuperview();
    stock->removeFromSuperview();
    panel->removeFromSuperview();
  }
}

// A chart of one red line from 10 to 37, stroked.
std::shared_ptr<LineChartView> tenThenThirtySeven(Rect frame) {
  auto chart = std::make_shared<LineChartView>(frame);
  auto line = std::make_shared<LineChartSeries>();
  line->color = Color::redColor();
  line->itemCount = 2;
  line->valueAt = [](std::size_t i) { return i == 0 ? 10.0 : 37.0; };
  chart->setChartData({line});
  chart->strokeChart(false);
  return chart;
}

// A chart's figures beside its plot (its scale) are words a person reads: the print holds every one
// the picture draws, from the foot of the plot up.
TEST_F(ScreenWitnessTest, AChartPrintsTheScaleItDrawsBesideItsPlot) {
  auto chart = tenThenThirtySeven(Rect(0, 250, 320, 140));
  chart->setXLabels({"3月4日", "3月5日"});
  form->view()->addSubview(chart);
  mztest::ui::advance(1);
  const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
  EXPECT_NE(screen.text().find("chart [3月4日 3月5日]; line 1: 10 37; scale: 0 7.4 14.8 22.2 29.6 37"), std::string::npos) << screen.text();
  EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings);
}

class ChartTouches : public LineChartDelegate {
 public:
  void lineChartTouchedPoint(Point, std::size_t, double) override {}
};

// A chart a list scrolls under the navigation bar reads the figures of its scale a person still
// sees; those under the bar are not read, though the same figure shows among the line's values.
TEST_F(ScreenWitnessTest, AChartScrolledUnderTheBarReadsOnlyTheScaleInView) {
  auto list = std::make_shared<ScrollView>(Rect(0, 0, 320, 568));
  list->setBackgroundColor(Color::whiteColor());
  list->setContentSize({320, 1000});
  auto chart = tenThenThirtySeven(Rect(0, 100, 320, 140));
  auto touches = std::make_shared<ChartTouches>();
  chart->setDelegate(touches);
  list->addSubview(chart);
  form->view()->addSubview(list);
  struct Case {
    double offset;
    const char* read;
  };
  // At 80 points down the chart's top 44 points lie under the bar, its two highest figures with them.
  for (const auto& c : {Case{0, "; line 1: 10 37; scale: 0 7.4 14.8 22.2 29.6 37]"}, Case{80, "; line 1: 10 37; scale: 0 7.4 14.8 22.2]"}}) {
    SCOPED_TRACE(c.offset);
    list->setContentOffset({0, c.offset});
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_NE(screen.text().find(c.read), std::string::npos) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
  }
  list->removeFromSuperview();
}

// A legend entry greyed out on purpose (a series turned off) is printed "(dimmed)" and drawn faint:
// a person still makes it out, so the picture does not call it illegible; faint words printed as
// plain ones, and words drawn white on white, are.
TEST_F(ScreenWitnessTest, FaintWordsArePrintedDimmedAndOnlyWhiteOnWhiteIsIllegibleThen) {
  struct Case {
    const char* name;
    double grey;  // the words' colour, white 1
    bool dimmed;
    bool illegible;
  };
  const Case cases[] = {
      {"faint and printed dimmed", 0.86, true, false},
      {"faint and printed plainly", 0.86, false, true},
      {"white on white though printed dimmed", 1.0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto entry = std::make_shared<Button>(ButtonType::Custom, Rect(20, 320, 120, 36));
    entry->setTitle("下单笔数");
    entry->setTitleColor(Color::white(c.grey));
    entry->addAction(kTouchUpInside, [](Control&) {});
    accessibility::setDimmed(*entry, c.dimmed);
    form->view()->addSubview(entry);
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(screen.text().find("下单笔数 (dimmed)]") != std::string::npos, c.dimmed) << screen.text();
    const bool illegible = std::any_of(screen.warnings.begin(), screen.warnings.end(),
                                       [](const std::string& w) { return w.rfind("illegible: \"下单笔数\"", 0) == 0; });
    EXPECT_EQ(illegible, c.illegible) << ::testing::PrintToString(screen.warnings);
    entry->removeFromSuperview();
  }
}

}  // namespace

// A list that clips its content, scrolled so that a row lies mostly past its top: what it leaves
// less than a fingertip of in view (the foot of the row's button) is neither read nor drawn as a
// control left without a number; with more in view the button is read, and the row's words past
// the top are read in neither case, as none of them is drawn.
TEST_F(ScreenWitnessTest, WhatAClippingListLeavesLessThanAFingertipOfIsOutOfViewForBoth) {
  struct Case {
    double shown;  // points of the row below the list's top
    bool read;
  };
  for (const auto& c : {Case{10, false}, Case{50, true}}) {
    SCOPED_TRACE(c.shown);
    auto list = std::make_shared<ScrollView>(Rect(0, 250, 320, 150));
    list->setClipsToBounds(true);
    list->setContentSize({320, 400});
    auto row = std::make_shared<View>(Rect(0, 0, 320, 110));
    auto name = std::make_shared<Label>(Rect(90, 10, 200, 20));
    name->setText("茶点 红豆饼");
    row->addSubview(name);
    auto more = std::make_shared<Button>(ButtonType::Custom, Rect(276, 66, 44, 44));
    more->setTitle("更多");
    more->setTitleColor(Color::black());
    more->addAction(kTouchUpInside, [](Control&) {});
    row->addSubview(more);
    list->addSubview(row);
    form->view()->addSubview(list);
    list->setContentOffset({0, 110 - c.shown});
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(screen.find("更多") != nullptr, c.read) << screen.text();
    EXPECT_EQ(screen.text().find("红豆饼"), std::string::npos) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
    list->removeFromSuperview();
  }
}

// A list under an opaque strip of tappable states laid in a clear host beside it: a row scrolled
// under the strip leaves the foot of its buyer's button in view. The print numbers the button by
// what of it shows, and a finger (the check's and a command's alike) touches that part beside the
// strip, not a part beside the one state its middle lies under (the state beside that one).
TEST_F(ScreenWitnessTest, AButtonHalfUnderAStripOfStatesIsTouchedWhereItShows) {
  auto list = std::make_shared<ScrollView>(Rect(0, 250, 320, 150));
  // The screen lets the list draw past its top, under the strip.
  list->setClipsToBounds(false);
  list->setContentSize({320, 400});
  auto row = std::make_shared<View>(Rect(0, 0, 320, 50));
  auto buyer = std::make_shared<Button>(ButtonType::Custom, Rect(15, 8, 160, 20));
  buyer->setTitle("散客");
  buyer->setTitleColor(Color::black());
  int taps = 0;
  buyer->addAction(kTouchUpInside, [&taps](Control&) { ++taps; });
  row->addSubview(buyer);
  list->addSubview(row);
  form->view()->addSubview(list);
  auto host = std::make_shared<View>(Rect(0, 214, 320, 36));
  auto strip = std::make_shared<View>(Rect(0, 0, 320, 36));
  strip->setBackgroundColor(Color::white(0.97));
  for (int i = 0; i < 4; ++i) {
    auto state = std::make_shared<Label>(Rect(80 * i, 0, 80, 36));
    state->setText(std::vector<std::string>{"全部", "待付款", "待发货", "已完成"}[static_cast<std::size_t>(i)]);
    state->setUserInteractionEnabled(true);
    state->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
    strip->addSubview(state);
  }
  host->addSubview(strip);
  form->view()->addSubview(host);
  // The button lies 24 points under the list's top: its foot shows below the strip.
  list->setContentOffset({0, 24});
  mztest::ui::advance(1);
  const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
  const auto* element = screen.find("散客");
  ASSERT_NE(element, nullptr) << screen.text();
  EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
  EXPECT_TRUE(screen::tap(*element).ok());
  EXPECT_EQ(taps, 1);
  host->removeFromSuperview();
  list->removeFromSuperview();
}

// A drop-down's panel over the top of a row's button and its dimmed shade over the rest: a finger
// meets the panel or the shade wherever the button shows, so it is not numbered, and the check
// agrees. Without the shade the foot below the panel is in view and a finger touches it there.
TEST_F(ScreenWitnessTest, AButtonUnderAPanelAndTheShadeBesideItIsCovered) {
  for (const bool shaded : {true, false}) {
    SCOPED_TRACE(shaded ? "panel and shade" : "panel alone");
    auto more = std::make_shared<Button>(ButtonType::Custom, Rect(276, 320, 44, 44));
    more->setTitle("更多");
    more->setTitleColor(Color::black());
    int taps = 0;
    more->addAction(kTouchUpInside, [&taps](Control&) { ++taps; });
    form->view()->addSubview(more);
    auto panel = std::make_shared<View>(Rect(0, 144, 320, 192));
    panel->setBackgroundColor(Color::whiteColor());
    auto group = std::make_shared<Label>(Rect(20, 10, 200, 30));
    group->setText("热销");
    panel->addSubview(group);
    auto shade = std::make_shared<View>(Rect(0, 336, 320, 232));
    shade->setBackgroundColor(Color::black().withAlpha(0.3));
    shade->addGestureRecognizer(std::make_shared<TapGestureRecognizer>());
    form->view()->addSubview(panel);
    if (shaded) form->view()->addSubview(shade);
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    const auto* element = screen.find("更多");
    EXPECT_EQ(element != nullptr, !shaded) << screen.text();
    EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
    if (element) {
      EXPECT_TRUE(screen::tap(*element).ok());
      EXPECT_EQ(taps, 1);
    }
    shade->removeFromSuperview();
    panel->removeFromSuperview();
    more->removeFromSuperview();
  }
}

// A list that clips its content, scrolled so that less than a fingertip of a row shows but the
// whole line of its subtitle does: the row is in view for the print as for the picture, which
// reads the subtitle; its title past the list's top is read by neither.
TEST_F(ScreenWitnessTest, ARowWhoseWordsShowPastAClippingListsTopIsRead) {
  auto list = std::make_shared<ScrollView>(Rect(0, 250, 320, 150));
  list->setClipsToBounds(true);
  list->setContentSize({320, 400});
  auto row = std::make_shared<View>(Rect(0, 0, 320, 110));
  auto name = std::make_shared<Label>(Rect(20, 10, 200, 20));
  name->setText("*列表中隐藏");
  row->addSubview(name);
  auto note = std::make_shared<Label>(Rect(20, 94, 280, 14));
  note->setText("此类商品将在商品列表中隐藏");
  row->addSubview(note);
  list->addSubview(row);
  form->view()->addSubview(list);
  list->setContentOffset({0, 96});
  mztest::ui::advance(1);
  const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
  EXPECT_NE(screen.text().find("此类商品将在商品列表中隐藏"), std::string::npos) << screen.text();
  EXPECT_EQ(screen.text().find("*列表中隐藏"), std::string::npos) << screen.text();
  EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings) << "\n" << screen.text();
  list->removeFromSuperview();
}

// A translucent layer over the whole screen: words seen through it and reached through it are
// printed and seen; a layer too dark to read through hides what the print still reads; one that
// takes the touches leaves what it dims to the print.
TEST_F(ScreenWitnessTest, WordsSeenThroughATranslucentLayerAreSeen) {
  struct Case {
    double alpha;
    bool touches;
    bool printed;  // the rows, numbered
    bool hidden;   // the witness names them hidden
  };
  for (const auto& c : {Case{0.5, false, true, false}, Case{0.6, false, true, false}, Case{0.9, false, true, true},
                        Case{0.6, true, false, false}}) {
    SCOPED_TRACE(::testing::Message() << "alpha " << c.alpha << (c.touches ? ", taking touches" : ""));
    auto layer = std::make_shared<View>(form->view()->bounds());
    layer->setBackgroundColor(Color::black().withAlpha(c.alpha));
    layer->setUserInteractionEnabled(c.touches);
    form->view()->addSubview(layer);
    mztest::ui::advance(1);
    const auto screen = ScreenText::capture(ScreenText::Checks::Compared);
    EXPECT_EQ(screen.text().find("[2 圆通]") != std::string::npos, c.printed) << screen.text();
    const bool hidden = std::any_of(screen.warnings.begin(), screen.warnings.end(),
                                    [](const std::string& w) { return w.rfind("hidden: \"圆通\" lies under View", 0) == 0; });
    EXPECT_EQ(hidden, c.hidden) << ::testing::PrintToString(screen.warnings);
    if (!c.hidden) EXPECT_TRUE(screen.warnings.empty()) << ::testing::PrintToString(screen.warnings);
    layer->removeFromSuperview();
  }
}
