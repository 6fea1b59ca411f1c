/*
 * Declares a one-section table that keeps the chosen code beside the code it opened with, so a tap
 * can save at once while the back button can still tell whether the choice changed.
 */
#pragma once

#include <cstdint>
#include <functional>

#include "account/screens/MZUserEditorBase.h"

// Chooses the gender; a tap on a row saves at once. The row index is the gender code.
class MZUserSexController : public MZUserEditorBase {
 public:
  using OverBlock = std::function<void(std::int64_t gender, Completion completion)>;
  static constexpr const char* kIdentifier = "user_sex";
  static constexpr const char* kCellIdentifier = "sexCell";

  OverBlock overBlock;
  std::int64_t gender = 0;
  // Overwritten from gender in viewDidLoad, so the opener has to set gender before the view loads.
  std::int64_t oldGender = 0;

  static const char* genderText(std::int64_t code);

  void viewDidLoad() override;
  void saveAction();
  void backAction() override;

  long numberOfSections(platform::TableView&) override { return 1; }
  long numberOfRows(platform::TableView&, long) override { return 3; }
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;
};
