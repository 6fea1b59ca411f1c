#include "tests/program/walker/ScreenWalker.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace display = platform::screen;
using Kind = display::ScreenElement::Kind;

namespace {

// The most elements tried on one screen, and the most pages a list is moved on.
constexpr int kTriesPerScreen = 90;
constexpr int kPages = 8;

enum class Phase { Opens, States, Words, Filled };

// The words of a row with its figures as one mark: rows that differ only in counts, prices, dates
// or numbers are one shape.
std::string withoutFigures(const std::string& label) {
  std::string out;
  for (char c : label) {
    const bool figure = c >= '0' && c <= '9';
    if (!figure) out += c;
    else if (out.empty() || out.back() != '#') out += '#';
  }
  return out;
}

// Whether the rows of a kind tried so far show it to be a list of one kind of thing: the last two
// led to the same screen or alert, or the last three did nothing a person sees.
bool dull(const std::vector<std::string>& ledTo) {
  const auto n = ledTo.size();
  if (n >= 2 && !ledTo[n - 1].empty() && ledTo[n - 1] == ledTo[n - 2]) return true;
  return n >= 3 && ledTo[n - 1].empty() && ledTo[n - 2].empty() && ledTo[n - 3].empty();
}

constexpr std::size_t kAnswersPerAlert = 4;

const std::vector<std::string> kCancels = {"取消", "否", "关闭", "暂不", "稍后", "稍后再说", "以后再说", "不用了", "我知道了", "知道了"};

bool cancels(const std::string& title) { return std::find(kCancels.begin(), kCancels.end(), title) != kCancels.end(); }

template <class T>
bool within(const std::shared_ptr<platform::View>& view) {
  for (auto v = view; v; v = v->superview()) {
    if (dynamic_cast<T*>(v.get())) return true;
  }
  return false;
}

// The buttons that end a form (send it and close it, or move it on a step): tapped after all its
// rows, on all its pages, were tried. 确定 and 完成 end a form from its bar; below a list they may
// confirm a choice on the way.
bool finishes(const display::ScreenElement& e) {
  static const std::set<std::string> kInBar = {"保存", "完成", "确定", "提交"};
  static const std::set<std::string> kAnywhere = {"保存", "提交", "下一步"};
  if (e.kind != Kind::Button) return false;
  return kAnywhere.count(e.label) || (kInBar.count(e.label) && within<platform::NavigationBar>(e.view.lock()));
}

std::string said(const platform::screen::AlertInfo& alert) {
  std::string out = alert.title + "|" + alert.message;
  for (const auto& b : alert.buttons) out += "|" + b;
  return out;
}

std::string inQuotes(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

bool has(const std::string& text, std::initializer_list<const char*> words) {
  return std::any_of(words.begin(), words.end(), [&](const char* w) { return text.find(w) != std::string::npos; });
}

// What a person types into a field, by what the field asks for.
std::string sampleFor(const std::string& label) {
  // A field that holds a figure takes a figure.
  const auto value = label.substr(label.find(": ") == std::string::npos ? 0 : label.find(": ") + 2);
  if (!value.empty() && value.find_first_not_of("0123456789.") == std::string::npos) return "8";
  if (has(label, {"手机", "电话"})) return "13800000001";
  if (has(label, {"验证码", "码"})) return "123456";
  if (has(label, {"邮箱"})) return "shop@example.cn";
  if (has(label, {"价", "金额", "元", "数量", "库存", "数", "额", "费", "天", "折", "量", "分"})) return "8";
  return "样例";
}

// The screen that shows under an alert controller: what presented it, through its containers.
std::shared_ptr<platform::ViewController> underAlert(std::shared_ptr<platform::ViewController> c) {
  while (c && dynamic_cast<platform::AlertController*>(c.get())) c = c->presentingViewController();
  while (c) {
    if (auto tab = std::dynamic_pointer_cast<platform::TabBarController>(c)) {
      c = tab->selectedViewController();
    } else if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(c)) {
      c = nav->topViewController();
    } else {
      break;
    }
  }
  return c;
}

// Whether the tab bar is up somewhere in the window: signed in with a shop chosen.
bool holdsTabs(const std::shared_ptr<platform::ViewController>& c) {
  if (!c) return false;
  if (dynamic_cast<platform::TabBarController*>(c.get())) return true;
  for (const auto& child : c->childViewControllers()) {
    if (holdsTabs(child)) return true;
  }
  return holdsTabs(c->presentedViewController());
}

// Whether the controller is still where it was shown: in a stack, a tab or presented. A screen that
// closed itself (a form that pops when saved) is not, though something may still hold it.
bool standing(const std::shared_ptr<platform::ViewController>& c) {
  return c && (c->parentViewController() || c->presentingViewController());
}

bool signedIn() {
  auto window = display::keyWindow();
  return window && holdsTabs(window->rootViewController());
}

}  // namespace

