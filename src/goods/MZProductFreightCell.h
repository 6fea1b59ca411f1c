#pragma once

#include <functional>
#include <memory>

#include "goods/MZFreightModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One row of the freight choice: a check mark, the entry's name and its fee or use count.
class MZProductFreightCell : public platform::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "PLProductFreightCell";
  using SelectBlock = std::function<void(platform::Button&)>;

  static std::shared_ptr<MZProductFreightCell> make();

  void setViewsByModel(const std::shared_ptr<MZFreightModel>& model);
  void selectBtnAction();
  void layoutSubviews() override;

  std::shared_ptr<MZFreightModel> freightModel;
  SelectBlock selectBtnBlock;
  // The row's detail (the uniform fee's setting, a template's rules), opened by 详情 or the info mark.
  std::function<void()> detailBlock;
  std::shared_ptr<platform::Button> selectBtn;
  std::shared_ptr<platform::Button> selectBackgroundBtn;
  std::shared_ptr<platform::Label> titleLable;
  std::shared_ptr<platform::Label> detailLable;
  std::shared_ptr<platform::Button> accessoryBtn;
};
