/*
 * Keeps the lists behind one customer's tag editor in step while tags are loaded, picked, typed,
 * dropped and saved. Loading fetches the shop's tags, then the customer's, and splits them into
 * chosen and unchosen. Edits move tags between those lists, while typed names without an id wait
 * in `added_`; `shown_` mirrors both kinds as names. Saving turns the waiting names into tags with
 * ids before sending the final id list. Completions hold the manager weakly, so a reply that
 * arrives after it is gone does nothing.
 */
#include "customers/MZCustomerManager.h"

#include <algorithm>

#include <unicode/brkiter.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include "platform/foundation/Log.h"
#include "service/MZServiceEnvironment.h"
#include "service/PLServiceError.h"

namespace {

// The comma goes in only once something has been written, so there is no leading or trailing one.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

std::string idsOf(const std::vector<MZCustomerTagNewModel>& tags) {
  std::vector<std::string> ids;
  for (const auto& t : tags) ids.push_back(std::to_string(t.tagId));
  return joined(ids);
}

// Spaces are dropped wherever they stand, so "71, 72" gives "71" and "72". The last part has no
// comma after it and is added after the loop.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == ',') {
      parts.push_back(part);
      part.clear();
    } else if (c != ' ') {
      part += c;
    }
  }
  parts.push_back(part);
  return parts;
}

// Letters without their accents, case folded: the form two names are compared in.
icu::UnicodeString folded(const std::string& text) {
  // The transform is built once and kept. `tried` stops a failed creation from being repeated and
  // logged for each name; without the transform, names are still compared with case folded.
  static std::unique_ptr<icu::Transliterator> strip;
  static bool tried = false;
  if (!tried) {
    tried = true;
    UErrorCode status = U_ZERO_ERROR;
    strip.reset(icu::Transliterator::createInstance("NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) {
      strip.reset();
      platform::logError(std::string("tag filter: the accent transform is missing: ") + u_errorName(status));
    }
  }
  auto value = icu::UnicodeString::fromUTF8(text);
  if (strip) strip->transliterate(value);
  value.foldCase();
  return value;
}

}  // namespace

// `load` runs only after `make_shared` has finished, because its `weak_from_this` needs a shared
// owner; a manager built any other way would get an empty pointer, and its completions would do
// nothing.
std::shared_ptr<MZCustomerManager> MZCustomerManager::initWithFansId(std::int64_t fansId, std::int64_t buyerId,
                                                                     std::weak_ptr<MZCustomerManagerDelegate> delegate) {
  auto manager = std::make_shared<MZCustomerManager>();
  manager->fansId = fansId;
  manager->buyerId = buyerId;
  manager->serviceDelegate = std::move(delegate);
  manager->load();
  return manager;
}

bool MZCustomerManager::containsIgnoringCaseAndAccents(const std::string& name, const std::string& text) {
  // ICU's `indexOf` answers -1 for an empty search text, so an empty `text` matches no name.
  return folded(name).indexOf(folded(text)) >= 0;
}

std::string MZCustomerManager::cutOnCharacters(const std::string& text, std::size_t units) {
  const auto whole = icu::UnicodeString::fromUTF8(text);
  if (static_cast<std::size_t>(whole.length()) <= units) return text;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> characters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  std::int32_t end = 0;
  if (U_SUCCESS(status) && characters) {
    characters->setText(whole);
    // `end` keeps the last boundary that still fits. With a limit of 3, "ab" followed by a
    // two-unit emoji has boundaries 1, 2 and 4, so the cut falls at 2 and the emoji goes as a
    // whole.
    for (auto next = characters->next(); next != icu::BreakIterator::DONE && static_cast<std::size_t>(next) <= units;
         next = characters->next()) {
      end = next;
    }
  } else {
    // Without the break rules at least a surrogate pair stays whole.
    end = static_cast<std::int32_t>(units);
    if (end > 0 && U16_IS_LEAD(whole.charAt(end - 1))) --end;
  }
  std::string out;
  whole.tempSubString(0, end).toUTF8String(out);
  return out;
}

// The server's own words are shown only for an error it answered with and only when they are not
// empty; other failures get the general text.
void MZCustomerManager::showFailure(const platform::Error& error) {
  MZServiceEnvironment::showToast(PLServiceError::isServerResponseError(error) && !error.message.empty() ? error.message
                                                                                                         : std::string("服务器请求错误"));
}

