#pragma once

#include <functional>
#include <optional>

#include "cards/MZMemberCardModel.h"

// The selections new cards choose from, held for the life of the process and asked again on
// every getData. Main loop only.
class MZMemberOptionManager {
 public:
  static MZMemberOptionManager& sharedInstance();

  // Called with failed = NO for every delivery that brought selections (the stored reply first,
  // then the server's), with failed = YES for one that did not.
  using Completion = std::function<void(bool failed)>;

  // Starts a refresh, then answers the selections held now (after a stored reply was taken).
  std::optional<MZMemberOptionModel> getData(Completion completion);
  void refreshDataFromRemote(Completion completion);

  std::optional<MZMemberOptionModel> optionModel;
};