ScreenWalker::ScreenWalker(std::ostream& report, Bounds bounds) : report_(report), bounds_(bounds) {
  // The log goes on to its file; its errors are also kept for the report (a queue's thread may log).
  auto previous = platform::setLogSink({});
  platform::setLogSink([previous, mutex = logMutex_, errors = logErrors_](platform::LogLevel level, std::string_view m) {
    if (previous) previous(level, m);
    if (level < platform::LogLevel::Error) return;
    std::lock_guard lock(*mutex);
    errors->emplace_back(m);
  });
  interpreter_.showScreen();
  noteOutput("(launch)");
  noteReached();
}

ScreenWalker::~ScreenWalker() = default;

ScreenWalker::Look ScreenWalker::look() const {
  Look l;
  auto top = underAlert(display::topViewController());
  l.top = top;
  if (top) {
    l.cls = display::reading::className(*top);
    auto nav = top->navigationController();
    l.tabRoot = top->tabBarController() && (!nav || nav->viewControllers().size() <= 1) && !top->presentedViewController();
  }
  l.title = interpreter_.screen().title;
  l.alert = display::visibleAlert();
  return l;
}

bool ScreenWalker::same(const Look& a, const Look& b) const {
  return !a.top.expired() && a.top.lock() == b.top.lock() && a.alert.has_value() == b.alert.has_value();
}

bool ScreenWalker::spent() const {
  return actions_ >= bounds_.actions || std::chrono::steady_clock::now() - start_ >= bounds_.time;
}

bool ScreenWalker::act(const std::string& command) {
  ++actions_;
  const auto before = look();
  report_ << "do: " << command << "  (in " << before.cls << " \"" << before.title << "\")\n" << std::flush;
  auto screen = before.top.lock();
  const auto children = screen ? screen->childViewControllers() : std::vector<std::shared_ptr<platform::ViewController>>{};
  auto ran = interpreter_.perform(command);
  interpreter_.showScreen();
  noteOutput(command);
  noteReached();
  if (screen && look().cls.empty()) {
    // A window laid over the whole screen (a code shown full size) is the screen's new child's.
    for (const auto& child : screen->childViewControllers()) {
      if (std::find(children.begin(), children.end(), child) != children.end()) continue;
      const auto cls = display::reading::className(*child);
      if (reached_.insert(cls).second) report_ << "reached: " << cls << " | (a window over the screen)\n";
    }
  }
  if (!ran) {
    report_ << "refused: " << command << " | " << ran.error().message.substr(0, ran.error().message.find("; ")) << " | in "
            << before.cls << "\n"
            << std::flush;
    return false;
  }
  return true;
}

void ScreenWalker::noteOutput(const std::string& command) {
  const auto text = printed_.str();
  std::istringstream lines(text.substr(printedRead_));
  printedRead_ = text.size();
  const auto now = look();
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("warning: ", 0) != 0 || !warned_.insert(line).second) continue;
    report_ << line << " | screen " << now.cls << " | after";
    for (const auto& step : road_) report_ << " " << step << ";";
    report_ << " " << command << "\n";
  }
  std::vector<std::string> errors;
  {
    std::lock_guard lock(*logMutex_);
    errors.swap(*logErrors_);
  }
  for (const auto& e : errors) report_ << "log error: " << e << " | after " << command << "\n";
  // A sanitizer that finds a fault at exit ends the process before the stream is flushed.
  report_ << std::flush;
}

