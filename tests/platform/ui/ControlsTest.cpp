#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/ui/UIDriver.h"

using namespace platform;

TEST(LabelTest, SizeThatFitsUsesTheFontModelAndTheLineLimit) {
  struct Case {
    const char* text;
    int lines;
    double maxWidth;
    Size expected;
  };
  const std::vector<Case> cases = {
      {"没有任何管理员", 1, 0, {112, 20}},
      {"没有任何管理员", 0, 50, {48, 60}},
      {"没有任何管理员", 2, 50, {48, 40}},
      {"", 1, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto l = std::make_shared<Label>();
    l->setFont(Font::system(16));
    l->setNumberOfLines(c.lines);
    l->setText(c.text);
    EXPECT_EQ(l->sizeThatFits({c.maxWidth, 0}), c.expected);
  }
  auto runs = std::make_shared<Label>();
  runs->setAttributedText({{"¥", Font::system(10), std::nullopt}, {"88", Font::system(20), Color::redColor()}});
  EXPECT_EQ(runs->text(), "¥88");
  EXPECT_DOUBLE_EQ(runs->sizeThatFits({0, 0}).width, 3.125 + 22.5);
  EXPECT_DOUBLE_EQ(runs->sizeThatFits({0, 0}).height, 25);
}

TEST(ButtonTest, StatesFallBackToNormalAndSelected) {
  auto b = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 100, 40));
  b->setTitle("normal");
  b->setTitle("selected", kStateSelected);
  b->setTitleColor(Color::redColor());
  struct Case {
    bool enabled, selected, highlighted;
    const char* title;
  };
  const std::vector<Case> cases = {
      {true, false, false, "normal"},
      {false, false, false, "normal"},
      {true, true, false, "selected"},
      {true, true, true, "selected"},
      {false, true, false, "selected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    b->setEnabled(c.enabled);
    b->setSelected(c.selected);
    b->setHighlighted(c.highlighted);
    EXPECT_EQ(b->currentTitle(), c.title);
    EXPECT_EQ(b->titleLabel()->text(), c.title);
    EXPECT_EQ(b->currentTitleColor(), Color::redColor());
  }
  auto system = std::make_shared<Button>(ButtonType::System);
  EXPECT_EQ(system->currentTitleColor(), Color::systemBlue());
  EXPECT_EQ(std::make_shared<Button>()->currentTitleColor(), Color::whiteColor());
}

TEST(ButtonTest, InsetsShiftTitleAndImageByHalfTheirDifference) {
  // Image right of the title: the title moves left by the image width, the image right by the
  // title width and 4.
  auto b = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 100, 30));
  b->setImage(Image::withColor(Color::black(), {10, 10}));
  b->setTitle("abcd");
  b->titleLabel()->setFont(Font::system(10));
  const double tw = b->titleLabel()->frame().width();
  const double iw = b->imageView()->frame().width();
  ASSERT_DOUBLE_EQ(tw, 20);
  ASSERT_DOUBLE_EQ(iw, 10);
  const double titleX = b->titleLabel()->frame().x(), imageX = b->imageView()->frame().x();
  EXPECT_DOUBLE_EQ(imageX, 35);
  b->setTitleEdgeInsets({0, -iw, 0, iw});
  b->setImageEdgeInsets({0, tw + 4, 0, -4 - tw});
  b->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(b->titleLabel()->frame().x(), titleX - iw);
  EXPECT_DOUBLE_EQ(b->imageView()->frame().x(), imageX + tw + 4);
}

// A title's font set after the title (read through the accessor, which lays the parts out at once)
// is measured again by the next pass: a bolder font than the type's own is not cut to "放入⋯".
TEST(ButtonTest, AFontSetThroughTheAccessorIsPlacedByTheNextPass) {
  for (const ButtonType type : {ButtonType::System, ButtonType::Custom}) {
    SCOPED_TRACE(static_cast<int>(type));
    auto b = std::make_shared<Button>(type, Rect(0, 0, 140, 34));
    b->setTitle("放入仓库");
    // Held as the screen's picture reads it: the accessor itself lays the parts out again.
    const auto title = b->titleLabel();
    title->setFont(Font::boldSystem(16));
    b->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(title->frame().width(), FontMetrics::size("放入仓库", Font::boldSystem(16)).width);
    EXPECT_DOUBLE_EQ(title->frame().midX(), 70);
  }
}

