#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ScreenReading.h"
#include "platform/ui/ScreenText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

// What the text display's print and its reach check share (ScreenText.cpp prints, ScreenCheck.cpp
// checks): how rows are touched, what the window shows now and the check itself.
namespace platform::screen::parts {

using reading::Sight;

// The tap areas of a row's own, outside the controls and lists inside it (which number their own).
void rowAreas(const std::shared_ptr<View>& v, const View& cell, std::vector<std::shared_ptr<View>>& areas);
// A row that holds tap areas of its own is still touched itself where it has swipe actions, or
// where its table selects rows, its cell draws the selection and the areas leave most of it free.
bool rowActsBesideAreas(TableView& table, const std::shared_ptr<TableViewCell>& cell, IndexPath ip);
// A press-and-hold or a stroke a view takes of its own: "long press", "swipe", or nothing.
std::string ownGesture(const View& view);
// A strip or page whose content lies beyond its edges, where only scrolling brings it in view.
bool scrollsBeyond(const ScrollView& list);

// What the window shows now: the screen read (under an alert, the one it covers), the alert, and
// the views over the screen.
struct Shown {
  std::shared_ptr<ViewController> screen;
  std::shared_ptr<AlertController> alert;
  std::shared_ptr<View> screenView;
  // Overlays other than alerts and action sheets (read by kind), then alert views.
  std::vector<std::shared_ptr<View>> over;
  std::vector<std::shared_ptr<ActionSheet>> sheets;
  std::vector<std::shared_ptr<AlertView>> alerts;
  // Toasts lie over the screen without hiding it: it is read with them. A sheet over the screen
  // (what's new) and a shade hide what is under.
  std::vector<const View*> aside;
  // Alerts, action sheets and HUDs take every touch meant for what lies under them, which is read
  // dimmed: the alert controller's view in the window, or the alert view or action sheet in front,
  // drawn over the window from outside its tree.
  std::vector<const View*> modal;
  const View* modalOutside = nullptr;
  // The alert view or action sheet a person answers (the newest); the others lie under it.
  const View* front = nullptr;
  // The windows shown over the key window (the edit menu's), the lowest first: what they lie over
  // is neither seen nor touched there.
  std::vector<std::shared_ptr<Window>> above;
};

Shown shownNow();
Sight sightOf(const View& window, const Shown& shown, bool checked);
// Every view in sight that takes a touch and got no number, and every chosen state drawn but
// printed without its mark.
std::vector<std::string> reachWarnings(const ScreenText& screen, const Shown& shown, const Sight& sight);

}  // namespace platform::screen::parts
