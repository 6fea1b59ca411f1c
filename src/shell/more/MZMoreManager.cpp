/*
 * Fills the More tab's menu and banners from the service or, when a fetch fails, from the shop's
 * cached copy in the user defaults. Each fetch replaces its lists first and then calls its load
 * block, on success and failure alike. Read marks are kept apart from the cached lists: opening a
 * row writes its mark, and the next successful menu fetch uses it to clear the dot. Every key is
 * formed with the current shop's id at the moment of use.
 */
#include "shell/more/MZMoreManager.h"

#include <array>

#include "account/MZKeyChainController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "shell/more/MZMoreService.h"

namespace {

constexpr std::array<const char*, 5> kOlderKeys = {
    "kSETTINGEXHIBITIONISENABLE%@", "kSETTINGMOREMENUCOUNT%@", "kSETTINGEXHIBITIONIMAGEARR%@",
    "kSETTINGMOREMENUDATA%@", "kSETTINGEXHIBITIONDATA%@"};

// Whether this run already removed the older keys.
struct OlderKeysRemoved {
  // Kept in a singleton rather than in the manager, so several managers in one run share the flag.
  bool done = false;
};

// Without a chosen shop the id is empty, and keys are formed with nothing in its place.
std::string teamIdText() { return MZKeyChainController::sharedInstance()->teamId().value_or(std::string()); }

// Replaces only the first placeholder: "moreMunu%@" with "42" becomes "moreMunu42". Text without a
// placeholder comes back unchanged.
std::string replaceFirst(std::string text, const std::string& value) {
  if (auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

void synchronize() {
  if (auto saved = platform::UserDefaults::standard().synchronize(); !saved)
    platform::logError("more menu cache: " + saved.error().describe());
}

// A cached list that is missing or damaged reads as empty; the damage is logged, the value kept.
nlohmann::json cachedList(const std::string& key) {
  auto value = platform::UserDefaults::standard().object(key);
  if (value.is_null()) return nlohmann::json::array();
  if (!value.is_array()) {
    platform::logWarning("more menu cache: " + key + " is no list");
    return nlohmann::json::array();
  }
  return value;
}

std::vector<std::string> cachedTexts(const std::string& key) {
  std::vector<std::string> out;
  // An entry that is no text becomes an empty string instead of being skipped, so the entries
  // after it keep their positions.
  for (const auto& v : cachedList(key)) out.push_back(v.is_string() ? v.get<std::string>() : std::string());
  return out;
}

std::vector<MZExhibitionModel> cachedExhibitions(const std::string& key) {
  std::vector<MZExhibitionModel> out;
  for (const auto& v : cachedList(key)) {
    auto model = MZExhibitionModel::initWithDic(v);
    if (model) out.push_back(std::move(*model));
  }
  return out;
}

nlohmann::json exhibitionsJson(const std::vector<MZExhibitionModel>& list) {
  auto out = nlohmann::json::array();
  for (const auto& e : list) out.push_back(e.toDictionary());
  return out;
}

}  // namespace

std::string MZMoreManager::shopKey(const std::string& format) { return replaceFirst(format, teamIdText()); }

// Title "News" in shop "42" gives "kReadNewsTime42". The title is the only thing that identifies a
// row, so rows with equal titles share one mark.
std::string MZMoreManager::readMarkKey(const std::string& title) { return "kRead" + title + "Time" + teamIdText(); }

// The reply may come after the manager is gone; the weak pointer then fails to lock and the reply
// is dropped. Otherwise the four lists are replaced, from the reply or from the cache, before the
// block tells the screen.
void MZMoreManager::fetchHttpExhibitionData() {
  std::weak_ptr<MZMoreManager> weak = weak_from_this();
  MZMoreService::getExhibitionModelWithBlock({[weak](platform::Result<MZExhibitions> got) {
                                                auto self = weak.lock();
                                                if (!self) return;
                                                if (!got) {
                                                  self->initScrollViewFromLocal();
                                                } else {
                                                  self->headerExhibitionImageArr = std::move(got->headerImages);
                                                  self->headerExhibitionData = std::move(got->header);
                                                  self->footerExhibitionImageArr = std::move(got->footerImages);
                                                  self->footerExhibitionData = std::move(got->footer);
                                                }
                                                if (self->loadExhibitionBlock) self->loadExhibitionBlock();
                                              },
                                              "more exhibitions"});
}

void MZMoreManager::fetchHttpMoreMenuData() {
  std::weak_ptr<MZMoreManager> weak = weak_from_this();
  MZMoreService::getMoreMenuModelWithBlock({[weak](platform::Result<MZMoreMenu> got) {
                                              auto self = weak.lock();
                                              if (!self) return;
                                              if (!got) {
                                                self->initListFromLocal();
                                              } else {
                                                auto& defaults = platform::UserDefaults::standard();
                                                for (auto& group : got->groups) {
                                                  for (auto& row : group) {
                                                    // Only a row with its dot still set and a creation
                                                    // time can match a mark. With a stored mark of
                                                    // "100", a row sent with "100" loses its dot, while
                                                    // one sent with "200" keeps it.
                                                    if (row.new_sign != -1 || !row.created_time) continue;
                                                    const auto read = defaults.object(readMarkKey(row.tool_title));
                                                    if (read.is_string() && read.get<std::string>() == *row.created_time)
                                                      row.new_sign = 0;
                                                  }
                                                }
                                                // The groups are moved in only after the marks have
                                                // been applied, so the load block finds rows opened
                                                // earlier already without their dot.
                                                self->moreMunu = std::move(got->groups);
                                                self->sectionAndRowNum = std::move(got->counts);
                                              }
                                              if (self->loadMoreMenuBlock) self->loadMoreMenuBlock();
                                            },
                                            "more menu"});
}

// A position outside the current menu is ignored, since a fetch may have replaced the lists after
// the screen took it. Negative values are ruled out before the casts to an unsigned index. A row
// without a dot returns early and writes nothing.
void MZMoreManager::hasReadMenuWithIndexPath(platform::IndexPath indexPath) {
  if (indexPath.section < 0 || indexPath.section >= static_cast<long>(moreMunu.size())) return;
  auto& group = moreMunu[static_cast<std::size_t>(indexPath.section)];
  if (indexPath.row < 0 || indexPath.row >= static_cast<long>(group.size())) return;
  auto& row = group[static_cast<std::size_t>(indexPath.row)];
  if (row.new_sign != -1) return;
  row.new_sign = 0;
  auto& defaults = platform::UserDefaults::standard();
  if (row.created_time) {
    defaults.set(readMarkKey(row.tool_title), *row.created_time);
  } else {
    // With no creation time there is nothing to compare later, so a mark left by an earlier row of
    // this title is removed.
    defaults.remove(readMarkKey(row.tool_title));
  }
  synchronize();
}

// The flag is set before the work, so later saves in this run skip it. The keys removed are those
// of the shop chosen at the first save.
void MZMoreManager::removeOlderKeysOnce() {
  auto& removed = platform::resettableSingleton<OlderKeysRemoved>();
  if (removed.done) return;
  removed.done = true;
  auto& defaults = platform::UserDefaults::standard();
  for (const char* format : kOlderKeys) {
    const auto key = shopKey(format);
    if (defaults.contains(key)) defaults.remove(key);
  }
  synchronize();
}

// Writes every list under the current shop's keys and synchronizes once, after the last. The key
// and shape of each entry must match what initListFromLocal and initScrollViewFromLocal read.
bool MZMoreManager::saveToLocal() {
  removeOlderKeysOnce();
  auto& defaults = platform::UserDefaults::standard();
  defaults.set(shopKey(kHeaderImagesKey), headerExhibitionImageArr);
  defaults.set(shopKey(kHeaderDataKey), exhibitionsJson(headerExhibitionData));
  defaults.set(shopKey(kFooterImagesKey), footerExhibitionImageArr);
  defaults.set(shopKey(kFooterDataKey), exhibitionsJson(footerExhibitionData));
  defaults.set(shopKey(kCountsKey), sectionAndRowNum);
  auto menu = nlohmann::json::array();
  for (const auto& group : moreMunu) {
    auto rows = nlohmann::json::array();
    for (const auto& row : group) rows.push_back(row.toDictionary());
    menu.push_back(std::move(rows));
  }
  defaults.set(shopKey(kMenuKey), std::move(menu));
  synchronize();
  return true;
}

void MZMoreManager::initListFromLocal() {
  moreMunu.clear();
  sectionAndRowNum.clear();
  for (const auto& group : cachedList(shopKey(kMenuKey))) {
    std::vector<MZServerCustomPageModel> rows;
    if (group.is_array()) {
      for (const auto& entry : group) {
        // A row that cannot be read is left out without failing its group.
        if (auto row = platform::fromJson<MZServerCustomPageModel>(entry)) rows.push_back(std::move(*row));
      }
    }
    // Pushed even when the entry was no list: the empty group keeps later groups at their section
    // numbers.
    moreMunu.push_back(std::move(rows));
  }
  // The counts are those of the groups read back, so a damaged count never names a missing row.
  for (const auto& group : moreMunu) sectionAndRowNum.push_back(group.size());
  // The stored counts serve only for this warning, which compares the number of groups. Groups of
  // 3 and 2 rows always give counts of 3 and 2, whatever was stored.
  const auto stored = cachedList(shopKey(kCountsKey));
  if (stored.size() != sectionAndRowNum.size()) platform::logWarning("more menu cache: the row counts disagree with the menu");
}

// All four lists are replaced, and a missing key leaves its list empty.
void MZMoreManager::initScrollViewFromLocal() {
  headerExhibitionImageArr = cachedTexts(shopKey(kHeaderImagesKey));
  headerExhibitionData = cachedExhibitions(shopKey(kHeaderDataKey));
  footerExhibitionImageArr = cachedTexts(shopKey(kFooterImagesKey));
  footerExhibitionData = cachedExhibitions(shopKey(kFooterDataKey));
}
