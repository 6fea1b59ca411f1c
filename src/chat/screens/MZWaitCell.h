#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chat/screens/MZCustomerMessageCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct MZUserMessageModel;
class MZWaitCell;

// Who hears a tap on the swipe button of a waiting customer's row.
class MZWaitCellDelegate {
 public:
  virtual ~MZWaitCellDelegate() = default;
  virtual bool waitCellTappedButton(MZWaitCell& cell, long index) = 0;
};

// A customer waiting for reception: picture, name, the latest message's short text, its time and
// the unread badge; swiped to the left it offers "删除".
class MZWaitCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "waitCell";
  static constexpr const char* kDeleteTitle = "删除";
  static constexpr double kDeleteWidth = 100;

  explicit MZWaitCell(const std::string& identifier = kIdentifier);

  void setViewsByMessage(const std::shared_ptr<MZUserMessageModel>& message);
  // The badge's text for an unread count: the count below 100, "99" from there on.
  static std::string badgeText(std::int32_t unread);

  void setHighlighted(bool highlighted, bool animated = false) override;
  void setSelected(bool selected, bool animated = false) override;
  void layoutSubviews() override;

  std::shared_ptr<platform::ImageView> avatarIV;
  std::shared_ptr<platform::Label> nameLB;
  std::shared_ptr<platform::Label> messageLB;
  std::shared_ptr<platform::Label> timeLB;
  std::shared_ptr<platform::Label> unreadLB;

  // The row shown: a swipe acts on it whatever place it has by then.
  std::shared_ptr<MZUserMessageModel> message;
  std::vector<MZSwipeButton> rightButtons;
  std::weak_ptr<MZWaitCellDelegate> swipeDelegate;
  // A tap on the right button at `index`: the delegate's answer, false without one.
  bool tapRightButton(long index);

 protected:
  void didMoveToSuperview() override;

 private:
  bool attached_ = false;
};
