#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"
#include "platform/ui/ScreenLookup.h"
#include "program/MZCommandInterpreter.h"

// Walks the program's screens as a person would, through the commands a person types: every
// numbered element is acted on (a tap, sample words in a field, a wheel turned), lists are dragged
// to their ends, alerts and sheets are answered each way, and every new screen is walked in turn,
// then left by `back` (or rebuilt from the start when it cannot be left). It reports each screen
// class it reaches, every warning the print and its check name, refused commands and log errors
// (docs/program.md, "The walk"). Main loop only; the application must have been launched.
class ScreenWalker {
 public:
  struct Bounds {
    int actions = 400;
    std::chrono::seconds time{240};
    int depth = 7;
  };

  ScreenWalker(std::ostream& report, Bounds bounds);
  ~ScreenWalker();

  // The guide and what it opens, signed out.
  void walkSignedOut();
  // Signs in with the sample account and walks the tab at `tab` (from 0), of its first screen's
  // elements only every `parts`th from `part` (so parts of one tab walk side by side). False when
  // there is no such tab.
  bool walkTab(std::size_t tab, int part = 0, int parts = 1);
  // Signs in, takes the road (the commands a person types from the first screen of the tab at
  // `tab`) and walks from the screen it ends at, of class `cls` (of its elements, the `part`th
  // share of `parts`, as a tab's): a busy screen's walk gets a session of its own. False, said in the report, when a command of the road is refused or it
  // ends elsewhere.
  bool walkRoad(std::size_t tab, const std::vector<std::string>& road, const std::string& cls, int part = 0, int parts = 1);
  // A screen class walked by a session of its own: reached, noted and left, not walked here.
  void walkApart(const std::string& cls) { explored_.insert(cls); }
  // The end line: how many actions, how long, and what stopped the walk.
  void finish();

 private:
  struct Look {
    std::weak_ptr<platform::ViewController> top;
    std::string cls;
    std::string title;
    std::optional<platform::screen::AlertInfo> alert;
    bool tabRoot = false;
    int depth = 0;  // how far from the walk's first screen it was entered
  };

  Look look() const;
  bool same(const Look& a, const Look& b) const;
  bool spent() const;
  // Runs one command on the screen as shown, then lets the screen come to rest and notes what it
  // printed and reached.
  bool act(const std::string& command);
  void noteOutput(const std::string& command);
  void noteReached();

  void explore(int depth);
  // All in view tried: moves the list on a page (or drags it past its end); false when it cannot.
  bool pageOn(const Look& here, int& pages, bool& dragged);
  // After `command` acted on `here`: answers an alert, walks a new screen and comes back. True
  // when it led to a screen class not seen before.
  bool follow(const std::string& command, Look& here, int depth);
  bool answerAlert(const std::string& command, Look& here, int depth);
  bool enter(const std::vector<std::string>& road, Look& here, int depth);
  bool returnTo(Look& here);
  // Whether a sheet (a view with elements of its own) lies over the screen; closes it by its cancel.
  bool sheetShown() const;
  bool closeSheet();
  // Closes what has no back: its cancel or close button, or a picture over the whole window.
  bool closeWithoutBack(const Look& now);
  // Back to the first screen of the walked tab, signing in again when the session ended.
  bool goHome();
  bool signIn();
  bool chooseTab();
  std::string commandFor(const platform::screen::ScreenElement& element) const;
  // What tells an element from the others of its screen across prints (`nth`: its place among
  // the elements of its kind; `page`: how far the screen's list was moved on).
  static std::string keyAt(const platform::screen::ScreenElement& element, int nth, int page);
  // Whether the element chooses the state a list shows (a segment, one of a row of buttons of which
  // one is chosen), and the state chosen now.
  bool choosesState(const platform::screen::ScreenElement& element) const;
  std::string state() const;
  // The key the walk tries an element by: its place or label, a chooser by its words, a row with
  // the state shown.
  std::string keyOf(const platform::screen::ScreenElement& element, int nth, int page) const;
  // What tells a kind of row from the other rows of the screen (docs/program.md, "The walk").
  std::string rowKind(const platform::screen::ScreenElement& row) const;

  std::ostream& report_;
  Bounds bounds_;
  std::ostringstream printed_;
  std::size_t printedRead_ = 0;
  MZCommandInterpreter interpreter_{printed_};
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  int actions_ = 0;
  std::size_t tab_ = 0;
  bool walkingTab_ = false;
  int part_ = 0;
  int parts_ = 1;
  std::vector<std::string> road_;  // the commands from the walk's first screen to this one
  std::set<std::string> explored_;
  std::set<std::string> reached_;
  std::set<std::string> warned_;
  std::set<std::string> answered_;

  std::shared_ptr<std::mutex> logMutex_ = std::make_shared<std::mutex>();
  std::shared_ptr<std::vector<std::string>> logErrors_ = std::make_shared<std::vector<std::string>>();
};
