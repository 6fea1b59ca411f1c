#pragma once

#include <memory>
#include <string>

#include "account/screens/MZUserTextEditor.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TextViewDelegate.h"

// Edits the signature in a text view that shows a grey hint while it is empty.
class MZUserSignatureController : public MZUserTextEditor, public platform::TextViewDelegate {
 public:
  static constexpr const char* kIdentifier = "user_signature";
  static constexpr const char* kHint = "请在此输入签名";

  std::shared_ptr<platform::TextView> descTextView =
      std::make_shared<platform::TextView>(platform::Rect(10, 0, 300, 120));

  void textViewDidBeginEditing(platform::TextView& textView) override;
  void textViewDidEndEditing(platform::TextView& textView) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override { return 120.0; }

 protected:
  std::string inputText() const override { return descTextView->text(); }
  // The hint is no signature: while it shows, the save hands over the empty text.
  std::string savedText() const override { return isShowingHint() ? std::string() : descTextView->text(); }
  std::shared_ptr<platform::View> inputView() const override { return descTextView; }
  void showContent() override;
  bool leavesWithoutAsking() const override { return isShowingHint() || MZUserTextEditor::leavesWithoutAsking(); }

 private:
  bool isShowingHint() const { return descTextView->text() == kHint; }
};
