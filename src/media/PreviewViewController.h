#pragma once

#include <functional>
#include <memory>

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

// One picture full size with an accept and a reject button; the owner gives the picture and hears
// the answer. Accepting leaves the screen where it is; rejecting also pops it.
class PreviewViewController : public platform::ViewController {
 public:
  std::function<std::shared_ptr<platform::Image>()> imageSourceBlock;
  std::function<void(bool accepted)> chooseResultBlock;
  std::weak_ptr<platform::ImageView> previewImageView;

  void loadView() override;
  // The picture is asked for anew every time the screen comes into view.
  void viewDidAppear(bool animated) override;
  void okBtn_Clicked();
  void cancelBtn_Clicked();

  std::shared_ptr<platform::Button> okButton() const { return okButton_; }
  std::shared_ptr<platform::Button> cancelButton() const { return cancelButton_; }

 private:
  std::shared_ptr<platform::ImageView> imageView_;
  std::shared_ptr<platform::Button> okButton_;
  std::shared_ptr<platform::Button> cancelButton_;
};
