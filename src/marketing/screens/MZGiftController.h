#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

// One gift of the gift chooser: picture, name, price, stock and the mark.
class MZGiftCell : public platform::TableViewCell {
 public:
  static constexpr const char* kIdentifier = "giftCell";
  MZGiftCell();
  void setViewsByGiftDict(const nlohmann::json& gift);
  void setSelectImage();
  // "￥12.50" and "库存3件" from a gift as the platform sends it; missing values read as 0.
  static std::string priceText(const nlohmann::json& gift);
  static std::string quantityText(const nlohmann::json& gift);

  bool isSelected = false;
  std::shared_ptr<platform::ImageView> iconIV, selectedIV;
  std::shared_ptr<platform::Label> titleLB, priceLB, quantityLB;
};

// Picks the gift a full-cut tier gives among the shop's ongoing gifts: one or none marked, handed
// back on confirm.
class MZGiftController : public platform::ViewController,
                         public platform::TableViewDataSource,
                         public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "FullMarket";
  static constexpr const char* kIdentifier = "gift";

  std::int64_t giftId = 0;
  std::string giftname;
  std::function<void(std::int64_t giftId, const std::string& name)> selectBlock;

  std::vector<nlohmann::json> giftArray;
  std::optional<nlohmann::json> selectedDict;
  std::shared_ptr<platform::TableView> myTableview;
  std::shared_ptr<platform::View> confirmV;

  void viewDidLoad() override;
  void loadGifts();
  void confirmAction();
  // A gift's id as an integer; 0 when it has none.
  static std::int64_t idOf(const nlohmann::json& gift);

  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 80; }
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
};