void MZCustomerManager::load() {
  if (auto d = serviceDelegate.lock()) d->beginFetch();
  std::weak_ptr<MZCustomerManager> weak = weak_from_this();
  MZCustomerTagsService::getAllTagsResultBlock(
      {[weak](platform::Result<MZCustomerTagsService::Tags> all) {
         auto self = weak.lock();
         if (!self) return;
         if (!all) {
           if (auto d = self->serviceDelegate.lock()) d->endFetchWithResult(false);
           return showFailure(all.error());
         }
         // The shop's list is stored before the second request starts, because that request's
         // completion compares it with the customer's tags.
         self->all_ = std::move(*all);
         MZCustomerTagsService::getSelectedTagsWithFansId(
             self->fansId, self->buyerId,
             {[weak](platform::Result<MZCustomerTagsService::Tags> mine) {
                auto self = weak.lock();
                if (!self) return;
                if (!mine) {
                  if (auto d = self->serviceDelegate.lock()) d->endFetchWithResult(false);
                  return showFailure(mine.error());
                }
                self->selected_ = std::move(*mine);
                // Unchosen tags are the shop's tags minus the customer's: with 1, 2, 3 in the shop
                // and 2 on the customer, 1 and 3 remain. These loops append to their lists, so
                // they count on running once per manager.
                for (const auto& tag : self->all_) {
                  if (std::find(self->selected_.begin(), self->selected_.end(), tag) == self->selected_.end()) self->unselected_.push_back(tag);
                }
                for (const auto& tag : self->selected_) self->shown_.push_back(tag.name);
                // This copy is what `namesForCaller` returns until a save succeeds, so later edits
                // to `shown_` must not reach it.
                self->opened_ = self->shown_;
                if (auto d = self->serviceDelegate.lock()) d->endFetchWithResult(true);
              },
              "customer's tags"});
       },
       "shop's customer tags"});
}

bool MZCustomerManager::addTagWithTagName(const std::string& name) {
  // A "," would split the name into several in the create call.
  if (name.empty() || name.find(',') != std::string::npos) return false;
  if (std::find(shown_.begin(), shown_.end(), name) != shown_.end()) return false;
  // Raised only after the refusals above, so a rejected name does not mark the editor as changed.
  changed_ = true;
  // The match is exact, unlike the search filter: with "VIP" unchosen, typing "VIP" picks that
  // tag, while "vip" becomes a new name.
  auto found = std::find_if(unselected_.begin(), unselected_.end(), [&](const Tag& t) { return t.name == name; });
  if (found != unselected_.end()) {
    addTag(*found);
  } else {
    addName(name);
  }
  return true;
}

void MZCustomerManager::addTagWithTagModel(const Tag& tag) {
  changed_ = true;
  addTag(tag);
}

void MZCustomerManager::removeTagWithTagName(const std::string& name) {
  changed_ = true;
  // Chosen tags are searched first because they have ids that the set call must list as removed; a
  // name that is only typed just leaves the local lists.
  auto found = std::find_if(selected_.begin(), selected_.end(), [&](const Tag& t) { return t.name == name; });
  if (found != selected_.end()) {
    removeTag(*found);
  } else {
    removeName(name);
  }
}

void MZCustomerManager::removeTagWithTagModel(const Tag& tag) {
  changed_ = true;
  removeTag(tag);
}

void MZCustomerManager::removeLastTag() {
  if (shown_.empty()) return;
  const std::string last = shown_.back();  // a copy: the removal changes shown_
  removeTagWithTagName(last);
}

bool MZCustomerManager::isTagSelected(const Tag& tag) const {
  return std::find(selected_.begin(), selected_.end(), tag) != selected_.end();
}

// Picking a tag also cancels its earlier removal, so `addTag` and `removeTag` never leave one id
// in both `selected_` and `removed_`. A tag already chosen changes nothing, which keeps its name
// from being shown twice.
void MZCustomerManager::addTag(Tag tag) {
  if (isTagSelected(tag)) return;
  selected_.push_back(tag);
  shown_.push_back(tag.name);
  std::erase(unselected_, tag);
  std::erase(removed_, tag);
}

void MZCustomerManager::removeTag(Tag tag) {
  if (!isTagSelected(tag)) return;
  std::erase(selected_, tag);
  std::erase(shown_, tag.name);
  // Back among the unchosen, the tag can be found by the filter and picked again.
  unselected_.push_back(tag);
  removed_.push_back(tag);
}