// A button already shown takes a longer title whole, with no layout call from its screen.
TEST(ButtonTest, AShownButtonPlacesANewTitleAtOnce) {
  auto window = std::make_shared<Window>();
  window->makeKeyAndVisible();
  auto b = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 60, 30));
  b->setContentHorizontalAlignment(HorizontalAlignment::Right);
  b->setTitle("确定");
  window->addSubview(b);
  window->layoutIfNeeded();
  b->setTitle("确定(2)");
  // Read as the picture reads it, not through the accessor (which lays the parts out itself).
  Rect title;
  for (const auto& v : b->subviews()) {
    if (dynamic_cast<Label*>(v.get())) title = v->frame();
  }
  EXPECT_DOUBLE_EQ(title.width(), FontMetrics::size("确定(2)", Font::system(18)).width);
  EXPECT_DOUBLE_EQ(title.maxX(), 60);
}

// Against an edge, an inset moves a part by its whole width (centred, by half the difference): a
// button aligned to the top left lays its icon above its title by insets alone.
TEST(ButtonTest, AlignedToAnEdgeThePartsMoveByTheWholeInset) {
  struct Case {
    const char* name;
    HorizontalAlignment horizontal;
    VerticalAlignment vertical;
    Rect image, title;
  };
  // A 64 x 49 button, a 20 x 20 icon and a 16 x 20 title ("ab" at 16 points); the icon inset 5
  // from the top and 22 from the left, the title 25 from the top and 24 - 20 from the left (the
  // icon's width taken back), as the goods batch bar insets them.
  const std::vector<Case> cases = {
      {"top left: icon over title", HorizontalAlignment::Left, VerticalAlignment::Top, Rect(22, 5, 20, 20), Rect(24, 25, 16, 20)},
      {"centred: half of each inset", HorizontalAlignment::Center, VerticalAlignment::Center, Rect(25, 17, 20, 20),
       Rect(36, 27, 16, 20)},
      {"bottom right: the near insets do not move them", HorizontalAlignment::Right, VerticalAlignment::Bottom,
       Rect(28, 29, 20, 20), Rect(48, 29, 16, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 64, 49));
    b->setImage(Image::withColor(Color::black(), {20, 20}));
    b->setTitle("ab");
    b->titleLabel()->setFont(Font::system(16));
    b->setContentHorizontalAlignment(c.horizontal);
    b->setContentVerticalAlignment(c.vertical);
    b->setImageEdgeInsets({5, 22, 0, 0});
    b->setTitleEdgeInsets({25, 4, 0, 0});
    b->layoutIfNeeded();
    EXPECT_EQ(b->imageView()->frame(), c.image);
    EXPECT_EQ(b->titleLabel()->frame(), c.title);
  }
}

namespace {

// Places its parts itself, reading them through the accessors as subclasses do.
class BadgeButton : public Button {
 public:
  int depth = 0;
  int deepest = 0;
  void layoutSubviews() override {
    deepest = std::max(deepest, ++depth);
    if (depth < 4) {  // a layer without a guard would recurse for ever; stop so the test can say so
      Button::layoutSubviews();
      imageView()->setFrame(Rect(2, 2, 10, 10));
      titleLabel()->setFrame(Rect(0, frame().height() - 12, frame().width(), 12));
    }
    --depth;
  }
};

}  // namespace

