#include "chat/MZConversationList.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace {

bool newer(const MZConversationList::Row& a, const MZConversationList::Row& b) {
  return a && b && a->created_time > b->created_time;
}

// What `take` answers for each entry of the runs, in order.
template <class Runs, class Take>
auto collected(const Runs& runs, std::size_t size, const Take& take) {
  std::vector<std::decay_t<decltype(take(runs.front().front()))>> out;
  out.reserve(size);
  for (const auto& run : runs) {
    for (const auto& listed : run) out.push_back(take(listed));
  }
  return out;
}

}  // namespace

MZConversationList::Rows MZConversationList::rows() const {
  return collected(runs_, size_, [](const Listed& listed) { return listed.row; });
}

MZConversationList::Keys MZConversationList::keys() const {
  return collected(runs_, size_, [](const Listed& listed) { return listed.key; });
}

std::vector<MZConversationList::Listed> MZConversationList::entries() const {
  return collected(runs_, size_, [](const Listed& listed) { return listed; });
}

const std::vector<std::size_t>& MZConversationList::starts() const {
  if (!startsKept_) {
    starts_.resize(runs_.size());
    std::size_t start = 0;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      starts_[r] = start;
      start += runs_[r].size();
    }
    startsKept_ = true;
  }
  return starts_;
}

std::pair<std::size_t, std::size_t> MZConversationList::locate(std::size_t i) const {
  if (i >= size_) return {runs_.size(), 0};
  const auto& at = starts();
  const auto r = static_cast<std::size_t>(std::upper_bound(at.begin(), at.end(), i) - at.begin()) - 1;
  return {r, i - at[r]};
}

const MZConversationList::Row& MZConversationList::operator[](std::size_t i) const {
  const auto [run, at] = locate(i);
  return runs_[run][at].row;
}

std::size_t MZConversationList::partitionPoint(std::size_t from, std::size_t to, const std::function<bool(const Row&)>& before) const {
  to = std::min(to, size_);
  if (from >= to) return to;
  const auto [first, firstAt] = locate(from);
  const auto [last, lastAt] = locate(to - 1);
  const auto& at = starts();
  // The first run whose last row in the range is not before the point, found by halving the runs.
  const auto lastIn = [&](std::size_t r) -> const Row& { return r == last ? runs_[r][lastAt].row : runs_[r].back().row; };
  std::size_t lo = first, hi = last + 1;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (before(lastIn(mid))) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo > last) return to;
  const auto& run = runs_[lo];
  const auto begin = run.begin() + static_cast<std::ptrdiff_t>(lo == first ? firstAt : 0);
  const auto end = run.begin() + static_cast<std::ptrdiff_t>(lo == last ? lastAt + 1 : run.size());
  const auto rowBefore = [&](const Listed& listed) { return before(listed.row); };
  return at[lo] + static_cast<std::size_t>(std::partition_point(begin, end, rowBefore) - run.begin());
}

std::size_t MZConversationList::find(const std::string& uid) const {
  const auto hit = index_.find(uid);
  if (hit == index_.end()) return size_;
  const Row& row = hit->second;
  // Where a pushed conversation goes as its message comes.
  if (size_ > 0 && front() == row) return 0;
  const auto time = row->created_time;
  std::size_t place = partitionPoint(0, size_, [&](const Row& c) { return c && c->created_time > time; });
  const auto [run, at] = locate(place);
  for (const_iterator it(&runs_, run, at); it != end() && *it && (*it)->created_time == time; ++it, ++place) {
    if (*it == row) return place;
  }
  // A row out of time order (a message stamped earlier than the rows above it): only a walk finds it.
  place = 0;
  for (const auto& listed : *this) {
    if (listed == row) break;
    ++place;
  }
  return place;
}

void MZConversationList::assign(Rows rows, Keys keys) {
  const bool keyed = keys.size() == rows.size();
  std::vector<Listed> all;
  all.reserve(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::uint32_t key = keyed ? keys[i] : keyHashOf(rows[i]);
    all.push_back({std::move(rows[i]), key});
  }
  assignEntries(std::move(all));
}

void MZConversationList::assignEntries(std::vector<Listed> rows) {
  startsKept_ = false;
  runs_.clear();
  size_ = rows.size();
  // Half full, so that rows moving in do not split a run at once.
  const std::size_t fill = std::max<std::size_t>(1, runLength_ / 2);
  for (std::size_t i = 0; i < rows.size(); i += fill) {
    const auto first = rows.begin() + static_cast<std::ptrdiff_t>(i);
    const auto last = rows.begin() + static_cast<std::ptrdiff_t>(std::min(rows.size(), i + fill));
    runs_.emplace_back(std::make_move_iterator(first), std::make_move_iterator(last));
  }
  reindex();
}

void MZConversationList::clear() {
  startsKept_ = false;
  runs_.clear();
  size_ = 0;
  index_.clear();
}

