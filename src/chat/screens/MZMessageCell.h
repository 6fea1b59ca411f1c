/*
 * Declares a reusable row whose parts are public members, made in the constructor and kept for the
 * cell's life.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

struct MZUserMessageModel;

// The plainer conversation row of the send-to-customer list: avatar, nickname and remark; its
// margins are always zero.
class MZMessageCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "MessageCell";
  explicit MZMessageCell(const std::string& identifier = kIdentifier);

  // Sets the texts, the picture and the badge anew on each call, so a reused cell keeps nothing of
  // them from its former customer.
  void setViewsByMessageForShort(const MZUserMessageModel& message);
  void layoutSubviews() override;
  platform::EdgeInsets layoutMargins() const override { return {}; }

  std::shared_ptr<platform::ImageView> avatarIV;
  std::shared_ptr<platform::Label> nameLB;
  std::shared_ptr<platform::Label> messageLB;
  std::shared_ptr<platform::Label> unreadLB;
  std::shared_ptr<platform::Label> timeLB;
  std::shared_ptr<platform::Label> servedLB;

 protected:
  void didMoveToSuperview() override;

 private:
  // Set once the parts are in the content view; didMoveToSuperview checks it before adding them.
  bool attached_ = false;
};
