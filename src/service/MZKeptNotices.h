#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// A model owned by a later subsystem (the notice centre); this only keeps it.
class MZNoticeModel;

// The notice centre's first page of notices for the current shop, kept while the program runs
// (never stored) so the centre shows it at once on the next visit. None until the centre read it,
// and none again after a shop switch. Main loop only.
class MZKeptNotices {
 public:
  using Notice = std::shared_ptr<MZNoticeModel>;

  static MZKeptNotices& sharedInstance();

  const std::optional<std::vector<Notice>>& page() const { return page_; }
  void keep(std::vector<Notice> page) { page_ = std::move(page); }
  void forget() { page_.reset(); }
  // The notice at `index` of the kept page leaves it / `notice` goes in at `index` (at the end when
  // the page is shorter); nothing while no page is kept.
  void removeAt(std::size_t index);
  void insertAt(std::size_t index, Notice notice);

 private:
  std::optional<std::vector<Notice>> page_;
};
