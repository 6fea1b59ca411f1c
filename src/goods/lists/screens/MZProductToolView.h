#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "goods/lists/MZTagModel.h"
#include "goods/lists/screens/MZProductTagController.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "ui/CustomTextImageButton.h"

// The strip under the goods search bar: equal list buttons with a moving underline and, at the
// right, the group button that slides the group pull-down over the lists. Without a group button
// it is a plain strip of tabs.
class MZProductToolView : public platform::View {
 public:
  using CommonButtonBlock = std::function<void(long index)>;
  using SpecialButtonBlock = std::function<void(platform::Button& sender)>;

  static constexpr long kSpecialButtonTag = 99901;
  static constexpr double kUnderlineY = 34;
  static constexpr double kUnderlineHeight = 2;
  static constexpr double kMove = 0.2;
  static constexpr double kOpen = 0.25;
  static constexpr const char* kPullDownPicture = "tag_pulldown";
  static constexpr const char* kPushPicture = "tag_push";

  static std::shared_ptr<MZProductToolView> make(platform::Rect frame, const std::vector<std::string>& titles,
                                                 CommonButtonBlock commonButtonBlock, const std::string& specialTitle,
                                                 SpecialButtonBlock specialButtonBlock);
  static std::shared_ptr<MZProductToolView> make(platform::Rect frame, const std::vector<std::string>& titles,
                                                 CommonButtonBlock commonButtonBlock);
  explicit MZProductToolView(platform::Rect frame) : View(frame) {}

  void setCurrentIndex(long index);
  void udpateSpecalButtonTitle(const std::string& title);
  void updateSpecialButtonImage(std::shared_ptr<platform::Image> image);
  // Opens the pull-down over `host`'s view, or closes it when it is open. `constant` is the
  // search bar's current offset (0, or -44 while it is slid out).
  void showTagView(std::vector<MZTagModel> tags, bool useCache, std::optional<MZTagModel> selected,
                   const std::shared_ptr<platform::ViewController>& host, std::weak_ptr<ChooseTagProtocol> delegate,
                   double constant);
  void cancelChoise();
  void cancelChoiseDirectly();

  bool isEditing = false;
  double buttonWidth() const { return buttonWidth_; }
  const std::shared_ptr<platform::View>& scrollSeperateView() const { return scrollSeperateView_; }
  const std::shared_ptr<CustomTextImageButton>& speicialButton() const { return speicialButton_; }
  const std::shared_ptr<MZProductTagController>& tagController() const { return tagController_; }
  std::shared_ptr<platform::Button> listButton(long index) const;

 private:
  void createcommonButtonsWithTitles(const std::vector<std::string>& titles, bool fullLength, double spacing);
  void buttonAction(platform::Button& sender);
  void chooseTag(platform::Button& sender);
  void moveUnderline(long index);
  void removePullDown();

  CommonButtonBlock commonButtonBlock_;
  SpecialButtonBlock specialButtonBlock_;
  double buttonWidth_ = 0;
  std::size_t buttonCount_ = 0;
  std::shared_ptr<platform::View> scrollSeperateView_;
  std::shared_ptr<CustomTextImageButton> speicialButton_;
  std::shared_ptr<MZProductTagController> tagController_;
};
