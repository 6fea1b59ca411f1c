#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "marketing/MZMemberOptionItem.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/ViewController.h"

class MZMemberInfoView;
class MZMarketWXColorSheet;

// The colour preview: the card face in the chosen colour over the marketing colour sheet in
// member-card mode; the sheet's "保存" writes the colour into the card and drops any photo.
class MZCardPreviewController : public platform::ViewController {
 public:
  static constexpr const char* kStoryboard = "CreateCard";
  static constexpr const char* kIdentifier = "preview";

  std::shared_ptr<MZMemberCardModel> memberCard;
  std::vector<mzMemberOptionItem> colorArray;
  std::function<void()> backReloadBG;
  mzMemberOptionItem selectedColor;
  std::shared_ptr<MZMemberInfoView> infoView;
  std::shared_ptr<MZMarketWXColorSheet> colorSheetController;

  void viewDidLoad() override;
  void addMemberInfoView(platform::Rect frame);
  void saveColor();
  // The face shows a tapped colour; nothing is written before saveColor.
  void chooseColor(const mzMemberOptionItem& item);

 private:
  std::shared_ptr<MZCardPreviewController> self();
};