void ScreenWalker::noteReached() {
  const auto now = look();
  if (now.cls.empty()) return;
  if (reached_.insert(now.cls).second) report_ << "reached: " << now.cls << " | " << now.title << "\n";
  // A screen shown inside this one (a page of its list, a search's results, a drop-down) is
  // reached when its view shows.
  std::vector<std::shared_ptr<platform::ViewController>> shown{now.top.lock()};
  while (!shown.empty()) {
    auto c = shown.back();
    shown.pop_back();
    if (!c) continue;
    for (const auto& child : c->childViewControllers()) {
      if (!child->isViewLoaded() || !child->view()->window() || !child->view()->isVisibleInTree()) continue;
      shown.push_back(child);
      const auto cls = display::reading::className(*child);
      if (reached_.insert(cls).second) report_ << "reached: " << cls << " | (inside " << now.cls << ")\n";
    }
  }
  // A screen whose view is laid into another's or over the window without its being a child there
  // (a sheet of colours, a news list in a chat bubble) is reached when its view shows.
  auto window = display::keyWindow();
  if (!window) return;
  std::vector<std::shared_ptr<platform::View>> views{window};
  while (!views.empty()) {
    auto v = views.back();
    views.pop_back();
    if (auto c = v->viewController(); c && c != window->rootViewController() && !standing(c) && v->isVisibleInTree()) {
      const auto cls = display::reading::className(*c);
      if (reached_.insert(cls).second) report_ << "reached: " << cls << " | (laid in " << now.cls << ")\n";
    }
    views.insert(views.end(), v->subviews().begin(), v->subviews().end());
  }
}

std::string ScreenWalker::keyAt(const display::ScreenElement& e, int nth, int page) {
  // A field's label is its value, which typing changes: fields, wheels and switches go by their
  // place on the page of the list in view.
  const bool placed = e.takesText() || e.kind == Kind::Picker || e.kind == Kind::Switch;
  return std::to_string(static_cast<int>(e.kind)) + "|" + (placed ? std::to_string(page) + "." + std::to_string(nth) : e.label);
}

bool ScreenWalker::choosesState(const display::ScreenElement& e) const {
  if (e.kind == Kind::Segment) return true;
  if (e.kind != Kind::Button) return false;
  auto view = e.view.lock();
  if (!view || within<platform::TabBar>(view)) return false;
  if (e.label.find(display::reading::kChosen) != std::string::npos) return true;
  // A button beside a chosen one is one of a row of states.
  for (const auto& other : interpreter_.screen().elements) {
    if (other.kind != Kind::Button || other.label.find(display::reading::kChosen) == std::string::npos) continue;
    auto chosen = other.view.lock();
    if (chosen && chosen->superview() && chosen->superview() == view->superview()) return true;
  }
  return false;
}

std::string ScreenWalker::state() const {
  std::string out;
  for (const auto& e : interpreter_.screen().elements) {
    if ((e.kind == Kind::Segment || e.kind == Kind::Button) && e.label.find(display::reading::kChosen) != std::string::npos &&
        !within<platform::TabBar>(e.view.lock())) {
      out += "state " + e.label + "|";
    }
  }
  return out;
}

std::string ScreenWalker::keyOf(const display::ScreenElement& e, int nth, int page) const {
  // A state chooser goes by its words without the chosen mark: chosen or not, it is one.
  if (choosesState(e)) {
    auto label = e.label;
    if (const auto at = label.find(display::reading::kChosen); at != std::string::npos) label.erase(at);
    return "state|" + label;
  }
  // A row goes with the state shown: the same words in another state are another row.
  if (e.kind == Kind::Row || e.kind == Kind::Item) return keyAt(e, nth, page) + "|" + state();
  return keyAt(e, nth, page);
}

std::string ScreenWalker::rowKind(const display::ScreenElement& row) const {
  // A kind of row: its list, the class of its cell, how many parts its words have, and the buttons
  // it holds (a trade row in another state holds other ones).
  auto view = row.view.lock();
  std::shared_ptr<platform::View> cell;
  if (auto table = std::dynamic_pointer_cast<platform::TableView>(view)) cell = table->cellForRow(row.indexPath);
  if (auto grid = std::dynamic_pointer_cast<platform::CollectionView>(view)) cell = grid->cellForItem(row.indexPath);
  std::ostringstream kind;
  kind << view.get() << "|" << (cell ? display::reading::className(*cell) : std::string()) << "|"
       << std::count(row.label.begin(), row.label.end(), '|');
  // The rows of another state are other things, though their words are shaped alike.
  kind << "|" << state();
  if (cell) {
    for (const auto& e : interpreter_.screen().elements) {
      auto inner = e.view.lock();
      if (e.kind != Kind::Row && e.kind != Kind::Item && inner && inner->isDescendantOf(*cell)) kind << "|" << e.label;
    }
  }
  return kind.str();
}

