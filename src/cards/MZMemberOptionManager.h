#pragma once

#include <optional>

#include "cards/MZMemberCardModel.h"
#include "service/PLCachedCompletion.h"

// The selections new cards choose from, held for the life of the process and asked again on
// every getData. Main loop only.
class MZMemberOptionManager {
 public:
  static MZMemberOptionManager& sharedInstance();

  // Told of every delivery (the stored reply first, then the server's): done when it brought
  // selections, else its error.
  using Completion = PLCachedCompletion<void>;

  // Starts a refresh, then answers the selections held now (after a stored reply was taken).
  std::optional<MZMemberOptionModel> getData(Completion completion);
  void refreshDataFromRemote(Completion completion);

  // The selections held now: the last delivery that brought some.
  const std::optional<MZMemberOptionModel>& optionModel() const { return optionModel_; }
  // Drops the held selections, so the next screen waits for a delivery.
  void forgetSelections() { optionModel_.reset(); }

 private:
  std::optional<MZMemberOptionModel> optionModel_;
};
