#pragma once

#include <functional>
#include <memory>

#include "goods/MZFreightModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One row of the freight choice: a check mark, the entry's name and its fee or use count, and the
// accessory that opens the entry (the uniform fee's screen or the template's rules).
class MZProductFreightCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "PLProductFreightCell";
  using SelectBlock = std::function<void(platform::Button&)>;

  static std::shared_ptr<MZProductFreightCell> make();

  void setViewsByModel(const std::shared_ptr<MZFreightModel>& model);
  void selectBtnAction();
  // Marks the row chosen or not; an unchosen row's check mark draws nothing and is not shown.
  void setChosen(bool chosen);
  void layoutSubviews() override;

  std::shared_ptr<MZFreightModel> freightModel;
  SelectBlock selectBtnBlock;
  // What a tap on the accessory (详情, the template's information mark) does: the row's own opening.
  std::function<void()> accessoryBlock;
  std::shared_ptr<platform::Button> selectBtn;
  std::shared_ptr<platform::Button> selectBackgroundBtn;
  std::shared_ptr<platform::Label> titleLable;
  std::shared_ptr<platform::Label> detailLable;
  std::shared_ptr<platform::Button> accessoryBtn;
};