std::string ScreenWalker::commandFor(const display::ScreenElement& e) const {
  // An element goes by its label where that names it alone, so a road taken again finds it where
  // the numbers moved (a list scrolled, a row added); else by its number.
  const auto& elements = interpreter_.screen().elements;
  const bool alone = std::count_if(elements.begin(), elements.end(), [&](const auto& o) { return o.label == e.label; }) == 1;
  const bool figure = e.label.find_first_not_of("0123456789") == std::string::npos;
  const auto n = alone && !figure && !e.takesText() && e.kind != Kind::Picker ? inQuotes(e.label) : std::to_string(e.number);
  switch (e.kind) {
    case Kind::Field:
    case Kind::TextArea:
      return "type " + n + " " + inQuotes(sampleFor(e.label));
    case Kind::Picker:
      return "pick " + n + " #2";
    case Kind::Chart:
      return "touch " + n + " 1";
    case Kind::AlertButton:
      return "press " + inQuotes(e.label);
    default:
      return "tap " + n;
  }
}

void ScreenWalker::explore(int depth) {
  Look here = look();
  here.depth = depth;
  explored_.insert(here.cls);
  const std::size_t roadHere = road_.size();
  std::set<std::string> tried;
  std::set<std::string> opened;  // the labels of the buttons that opened a screen
  // Rows by kind: the places each kind's rows led to, in turn.
  std::map<std::string, std::vector<std::string>> ledTo;
  std::set<std::string> rowTitles;
  int offered = 0;
  int pages = 0;
  bool dragged = false;
  bool typed = false;
  bool closing = false;  // all else was tried: the bar's buttons that end a form are tapped now
  int sheetsClosed = 0;
  // The first screen is shared out among the parts by the elements its list shows, page by page;
  // what shows later (a menu it opens) is every part's, so that it is closed again.
  std::set<std::string> shared;
  auto share = [&] {
    if (depth > 0) return;
    std::map<Kind, int> ordinal;
    for (const auto& e : interpreter_.screen().elements) shared.insert(keyOf(e, ordinal[e.kind]++, pages));
  };
  share();
  for (int round = 0; round < kTriesPerScreen && !spent(); ++round) {
    if (!returnTo(here)) break;
    const display::ScreenElement* next = nullptr;
    std::string key;
    // What opens screens first; words and wheels next, as they may change the screen's state (a
    // search under way covers its list); then, once words were typed, the buttons again, as a
    // form's button sends what its fields hold. A form's 保存 in the bar closes it: it waits until
    // the rows of every page were tried.
    for (const Phase phase : {Phase::Opens, Phase::States, Phase::Words, Phase::Filled}) {
      if (phase == Phase::Filled && !typed) break;
      std::map<Kind, int> ordinal;
      for (const auto& e : interpreter_.screen().elements) {
        const int nth = ordinal[e.kind]++;
        const bool placed = e.takesText() || e.kind == Kind::Picker || e.kind == Kind::Switch;
        // A state chooser (领卡记录/退卡记录, an order state) waits until the rows of the state shown
        // were tried; the state chosen is not chosen again.
        const bool chooser = choosesState(e);
        if (chooser && e.label.find(display::reading::kChosen) != std::string::npos) continue;
        if ((phase == Phase::States) != chooser) continue;
        if (phase == Phase::Opens && placed) continue;
        if (phase == Phase::Words && !placed) continue;
        // Of the buttons, those that opened a screen did what they do already.
        if (phase == Phase::Filled && (e.kind != Kind::Button || opened.count(e.label))) continue;
        if (!closing && finishes(e)) continue;
        auto view = e.view.lock();
        // Tabs are chosen by the walk of each tab; the bar's back button is `back`.
        if (within<platform::TabBar>(view)) continue;
        if (within<platform::NavigationBar>(view) && view && view->convertRectToWindow(view->bounds()).midX() < 60 &&
            !here.tabRoot) {
          continue;
        }
        key = (phase == Phase::Filled ? "filled|" : "") + keyOf(e, nth, pages);
        if (tried.count(key)) continue;
        // Of the first screen, this part's share.
        if (shared.count(key) && (offered++ % parts_) != part_) {
          tried.insert(key);
          continue;
        }
        if (e.kind == Kind::Row || e.kind == Kind::Item) {
          // A row shaped as one tried before (the same words but for figures) is passed over, and
          // so is a kind of row whose last rows led to the same place: a list of one kind of thing.
          const auto kind = rowKind(e);
          if (!tried.insert("shape|" + kind + "|" + withoutFigures(e.label)).second || dull(ledTo[kind])) {
            tried.insert(key);
            continue;
          }
        }
        next = &e;
        break;
      }
      if (next) break;
    }
    if (!next) {
      // All in view was tried: the list moves on a page, and at its end is dragged past it (what
      // loads on). A road taken again to what lies there moves it so too.
      // A sheet laid over the screen (a wheel of dates) hides the rows under it: all in it tried,
      // it is closed by its cancel and the rows are tried on.
      if (sheetsClosed < kPages && closeSheet()) {
        ++sheetsClosed;
        continue;
      }
      if (pageOn(here, pages, dragged)) {
        share();
        continue;
      }
      if (closing) break;
      closing = true;
      continue;
    }
    tried.insert(key);
    const bool row = next->kind == Kind::Row || next->kind == Kind::Item;
    const auto kind = row ? rowKind(*next) : std::string();
    const bool button = next->kind == Kind::Button;
    const auto label = next->label;
    typed = typed || next->takesText();
    const auto command = commandFor(*next);
    if (!act(command)) continue;
    const Look now = look();
    // A screen goes by its class and title: a menu's rows open pages of one class (a web page)
    // under titles of their own.
    // An alert goes by all it says: a form's rows each ask their own question, often untitled.
    // A sheet laid over the screen is the row's own question (a form's date wheel), not nothing.
    // A form's row tried again under its new value ("分组 | 热销") is no other row of its kind.
    if (row && rowTitles.insert(kind + "|" + label.substr(0, label.find(" | "))).second) {
      ledTo[kind].push_back(now.alert            ? "alert " + said(*now.alert)
                            : !same(now, here)   ? "screen " + now.cls + " " + now.title
                            : sheetShown()       ? "sheet " + label
                                                 : "");
    }
    if (closing && same(now, here) && !now.alert && now.title != here.title) {
      // A form's next step in the same screen: its rows are tried before its own buttons that end it.
      closing = false;
      here.title = now.title;
    }
    if (button && !now.alert && !same(now, here)) opened.insert(label);
    follow(command, here, depth);
  }
  road_.resize(roadHere);
}

