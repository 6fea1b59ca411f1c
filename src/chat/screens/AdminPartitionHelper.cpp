#include "chat/screens/AdminPartitionHelper.h"

#include <algorithm>
#include <functional>

#include <unicode/alphaindex.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/foundation/Log.h"

struct AdminPartitionHelper::Index {
  std::unique_ptr<icu::AlphabeticIndex::ImmutableIndex> buckets;
  std::unique_ptr<icu::Collator> collator;
};

AdminPartitionHelper::AdminPartitionHelper(const std::string& language) : index_(std::make_unique<Index>()) {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale locale = icu::Locale::forLanguageTag(language, status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    locale = icu::Locale::getRoot();
  }
  {
    icu::AlphabeticIndex alphabet(locale, status);
    if (U_SUCCESS(status)) index_->buckets.reset(alphabet.buildImmutableIndex(status));
    if (U_FAILURE(status)) {
      index_->buckets.reset();
      platform::logError(std::string("admin sections: no alphabetic index: ") + u_errorName(status));
    }
  }
  status = U_ZERO_ERROR;
  index_->collator.reset(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status)) index_->collator.reset();

  bool other = false;
  if (index_->buckets) {
    for (int32_t i = 0; i < index_->buckets->getBucketCount(); ++i) {
      const auto* bucket = index_->buckets->getBucket(i);
      if (bucket->getLabelType() == U_ALPHAINDEX_NORMAL) {
        std::string label;
        bucket->getLabel().toUTF8String(label);
        sectionOfBucket_.push_back(titles_.size());
        titles_.push_back(label);
      } else {
        // Underflow, inflow and overflow are all "anything else": the last section.
        sectionOfBucket_.push_back(static_cast<std::size_t>(-1));
        other = true;
      }
    }
  }
  if (other || titles_.empty()) titles_.push_back(kOtherTitle);
  for (auto& s : sectionOfBucket_) {
    if (s == static_cast<std::size_t>(-1)) s = titles_.size() - 1;
  }
}

AdminPartitionHelper::~AdminPartitionHelper() = default;

std::vector<std::string> AdminPartitionHelper::sectionIndexTitles() const {
  std::vector<std::string> out{kSearchSymbol};
  out.insert(out.end(), titles_.begin(), titles_.end());
  return out;
}

std::size_t AdminPartitionHelper::sectionForName(const std::string& nickname) const {
  if (!index_->buckets) return titles_.size() - 1;
  UErrorCode status = U_ZERO_ERROR;
  const auto bucket = index_->buckets->getBucketIndex(icu::UnicodeString::fromUTF8(nickname), status);
  if (U_FAILURE(status) || bucket < 0 || static_cast<std::size_t>(bucket) >= sectionOfBucket_.size()) return titles_.size() - 1;
  return sectionOfBucket_[static_cast<std::size_t>(bucket)];
}

bool AdminPartitionHelper::nameLess(const std::string& a, const std::string& b) const {
  if (!index_->collator) return a < b;
  UErrorCode status = U_ZERO_ERROR;
  const auto order = index_->collator->compareUTF8(a, b, status);
  if (U_FAILURE(status)) return a < b;
  return order == UCOL_LESS;
}

std::vector<std::vector<MZChatAdmin>> AdminPartitionHelper::createUnsortedSectionsWith(const std::vector<MZChatAdmin>& admins,
                                                                                       std::size_t sectionCount) const {
  std::vector<std::vector<MZChatAdmin>> sections(sectionCount);
  if (sectionCount == 0) return sections;
  for (const auto& admin : admins) {
    sections[std::min(sectionForName(admin.nickname), sectionCount - 1)].push_back(admin);
  }
  return sections;
}

std::vector<std::vector<MZChatAdmin>> AdminPartitionHelper::partitionAdmins(const std::vector<MZChatAdmin>& admins) const {
  auto sections = createUnsortedSectionsWith(admins, titles_.size());
  const auto less = std::bind_front(&AdminPartitionHelper::nameLess, this);
  for (auto& section : sections) {
    std::stable_sort(section.begin(), section.end(),
                     [&less](const MZChatAdmin& a, const MZChatAdmin& b) { return less(a.nickname, b.nickname); });
  }
  return sections;
}
