/*
 * Drives the application from typed lines, much as a person's finger would. run first lets the
 * screen settle and prints it when it changed; perform then splits the line into words, and
 * dispatch finds the first word in the table from commands() and calls that entry's function.
 * Targets are looked up in screen_, the latest capture, so a capture has to come before a command
 * that names an element. held_ remembers the control under a finger between touchdown and release,
 * and restedOn_ and lastShown_ carry what was seen from one command to the next. Failures travel
 * back as Result values.
 */
#include "program/MZCommandInterpreter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <tuple>

#include <nlohmann/json.hpp>

#include "platform/foundation/Files.h"
#include "platform/foundation/JsonText.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/kits/LocationKit.h"
#include "platform/kits/PushKit.h"
#include "platform/media/AlbumSource.h"
#include "platform/media/CameraSource.h"
#include "platform/media/CodeCamera.h"
#include "platform/net/HttpSession.h"
#include "platform/net/HttpTask.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenDigest.h"
#include "platform/ui/ScreenLookup.h"
#include "platform/ui/ScreenPicture.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/ScreenTouch.h"
#include "platform/ui/Control.h"
#include "platform/ui/TouchTracking.h"
#include "platform/ui/TextField.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "program/MZIdleLoop.h"
#include "shell/delegate/MZPushPayload.h"

namespace display = platform::screen;
using platform::Result;

namespace {

// Applies to `wait until` and `wait while` when the line gives no bound of its own.
constexpr platform::Duration kDefaultWaitBound = std::chrono::seconds(10);
// Limits the HTTP request itself; postToPlatform waits one second longer, which leaves the session
// time to report its own timeout.
constexpr platform::Duration kPlatformBound = std::chrono::seconds(10);

// Joins the words from an index on with single blanks, so a target of several words needs no
// quotes: `tap Save   all` gives "Save all". Wider gaps survive inside quotes alone, and an index
// past the end gives an empty string.
std::string rest(const std::vector<std::string>& words, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < words.size(); ++i) out += (i == from ? "" : " ") + words[i];
  return out;
}

std::optional<double> seconds(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, value);
  // The p != end test turns away trailing text such as "5s". Writing !(value >= 0) instead of
  // value < 0 also refuses NaN, which compares false with everything. The upper limit is one day,
  // 86400 seconds, and infinity fails it.
  if (ec != std::errc() || p != end || !(value >= 0) || value > 24 * 3600) return std::nullopt;
  return value;
}

platform::Duration duration(double s) {
  return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(s));
}

// The line after its first word, as typed (JSON keeps its quotes).
std::string afterFirstWord(const std::string& line) {
  // On a blank line start is npos, and a search from npos finds nothing, so the result is empty.
  // `push {"a": 1}` gives `{"a": 1}`, and a second call on the result would drop one more word.
  const auto start = line.find_first_not_of(" \t");
  const auto gap = line.find_first_of(" \t", start);
  if (gap == std::string::npos) return {};
  const auto from = line.find_first_not_of(" \t", gap);
  return from == std::string::npos ? std::string() : line.substr(from);
}

// A gateway admin id: digits only, as many as a 64-bit number holds.
std::optional<std::int64_t> adminId(const std::string& text) {
  // Eighteen nines are still below the 64-bit limit of about 9.2 * 10^18, so stoll cannot
  // overflow. The digit test also keeps out a sign or leading blank, both of which stoll would
  // accept.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoll(text);
}

// n counts the arguments after the command word, hence n + 1: `type Name Ann` has three words and
// meets n = 2. This is a minimum; commands that want an exact count compare words.size()
// themselves.
Result<void> needs(const std::vector<std::string>& words, std::size_t n, const char* usage) {
  if (words.size() >= n + 1) return platform::success();
  return platform::Error(MZCommandInterpreter::kErrorDomain, 1, std::string("usage: ") + usage);
}

using Words = std::vector<std::string>;
using Self = MZCommandInterpreter;

// Lets the table functions return a helper's Result<void> directly: success means carry on with
// the next line, and an error is passed through unchanged. Outcome::Quit is never made here, it
// comes from the quit entry.
Result<MZCommandInterpreter::Outcome> done(Result<void> r) {
  if (!r) return std::move(r).error();
  return MZCommandInterpreter::Outcome::Continue;
}

}  // namespace

// Code 1 stands for wrong usage and refused actions, as in needs. split uses 2 for an open quote,
// and postToPlatform uses 3 when its request fails or is rejected.
platform::Error MZCommandInterpreter::failure(const std::string& message) const {
  return platform::Error(kErrorDomain, 1, message);
}

// Reads the line once with two flags: quoted is set between quotes, inWord as soon as a word has
// begun. `type "First name" Ann` gives three words, the second with its blank kept.
Result<std::vector<std::string>> MZCommandInterpreter::split(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false, quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // Inside quotes \" stands for a quote character. A backslash before anything else stays as
      // typed, so "a\n" keeps both the backslash and the n.
      if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
        word += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      // The word may just have been moved from, which leaves its content unspecified; clear()
      // makes it empty again for the next one.
      word.clear();
      inWord = false;
    } else if (c == '"') {
      // Setting inWord here makes "" count as an empty word, which `advert ""` relies on. A quote
      // does not end a word either: ab"c d" is the one word abc d.
      quoted = inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) return platform::Error(kErrorDomain, 2, "a quote is not closed");
  if (inWord) words.push_back(std::move(word));
  return words;
}

// Serves touchdown, dragoff, dragback and release. touchdown stores the control in held_, and the
// other three need held_ to be that same control, so they fail without a touchdown before them.
// Since held_ is weak, a control that is destroyed meanwhile also ends the hold.
Result<void> MZCommandInterpreter::finger(const std::string& command, const std::vector<std::string>& words) {
  std::shared_ptr<platform::Control> control;
  if (words.size() >= 2) {
    MZ_TRY(auto e, element(rest(words, 1)));
    // The view may be gone since the capture, or may be no Control at all. The cast gives null in
    // both cases, so one check covers them.
    control = std::dynamic_pointer_cast<platform::Control>(e->view.lock());
    if (!control) return failure("[" + std::to_string(e->number) + " " + e->label + "] is no control a finger can hold");
  } else if (command != "touchdown") {
    // A plain `release` acts on whatever is held; touchdown is left out because it has to name its
    // control.
    control = held_.lock();
  }
  if (!control) return failure("usage: " + command + " <target>" + (command == "touchdown" ? "" : " (or none while a finger holds one)"));
  if (command == "touchdown") {
    if (!control->canTakeTouches()) return failure("the control does not take touches");
    held_ = control;
    platform::TouchTracking::touchDown(control);
    return platform::success();
  }
  // With no finger down held_.lock() is null while control is not, so this test also catches a
  // move or release that has no touchdown before it.
  if (held_.lock() != control) return failure("no finger holds that control; touchdown first");
  // A touch the control ended itself (a recording at its limit) takes the moves and the release
  // without effect.
  if (command == "release") {
    // Lifting the finger ends the hold, so a later dragoff or release needs a new touchdown.
    held_.reset();
    platform::TouchTracking::release(control);
  } else {
    // The flag says where the finger ends up: true for dragback, on the control, and false for
    // dragoff, away from it.
    platform::TouchTracking::move(control, command == "dragback");
  }
  return platform::success();
}

