#pragma once

#include <memory>
#include <string>
#include <vector>

#include "marketing/MZFullCutModel.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// One activity card of the full-cut list: name, form, dates, the first tier's reach amount and
// its benefits in one row cut at the card's edge.
class MZFullCutCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "fullCutCell";
  static constexpr double kHeight = 130;
  static constexpr double kPromoteX = 100;
  static constexpr double kPromoteY = 91;
  static constexpr double kPromoteHeight = 21;

  MZFullCutCell();
  void didMoveToSuperview() override;

  void setUseStatus(unsigned state) { useStatus = state; }
  void setViewByFullCutModel(const MZFullCutModel& activity);

  // The benefit texts of a tier, in the order they show.
  static std::vector<std::string> benefitTexts(const MZPreferentialModel& tier);
  // Where the benefit labels go in a row `rowWidth` wide: each as wide as its text, 10 apart; the
  // first cut to the row, a later one reaching the edge cut 2 points before it and the last shown.
  static std::vector<platform::Rect> benefitFrames(const std::vector<std::string>& texts, double rowWidth);
  // "2015-06-01 10:00" shows "2015/06/01".
  static std::string replaceStr(const std::string& time);
  static std::string formPicture(const MZFullCutModel& activity, unsigned state);

  unsigned useStatus = 0;
  std::shared_ptr<platform::View> cellbgV, promoteView;
  std::shared_ptr<platform::ImageView> formIV;
  std::shared_ptr<platform::Label> titleLB, payMoneyLB, timeStartLB, timeEndLB;
  std::vector<std::string> contentArray;

 private:
  void createNewPromoteLB(const MZPreferentialModel& tier);
};