bool ScreenWalker::pageOn(const Look& here, int& pages, bool& dragged) {
  if (pages >= kPages || interpreter_.screen().text().find("out of view)") == std::string::npos) return false;
  const auto before = interpreter_.screen().text();
  std::string step = "more down";
  if (!act(step)) return false;
  if (same(look(), here) && !look().alert && interpreter_.screen().text() == before) {
    if (dragged) return false;
    dragged = true;
    step = "more";
    if (!act(step)) return false;
  }
  if (!same(look(), here) || look().alert) return false;
  if (interpreter_.screen().text() == before) return false;
  road_.push_back(step);
  ++pages;
  return true;
}

bool ScreenWalker::follow(const std::string& command, Look& here, int depth) {
  const Look now = look();
  if (now.alert) return answerAlert(command, here, depth);
  if (same(now, here)) return false;
  return enter({command}, here, depth);
}

bool ScreenWalker::enter(const std::vector<std::string>& road, Look& here, int depth) {
  const Look now = look();
  bool fresh = false;
  // Signed out on the way (a forced logout): the tab's walk signs in again rather than walk the guide.
  const bool away = walkingTab_ && !signedIn();
  if (!away && !explored_.count(now.cls) && depth < bounds_.depth && !spent()) {
    fresh = true;
    road_.insert(road_.end(), road.begin(), road.end());
    explore(depth + 1);
    road_.resize(road_.size() - road.size());
  }
  returnTo(here);
  return fresh;
}