std::string MZCommandInterpreter::help() {
  // Each command on a line of its own, what it does indented under it.
  std::string out = "commands (a target is an element's number or its label):\n";
  // Walks the same table that dispatch searches, in table order, so a new entry appears in the
  // help without further work. Entries that have no names are printed as well.
  for (const auto& line : commands()) {
    for (const auto& entry : line) out += "  " + entry.usage + "\n      " + entry.what + "\n";
  }
  return out;
}

Result<void> MZCommandInterpreter::longPress(const display::ScreenElement& e) {
  // A long press on what an element shows: the first view of its subtree, itself first, that
  // takes one (a chat text inside its row), pressed at its centre.
  std::function<std::shared_ptr<platform::GestureRecognizer>(const std::shared_ptr<platform::View>&)> find =
      [&find](const std::shared_ptr<platform::View>& v) -> std::shared_ptr<platform::GestureRecognizer> {
    // A hidden view ends the search of its whole branch, so nothing beneath it can be pressed. The
    // null test covers an element whose view no longer exists.
    if (!v || !v->isVisibleInTree()) return nullptr;
    for (const auto& g : v->gestureRecognizers()) {
      if (g->isEnabled() && std::dynamic_pointer_cast<platform::LongPressGestureRecognizer>(g)) return g;
    }
    // Goes depth first, so a recogniser deep in the first subview is taken before one directly on
    // the second. The function calls itself through find, which is why it is held in a
    // std::function captured by reference.
    for (const auto& sub : v->subviews()) {
      if (auto g = find(sub)) return g;
    }
    return nullptr;
  };
  auto press = find(e.view.lock());
  if (!press || !press->view()) return failure("[" + std::to_string(e.number) + " " + e.label + "] does not react to a long press");
  // The point is in the coordinates of the view that owns the recogniser, which may be a subview
  // of the element. Bounds of 200 by 40 starting at the origin give (100, 20).
  const auto b = press->view()->bounds();
  if (!press->perform({b.midX(), b.midY()})) return failure("[" + e.label + "] did not take the long press");
  return platform::success();
}

// Sums up what is visible as one string, which showScreen passes to the idle loop as its probe:
// the words on screen, "(picture)" for an image over the whole window, or nothing.
std::string MZCommandInterpreter::look() {
  auto text = display::ScreenText::capture().text();
  if (!text.empty()) return text;
  // No words, but a picture drawn over the whole window (the launch advertisement over the guide)
  // is something shown; the blank launch cover draws none, and a picture laid under it (the guide's
  // page prepared beneath) is not seen.
  if (auto window = display::keyWindow()) {
    const auto whole = window->bounds();
    for (const auto& picture : platform::findViews<platform::ImageView>(window)) {
      if (!picture->shownImage() || !picture->isVisibleInTree()) continue;
      // A picture's bounds are in its own coordinates, so they are converted before they are held
      // against the window's edges. A picture may reach past the window: one from (-10, -10) to
      // (400, 900) covers a window from (0, 0) to (390, 844).
      const auto at = picture->convertRectToWindow(picture->bounds());
      if (at.minX() <= whole.minX() && at.minY() <= whole.minY() && at.maxX() >= whole.maxX() && at.maxY() >= whole.maxY()) {
        return "(picture)";
      }
    }
  }
  return text;
}

// Settles, captures and prints the screen. screen_ is replaced even when nothing is printed, so
// the next command finds its targets among the current elements.
void MZCommandInterpreter::showScreen() {
  // A screen that came to rest, which nothing has touched or changed since and nothing is due to
  // change, is still: the rest before a command typed at such a screen would only wait.
  if (!restedOn_ || *restedOn_ != display::screenDigest() || !MZIdleLoop::nothingDue()) {
    // The digest is taken after settling, so it describes the screen at rest. When settle reports
    // false nothing is remembered, and the next call settles again.
    restedOn_ = MZIdleLoop::settle(look) ? std::optional(display::screenDigest()) : std::nullopt;
  }
  // Runs that ask for checks (MZ_CHECK=1, the end-to-end runner) also compare what is printed with
  // what a person can read.
  static const bool compared = std::getenv("MZ_CHECK") && std::string(std::getenv("MZ_CHECK")) == "1";
  // The environment variable is read once for the whole process, because compared is static;
  // setting it later changes nothing.
  screen_ = display::ScreenText::capture(compared ? display::ScreenText::Checks::Compared : display::ScreenText::Checks::On);
  std::string text = "== " + (screen_.title.empty() ? std::string("screen") : screen_.title) + " ==\n" +
                     screen_.text();
  // A control in sight that no command can reach: the end-to-end runs fail on these.
  for (const auto& w : screen_.warnings) text += "warning: " + w + "\n";
  // The compared text includes the title and the warnings, so a change in either prints the screen
  // again even when the body is the same.
  if (text == lastShown_) return;
  lastShown_ = text;
  // Counts printed screens, not commands, so the picture numbers follow the printed output: the
  // third screen printed is screen-0003.png.
  ++shown_;
  out_ << text << std::flush;
  if (pngFolder_) {
    char name[32];
    // %04zu pads to four digits but does not cut longer numbers. Seven characters, up to twenty
    // digits, four more and the terminator make 32, the size of the buffer.
    std::snprintf(name, sizeof name, "screen-%04zu.png", shown_);
    // A picture that cannot be written is noted in the output and does not fail the command that
    // follows.
    if (auto written = writePng(*pngFolder_ / name); !written) out_ << "(" << written.error().message << ")\n";
  }
}

// The screen is shown before the line is read, so a command acts on what was just printed, and
// even a blank line or a comment brings a changed screen out.
Result<MZCommandInterpreter::Outcome> MZCommandInterpreter::run(const std::string& line) {
  showScreen();
  return perform(line);
}

Result<MZCommandInterpreter::Outcome> MZCommandInterpreter::perform(const std::string& line) {
  // A comment is not read as words: it may hold quotes that do not pair.
  if (const auto first = line.find_first_not_of(" \t"); first != std::string::npos && line[first] == '#') {
    return Outcome::Continue;
  }
  MZ_TRY(auto words, split(line));
  if (words.empty() || words.front().front() == '#') return Outcome::Continue;
  // From here on the command may change the screen, so the remembered rest no longer counts and
  // the next showScreen starts afresh. Lines that ended earlier, comments and lines with an open
  // quote, leave it in place.
  restedOn_.reset();
  return dispatch(words, line);
}

// Turns a number or label into an element of the latest capture. The pointer comes from screen_,
// so use it before screen_ is captured again.
Result<const display::ScreenElement*> MZCommandInterpreter::element(const std::string& target) const {
  // Every command that acts finds its element here: a finger at its centre must reach it, and its
  // touch closes the edit menu when it lands outside it.
  if (const auto* e = screen_.find(target)) {
    MZ_TRY_VOID(display::touchDown(*e));
    return e;
  }
  // Asked once the search has found nothing, and the first reason that applies is given: several
  // matches, an element that takes no touch, one that is covered, and last that nothing on screen
  // has this name.
  if (auto ambiguous = screen_.ambiguity(target)) return failure(*ambiguous);
  if (auto why = screen_.untouchedBecause(target)) return failure(*why + "; " + screen_.summary());
  // Seen but under something that takes the touch (an open drop-down, a dimmed sheet).
  if (screen_.isCovered(target)) return failure("\"" + target + "\" is covered by what lies over it and does not act; " + screen_.summary());
  return failure("nothing on screen is \"" + target + "\"; " + screen_.summary());
}

