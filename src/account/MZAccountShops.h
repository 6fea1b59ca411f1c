#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "account/MZTeamModel.h"

// The account's shops as the shop list last read them while the program runs (never stored): one
// list per company, in company order. None until read, and none again once forgotten (a sign-out,
// a new session, a changed account), when the shop list reads them anew. Main loop only.
class MZAccountShops {
 public:
  using Sections = std::vector<std::vector<std::shared_ptr<MZTeamModel>>>;

  static MZAccountShops& sharedInstance();

  const std::optional<Sections>& sections() const { return sections_; }
  void keep(Sections sections) { sections_ = std::move(sections); }
  void forget() { sections_.reset(); }

 private:
  std::optional<Sections> sections_;
};