void MZConversationList::appendIfNew(const Row& row, std::uint32_t key) {
  if (!row || contains(row->uid)) return;
  insert(size_, {row, key});
  if (!row->uid.empty()) index_.emplace(row->uid, row);
}

void MZConversationList::insert(std::size_t to, Listed row) {
  if (runs_.empty()) runs_.emplace_back();
  auto [r, at] = to >= size_ ? std::pair(runs_.size() - 1, runs_.back().size()) : locate(to);
  auto& run = runs_[r];
  run.insert(run.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  ++size_;
  startsKept_ = false;
  if (run.size() <= runLength_) return;
  const auto half = run.begin() + static_cast<std::ptrdiff_t>(run.size() / 2);
  Run tail(std::make_move_iterator(half), std::make_move_iterator(run.end()));
  run.erase(half, run.end());
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1, std::move(tail));
}

void MZConversationList::removeAt(std::size_t from) {
  const auto [r, at] = locate(from);
  auto& run = runs_[r];
  run.erase(run.begin() + static_cast<std::ptrdiff_t>(at));
  --size_;
  startsKept_ = false;
  if (run.empty()) {
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
    return;
  }
  // Runs emptied by moves join their neighbour, so the runs stay few.
  if (run.size() >= runLength_ / 4 || r + 1 >= runs_.size() || run.size() + runs_[r + 1].size() > runLength_) return;
  auto& next = runs_[r + 1];
  run.insert(run.end(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r) + 1);
}

void MZConversationList::move(std::size_t from, std::size_t to, const Row& row) {
  Row old;
  Listed moved{row, keyHashOf(row)};
  if (from < size_) {
    const auto [r, at] = locate(from);
    if (from == to) {
      old = std::exchange(runs_[r][at], std::move(moved)).row;
    } else {
      old = runs_[r][at].row;
      removeAt(from);
      insert(std::min(to, size_), std::move(moved));
    }
  } else {
    insert(std::min(to, size_), std::move(moved));
  }
  if (old && old->uid != (row ? row->uid : std::string())) {
    if (auto listed = index_.find(old->uid); listed != index_.end() && listed->second == old) index_.erase(listed);
  }
  if (row && !row->uid.empty()) index_[row->uid] = row;
}

MZConversationList::Move MZConversationList::place(const Row& row) {
  const std::size_t from = find(row->uid);
  const bool listed = from < size_;
  auto before = [&](std::size_t begin, std::size_t end) {
    return partitionPoint(begin, end, [&](const Row& c) { return !c || c->created_time >= row->created_time; });
  };
  std::size_t to = 0;
  // A pushed message's conversation is the newest: it goes to the head, and the rows in its way
  // are not searched (each a look into another row's memory).
  const bool newest = size_ > 0 && front() && row->created_time > front()->created_time;
  if (newest) {
    to = 0;
  } else if (!listed) {
    to = before(0, size_);
  } else {
    const auto& at = (*this)[from];
    const std::int32_t was = at ? at->created_time : 0;
    // Its place among the others, as if it were not listed.
    if (row->created_time == was) {
      to = from;
    } else {
      to = row->created_time > was ? before(0, from) : before(from + 1, size_) - 1;
    }
  }
  move(from, to, row);
  return {listed ? std::optional<std::size_t>(from) : std::nullopt, to};
}

void MZConversationList::erase(const std::string& uid) {
  if (index_.erase(uid) == 0) return;
  auto all = entries();
  std::erase_if(all, [&](const Listed& c) { return c.row && c.row->uid == uid; });
  assignEntries(std::move(all));
}

void MZConversationList::mergeNewestFirst(const Rows& fresh, const std::function<bool(const Row&)>& drop) {
  auto kept = entries();
  std::erase_if(kept, [&](const Listed& c) { return drop(c.row); });
  std::vector<Listed> came;
  came.reserve(fresh.size());
  for (const auto& row : fresh) came.push_back({row, keyHashOf(row)});
  std::vector<Listed> merged;
  merged.reserve(kept.size() + came.size());
  std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()), std::make_move_iterator(came.begin()),
             std::make_move_iterator(came.end()), std::back_inserter(merged),
             [](const Listed& a, const Listed& b) { return newer(a.row, b.row); });
  assignEntries(std::move(merged));
}

void MZConversationList::sortNewestFirst() {
  auto all = entries();
  std::stable_sort(all.begin(), all.end(), [](const Listed& a, const Listed& b) { return newer(a.row, b.row); });
  assignEntries(std::move(all));
}

void MZConversationList::sortNewestFirst(Rows& rows) { std::stable_sort(rows.begin(), rows.end(), newer); }

void MZConversationList::reindex() {
  index_.clear();
  index_.reserve(size_);
  // The first row of a uid is the one a lookup finds.
  for (const auto& row : *this) {
    if (row && !row->uid.empty()) index_.try_emplace(row->uid, row);
  }
}