TEST(ButtonTest, ASubclassLayoutReadingItsPartsRunsOnceAndWins) {
  auto b = std::make_shared<BadgeButton>();
  b->setFrame(Rect(0, 0, 60, 60));
  b->setTitle("新");
  struct Case {
    const char* name;
    std::function<Rect()> read;
    Rect expected;
  };
  const std::vector<Case> cases = {
      {"title label", [&] { return b->titleLabel()->frame(); }, Rect(0, 48, 60, 12)},
      {"image view", [&] { return b->imageView()->frame(); }, Rect(2, 2, 10, 10)},
      {"layout pass", [&] { b->setNeedsLayout(); b->layoutIfNeeded(); return b->titleLabel()->frame(); }, Rect(0, 48, 60, 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    b->deepest = 0;
    EXPECT_EQ(c.read(), c.expected);
    EXPECT_EQ(b->deepest, 1);
    EXPECT_FALSE(b->isLayingOut());
  }
}

TEST(ButtonTest, TapsReachActionsOnlyWhenAPersonCouldTap) {
  auto window = std::make_shared<Window>();
  window->makeKeyAndVisible();
  auto b = std::make_shared<Button>(ButtonType::System, Rect(0, 0, 50, 30));
  window->addSubview(b);
  std::vector<std::string> seen;
  b->addAction(kTouchDown, [&](Control&) { seen.push_back("down"); });
  const auto id = b->addAction(kTouchUpInside, [&](Control&) { seen.push_back("up"); });
  EXPECT_TRUE(mztest::ui::tap(*b));
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
  struct Case {
    const char* name;
    std::function<void()> spoil, mend;
    const char* unreached;  // why no finger meets it; null: met, and refused by the button
  };
  const std::vector<Case> cases = {
      {"disabled", [&] { b->setEnabled(false); }, [&] { b->setEnabled(true); }, nullptr},
      {"hidden parent", [&] { window->setHidden(true); }, [&] { window->setHidden(false); }, "the Window around it is hidden"},
      {"inert parent", [&] { window->setUserInteractionEnabled(false); }, [&] { window->setUserInteractionEnabled(true); },
       "the Window around it is taking no touches"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    c.spoil();
    if (c.unreached) {
      EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*b), c.unreached);
    } else {
      EXPECT_FALSE(mztest::ui::tap(*b));
    }
    EXPECT_TRUE(seen.empty());
    c.mend();
  }
  b->removeAction(id);
  seen.clear();
  EXPECT_TRUE(mztest::ui::tap(*b));
  EXPECT_EQ(seen, (std::vector<std::string>{"down"}));
}

namespace {

class FieldDelegate : public TextFieldDelegate {
 public:
  std::vector<std::string> log;
  bool allowBegin = true;
  std::size_t maxLength = 100;
  bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  void textFieldDidBeginEditing(TextField&) override { log.push_back("begin"); }
  void textFieldDidEndEditing(TextField&) override { log.push_back("end"); }
  bool textFieldShouldChangeCharacters(TextField& f, TextRange r, const std::string& s) override {
    log.push_back(std::to_string(r.location) + "+" + std::to_string(r.length) + ":" + s);
    return TextInput::utf16Length(f.text()) - r.length + TextInput::utf16Length(s) <= maxLength;
  }
  bool textFieldShouldReturn(TextField&) override {
    log.push_back("return");
    return true;
  }
};

}  // namespace

TEST(TextFieldTest, KeystrokesAskTheDelegateWithUtf16Ranges) {
  auto field = std::make_shared<TextField>(Rect(0, 0, 200, 30));
  auto delegate = std::make_shared<FieldDelegate>();
  field->setDelegate(delegate);
  delegate->maxLength = 4;
  EXPECT_FALSE(mztest::ui::type(*field, "中\xF0\x9F\x98\x80x!"));
  // The emoji takes two UTF-16 units; the last keystroke would make five and is refused.
  EXPECT_EQ(field->text(), "中\xF0\x9F\x98\x80x");
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"begin", "0+0:中", "1+0:\xF0\x9F\x98\x80", "3+0:x", "4+0:!"}));
  delegate->log.clear();
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_TRUE(field->deleteBackward());
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"3+1:", "1+2:"}));
  EXPECT_EQ(field->text(), "中");
  EXPECT_TRUE(mztest::ui::pressReturn(*field));
  EXPECT_EQ(delegate->log.back(), "return");
  field->setSecureTextEntry(true);
  EXPECT_EQ(field->displayedText(), "\xE2\x80\xA2");

  auto refused = std::make_shared<TextField>(Rect(0, 40, 200, 30));
  field->superview()->addSubview(refused);
  auto no = std::make_shared<FieldDelegate>();
  no->allowBegin = false;
  refused->setDelegate(no);
  EXPECT_FALSE(mztest::ui::type(*refused, "a"));
  EXPECT_EQ(refused->text(), "");
  EXPECT_FALSE(refused->isFirstResponder());
}

