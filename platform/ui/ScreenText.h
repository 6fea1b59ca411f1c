#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ScreenElement.h"
#include "platform/ui/ScrollView.h"

namespace platform::screen {

// The front screen as text, the way a person at a terminal reads it: the navigation bar, labels,
// fields, buttons, switches, tables by section, the tab bar, then any alert, action sheet, toast
// or HUD. Every element a person can act on is numbered "[n ...]", from 1, in reading order.
struct ScreenText {
  std::string title;  // the navigation title, else the front screen's own title
  std::vector<std::string> lines;
  std::vector<ScreenElement> elements;
  // Views in sight that take a touch but were given no number ("unreachable: <class> \"<text>\"
  // in <screen>"): each is a control a person could touch and a command could not.
  std::vector<std::string> warnings;
  // Texts of the views a person sees but cannot touch for what lies over them (a chart under an
  // open drop-down, the screen under a dimmed sheet): they are not read and do not act.
  std::vector<std::string> covered;
  // Elements a finger at their centre does not reach by the hit test, so left without a number:
  // each label with what takes the touch.
  std::vector<std::pair<std::string, std::string>> untouched;
  // The front screen's first visible table (or other scrolling list), for refresh and load more.
  std::weak_ptr<ScrollView> list;
  // Every list in sight a person scrolls (tables, grids, strips and pages whose content lies
  // beyond their edges), in reading order.
  std::vector<std::weak_ptr<ScrollView>> lists;

  // Checks off: the screen read without judging what covers what, and without the reach check
  // (the reference the print is measured against); what is out of view is left out alike, so the
  // print reads the same as with the checks wherever nothing covers anything.
  // Compared: the reach check, and also the print compared with a picture of the screen drawn for
  // it (ScreenWitness.h), for runs that ask for checks (the end-to-end runner).
  enum class Checks { On, Off, Compared };
  static ScreenText capture(Checks checks = Checks::On);

  std::string text() const;
  // By number ("3") or by the exact label (the first of equal labels); a row also by its first
  // field when it is the only row starting so.
  const ScreenElement* find(const std::string& numberOrLabel) const;
  // The rows a name starts: their first field, after any count or rank, is the name or the name
  // with a note in brackets. More than one: the name says no row.
  std::vector<const ScreenElement*> rowsNamed(const std::string& name) const;
  // Why a name that two rows start with finds none, naming them; nothing when it is not so.
  std::optional<std::string> ambiguity(const std::string& name) const;
  // The reach check run again over what is shown now against these elements.
  std::vector<std::string> unreached() const;
  // The list holding an element (by number or label) or a text shown in it, the innermost where
  // lists nest.
  std::shared_ptr<ScrollView> listHolding(const std::string& target) const;
  bool contains(const std::string& needle) const;
  // Whether the label names something covered or out of a finger's reach (`covered`, `untouched`).
  bool isCovered(const std::string& label) const;
  // What takes the touch meant for an element the label names that got no number for it.
  std::optional<std::string> untouchedBecause(const std::string& label) const;
  // One line naming the screen and what can be acted on, for error messages.
  std::string summary() const;
};

}  // namespace platform::screen