// A typed name has no id yet, so it stays out of `selected_` until `save` has created it.
void MZCustomerManager::addName(const std::string& name) {
  added_.push_back(name);
  shown_.push_back(name);
}

void MZCustomerManager::removeName(const std::string& name) {
  std::erase(added_, name);
  std::erase(shown_, name);
}

// The result is a snapshot: picking or dropping a tag does not update `filtered_`, so the filter
// has to run again after such a change.
void MZCustomerManager::filterTagInUnSelectedTagsArrayWithSearchContent(const std::string& text) {
  filtered_.clear();
  for (const auto& tag : unselected_) {
    if (containsIgnoringCaseAndAccents(tag.name, text)) filtered_.push_back(tag);
  }
}

void MZCustomerManager::save() {
  if (auto d = serviceDelegate.lock()) d->beginUpdate();
  // With no names waiting, the create step is skipped, but ids kept from an earlier create still
  // go along.
  if (added_.empty()) return setTags(createdIds_);
  std::weak_ptr<MZCustomerManager> weak = weak_from_this();
  // Ids are matched to names by position, so the completion needs the list exactly as sent, even
  // if `added_` changes in the meantime.
  const auto names = added_;
  MZCustomerTagsService::addShopTagsWithName(
      joined(names), joined(std::vector<std::string>(names.size(), "0")),
      {[weak, names](platform::Result<std::string> ids) {
         auto self = weak.lock();
         if (!self) return;
         if (!ids) {
           if (auto d = self->serviceDelegate.lock()) d->endUpdateWithResult(false);
           return showFailure(ids.error());
         }
         // The new tags exist now: they become chosen tags of the shop, so a retry after a failed
         // set step sends only the set call and never creates them again.
         const auto parts = split(*ids);
         // Equal counts allow pairing by position: names A and B with the answer "71,72" become
         // tags 71 and 72. Their names are already in `shown_`, so only the tag lists grow, and
         // names typed since the request stay in `added_`.
         if (parts.size() == names.size()) {
           for (std::size_t i = 0; i < names.size(); ++i) {
             const Tag tag{std::strtoll(parts[i].c_str(), nullptr, 10), names[i]};
             std::erase(self->added_, names[i]);
             self->selected_.push_back(tag);
             self->all_.push_back(tag);
           }
         } else if (!ids->empty()) {
           // When the counts differ, no id can be tied to a name. The names still leave `added_`
           // so they are not created again, and the answered text is kept whole for the set call:
           // two names answered with "71" add "71" to `createdIds_`.
           for (const auto& name : names) std::erase(self->added_, name);
           self->createdIds_ = self->createdIds_.empty() ? *ids : self->createdIds_ + "," + *ids;
         }
         self->setTags(self->createdIds_);
       },
       "new customer tags"});
}

// Sends the customer's full list of chosen ids, not just the changes, with the removed ids beside
// it. Chosen tags 5 and 9 with `createdIds` "71" give "5,9,71"; if either side is empty, no stray
// comma appears.
void MZCustomerManager::setTags(const std::string& createdIds) {
  std::string tagIds = idsOf(selected_);
  if (!createdIds.empty()) tagIds = tagIds.empty() ? createdIds : tagIds + "," + createdIds;
  std::weak_ptr<MZCustomerManager> weak = weak_from_this();
  // Copied at sending time, so names edited while the call is under way are not recorded as saved.
  const auto shownNow = shown_;
  MZCustomerTagsService::setFinalTagsWithFansId(fansId, buyerId, tagIds, idsOf(removed_),
                                                {[weak, shownNow](platform::Result<bool> set) {
                                                   auto self = weak.lock();
                                                   if (!self) return;
                                                   if (!set) {
                                                     if (auto d = self->serviceDelegate.lock()) d->endUpdateWithResult(false);
                                                     return showFailure(set.error());
                                                   }
                                                   // A reply can arrive without an error and still say
                                                   // false; then `saved_` keeps its earlier value and
                                                   // the delegate hears of the failure, but no toast is
                                                   // shown.
                                                   if (*set) self->saved_ = shownNow;
                                                   if (auto d = self->serviceDelegate.lock()) d->endUpdateWithResult(*set);
                                                 },
                                                 "customer's tags set"});
}
