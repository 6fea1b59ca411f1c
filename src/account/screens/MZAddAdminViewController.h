#pragma once

#include <functional>
#include <memory>

#include "account/MZAdminModel.h"
#include "account/screens/MZStaticTableController.h"
#include "platform/ui/Button.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/TextField.h"

// Makes an existing account an admin of the shop at a chosen level.
class MZAddAdminViewController : public MZStaticTableController {
 public:
  using AddBlock = std::function<void(const std::shared_ptr<MZAdminModel>&)>;
  static constexpr const char* kIdentifier = "addAdmin";
  static constexpr std::size_t kAccountLimit = 12;  // UTF-16 units; shorter accounts are sent

  MZAddAdminViewController();

  void setAddResultBlock(AddBlock block) { addResultBlock_ = std::move(block); }

  void viewDidLoad() override;
  void hideKeyboard();
  void addBtnAction();
  void willDisplayCell(platform::TableView&, platform::TableViewCell& cell, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TextField> accountTxt;
  std::shared_ptr<platform::Button> addBtn;
  platform::IndexPath lastIndexpath{1, 0};

  // Row 0 senior admin, row 1 ordinary admin, row 2 customer service, as gateway codes.
  static std::int64_t levelForRow(long row);

 private:
  AddBlock addResultBlock_;
};
