#pragma once

#include <functional>
#include <memory>
#include <string>

#include "brochures/MZBrochureModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// One brochure of the list: name, creation time, number of goods, and edit, preview and share.
// The buttons' bindings end when the cell is reused, so a reused cell never acts for an old row.
class MZBrochureCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "brochureCell";
  explicit MZBrochureCell(const std::string& identifier);

  void setViewsByBrochureModel(const MZBrochureModel& brochure);
  void prepareForReuse() override;
  void didMoveToSuperview() override;

  std::shared_ptr<platform::Label> nameLB, createTimeLB, productNumLb;
  std::shared_ptr<platform::Button> editBtn, previewBtn, shareBtn;
};
