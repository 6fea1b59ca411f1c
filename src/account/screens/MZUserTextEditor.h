#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "account/screens/MZUserEditorBase.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

// An editor of one text of the account: the input in a single row, the red "保存" under it. The
// text, trimmed of spaces and tabs at its ends, goes to the opener's change handler.
class MZUserTextEditor : public MZUserEditorBase {
 public:
  using OverBlock = std::function<void(const std::string& value, Completion completion)>;
  static constexpr const char* kSaveTitle = "保存";

  OverBlock overBlock;
  // The value on opening; nothing differs even from an empty input.
  std::optional<std::string> content;

  void viewDidLoad() override;
  void saveAction();
  void backAction() override;

  std::shared_ptr<platform::Button> saveButton() const { return saveButton_; }

 protected:
  // The text as typed, and the text the save hands over before trimming.
  virtual std::string inputText() const = 0;
  virtual std::string savedText() const { return inputText(); }
  virtual std::shared_ptr<platform::View> inputView() const = 0;
  virtual void showContent() = 0;
  virtual bool leavesWithoutAsking() const;

 private:
  std::shared_ptr<platform::Button> saveButton_;
};
