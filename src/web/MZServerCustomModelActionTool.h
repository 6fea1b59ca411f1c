#pragma once

#include <optional>
#include <string>

#include "platform/ui/ViewController.h"
#include "service/MZServerCustomPageModel.h"

// Runs the action rows that need nothing of the screen showing them: web pages, links and alerts.
// Native kinds belong to that screen. Class operations only; nothing is kept between calls.
class MZServerCustomModelActionTool {
 public:
  // A row whose record is missing or unreadable does nothing (a warning is logged).
  static void actionFromVC(platform::ViewController& from, const MZServerCustomPageModel& row);
  // Pushes the record's page on the screen's navigation controller. The shop id and the access
  // token go only to addresses on the platform's own hosts; other pages open as given.
  static void gotoWebViewFromVC(platform::ViewController& from, const MZServerCustomGotoWebviewModel& record);
  // The address gotoWebViewFromVC opens for a record; nothing for an empty address.
  static std::optional<std::string> addressForRecord(const MZServerCustomGotoWebviewModel& record);
};