// Searches the table from the start and runs the first entry that lists the command. `refused`
// calls this too, with its own word cut from both words and line, and the two must be cut together
// because push and bad-reply read the raw line.
Result<MZCommandInterpreter::Outcome> MZCommandInterpreter::dispatch(const std::vector<std::string>& words,
                                                                      const std::string& line) {
  const std::string& command = words.front();
  for (const auto& helpLine : commands()) {
    for (const auto& entry : helpLine) {
      // An entry with an empty name list can match nothing, so its empty function is never called.
      if (std::find(entry.names.begin(), entry.names.end(), command) != entry.names.end()) return entry.run(*this, words, line);
    }
  }
  return failure("unknown command \"" + command + "\"; type help");
}

// What a finger does on the elements of the screen, the keys, the back place and the lists.
MZCommandInterpreter::Table MZCommandInterpreter::screenCommands() {
  // An entry holds its usage, its explanation, the names that select it and the function to run.
  // Names are compared whole and exactly, while the first two texts are used by help() alone. The
  // inner lists group entries and have no effect on the search.
  return {
      {
          {"tap <target>", "taps a button, row, tab, segment, switch, link or tappable view; on a field, puts the keyboard there", {"tap"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "tap <target>"));
             const auto target = rest(words, 1);
             MZ_TRY(auto e, self.element(target));
             return done(display::tap(*e));
           }},
          {"type <target> <text>", "types the text into the field, one character at a time", {"type"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 2, "type <target> <text>"));
             // The field has to be a single word because the text follows it, so a label with a
             // blank needs quotes: `type "First name" Ann Lee` types "Ann Lee" into "First name".
             MZ_TRY(auto e, self.element(words[1]));
             return done(display::type(*e, rest(words, 2)));
           }},
          {"erase <target>", "deletes the field's text with the delete key", {"erase"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "erase <target>"));
             MZ_TRY(auto e, self.element(rest(words, 1)));
             return done(display::erase(*e));
           }},
      },
      {
          {"return", "presses the return key of the field or text box that has the keyboard", {"return"},
           [](Self& self, const Words&, const std::string&) -> Result<Outcome> {
             auto& app = platform::Application::shared();
             // A text view's return key goes through its delegate like any typed line break.
             if (auto area = std::dynamic_pointer_cast<platform::TextView>(app.firstResponder())) {
               area->insertText("\n");
               return Outcome::Continue;
             }
             // Tried after the text view. When nothing has the keyboard the first responder gives
             // null in both casts, and the command fails with the message below.
             auto field = std::dynamic_pointer_cast<platform::TextField>(app.firstResponder());
             if (!field) return self.failure("no field has the keyboard");
             return done(field->pressReturn() ? platform::success() : Result<void>(self.failure("the field refused the return key")));
           }},
          {"back", "taps the bar's back button (or closes a presented screen) and says what the screen did", {"back"}, [](Self& self, const Words&, const std::string&) { return done(self.back()); }},
          {"refresh", "pulls the screen's list down and lets go", {"refresh"}, [](Self& self, const Words&, const std::string&) { return done(self.drag(true)); }},
      },
      {
          {"more [<list>] [up|down|left|right]", "drags the list past its end (load more), or scrolls a named list a page that way", {"more"},
           [](Self& self, const Words& words, const std::string&) { return done(self.scroll(words)); }},
      },
      {
          {"swipe <row> [<action>|<direction>]", "lists a row's swipe actions, presses one, or strokes the element that way", {"swipe"}, [](Self& self, const Words& words, const std::string&) { return done(self.swipe(words)); }},
          {"press <alert button>", "presses a button of the alert or action sheet in front", {"press"},
           [](Self&, const Words& words, const std::string&) -> Result<Outcome> {
             // The title goes straight to pressAlertButton and is not looked up through element
             // first.
             MZ_TRY_VOID(needs(words, 1, "press <alert button>"));
             return done(display::pressAlertButton(rest(words, 1)));
           }},
          {"pick <picker> <value>...", "turns a wheel to the value (each further value turns the next column)", {"pick"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 2, "pick <picker> <value> [<value of the next column>...]"));
             MZ_TRY(auto e, self.element(words[1]));
             // Values are handed over in column order: `pick Time 09 30` passes {"09", "30"}, the
             // first for the first column. The picker's own name is one word, so it is quoted when
             // it holds a blank.
             return done(display::pick(*e, std::vector<std::string>(words.begin() + 2, words.end())));
           }},
      },
  };
}

// Presses held on an element: a hold, a drag, a long press, a finger on a chart, a finger kept down.
MZCommandInterpreter::Table MZCommandInterpreter::pressCommands() {
  return {
      {
          {"hold <target>", "presses and holds the element", {"hold"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "hold <target>"));
             MZ_TRY(auto e, self.element(rest(words, 1)));
             return done(display::hold(*e));
           }},
          {"drag <target> <onto-target>", "presses and holds the first element and drags it onto the second", {"drag"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // Both targets may be labels, and joined words would not show where one ends and the
             // next begins. So exactly three words are needed, with quotes around a label that
             // holds a blank.
             if (words.size() != 3) return self.failure("usage: drag <target> <onto-target>");
             // Both targets are found before the drag starts, so a wrong second name fails without
             // dragging the first element.
             MZ_TRY(auto from, self.element(words[1]));
             MZ_TRY(auto to, self.element(words[2]));
             return done(display::drag(*from, *to));
           }},
      },
      {
          {"longpress <target>", "a long press on what the element shows (the edit menu of a chat text)", {"longpress"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "longpress <target>"));
             MZ_TRY(auto e, self.element(rest(words, 1)));
             return done(self.longPress(*e));
           }},
          {"touch <chart-or-row> <point-or-slice>", "a finger on a line chart's point or a pie's slice (from 1)", {"touch"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             long index = 0;
             const auto& n = words.back();
             if (words.size() < 3 || std::from_chars(n.data(), n.data() + n.size(), index).ptr != n.data() + n.size()) {
               return self.failure("usage: touch <chart-or-row> <point-or-slice from 1>");
             }
             // The last word is the index and the words between it and the command form the
             // target: `touch Sales chart 3` looks for "Sales chart" and passes 3.
             MZ_TRY(auto e, self.element(rest(std::vector<std::string>(words.begin(), words.end() - 1), 1)));
             return done(display::touchChart(*e, index));
           }},
      },
      {
          {"touchdown <target>", "a finger presses the control and stays on it (the chat's talk button)", {"touchdown"},
           [](Self& self, const Words& words, const std::string&) { return done(self.finger(words.front(), words)); }},
          {"dragoff | dragback | release [<target>]", "the held finger slides off the control, back onto it, or lifts", {"dragoff", "dragback", "release"},
           [](Self& self, const Words& words, const std::string&) { return done(self.finger(words.front(), words)); }},
      },
  };
}