// A delegate that writes each keystroke itself (grouping digits by four) refuses it yet the text
// changes: typing there succeeds; a keystroke that changes nothing still fails.
TEST(TextFieldTest, AKeystrokeTheDelegateWritesItselfIsTaken) {
  struct Grouping : TextFieldDelegate {
    bool textFieldShouldChangeCharacters(TextField& f, TextRange, const std::string& typed) override {
      std::string digits;
      for (char c : f.text() + typed) {
        if (c >= '0' && c <= '9') digits += c;
      }
      std::string grouped;
      for (std::size_t i = 0; i < digits.size(); ++i) grouped += (i && i % 4 == 0 ? " " : "") + std::string(1, digits[i]);
      f.setText(grouped);
      return false;
    }
  };
  auto field = std::make_shared<TextField>(Rect(0, 0, 200, 30));
  auto delegate = std::make_shared<Grouping>();
  field->setDelegate(delegate);
  mztest::ui::showInWindow(std::make_shared<ViewController>());
  mztest::ui::keyWindow()->rootViewController()->view()->addSubview(field);
  EXPECT_TRUE(mztest::ui::type(*field, "622588"));
  EXPECT_EQ(field->text(), "6225 88");
  EXPECT_FALSE(mztest::ui::type(*field, "x")) << "a letter changes nothing";
}

TEST(TextFieldTest, TheKeyboardShowsOnceAcrossFieldsAndHidesAtTheEnd) {
  std::vector<std::pair<std::string, Rect>> seen;
  auto token = NotificationCenter::defaultCenter().addObserver("", [&](const Notification& n) {
    if (n.name.rfind("platform.keyboard.", 0) == 0) seen.push_back({n.name, Keyboard::endFrame(n.userInfo)});
  });
  auto window = std::make_shared<Window>();
  auto a = std::make_shared<TextField>(Rect(0, 0, 100, 30));
  auto b = std::make_shared<TextField>(Rect(0, 40, 100, 30));
  window->addSubview(a);
  window->addSubview(b);
  auto da = std::make_shared<FieldDelegate>();
  a->setDelegate(da);
  EXPECT_TRUE(a->becomeFirstResponder());
  EXPECT_TRUE(b->becomeFirstResponder());
  EXPECT_EQ(da->log, (std::vector<std::string>{"begin", "end"}));
  EXPECT_TRUE(window->endEditing());
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].first, Keyboard::kWillShowNotification);
  EXPECT_EQ(seen[0].second, Rect(0, 352, 320, 216));
  EXPECT_EQ(seen[2].first, Keyboard::kWillHideNotification);
  EXPECT_EQ(seen[2].second, Rect(0, 568, 320, 216));
  EXPECT_FALSE(Application::shared().isKeyboardVisible());

  // A field that leaves the window gives the keyboard up.
  EXPECT_TRUE(a->becomeFirstResponder());
  a->removeFromSuperview();
  EXPECT_EQ(Application::shared().firstResponder(), nullptr);
  EXPECT_FALSE(Application::shared().isKeyboardVisible());
  EXPECT_EQ(Keyboard::endFrame(nlohmann::json{{"frameEnd", "bad"}}), Rect());
}

