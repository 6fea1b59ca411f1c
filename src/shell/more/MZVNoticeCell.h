#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "shell/more/MZNoticeModel.h"

// A row of the notice centre: title (bold while unread), relative time, two lines of text and the
// unread dot.
class MZVNoticeCell : public platform::TableViewCell {
 public:
  static constexpr double kHeight = 80;

  explicit MZVNoticeCell(const std::string& reuseIdentifier);

  // Full-width separators.
  platform::EdgeInsets layoutMargins() const override { return {}; }
  void didMoveToSuperview() override;
  void layoutSubviews() override;

  void setViewsByObject(const MZNoticeModel& notice);

  std::shared_ptr<platform::Label> titleLB = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> contentLB = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> timeLB = std::make_shared<platform::Label>();
  std::shared_ptr<platform::Label> unreadLB = std::make_shared<platform::Label>();

 private:
  bool attached_ = false;
};