// What the phone's album, camera and position give the screens.
MZCommandInterpreter::Table MZCommandInterpreter::deviceCommands() {
  return {
      {
          {"album <png-or-jpeg-file>", "adds the picture to the stand-in photo album", {"album"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "album <png-or-jpeg-file>"));
             auto added = platform::AlbumSource::shared()->addPictureFile(rest(words, 1));
             if (!added) return self.failure("the album did not take the picture: " + added.error().describe());
             // The album returns a position counted from 0 while the printed name counts from 1,
             // so the first picture is announced as 照片 1.
             self.out_ << "album: 照片 " << *added + 1 << " is " << rest(words, 1) << "\n";
             return Outcome::Continue;
           }},
          {"photo [<png-or-jpeg-file>]", "while the camera is open, takes the picture (or what the camera sees) as the photo", {"photo"}, [](Self& self, const Words& words, const std::string&) { return done(self.takePhoto(words)); }},
      },
      {
          {"camera <png-or-jpeg-file>", "while a code scanner is on, holds the picture up to the camera", {"camera"},
           [](Self& self, const Words& words, const std::string&) { return done(self.showToCamera(words)); }},
      },
      {
          {"location <latitude> <longitude> [<province> <city> <district> [<street>]]", "puts the phone at a place for the screens that are locating", {"location"},
           [](Self& self, const Words& words, const std::string&) { return done(self.locate(words)); }},
      },
  };
}

// What the system brings from outside: a push, an opened URL, the background, the device token.
MZCommandInterpreter::Table MZCommandInterpreter::systemCommands() {
  return {
      {
          {"push <json>", "delivers a push payload (a JSON object) as the system would", {"push"},
           [](Self& self, const Words&, const std::string& line) -> Result<Outcome> {
             // Reads the raw line because split would strip the quotes that JSON needs. perform
             // has still split the line before this, so the quotes in the payload have to pair.
             auto payload = MZPushPayload::read(afterFirstWord(line));
             if (!payload) {
               return self.failure("usage: push <JSON object> (at most " + std::to_string(platform::kMaximumJsonDepth) + " levels deep)");
             }
             platform::Application::shared().receiveRemoteNotification(*payload);
             return Outcome::Continue;
           }},
          {"open <url>", "opens a URL into the application", {"open"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "open <url>"));
             // Takes the first argument alone, so a URL that holds a blank has to be quoted.
             if (platform::Application::shared().openURLFromOutside(words[1])) return Outcome::Continue;
             return self.failure("the application did not take " + words[1]);
           }},
          {"background | foreground", "the application goes to the background / comes back to the front", {"background", "foreground"},
           [](Self&, const Words& words, const std::string&) -> Result<Outcome> {
             auto& app = platform::Application::shared();
             // The two directions mirror each other: on leaving, the application stops being
             // active before it enters the background; on return it enters the foreground before
             // it becomes active.
             if (words.front() == "background") {
               app.resignActive();
               app.enterBackground();
             } else {
               app.enterForeground();
               app.becomeActive();
             }
             return Outcome::Continue;
           }},
      },
      {
          {"device-token <token>", "the push service issues the device token", {"device-token"},
           [](Self&, const Words& words, const std::string&) -> Result<Outcome> {
             // The push service issues the token; the application hears it once it has registered.
             MZ_TRY_VOID(needs(words, 1, "device-token <token>"));
             platform::PushKit::shared()->issueDeviceToken(rest(words, 1));
             return Outcome::Continue;
           }},
      },
  };
}

// What happens elsewhere, through the local platform's control entry: buyers, other admins, late replies.
MZCommandInterpreter::Table MZCommandInterpreter::platformCommands() {
  return {
      {
          {"buyer <buyer-id> <text>", "a buyer writes a chat message (through the local platform)", {"buyer"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 2, "buyer <buyer-id> <text>"));
             return done(self.sendBuyerMessage(words[1], rest(words, 2)));
           }},
          {"token-error", "the local platform refuses the next gateway call as a token error (forced logout)", {"token-error"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             if (words.size() != 1) return self.failure("usage: token-error");
             // There is nothing to pass, but the body is still an empty JSON object because the
             // request is sent as JSON.
             return done(self.postToPlatform("/token-error", "{}", "token error"));
           }},
      },
      {
          {"slow <gateway-method> <seconds>|held",
           "the local platform answers the next call of the method that many seconds late, or holds it until `answer`", {"slow"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // The platform answers the next call of a gateway method late: what a screen does meanwhile.
             if (words.size() == 3 && words[2] == "held") {
               // The word "held" is tested before the number because seconds would refuse it.
               // Building the body with nlohmann::json instead of joining strings escapes a quote
               // or backslash in the method name.
               return done(self.postToPlatform("/slow-reply", nlohmann::json{{"method", words[1]}, {"held", true}}.dump(), "held reply"));
             }
             // A wrong number of words and an unreadable delay both leave late empty, so one usage
             // message serves both. `slow m 2.5` sends a "seconds" value of 2.5.
             const auto late = words.size() == 3 ? seconds(words[2]) : std::nullopt;
             if (!late) return self.failure("usage: slow <gateway-method> <seconds>|held");
             return done(self.postToPlatform("/slow-reply", nlohmann::json{{"method", words[1]}, {"seconds", *late}}.dump(), "slow reply"));
           }},
          {"bad-reply <method> <reply>",
           "the local platform answers the next call of the gateway method or chat back-end path with the reply as written",
           {"bad-reply"},
           [](Self& self, const Words& words, const std::string& line) -> Result<Outcome> {
             // The reply is the rest of the line as typed, JSON or not: what a broken server sends.
             const std::string reply = afterFirstWord(afterFirstWord(line));
             // The two nested calls drop the command and then the method, which leaves the reply
             // with its quotes and inner blanks as typed: `bad-reply m {"a":  1}` sends `{"a":
             // 1}`.
             if (words.size() < 3 || reply.empty()) return self.failure("usage: bad-reply <method> <reply>");
             return done(self.postToPlatform("/bad-reply", nlohmann::json{{"method", words[1]}, {"reply", reply}}.dump(), "bad reply"));
           }},
          {"advert <picture>",
           "the local platform offers the picture (a path on its web host, \"\" for none) as the launch advertisement from the next start",
           {"advert"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // An empty picture is allowed: `advert ""` has two words, the second one empty,
             // whereas `advert` alone has one and is refused.
             if (words.size() != 2) return self.failure("usage: advert <picture>");
             return done(self.postToPlatform("/splash-advert", nlohmann::json{{"picture", words[1]}}.dump(), "launch advertisement"));
           }},
          {"answer <gateway-method>", "the local platform answers the call of the method it holds (`slow <method> held`)", {"answer"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             if (words.size() != 2) return self.failure("usage: answer <gateway-method>");
             return done(self.postToPlatform("/release-reply", nlohmann::json{{"method", words[1]}}.dump(), "released reply"));
           }},
      },
      {
          {"desktop login|logout", "the admin's desktop chat client logs in or out (through the local platform)", {"desktop"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // The admin's desktop chat client logs in or out on the local platform.
             if (words.size() != 2 || (words[1] != "login" && words[1] != "logout")) return self.failure("usage: desktop login|logout");
             // The comparison gives a JSON boolean, so login sends {"login":true} and logout sends
             // {"login":false}; the check above has ruled out other words.
             return done(self.postToPlatform("/desktop-client", nlohmann::json{{"login", words[1] == "login"}}.dump(), "desktop client"));
           }},
          {"reception 0|1|2", "the reception state changes elsewhere: 0 offline, 1 online, 2 busy", {"reception"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // The reception state is changed elsewhere; the platform pushes it.
             if (words.size() != 2 || words[1].size() != 1 || words[1][0] < '0' || words[1][0] > '2') {
               return self.failure("usage: reception 0|1|2");
             }
             // The word is known to be one character from '0' to '2', so subtracting '0' gives its
             // value: '2' becomes the number 2, not the text "2".
             return done(self.postToPlatform("/reception-state", nlohmann::json{{"state", words[1][0] - '0'}}.dump(), "reception state"));
           }},
      },
      {
          {"released <uid> <admin-id>", "another admin ends their reception of the customer", {"released"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // Another admin ends their reception of a customer; the platform pushes the notice.
             // ("release" lifts a held finger.)
             const auto admin = words.size() == 3 ? adminId(words[2]) : std::nullopt;
             // The admin id is sent as a JSON number and so must parse, while the uid is passed on
             // as text whatever it holds. A wrong word count leaves admin empty as well and gives
             // the same message.
             if (!admin) return self.failure("usage: released <uid> <admin-id>");
             return done(self.postToPlatform("/release-notice", nlohmann::json{{"uid", words[1]}, {"admin", *admin}}.dump(), "release notice"));
           }},
          {"invited <uid> <admin-id>", "an admin in the customer's reception invites the signed-in admin", {"invited"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // An admin in a customer's reception invites the signed-in admin; the platform pushes the notice.
             const auto admin = words.size() == 3 ? adminId(words[2]) : std::nullopt;
             if (!admin) return self.failure("usage: invited <uid> <admin-id>");
             return done(self.postToPlatform("/invitation", nlohmann::json{{"uid", words[1]}, {"admin", *admin}}.dump(), "invitation"));
           }},
      },
      {
          {"waiting <uid> <text>", "a customer waiting for reception writes", {"waiting"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // A customer waiting for reception writes to the shop (an unknown uid starts waiting).
             MZ_TRY_VOID(needs(words, 2, "waiting <uid> <text>"));
             // The uid stays text here even when it is all digits, unlike the buyer id in
             // sendBuyerMessage. The message is the remaining words joined with single blanks.
             return done(
                 self.postToPlatform("/waiting-message", nlohmann::json{{"uid", words[1]}, {"text", rest(words, 2)}}.dump(), "waiting customer"));
           }},
          {"received <uid>", "another admin receives the waiting customer", {"received"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // Another admin receives a waiting customer: the platform pushes the reception notice.
             if (words.size() != 2) return self.failure("usage: received <uid>");
             return done(self.postToPlatform("/waiting-received", nlohmann::json{{"uid", words[1]}}.dump(), "reception notice"));
           }},
      },
  };
}

