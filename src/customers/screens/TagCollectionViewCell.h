#pragma once

#include <memory>

#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

// A chip with a check mark, for a screen whose layout resource selects it; that owner decides what
// `isChoose` and the check mark show.
class TagCollectionViewCell : public platform::CollectionViewCell {
 public:
  TagCollectionViewCell();
  std::shared_ptr<platform::Label> tagLb;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::ImageView> checkMarkImageView;
  bool isChoose = false;

 protected:
  void willMoveToSuperview(platform::View* newSuperview) override;
};