bool ScreenWalker::answerAlert(const std::string& command, Look& here, int depth) {
  const auto alert = *look().alert;
  const std::string key = alert.title + "|" + alert.message;
  std::vector<std::string> answers = alert.buttons;
  std::stable_partition(answers.begin(), answers.end(), cancels);
  if (!answered_.insert(key).second || answers.size() == 1) {
    // Seen before: left the safe way.
    act("press " + inQuotes(answers.front()));
    if (!same(look(), here) && !look().alert) return enter({command, "press " + inQuotes(answers.front())}, here, depth);
    return false;
  }
  bool fresh = false;
  for (std::size_t i = 0; i < answers.size() && i < kAnswersPerAlert && !spent(); ++i) {
    if (i > 0) {
      // The alert is asked again for each other answer.
      if (!returnTo(here) || !act(command)) break;
      auto again = look().alert;
      if (!again || again->title + "|" + again->message != key) {
        returnTo(here);
        break;
      }
    }
    if (!cancels(answers[i])) {
      // An alert that asks for words (a name, an amount) gets them before it is confirmed.
      // Each act reads the screen again: the commands are made first.
      std::vector<std::string> words;
      for (const auto& e : interpreter_.screen().elements) {
        if (e.takesText()) words.push_back(commandFor(e));
      }
      for (const auto& w : words) act(w);
    }
    const auto press = "press " + inQuotes(answers[i]);
    if (!act(press)) continue;
    const Look after = look();
    if (after.alert) {
      // A second question: answered safely, the first answer's road goes no further.
      const auto next = after.alert->buttons;
      auto safe = std::find_if(next.begin(), next.end(), cancels);
      act("press " + inQuotes(safe != next.end() ? *safe : next.front()));
    }
    if (!same(look(), here) && !look().alert) fresh = enter({command, press}, here, depth) || fresh;
  }
  return fresh;
}

bool ScreenWalker::returnTo(Look& here) {
  bool backedLast = false;
  for (int attempt = 0; attempt < 6; ++attempt) {
    const Look now = look();
    if (same(now, here)) return true;
    if (now.alert) {
      // A screen that asks before it is left is left; any other question is declined.
      const auto& buttons = now.alert->buttons;
      auto safe = std::find_if(buttons.begin(), buttons.end(), cancels);
      auto leave = std::find_if_not(buttons.begin(), buttons.end(), cancels);
      auto pick = backedLast && leave != buttons.end() ? leave : safe != buttons.end() ? safe : buttons.begin();
      if (pick == buttons.end() || !act("press " + inQuotes(*pick))) break;
      backedLast = false;
      continue;
    }
    // A screen that closed itself (a form saved) is done; going back would leave the one under it.
    if (!standing(here.top.lock()) && here.depth > 0) return false;
    if (now.tabRoot) break;
    backedLast = true;
    if (!act("back") && !closeWithoutBack(now)) break;
  }
  if (same(look(), here)) return true;
  // The screen cannot be reached by going back (signed out, or a screen without a way back): the
  // road to it is taken again from the start.
  const std::string cls = here.cls;
  if (!goHome()) return false;
  for (const auto& step : road_) {
    if (spent() || !act(step)) return false;
  }
  const Look now = look();
  if (now.cls != cls || now.alert) return false;
  const int depth = here.depth;
  here = now;
  here.depth = depth;
  return true;
}

bool ScreenWalker::sheetShown() const {
  const auto text = interpreter_.screen().text();
  return text.rfind("sheet:\n", 0) == 0 || text.find("\nsheet:\n") != std::string::npos;
}

bool ScreenWalker::closeSheet() {
  if (!sheetShown()) return false;
  const auto text = interpreter_.screen().text();
  for (const char* title : {"取消", "关闭"}) {
    if (interpreter_.screen().find(title)) return act(std::string("tap ") + title) && interpreter_.screen().text() != text;
  }
  return false;
}

bool ScreenWalker::closeWithoutBack(const Look& now) {
  // What a person closes by its own button, or (a picture laid over the whole window, no screen
  // under a bar) by a tap on it.
  for (const char* title : {"取消", "关闭", "返回", "完成"}) {
    if (interpreter_.screen().find(title)) return act(std::string("tap ") + title);
  }
  if (now.cls.empty() && !interpreter_.screen().elements.empty()) return act("tap 1");
  return false;
}

