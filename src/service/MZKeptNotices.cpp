/*
 * Edits to the kept page stay within its bounds: a removal past the end is ignored, while an
 * insertion past the end is clamped to an append.
 */
#include "service/MZKeptNotices.h"

#include <algorithm>

#include "platform/foundation/Singletons.h"

MZKeptNotices& MZKeptNotices::sharedInstance() { return platform::resettableSingleton<MZKeptNotices>(); }

void MZKeptNotices::removeAt(std::size_t index) {
  if (page_ && index < page_->size()) page_->erase(page_->begin() + static_cast<std::ptrdiff_t>(index));
}

void MZKeptNotices::insertAt(std::size_t index, Notice notice) {
  if (!page_) return;
  page_->insert(page_->begin() + static_cast<std::ptrdiff_t>(std::min(index, page_->size())), std::move(notice));
}