// The run itself: waiting, checking what is shown, pictures of it, help and the end.
MZCommandInterpreter::Table MZCommandInterpreter::runCommands() {
  // The `wait until` and `wait while` entries have no names and no function: they are there for
  // the help. Both lines begin with the word wait, so the first entry takes them and
  // MZCommandInterpreter::wait tells the forms apart.
  return {
      {
          {"wait <seconds>", "lets the application run that long", {"wait"}, [](Self& self, const Words& words, const std::string&) { return done(self.wait(words)); }},
          {"wait until <text> [<seconds>]", "waits until the text is on screen (10 s at most by default), else fails", {}, {}},
      },
      {
          {"wait while <text> [<seconds>]", "waits while the text is on screen (10 s at most by default), else fails", {}, {}},
      },
      {
          {"expect <text>", "fails unless the text is on the screen", {"expect"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "expect <text>"));
             const auto text = rest(words, 1);
             // Looks at the latest capture and does not wait, so a text that arrives a moment
             // later fails here; `wait until` is the command for that.
             if (self.screen_.contains(text)) return Outcome::Continue;
             return self.failure("\"" + text + "\" is not on screen; " + self.screen_.summary());
           }},
          {"refused <command>", "runs the command and fails unless the command fails; prints why it failed", {"refused"},
           [](Self& self, const Words& words, const std::string& line) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "refused <command>"));
             // The command must fail; its reason is printed and the script goes on.
             auto outcome = self.dispatch(Words(words.begin() + 1, words.end()), afterFirstWord(line));
             // Success of the inner command is the failure of this one. An unknown command name
             // counts as refused, since dispatch returns an error for it, but a line with an open
             // quote fails in perform and never gets here.
             if (outcome) return self.failure("\"" + afterFirstWord(line) + "\" was not refused");
             self.out_ << "refused: " << outcome.error().message << "\n" << std::flush;
             return Outcome::Continue;
           }},
          {"png <file>", "writes the screen as a PNG picture", {"png"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             MZ_TRY_VOID(needs(words, 1, "png <file>"));
             return done(self.writePng(rest(words, 1)));
           }},
          {"show", "prints the screen again", {"show"},
           [](Self& self, const Words&, const std::string&) -> Result<Outcome> {
             // A printed screen begins with "== ", so it can never equal an empty string, and the
             // clearing forces showScreen to print. It also counts as a new screen for the picture
             // numbers.
             self.lastShown_.clear();
             self.showScreen();
             return Outcome::Continue;
           }},
      },
      {
          {"help | quit", "lists the commands / ends the program", {"help", "quit", "exit"},
           [](Self& self, const Words& words, const std::string&) -> Result<Outcome> {
             // Three names share this entry; quit and exit both end the program, and the caller
             // learns of it through Outcome::Quit.
             if (words.front() != "help") return Outcome::Quit;
             self.out_ << help() << std::flush;
             return Outcome::Continue;
           }},
      },
  };
}

