#pragma once

#include <memory>

#include "account/screens/MZStaticTableController.h"
#include "platform/ui/AlertViewDelegate.h"
#include "service/PLResultCompletion.h"

// What the profile editors share: the back arrow, the question before unsaved input is thrown
// away, and closing once the opener reports a save that did not fail.
class MZUserEditorBase : public MZStaticTableController, public platform::AlertViewDelegate {
 public:
  // Told by the opener after its save: the editor closes unless it failed.
  using Completion = PLResultCompletion<void>;
  static constexpr const char* kLeaveMessage = "您的修改还未保存，返回后将会丢失";
  static constexpr long kLeaveAlertTag = 101;

  virtual void backAction() = 0;
  void alertViewClickedButtonAtIndex(platform::AlertView& alert, long index) override;

 protected:
  void installBackButton();
  void close();
  void askBeforeLeaving();
  // Pops the editor when the opener's save did not fail; harmless once the editor is gone.
  Completion closingCompletion();
};