// A rounded field keeps its words 7 points inside its frame, as the phone's does; a plain one
// draws them from its edge.
TEST(TextFieldTest, ARoundedFieldsWordsStandOffItsFrame) {
  const auto firstDarkColumn = [](TextBorderStyle style) {
    auto form = std::make_shared<View>(Rect(0, 0, 200, 40));
    form->setBackgroundColor(Color::whiteColor());
    auto field = std::make_shared<TextField>(Rect(10, 0, 180, 40));
    field->setBorderStyle(style);
    field->setTextColor(Color::black());
    field->setText("WWW");
    form->addSubview(field);
    const auto picture = form->renderImage(1);
    for (int x = 0; x < 200; ++x)
      for (int y = 5; y < 35; ++y)
        if (picture->pixel(x, y).red < 0.5) return x;
    return -1;
  };
  const int plain = firstDarkColumn(TextBorderStyle::None);
  ASSERT_GE(plain, 10);
  EXPECT_EQ(firstDarkColumn(TextBorderStyle::RoundedRect), plain + static_cast<int>(TextField::kRoundedTextInset));
}

// A field's side view lies in it while its mode shows it, and the words (the placeholder too)
// start after it; when the mode hides it, they take its room again.
TEST(TextFieldTest, ASideViewShowsWhileItsModeSaysAndTheWordsFollowIt) {
  auto screen = std::make_shared<ViewController>();
  mztest::ui::showInWindow(screen);
  screen->view()->setBackgroundColor(Color::whiteColor());
  auto field = std::make_shared<TextField>(Rect(10, 100, 180, 40));
  field->setPlaceholder("WWW");
  auto icon = std::make_shared<View>(Rect(0, 0, 24, 24));
  icon->setBackgroundColor(Color::rgb255(255, 0, 0));
  field->setLeftView(icon);
  field->setLeftViewMode(ViewMode::UnlessEditing);
  screen->view()->addSubview(field);
  struct Seen {
    bool icon = false;
    int words = -1;  // the first column of grey ink
  };
  const auto look = [&] {
    Seen seen;
    const auto picture = screen->view()->renderImage(1);
    for (int x = 0; x < 200; ++x) {
      for (int y = 105; y < 135; ++y) {
        const auto p = picture->pixel(x, y);
        if (p.red > 0.9 && p.green < 0.1) seen.icon = true;
        if (p.red < 0.9 && std::abs(p.red - p.green) < 0.05 && seen.words < 0) seen.words = x;
      }
    }
    return seen;
  };
  const Seen idle = look();
  EXPECT_TRUE(idle.icon);
  ASSERT_TRUE(mztest::ui::type(*field, ""));  // the keyboard comes to the field, nothing typed yet
  const Seen editing = look();
  EXPECT_FALSE(editing.icon) << "hidden while editing";
  EXPECT_EQ(idle.words - editing.words, 24) << "the placeholder starts after the view shown";
  EXPECT_TRUE(field->resignFirstResponder());
  EXPECT_TRUE(look().icon);
}

// The bar a text input shows above the keyboard lies in the window just above it while the input
// holds the keyboard, where a finger meets its buttons; it goes with the keyboard or to the next input.
TEST(TextFieldTest, TheAccessoryBarLiesAboveTheKeyboardWhileItsFieldHoldsIt) {
  auto screen = std::make_shared<ViewController>();
  auto window = mztest::ui::showInWindow(screen);
  auto withBar = std::make_shared<TextField>(Rect(10, 100, 100, 30));
  auto plain = std::make_shared<TextField>(Rect(10, 140, 100, 30));
  screen->view()->addSubview(withBar);
  screen->view()->addSubview(plain);
  auto bar = std::make_shared<View>(Rect(0, 0, 320, 44));
  int done = 0;
  auto button = std::make_shared<Button>(ButtonType::System, Rect(260, 0, 60, 44));
  button->setTitle("完成");
  button->addAction(kTouchUpInside, [&](Control&) { ++done; });
  bar->addSubview(button);
  withBar->setInputAccessoryView(bar);
  EXPECT_FALSE(bar->window());
  EXPECT_NONFATAL_FAILURE(mztest::ui::tap(*button), "no screen");

  ASSERT_TRUE(mztest::ui::type(*withBar, "a"));
  EXPECT_EQ(bar->window(), window);
  EXPECT_EQ(mztest::ui::windowBottom(*bar), 568 - 216);
  EXPECT_EQ(mztest::ui::windowTop(*bar), 568 - 216 - 44);
  EXPECT_TRUE(mztest::ui::tap(*button));
  EXPECT_EQ(done, 1);

  ASSERT_TRUE(mztest::ui::type(*plain, "b"));
  EXPECT_FALSE(bar->window()) << "the next field has no bar";
  ASSERT_TRUE(mztest::ui::type(*withBar, "c"));
  EXPECT_EQ(bar->window(), window);
  EXPECT_TRUE(window->endEditing());
  EXPECT_FALSE(bar->window()) << "the bar goes with the keyboard";
}