bool ScreenWalker::goHome() {
  for (int attempt = 0; attempt < 10 && !spent(); ++attempt) {
    const Look now = look();
    if (now.alert) {
      const auto& buttons = now.alert->buttons;
      auto leave = std::find_if_not(buttons.begin(), buttons.end(), cancels);
      if (!act("press " + inQuotes(leave != buttons.end() ? *leave : buttons.front()))) return false;
      continue;
    }
    if (now.tabRoot) return !walkingTab_ || chooseTab();
    if (!act("back") && !closeWithoutBack(now)) {
      // Signed out (the guide has no back) or a screen without one.
      if (interpreter_.screen().find("注册")) return !walkingTab_ || (signIn() && chooseTab());
      return false;
    }
  }
  return false;
}

bool ScreenWalker::signIn() {
  if (!act("wait until 注册") || !act("tap 登录")) return false;
  // The fields go by their place: the account field keeps what was typed there before.
  std::vector<int> fields;
  for (const auto& e : interpreter_.screen().elements) {
    if (e.kind == Kind::Field) fields.push_back(e.number);
  }
  if (fields.size() < 2) return false;
  // Erasing an empty field is refused, and harmless.
  act("erase " + std::to_string(fields[0]));
  act("erase " + std::to_string(fields[1]));
  for (const auto& step : {"type " + std::to_string(fields[0]) + " 13800000000", "type " + std::to_string(fields[1]) + " shop1234",
                           std::string("tap 登录"), std::string("wait until 林记茶铺"), std::string("tap 林记茶铺")}) {
    if (!act(step)) return false;
  }
  // The what's-new sheet shows on a home's first start only.
  if (act("wait until \"(button 关闭)\" 3")) act("tap \"(button 关闭)\"");
  return act("wait until \"店铺 *]\"");
}

bool ScreenWalker::chooseTab() {
  std::vector<const display::ScreenElement*> tabs;
  for (const auto& e : interpreter_.screen().elements) {
    if (within<platform::TabBar>(e.view.lock())) tabs.push_back(&e);
  }
  if (tab_ >= tabs.size()) return false;
  if (tabs[tab_]->label.find(" *") != std::string::npos) return true;
  return act("tap " + std::to_string(tabs[tab_]->number));
}

void ScreenWalker::walkSignedOut() {
  walkingTab_ = false;
  act("wait until 注册");
  explore(0);
}

bool ScreenWalker::walkTab(std::size_t tab, int part, int parts) { return walkRoad(tab, {}, {}, part, parts); }

bool ScreenWalker::walkRoad(std::size_t tab, const std::vector<std::string>& road, const std::string& cls, int part, int parts) {
  walkingTab_ = true;
  tab_ = tab;
  part_ = part;
  parts_ = parts;
  if (!signIn() || !chooseTab()) {
    report_ << "no tab " << tab << "\n";
    return false;
  }
  road_.clear();
  for (const auto& step : road) {
    const bool once = step.rfind("once ", 0) == 0;
    if (!act(once ? step.substr(5) : step)) {
      report_ << "broken road: " << step << "\n";
      return false;
    }
    // The road is taken again from the tab's first screen where its end cannot be reached by
    // `back`: without what only its first taking meets.
    if (!once) road_.push_back(step);
  }
  // A tab's walk (no road) starts from wherever the tab opens.
  if (const auto end = look(); !road.empty() && (end.cls != cls || end.alert)) {
    report_ << "broken road: it ends at " << end.cls << (end.alert ? " under an alert" : "") << ", not " << cls << "\n";
    return false;
  }
  explore(0);
  return true;
}

void ScreenWalker::finish() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start_).count();
  const char* stop = actions_ >= bounds_.actions ? "the bound on actions"
                     : std::chrono::steady_clock::now() - start_ >= bounds_.time ? "the bound on time"
                                                                                  : "nothing left to try";
  report_ << "end: " << actions_ << " actions, " << seconds << " s, " << reached_.size() << " screen classes; stopped by "
          << stop << "\n"
          << std::flush;
}
