#pragma once

#include <functional>
#include <memory>
#include <string>

#include "brochures/MZBrochureBackgroundModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "ui/CoreTextView.h"

// The live head: the style's background with its three titles, each shown up to the style's limit
// (cut on whole characters; the model keeps the whole text). Style 1 writes vertically.
class MZBrochureHeadPreviewView : public platform::View {
 public:
  static constexpr long kTitleTag = 10101, kSubTitleTag = 10102, kThirdTitleTag = 10103;
  static constexpr long kCuteLeftTag = 10201, kCuteRightTag = 10202;

  explicit MZBrochureHeadPreviewView(platform::Rect frame = {}) : platform::View(frame) {}

  std::shared_ptr<MZBrochureBackgroundModel> backgroundModel;
  std::size_t titleLength = 0, subTitleLength = 0, thirdTitleLength = 0;
  std::shared_ptr<platform::Label> titleLabel, subTitleLabel, thirdTitleLabel;
  std::shared_ptr<CoreTextView> titleView, subTitleView, thirdTitleView;
  std::shared_ptr<platform::View> headView;

  // The head view of a style: its background and the title views with their tags.
  static std::shared_ptr<platform::View> makeHeadView(std::int64_t type, platform::Rect bounds);
  // The first `limit` characters, never half of one.
  static std::string shown(const std::string& text, std::size_t limit);

  void setBrochureBackgroundModel(const std::shared_ptr<MZBrochureBackgroundModel>& model);
  void setLengthLimitByType(std::int64_t type);
  void updateTitle(const std::string& text);
  void updateSubTitle(const std::string& text);
  void updateThirdTitle(const std::string& text);

 private:
  void show(const std::string& text, std::size_t limit, const std::shared_ptr<platform::Label>& label,
            const std::shared_ptr<CoreTextView>& column, bool isTitle);
};

// A style thumbnail: a check mark when selected; a tap selects it and tells the block.
class MZBrochureHeadImageView : public platform::ImageView {
 public:
  explicit MZBrochureHeadImageView(std::shared_ptr<platform::Image> image);
  std::int64_t type = 0;
  bool isSelected = false;
  std::shared_ptr<platform::ImageView> checkImage;
  std::function<void(MZBrochureHeadImageView&)> tapBlock;

  void setSelected(bool selected);
  void tap();
};