TEST(TextViewTest, TypingAsksTheDelegateAndReportsChanges) {
  struct Delegate : TextViewDelegate {
    int changes = 0;
    bool textViewShouldChangeText(TextView&, TextRange, const std::string& s) override { return s != "\n"; }
    void textViewDidChange(TextView&) override { ++changes; }
  };
  auto view = std::make_shared<TextView>(Rect(0, 0, 200, 100));
  auto d = std::make_shared<Delegate>();
  view->setDelegate(d);
  EXPECT_FALSE(mztest::ui::type(*view, "ab\nc"));
  EXPECT_EQ(view->text(), "abc");
  EXPECT_EQ(d->changes, 3);
  view->setEditable(false);
  EXPECT_FALSE(view->insertText("x"));

  // Twenty 15-point lines in a 100-high view: the last line's start scrolls into view, 0 goes back up.
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += std::string(i ? "\n" : "") + "line";
  view->setText(lines);
  view->scrollRangeToVisible({TextInput::utf16Length(lines) - 4, 0});
  EXPECT_DOUBLE_EQ(view->contentOffset().y, 20 * 15 + 8 - 100);
  view->scrollRangeToVisible({0, 0});
  EXPECT_DOUBLE_EQ(view->contentOffset().y, 0);
}

// A text view starts white, as the phone's does, so a box on a grey form shows where to write;
// one a screen makes clear lets the form show through.
TEST(TextViewTest, StartsAsAWhiteBoxOnItsForm) {
  const Color grey = Color::rgb255(240, 240, 240);
  for (const bool clear : {false, true}) {
    SCOPED_TRACE(clear);
    auto form = std::make_shared<View>(Rect(0, 0, 200, 100));
    form->setBackgroundColor(grey);
    auto box = std::make_shared<TextView>(Rect(10, 10, 100, 50));
    if (clear) box->setBackgroundColor(std::nullopt);
    form->addSubview(box);
    const auto picture = form->renderImage(1);
    EXPECT_EQ(picture->pixel(60, 35), clear ? grey : Color::whiteColor());
    EXPECT_EQ(picture->pixel(150, 35), grey);
  }
}

// A segmented control draws its strip: a switch of measures printed but left undrawn reads as nothing
// on the phone's picture.
TEST(SmallControlsTest, SegmentsDrawTheirStripWithTheChosenOneFilled) {
  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"曝光", "浏览", "销量"});
  seg->setFrame(Rect(0, 0, 120, 26));
  const Color tint = Color::rgb255(230, 60, 60);
  seg->setTintColor(tint);
  struct Case {
    long selected;
    int x, y;
    bool inked;  // tint ink at the point, else nothing drawn there
  };
  const std::vector<Case> cases = {
      {0, 20, 3, true},    // the chosen segment is filled
      {0, 60, 3, false},   // the others are left clear
      {0, 60, 0, true},    // the border runs round all of them
      {0, 40, 13, true},   // a divider between the first two
      {2, 100, 3, true},   // the last one chosen
      {2, 20, 3, false},
  };
  for (const auto& c : cases) {
    seg->setSelectedSegmentIndex(c.selected);
    auto picture = seg->renderImage(1);
    const Color at = picture->pixel(c.x, c.y);
    if (c.inked) {
      EXPECT_EQ(at, tint) << "segment " << c.selected << " at " << c.x << "," << c.y;
    } else {
      EXPECT_EQ(at.alpha8(), 0) << "segment " << c.selected << " at " << c.x << "," << c.y;
    }
  }
  // The chosen title is written in white over the fill.
  seg->setSelectedSegmentIndex(0);
  auto picture = seg->renderImage(1);
  int white = 0;
  for (int x = 0; x < 40; ++x) {
    for (int y = 6; y < 20; ++y) white += picture->pixel(x, y) == Color::whiteColor() ? 1 : 0;
  }
  EXPECT_GT(white, 0);
}