// Builds the table on the first call and keeps it for the life of the process. dispatch and help
// both read it, and the order of the parts is the order of the help.
const MZCommandInterpreter::Table& MZCommandInterpreter::commands() {
  static const Table table = [] {
    Table all;
    // The elements of an initializer list are const, so part is a copy, and that copy is what the
    // move iterators empty. With a const reference the moves would turn into copies.
    for (auto part : {screenCommands(), pressCommands(), deviceCommands(), systemCommands(), platformCommands(), runCommands()}) {
      all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return all;
  }();
  return table;
}


// Handles three forms: a text that should come, a text that should go, and a plain number of
// seconds. The first two stop as soon as the condition holds, the last lets the full time pass.
Result<void> MZCommandInterpreter::wait(const std::vector<std::string>& words) {
  // "until": the text comes; "while": the text goes (a recording that stops playing).
  if (words.size() >= 3 && (words[1] == "until" || words[1] == "while")) {
    const bool comes = words[1] == "until";
    auto bound = kDefaultWaitBound;
    std::string text = rest(words, 2);
    // A last word that is a number is the bound, unless it is all there is.
    if (words.size() >= 4) {
      // `wait until Sent 3` has four words, so 3 is the bound and "Sent" the text. `wait until 3`
      // has three, so 3 is the text and the default bound applies. A last word that is no number
      // stays part of the text.
      if (auto s = seconds(words.back())) {
        bound = duration(*s);
        text = rest(std::vector<std::string>(words.begin(), words.end() - 1), 2);
      }
    }
    bool reached = MZIdleLoop::waitUntil(
        [&] {
          // Every probe replaces screen_, so the summary in the failure message describes the
          // screen at the end of the wait and not at its start.
          screen_ = display::ScreenText::capture();
          // For "until" comes is true and the text has to be present; for "while" it is false and
          // the text has to be absent. One comparison serves both.
          return screen_.contains(text) == comes;
        },
        bound);
    if (reached) return platform::success();
    return failure("\"" + text + (comes ? "\" did not show; " : "\" is still on screen; ") + screen_.summary());
  }
  if (words.size() != 2) return failure("usage: wait <seconds> | wait until <text> [<seconds>] | wait while <text> [<seconds>]");
  // `wait until` with no text also has two words, so it arrives here and is refused because
  // "until" is no number.
  auto s = seconds(words[1]);
  if (!s) return failure("usage: wait <seconds>: \"" + words[1] + "\" is not a number of seconds");
  MZIdleLoop::wait(duration(*s));
  return platform::success();
}

// The words decide the form: two list the row's swipe actions, three with a direction at the end
// make a stroke, and anything else names an action to press. The row is one word, so a label with
// a blank is quoted.
Result<void> MZCommandInterpreter::swipe(const std::vector<std::string>& words) {
  if (words.size() < 2) return failure("usage: swipe <row> [<action>] | swipe <target> left|right|up|down");
  MZ_TRY(auto row, element(words[1]));
  // A stroke on a view that takes one of its own, on the element or around it (a list that turns
  // to the next state), as a finger makes it.
  using Direction = platform::SwipeGestureRecognizer::Direction;
  static const std::vector<std::pair<std::string, Direction>> strokes = {
      {"left", Direction::Left}, {"right", Direction::Right}, {"up", Direction::Up}, {"down", Direction::Down}};
  for (const auto& [name, direction] : strokes) {
    // Exactly three words make a stroke, so an action title of several words that merely begins
    // with a direction still goes to pressSwipeAction.
    if (words.size() != 3 || words[2] != name) continue;
    auto view = row->view.lock();
    // Climbs from the element's view through its parents, so the nearest view that accepts the
    // stroke gets it. One that refuses does not end the search, and the climb goes on to the root.
    for (auto v = view; v; v = v->superview()) {
      for (const auto& g : v->gestureRecognizers()) {
        auto stroke = std::dynamic_pointer_cast<platform::SwipeGestureRecognizer>(g);
        if (!stroke || !stroke->isEnabled() || stroke->direction() != direction || !v->takesTouchesInTree()) continue;
        const auto b = v->bounds();
        // The point is the centre of the view that owns the recogniser, in that view's
        // coordinates, while the element's own view is passed along beside it.
        if (stroke->perform({b.midX(), b.midY()}, view)) return platform::success();
      }
    }
    // A direction word never falls through to the row's actions: when no recogniser takes the
    // stroke, the command fails here.
    return failure("[" + std::to_string(row->number) + " " + row->label + "] takes no stroke " + name + "; " + screen_.summary());
  }
  if (words.size() == 2) {
    MZ_TRY(auto titles, display::swipeActions(*row));
    out_ << "actions: " << display::quotedList(titles) << "\n";
    return platform::success();
  }
  return display::pressSwipeAction(*row, rest(words, 2));
}

namespace {

// How far from its top and from its foot what lies over a list hides it, as a finger finds along
// its middle (the navigation bar, a bar of buttons laid over its foot): a page is what shows between.
std::pair<double, double> coveredEnds(const platform::ScrollView& list) {
  auto window = platform::screen::shownWindowOf(list);
  // A list that is in no shown window counts as uncovered at both ends.
  if (!window) return {0, 0};
  const platform::Rect r = list.convertRect(list.bounds(), nullptr);
  // Tests one point on the list's vertical middle line. It is covered when the touch would land on
  // a view that is neither the list nor inside it; a point that hits nothing counts as uncovered.
  auto covered = [&](double y) {
    auto hit = platform::screen::hitTestScreen(platform::screen::inKeyWindow(*window, {r.midX(), y}));
    return hit && hit.get() != &list && !hit->isDescendantOf(list);
  };
  // Both ends are probed in steps of one point, at the middle of each step, and stop about
  // halfway. A bar 20 points high covers the probes from 0.5 to 19.5 but not 20.5, so top ends at
  // 20.
  double top = 0, foot = 0;
  while (top < r.height() / 2 && covered(r.minY() + top + 0.5)) top += 1;
  while (foot < r.height() / 2 && covered(r.maxY() - foot - 0.5)) foot += 1;
  return {top, foot};
}

}  // namespace

// Moves a list by a page, or to its end when no direction is typed. A list can be named by
// something it holds; otherwise the screen's own list is used.
Result<void> MZCommandInterpreter::scroll(const std::vector<std::string>& words) {
  static const std::vector<std::string> directions = {"up", "down", "left", "right"};
  std::string direction;
  std::size_t end = words.size();
  // A direction as the last word is taken off by lowering end, so the words from 1 up to end name
  // the list. `more Orders up` leaves end at 2 with the target "Orders"; `more up` leaves end at 1
  // with no target.
  if (end > 1 && std::find(directions.begin(), directions.end(), words.back()) != directions.end()) direction = words[--end];
  // A bare `more` goes to the end of the screen's list, where loading more begins.
  if (end == 1 && direction.empty()) return drag(false);
  std::shared_ptr<platform::ScrollView> list;
  if (end > 1) {
    const auto target = rest(std::vector<std::string>(words.begin(), words.begin() + static_cast<long>(end)), 1);
    list = screen_.listHolding(target);
    if (!list) return failure("no list on screen holds \"" + target + "\"; " + screen_.summary());
  } else {
    list = screen_.list.lock();
  }
  if (!list || !list->isVisibleInTree()) return failure("there is no list on screen; " + screen_.summary());
  MZ_TRY_VOID(reach(list, "list"));
  const auto size = list->bounds().size;
  // The content size decides the default direction below, with one point of tolerance for
  // rounding. A list of 300 by 100 with content of 800 by 100 goes right; with content of 300 by
  // 900 it goes down.
  const auto content = list->contentSize();
  // A strip that only scrolls sideways goes on to the right.
  if (direction.empty()) direction = content.height <= size.height + 1 && content.width > size.width + 1 ? "right" : "down";
  // words.size() == end means that no direction was typed, so a named list is dragged to its end
  // just as a bare `more` does. With `down` typed, end is one less and the list moves by a page.
  if (direction == "down" && end > 1 && words.size() == end) return drag(false, list);
  // A page is what shows between the insets and what lies over the list's ends: what lay under a
  // bar at the foot comes into view.
  const auto inset = list->contentInset();
  const auto [overTop, overFoot] = coveredEnds(*list);
  // An inset and the bar over it may describe the same strip, so the larger of the two is taken
  // and not their sum. With a height of 600, a top inset and cover of 64 each and 50 covered at
  // the foot, a page is 600 - 64 - 50 = 486. The minimum of 1 keeps a step when almost all is
  // covered.
  const double pageHeight = std::max(1.0, size.height - std::max(inset.top, overTop) - std::max(inset.bottom, overFoot));
  const double pageWidth = std::max(1.0, size.width - inset.left - inset.right);
  // Starts from the present offset, so the axis that is not asked for stays where it is. The
  // target is not limited to the content here.
  auto to = list->contentOffset();
  if (direction == "down") to.y += pageHeight;
  if (direction == "up") to.y -= pageHeight;
  if (direction == "right") to.x += pageWidth;
  if (direction == "left") to.x -= pageWidth;
  list->drag(to);
  return platform::success();
}

// Pulls a list past its top or past its end. Without a list argument it takes the one the latest
// capture found, and a touch has to reach it before it moves.
Result<void> MZCommandInterpreter::drag(bool toTop, std::shared_ptr<platform::ScrollView> list) {
  if (!list) list = screen_.list.lock();
  if (!list || !list->isVisibleInTree()) return failure("there is no list on screen; " + screen_.summary());
  MZ_TRY_VOID(reach(list, "list"));
  const auto inset = list->contentInset();
  const auto size = list->bounds().size;
  if (toTop) {
    // A list at rest at its top has the offset -inset.top; going further by the trigger distance
    // and 6 points passes the point where a refresh starts. With an inset of 64 and a trigger of
    // 60 the target would be -130.
    list->drag({list->contentOffset().x, -(inset.top + platform::RefreshControl::kTriggerDistance + 6)});
  } else {
    // Content shorter than the list would give an end above its top, so the end is never less than
    // -inset.top. Without insets, content of 1000 in a height of 600 ends at 400 and the drag goes
    // to 460; content of 200 ends at 0 and the drag goes to 60.
    const double bottom = std::max(-inset.top, list->contentSize().height - size.height + inset.bottom);
    list->drag({list->contentOffset().x, bottom + 60});
  }
  return platform::success();
}

Result<void> MZCommandInterpreter::writePng(const std::filesystem::path& file) const {
  auto window = display::keyWindow();
  if (!window) return failure("no screen to write");
  // Alert views and action sheets lie over the window from outside its tree; the picture has them.
  auto image = display::screenPicture(*window);
  // The picture is encoded before any folder is made, so a failure to encode leaves nothing behind
  // on disk.
  MZ_TRY(auto bytes, platform::ImageCodec::encodePNG(*image));
  // A bare file name has no parent path and is written to the current folder, so there is no
  // folder to create.
  if (file.has_parent_path()) MZ_TRY_VOID(platform::createDirectories(file.parent_path()));
  // The permissions amount to 0644: the owner may write and everyone may read.
  return platform::writeFileAtomically(file, bytes, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                                        std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                       platform::Durability::NoFlush);
}

Result<void> MZCommandInterpreter::sendBuyerMessage(const std::string& buyer, const std::string& text) {
  nlohmann::json body = {{"text", text}};
  long long id = 0;
  const char* end = buyer.data() + buyer.size();
  // An id that is a whole number within range is sent as a JSON number, anything else as text: 42
  // goes as 42, while 42a stops before the end and goes as "42a". A number too large for long long
  // also goes as text.
  if (auto [p, ec] = std::from_chars(buyer.data(), end, id); ec == std::errc() && p == end) {
    body["buyer"] = id;
  } else {
    body["buyer"] = buyer;
  }
  return postToPlatform("/buyer-message", body.dump(), "buyer message");
}

// Sends one JSON request and keeps the application running until the answer arrives, so the
// command has a result to return although the session answers later. what names the request in the
// error messages.
Result<void> MZCommandInterpreter::postToPlatform(const std::string& path, const std::string& body, const std::string& what) {
  const char* base = std::getenv(kPlatformUrlVariable);
  // An empty variable is treated like one that is not set.
  if (!base || !*base) {
    return failure(std::string(kPlatformUrlVariable) + " is not set: the " + what +
                   " goes to the local platform (scripts/run starts it)");
  }
  // The paths passed in begin with a slash, so slashes at the end of the base are removed to avoid
  // a double one.
  std::string url = base;
  while (!url.empty() && url.back() == '/') url.pop_back();
  platform::HttpRequest request;
  request.method = "POST";
  request.url = url + path;
  request.setHeader("Content-Type", "application/json");
  request.body = body;
  request.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kPlatformBound);

  // Shared with the completion, which may come after this command gave up waiting.
  auto outcome = std::make_shared<std::optional<Result<void>>>();
  auto task = platform::HttpSession::shared().dataTaskWithRequest(
      request, [outcome, url = request.url, what](const std::shared_ptr<platform::HttpTask>&, const platform::HttpTaskResult& r) {
        // A transport error is looked at first, because there may then be no response to read.
        // Integer division puts the statuses 200 to 299 at 2, so 204 passes and 302 does not; a
        // missing response is reported as HTTP 0.
        if (r.error) {
          *outcome = platform::Error(kErrorDomain, 3, "the " + what + " to " + url + " failed: " + r.error->message);
        } else if (!r.response || r.response->statusCode / 100 != 2) {
          *outcome = platform::Error(kErrorDomain, 3, "the local platform refused the " + what + " (HTTP " +
                                                          std::to_string(r.response ? r.response->statusCode : 0) + ")");
        } else {
          *outcome = platform::success();
        }
      });
  task->resume();
  // The optional stays empty until the completion fills it. The wait is 10 + 1 = 11 seconds, so a
  // request that times out at 10 can still report its own error.
  if (!MZIdleLoop::waitUntil([&] { return outcome->has_value(); }, kPlatformBound + std::chrono::seconds(1))) {
    // After giving up, the request is cancelled. A late completion still has a valid place to
    // write to, since it shares ownership of outcome and holds copies of the texts.
    task->cancel();
    return failure("the local platform did not answer the " + what);
  }
  return std::move(**outcome);
}

