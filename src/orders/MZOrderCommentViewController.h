#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "orders/MZOrderModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"
#include "platform/ui/ViewController.h"

// Writes, changes or deletes the merchant's memo of one trade, at most 140 UTF-16 units, always cut
// on whole characters. The shared trade's memo changes only after the platform accepted a save, so
// an opener that redraws the same trade shows the new memo, and one whose stored memo is longer
// than the limit keeps it whole until the merchant saves an edit of the shown part.
class MZOrderCommentViewController : public platform::ViewController, public platform::TextViewDelegate {
 public:
  static constexpr const char* kNib = "MZOrderCommentViewController";
  static constexpr std::size_t kDefaultMaxLength = 140;
  static constexpr double kQuitDelay = 0.5;

  std::shared_ptr<MZOrderModel> order;
  std::shared_ptr<platform::TextView> textView;
  std::shared_ptr<platform::Button> saveButton;
  std::shared_ptr<platform::Button> deleteButton;
  std::shared_ptr<platform::Label> remainingLengthLabel;

  void setOrder(std::shared_ptr<MZOrderModel> trade) { order = std::move(trade); }
  // Reads as 140 until set.
  std::size_t commentMaxLength();
  void setCommentMaxLength(std::size_t length) { commentMaxLength_ = length; }

  void viewDidLoad() override;

  void saveAction();
  void deleteComment();
  void cancel() { cancelAction(); }
  void cancelAction();
  void saveComment(const std::string& memo);
  void dismissKeyboradAndQuit();
  void quit();

  bool textViewShouldChangeText(platform::TextView& view, platform::TextRange range, const std::string& typed) override;
  void textViewDidChange(platform::TextView& view) override;

 private:
  void refreshRemaining();
  const std::string& storedMemo() const;
  std::size_t commentMaxLength_ = 0;
  // The memo as the text view first showed it: a stored memo over the limit, cut.
  std::string shownMemo_;
};