TEST(SmallControlsTest, SwitchSegmentsPagesSpinnerPickerAndDates) {
  auto window = std::make_shared<Window>();
  auto sw = std::make_shared<Switch>();
  auto seg = std::make_shared<SegmentedControl>(std::vector<std::string>{"全部", "已付款"});
  window->addSubview(sw);
  window->addSubview(seg);
  int changes = 0;
  sw->addAction(kValueChanged, [&](Control&) { ++changes; });
  seg->addAction(kValueChanged, [&](Control&) { ++changes; });
  EXPECT_TRUE(mztest::ui::tap(*sw));
  EXPECT_TRUE(sw->isOn());
  sw->setOn(false);
  EXPECT_TRUE(seg->tapSegment(1));
  EXPECT_TRUE(seg->tapSegment(1));
  seg->setSelectedSegmentIndex(0);
  EXPECT_FALSE(seg->tapSegment(5));
  EXPECT_EQ(changes, 2);
  seg->insertSegment("新", 0);
  EXPECT_EQ(seg->selectedSegmentIndex(), 1);

  PageControl pages;
  pages.setNumberOfPages(1);
  pages.setHidesForSinglePage(true);
  EXPECT_FALSE(pages.showsDots());
  pages.setNumberOfPages(3);
  pages.setCurrentPage(7);
  EXPECT_EQ(pages.currentPage(), 2);

  ActivityIndicatorView spinner(ActivityIndicatorView::Style::Gray);
  EXPECT_TRUE(spinner.isHidden());
  spinner.startAnimating();
  EXPECT_FALSE(spinner.isHidden());
  spinner.stopAnimating();
  EXPECT_TRUE(spinner.isHidden());

  struct Wheels : PickerViewDataSource, PickerViewDelegate {
    std::vector<std::pair<long, long>> picked;
    long numberOfComponents(PickerView&) override { return 2; }
    long numberOfRows(PickerView&, long c) override { return c == 0 ? 3 : 0; }
    std::optional<std::string> titleForRow(PickerView&, long row, long) override { return std::to_string(row) + "时"; }
    void didSelectRow(PickerView&, long row, long c) override { picked.push_back({row, c}); }
  };
  auto wheels = std::make_shared<Wheels>();
  auto picker = std::make_shared<PickerView>();
  window->addSubview(picker);
  picker->setDataSource(wheels);
  picker->setDelegate(wheels);
  picker->reloadAllComponents();
  picker->selectRow(9, 0);
  EXPECT_EQ(picker->selectedRow(0), 2);
  EXPECT_EQ(picker->selectedRow(1), -1);
  EXPECT_EQ(picker->titleForRow(1, 0), "1时");
  EXPECT_TRUE(wheels->picked.empty());
  EXPECT_TRUE(picker->spinToRow(1, 0));
  EXPECT_FALSE(picker->spinToRow(0, 1));
  EXPECT_EQ(wheels->picked, (std::vector<std::pair<long, long>>{{1, 0}}));

  auto date = std::make_shared<DatePicker>();
  window->addSubview(date);
  date->setMinimumDate(fromUnixSeconds(1000));
  date->setDate(fromUnixSeconds(10));
  EXPECT_EQ(date->date(), fromUnixSeconds(1000));
  int dateChanges = 0;
  date->addAction(kValueChanged, [&](Control&) { ++dateChanges; });
  EXPECT_TRUE(date->pickDate(fromUnixSeconds(5000)));
  EXPECT_EQ(dateChanges, 1);
}

