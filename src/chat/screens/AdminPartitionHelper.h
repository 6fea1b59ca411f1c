#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "chat/MZChatAdmin.h"

// The admin picker's sectioning rule: ICU's alphabetic index and collation of a language. For
// Chinese that is the first letter of a name's pinyin (A to Z), then "#" for names that start with
// anything else; within a section the language's collation orders the names. Made once, then used
// from any thread (the grouping runs on a background queue).
class AdminPartitionHelper {
 public:
  // The table's search symbol, first entry of the section index.
  static constexpr const char* kSearchSymbol = "{search}";
  static constexpr const char* kOtherTitle = "#";

  // `language` as the application states it ("zh-Hans", "en").
  explicit AdminPartitionHelper(const std::string& language);
  ~AdminPartitionHelper();
  AdminPartitionHelper(const AdminPartitionHelper&) = delete;
  AdminPartitionHelper& operator=(const AdminPartitionHelper&) = delete;

  const std::vector<std::string>& sectionTitles() const { return titles_; }
  // The search symbol, then the section titles.
  std::vector<std::string> sectionIndexTitles() const;
  // Index entry k shows section k − 1; the search symbol shows the first section.
  static long sectionForSectionIndexTitleAtIndex(long index) { return index > 0 ? index - 1 : 0; }
  std::size_t sectionForName(const std::string& nickname) const;
  // Whether `a` sorts before `b` in the language's collation.
  bool nameLess(const std::string& a, const std::string& b) const;

  // One list per section title, each sorted by nickname (equal names keep input order).
  std::vector<std::vector<MZChatAdmin>> partitionAdmins(const std::vector<MZChatAdmin>& admins) const;
  // The same sections in input order.
  std::vector<std::vector<MZChatAdmin>> createUnsortedSectionsWith(const std::vector<MZChatAdmin>& admins,
                                                                  std::size_t sectionCount) const;

 private:
  struct Index;
  std::unique_ptr<Index> index_;
  std::vector<std::string> titles_;
  // Bucket of the alphabetic index to section title.
  std::vector<std::size_t> sectionOfBucket_;
};
