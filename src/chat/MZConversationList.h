#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chat/MZUserMessageModel.h"
#include "ui/MZListKeyHash.h"

// The inbox's conversations, newest first, as the customers tab shows them, made for the push: a
// pushed message finds its conversation through an index by uid (a new customer is known to be new
// at once) and moves it to the head without shifting every row above it. The rows are kept in short
// runs, so a move shifts at most one run at each end and walks the runs' sizes; the index holds the
// row each uid shows and its place is found by the row's time (the list is kept in time order), so
// moves cost no index updates. Each row keeps its key's hash for the list screens (`MZListKeyHash`
// of its uid), made as the row comes in and moved with it, so a screen shown the whole list need not
// read every row again to take it. Main loop only.
class MZConversationList {
 public:
  using Row = std::shared_ptr<MZUserMessageModel>;
  using Rows = std::vector<Row>;
  using Keys = MZListKeys;
  static constexpr std::size_t kRunLength = 256;

 private:
  // A row and its key's hash, side by side in its run.
  struct Listed {
    Row row;
    std::uint32_t key = 0;
  };
  using Run = std::vector<Listed>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Row;
    using difference_type = std::ptrdiff_t;
    using pointer = const Row*;
    using reference = const Row&;
    const_iterator() = default;
    reference operator*() const { return (*runs_)[run_][at_].row; }
    pointer operator->() const { return &**this; }
    const_iterator& operator++() {
      if (++at_ == (*runs_)[run_].size()) {
        ++run_;
        at_ = 0;
      }
      return *this;
    }
    const_iterator operator++(int) {
      auto before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return run_ == other.run_ && at_ == other.at_; }

   private:
    friend class MZConversationList;
    const_iterator(const std::vector<Run>* runs, std::size_t run, std::size_t at) : runs_(runs), run_(run), at_(at) {}
    const std::vector<Run>* runs_ = nullptr;
    std::size_t run_ = 0;
    std::size_t at_ = 0;
  };

  // `runLength`: the rows a run holds before it splits (small ones let tests cross runs).
  explicit MZConversationList(std::size_t runLength = kRunLength) : runLength_(runLength < 2 ? 2 : runLength) {}
  explicit MZConversationList(Rows rows, std::size_t runLength = kRunLength) : MZConversationList(runLength) {
    assign(std::move(rows));
  }

  // A row's identity in a list of conversations (the list screens' key): its uid.
  static std::string keyOf(const Row& row) { return row ? row->uid : std::string(); }
  // `MZListKeyHash` of `keyOf(row)`.
  static std::uint32_t keyHashOf(const Row& row) { return MZListKeyHash(row ? std::string_view(row->uid) : std::string_view()); }

  // A copy of the rows, in order.
  Rows rows() const;
  // Their keys' hashes, in the same order.
  Keys keys() const;
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const Row& operator[](std::size_t i) const;
  const Row& front() const { return runs_.front().front().row; }
  const_iterator begin() const { return {&runs_, 0, 0}; }
  const_iterator end() const { return {&runs_, runs_.size(), 0}; }

  // The place of conversation `uid`, or `size()` when it is not listed.
  std::size_t find(const std::string& uid) const;
  bool contains(const std::string& uid) const { return index_.contains(uid); }
  // The first place in [from, to) whose row `before` is false for, the rows in that range being
  // those it holds for first.
  std::size_t partitionPoint(std::size_t from, std::size_t to, const std::function<bool(const Row&)>& before) const;

  // The whole list at once (a store read, a first page). `keys`: the rows' hashes, when whoever made
  // the rows made them too (one a row; otherwise they are made here).
  void assign(Rows rows, Keys keys = {});
  void clear();
  // Appends `row` unless its conversation is listed already; `key` is its hash, made with it.
  void appendIfNew(const Row& row, std::uint32_t key);
  void appendIfNew(const Row& row) { appendIfNew(row, keyHashOf(row)); }
  // The row at `from` (none when `from` is `size()`) leaves its place and `row` (the same
  // conversation as it stands now) takes place `to`, counted without the row at `from`.
  void move(std::size_t from, std::size_t to, const Row& row);
  // Where a row went: its place before (none: it was not listed) and after.
  struct Move {
    std::optional<std::size_t> from;
    std::size_t to = 0;
  };
  // `row` (a conversation as it now stands) takes its conversation's place by time, before the first
  // older conversation as a merge puts it: found through the index and a search by time, so it costs
  // the same whatever the number of conversations. A listed row whose time did not change (an opened
  // conversation) keeps its place among the rows of its time.
  Move place(const Row& row);
  // Removes every row of that uid.
  void erase(const std::string& uid);
  // Removes the rows `drop` picks, then merges `fresh` (newest first) in by time.
  void mergeNewestFirst(const Rows& fresh, const std::function<bool(const Row&)>& drop);
  // Sorts by time, newest first, rows of one time in their order.
  void sortNewestFirst();
  static void sortNewestFirst(Rows& rows);

 private:
  // The run holding place `i` and the place within it; for `i == size()`, the end of the last run.
  std::pair<std::size_t, std::size_t> locate(std::size_t i) const;
  void insert(std::size_t to, Listed row);
  void removeAt(std::size_t from);
  void reindex();
  // The rows with their hashes, in order, and the list made again of such rows.
  std::vector<Listed> entries() const;
  void assignEntries(std::vector<Listed> rows);

  std::size_t runLength_;
  // Where each run starts, made again after a change when next asked.
  const std::vector<std::size_t>& starts() const;

  std::vector<Run> runs_;  // none empty
  std::size_t size_ = 0;
  mutable std::vector<std::size_t> starts_;
  mutable bool startsKept_ = false;
  std::unordered_map<std::string, Row> index_;
};