namespace {

// Whether a view's picture at scale 1 has dark ink somewhere in a rect.
std::function<bool(Rect)> darkInkIn(const View& view) {
  std::shared_ptr<const Image> image = view.renderImage(1);
  return [image](Rect r) {
    for (int y = static_cast<int>(r.minY()); y < static_cast<int>(r.maxY()); ++y) {
      for (int x = static_cast<int>(r.minX()); x < static_cast<int>(r.maxX()); ++x) {
        const Color c = image->pixel(x, y);
        if (c.alpha8() > 128 && c.red < 0.5) return true;
      }
    }
    return false;
  };
}

}  // namespace

// A wheel at rest shows what the text display reads of it: each column's chosen title, in the
// middle band of its own column, and nothing above or below the band.
TEST(PickerViewTest, DrawsEachColumnsChosenTitleInItsColumnOfTheMiddleBand) {
  struct Wheels : PickerViewDataSource, PickerViewDelegate {
    long numberOfComponents(PickerView&) override { return 2; }
    long numberOfRows(PickerView&, long) override { return 24; }
    std::optional<std::string> titleForRow(PickerView&, long row, long) override { return std::to_string(row) + "时"; }
    std::optional<double> widthForComponent(PickerView&, long) override { return 70; }
  };
  auto wheels = std::make_shared<Wheels>();
  PickerView picker(Rect(0, 0, 320, 216));
  picker.setDataSource(wheels);
  picker.setDelegate(wheels);
  picker.reloadAllComponents();
  picker.selectRow(10, 0);
  picker.selectRow(22, 1);
  const auto inked = darkInkIn(picker);
  // Columns of 70 with a gap of 5, centred: 87.5 to 157.5 and 162.5 to 232.5; the band 92 to 124.
  EXPECT_TRUE(inked(Rect(88, 93, 69, 30)));
  EXPECT_TRUE(inked(Rect(163, 93, 69, 30)));
  EXPECT_FALSE(inked(Rect(0, 0, 320, 91)));
  EXPECT_FALSE(inked(Rect(0, 126, 320, 90)));
  EXPECT_FALSE(inked(Rect(0, 93, 87, 30)));
  EXPECT_FALSE(inked(Rect(234, 93, 86, 30)));
}

// A date wheel shows its chosen date's columns in the wheel's own time zone, the way each mode
// splits it, drawn in the middle band like a wheel of rows.
TEST(DatePickerTest, ShowsTheChosenDatesColumnsInItsTimeZone) {
  // 2026-12-15 23:05 UTC, which is 07:05 on the 16th in Shanghai.
  const TimePoint when = fromUnixSeconds(1797375900);
  struct Case {
    DatePicker::Mode mode;
    int offset;
    std::vector<std::string> columns;
  };
  const std::vector<Case> cases = {
      {DatePicker::Mode::Time, 8 * 3600, {"07", "05"}},
      {DatePicker::Mode::Time, 0, {"23", "05"}},
      {DatePicker::Mode::CountDownTimer, 8 * 3600, {"07", "05"}},
      {DatePicker::Mode::Date, 8 * 3600, {"2026", "12", "16"}},
      {DatePicker::Mode::Date, 0, {"2026", "12", "15"}},
      {DatePicker::Mode::DateAndTime, 8 * 3600, {"2026-12-16", "07", "05"}},
  };
  for (const auto& c : cases) {
    DatePicker wheel;
    wheel.setMode(c.mode);
    wheel.setTimeZoneOffset(c.offset);
    wheel.setDate(when);
    EXPECT_EQ(wheel.columnTitles(), c.columns);
  }
  DatePicker unset;
  unset.setMode(DatePicker::Mode::Time);
  EXPECT_TRUE(unset.columnTitles().empty());

  // Two columns of 110 with a gap of 5 in 320, centred: 42.5 to 152.5 and 157.5 to 267.5.
  DatePicker wheel(Rect(0, 0, 320, 216));
  wheel.setMode(DatePicker::Mode::Time);
  wheel.setDate(when);
  const auto inked = darkInkIn(wheel);
  EXPECT_TRUE(inked(Rect(43, 93, 109, 30)));
  EXPECT_TRUE(inked(Rect(158, 93, 109, 30)));
  EXPECT_FALSE(inked(Rect(0, 0, 320, 91)));
  EXPECT_FALSE(inked(Rect(0, 126, 320, 90)));
}