namespace {

// What a person sees come up in front: an alert controller, an alert view or an action sheet.
std::tuple<std::shared_ptr<platform::ViewController>, std::size_t, std::size_t> questionsShown() {
  // Returned as a tuple so that back can take it before and after a tap and compare the two. The
  // controller is compared by identity, alert views and action sheets by their number.
  return {display::frontPresentedController(), platform::AlertView::visibleAlertViews().size(),
          platform::ActionSheet::visibleActionSheets().size()};
}

}  // namespace

// Checks that a finger reaches a view that was not looked up by name, such as a list or the back
// control. The name given is used in case the screen has no numbered element for the view.
Result<void> MZCommandInterpreter::reach(const std::shared_ptr<platform::View>& view, const std::string& name) const {
  // A view the screen numbered is named as it reads.
  for (const auto& e : screen_.elements) {
    // Rows and items are passed over, so a view that matches nothing but one of those is touched
    // under the given name.
    if (e.view.lock() == view && e.kind != display::ScreenElement::Kind::Row && e.kind != display::ScreenElement::Kind::Item) {
      return display::touchDown(e);
    }
  }
  return display::touchDown(view, name);
}

// Tries the ways out in order: the back control of a navigation bar with a screen beneath, then a
// cancel button on a presented screen, then dismissing that screen. The first screen of a tab has
// none of these and is refused.
Result<void> MZCommandInterpreter::back() {
  auto top = display::topViewController();
  if (!top) return failure("there is no screen; " + screen_.summary());
  // An alert is no screen with a back place: the back place is the covered screen's, under it.
  if (std::dynamic_pointer_cast<platform::AlertController>(top) && top->presentingViewController()) {
    // Goes on from the screen that presented the alert, so the rest of the method works on the
    // covered screen's navigation stack.
    top = display::reading::shownScreen(top->presentingViewController());
  }
  auto nav = top->navigationController();
  // With a single controller on the stack there is nothing to go back to, and the screen can at
  // most be a presented one.
  if (nav && nav->viewControllers().size() >= 2) {
    // A person taps what lies in the bar's back place; a screen may ask first or pop itself, and
    // the outcome is what the screen did, not what the button answered.
    const auto before = nav->topViewController();
    // Taken before the tap, as a tap can open a question or change the stack at once; the
    // comparisons below need the state from before.
    const auto asked = questionsShown();
    auto control = display::backControl(*nav->navigationBar());
    if (!control) return failure("the navigation bar shows no back button; " + screen_.summary());
    MZ_TRY_VOID(reach(control, "back"));
    if (!control->tap()) return failure("the back button did not take the tap; " + screen_.summary());
    // Any change of the top controller counts as the screen having reacted, whichever controller
    // is on top now.
    if (nav->topViewController() != before) return platform::success();
    if (questionsShown() != asked) {
      out_ << "back: the screen asks first\n";
      return platform::success();
    }
    // A screen that closes when it is done (a save it sends first) is still there.
    out_ << "back: the screen took the tap and stays for now\n";
    return platform::success();
  }
  // A presented screen closes the way a person closes it: its cancel button, else its own dismissal.
  auto presented = nav ? std::static_pointer_cast<platform::ViewController>(nav) : top;
  // A navigation controller is presented as a whole, so it is the one asked, and the screen itself
  // is asked when it has none.
  if (!presented->presentingViewController()) return failure("there is no back button; " + screen_.summary());
  // The first screen of a tab has no back: the tab bar around it was presented, not the screen
  // (its stack, the tab bar at its root or inside the tab, holds nothing under it).
  if (top->tabBarController()) return failure("there is no back: this is the first screen of its tab; " + screen_.summary());
  // Looks for cancel, close and back in this order. A title that is visible but takes no touch, or
  // is covered, ends the command with that reason, and the later titles and the dismissal are not
  // tried.
  for (const char* title : {"取消", "关闭", "返回"}) {
    const auto* cancel = screen_.find(title);
    // A button of an alert answers the alert and does not close the screen under it, so such a
    // match is not tapped.
    if (cancel && cancel->kind != display::ScreenElement::Kind::AlertButton) return display::tap(*cancel);
    if (auto why = screen_.untouchedBecause(title)) return failure(*why);
    if (screen_.isCovered(title)) return failure("\"" + std::string(title) + "\" is covered by what lies over it and does not act");
  }
  // Closed as its own dismissal does, when a finger still reaches the screen.
  MZ_TRY_VOID(reach(presented->view(), "back"));
  presented->dismissViewController(true);
  return platform::success();
}

