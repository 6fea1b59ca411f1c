#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct MZUserMessageModel;
struct MZUserModel;
class MZCustomerMessageCell;

// A button the row shows when swiped to the left.
struct MZSwipeButton {
  std::string title;
  platform::Color backgroundColor;
  double width = 0;
  double height = 0;
};

// Who hears a tap on a swipe button of the row: the row and the button's index.
class MZSwipeTableCellDelegate {
 public:
  virtual ~MZSwipeTableCellDelegate() = default;
  virtual bool swipeTableCellTappedButton(MZCustomerMessageCell& cell, long index) = 0;
  // Swiping one row closes the open actions of the others.
  virtual bool swipeTableCellShouldHideOthers(MZCustomerMessageCell&) { return true; }
};

// A conversation or a customer in one row: avatar, unread badge, name (with the remark), last
// message or remark, time, the new-customer mark and the distributor mark.
class MZCustomerMessageCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "CustomerCell";
  static constexpr const char* kNewMark = "新客户";
  static constexpr const char* kDistributorMark = "分销商";
  // The name label's right edge stands this far from the screen's right at most.
  static constexpr double kNameRoom = 205;

  explicit MZCustomerMessageCell(const std::string& identifier = kIdentifier);

  void buildCellWithMessageModel(const MZUserMessageModel& message);
  void buildCellWithCustomerModel(const MZUserModel& user);
  void buildCellWithSearchModel(const MZUserModel& user);

  void setHighlighted(bool highlighted, bool animated = false) override;
  void setSelected(bool selected, bool animated = false) override;
  void layoutSubviews() override;

  std::shared_ptr<platform::ImageView> customerImageView;
  std::shared_ptr<platform::Label> badgeLb;
  std::shared_ptr<platform::Label> nameLb;
  std::shared_ptr<platform::Label> messageLb;
  std::shared_ptr<platform::Label> timeLb;
  std::shared_ptr<platform::Label> freshTagLb;
  std::shared_ptr<platform::Label> fenxiaoLB;
  // The trailing space of the name label: where the distributor mark sits.
  double nameLBTrailingConstraint = 10;

  // The conversation shown (the message fill only): a swipe acts on it whatever row it is on by then.
  std::string uid;

  std::vector<MZSwipeButton> rightButtons;
  double rightSwipeWidth = 0;
  std::weak_ptr<MZSwipeTableCellDelegate> swipeDelegate;
  // A tap on the right button at `index`: the delegate's answer, false without one.
  bool tapRightButton(long index);

 protected:
  void didMoveToSuperview() override;

 private:
  void roundParts();
  void setAvatar(const std::optional<std::string>& avatar);
  void setInvisibleSwipe();
  bool attached_ = false;
};
