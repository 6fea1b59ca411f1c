#pragma once

#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// The notice row at the top of the inbox while the admin's desktop chat client is logged in; the
// inbox model sets its text.
class MZWebOnlineCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "WebOnlineCell";
  explicit MZWebOnlineCell(const std::string& identifier = kIdentifier);
  void layoutSubviews() override;

  std::shared_ptr<platform::Label> noticeLb;

 protected:
  void didMoveToSuperview() override;

 private:
  bool attached_ = false;
};