// Presses the shutter of an open camera, with or without a picture to put in front of it first. A
// camera that is not capturing is refused before the file is touched.
Result<void> MZCommandInterpreter::takePhoto(const std::vector<std::string>& words) {
  auto camera = platform::CameraSource::shared();
  if (!camera->isCapturing()) return failure("the camera is not open; " + screen_.summary());
  if (words.size() == 1) {
    camera->pressShutter();
    return platform::success();
  }
  const auto file = rest(words, 1);
  auto bytes = platform::readFile(file);
  if (!bytes) return failure("cannot read " + file + ": " + bytes.error().message);
  auto image = platform::ImageCodec::decode(*bytes);
  if (!image) return failure(file + " is not a PNG or JPEG picture: " + image.error().message);
  // The file has been read and decoded by now, so a bad one leaves the camera's scene as it was.
  // The scene is set before the shutter, or the photo would show the earlier one.
  camera->setScene(std::move(*image));
  camera->pressShutter();
  return platform::success();
}

// Needs a scanner that is running and a readable picture, checked in that order, so a closed
// scanner is reported even when the file is missing as well.
Result<void> MZCommandInterpreter::showToCamera(const std::vector<std::string>& words) {
  if (words.size() < 2) return failure("usage: camera <png-or-jpeg-file>");
  auto camera = platform::CodeCamera::shared();
  if (!camera->isRunning()) return failure("the camera is not reading codes (no scanner is on); " + screen_.summary());
  const auto file = rest(words, 1);
  auto bytes = platform::readFile(file);
  if (!bytes) return failure("cannot read " + file + ": " + bytes.error().message);
  auto image = platform::ImageCodec::decode(*bytes);
  if (!image) return failure(file + " is not a PNG or JPEG picture: " + image.error().message);
  // Held up inside the scanner's frame, as a person holds a code.
  const auto read = camera->showFrame(*image);
  // A picture without a code is no failure: the command reports it and succeeds, as a camera
  // pointed at nothing useful would.
  out_ << "camera: " << (read ? std::to_string(read) + " code(s) read" : std::string("no code read")) << " in " << file << "\n";
  return platform::success();
}

Result<void> MZCommandInterpreter::locate(const std::vector<std::string>& words) {
  const std::string usage = "usage: location <latitude> <longitude> [<province> <city> <district> [<street>]]";
  // Three words give a position alone, six add province, city and district, and seven add the
  // street. Four or five would leave the place incomplete and are refused.
  if (words.size() != 3 && words.size() != 6 && words.size() != 7) return failure(usage);
  const auto degrees = [](const std::string& text, double bound) -> std::optional<double> {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    // The limits themselves are allowed, so 90 and -180 pass for latitude and longitude. The
    // negated test refuses NaN too, and p != end refuses a number followed by other text.
    if (ec != std::errc() || p != end || !(value >= -bound && value <= bound)) return std::nullopt;
    return value;
  };
  const auto latitude = degrees(words[1], 90);
  const auto longitude = degrees(words[2], 180);
  if (!latitude || !longitude) return failure(usage);
  std::optional<platform::Placemark> place;
  if (words.size() >= 6) {
    // The names are single words, so one with a blank has to be quoted. The last two fields start
    // empty, and the street is filled in only when a seventh word is there.
    place = platform::Placemark{words[3], words[4], words[5], std::nullopt, std::nullopt};
    if (words.size() == 7) place->thoroughfare = words[6];
  }
  // A result of 0 is taken to mean that no screen was waiting for a position, so the command fails
  // instead of passing unnoticed. The place is moved because it is not used afterwards.
  if (platform::LocationStandIn::shared().arriveAt({*latitude, *longitude}, std::move(place)) == 0) {
    return failure("nothing on screen is asking for the position");
  }
  return platform::success();
}
