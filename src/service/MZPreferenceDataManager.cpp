/*
 * Keeps two kinds of entries in the user defaults: one dictionary of switch values written as
 * texts, and one array of new-fan ids for each team number. Reads tolerate values of other types
 * by turning them into text or treating the entry as unset. A change reads the whole entry, alters
 * the copy and writes it back, so changes to the same entry must not overlap. The constructor
 * seeds the dictionary before other methods run; the switch readers look at the stored value in
 * place first and go through the seeding path only when no dictionary is found.
 */
#include "service/MZPreferenceDataManager.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/foundation/Log.h"
#include "platform/foundation/Singletons.h"
#include "platform/foundation/UserDefaults.h"
#include "service/MZServiceEnvironment.h"

namespace {

// "receive" has no entry here, so a new installation relies on the default in onMaskFromUserInfo,
// which reads that key as on while it is missing.
const nlohmann::json& firstRunTable() {
  static const nlohmann::json table = {{"online", "1"},  {"auto", "1"},   {"vibrate", "1"}, {"sound", "0"},
                                       {"showall", "0"}, {"newfan", "1"}, {"order", "1"},   {"reception", "0"}};
  return table;
}

// A value stored by hand or by an older build may be a number; it reads by its text.
std::string valueText(const nlohmann::json& v) {
  // The switches compare with the text "1", so a stored number 1 or true must come out as "1" too.
  // Fractions, null, lists and dictionaries give "", which counts as off.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  return {};
}

nlohmann::json storedPreferences() {
  // Null stands both for nothing stored and for a value of the wrong type. Callers treat the two
  // alike, so the next seeding or store() replaces a value of the wrong type.
  auto stored = platform::UserDefaults::standard().object(MZPreferenceDataManager::kPreferenceKey);
  if (stored.is_null() || stored.is_object()) return stored;
  platform::logWarning(std::string(MZPreferenceDataManager::kPreferenceKey) + " holds " + stored.type_name() +
                       ", not a dictionary; it reads as unset");
  return nullptr;
}

// The team id read as an integer the way a text's integer value reads: leading digits with an
// optional sign, 0 when there are none, clamped to 32 bits.
int teamNumber(const std::string& text) {
  // "-12ab" gives -12 and "shop" gives 0, since reading stops at the first character that is no
  // digit.
  std::size_t i = text.find_first_not_of(" \t\n");
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  long long n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    n = n * 10 + (text[i] - '0');
    // Stopping here keeps a long run of digits from overflowing n. The limit is one past INT_MAX
    // so that "-2147483648" still reads exactly; "99999999999" stops at 9999999999 and is clamped
    // below.
    if (n > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) n = -n;
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

}  // namespace

MZPreferenceDataManager& MZPreferenceDataManager::sharedInstance() { return platform::resettableSingleton<MZPreferenceDataManager>(); }

MZPreferenceDataManager::MZPreferenceDataManager() {
  // This read also writes the first-run table when there is none, so it has to come before the
  // check. valueText lets the old state match whether it was kept as the text "4" or the number 4.
  auto prefs = preferencesForReading();
  auto online = prefs.find("online");
  if (online != prefs.end() && valueText(*online) == "4") store("online", "1");
}

namespace {

struct Item {
  const char* id;
  const char* title;
  const char* key;
};

// Ids are matched as whole texts and have gaps: "6" and "8" are not in the table and find nothing.
// The keys are the names under which values are already stored, so renaming one would lose the
// user's setting.
constexpr Item kItems[] = {
    {"1", "声音", "sound"},
    {"2", "显示自动回复消息", "auto"},
    {"3", "显示客户操作记录", "showall"},
    {"4", "上班接客", "online"},
    {"5", "振动", "vibrate"},
    {"7", "新粉丝提醒", "newfan"},
    {"9", "新订单提醒", "order"},
    {"10", "未接待消息通知", "reception"},
    {"11", "手机接收通知", "receive"},
};

const Item* findItem(std::string_view id) {
  for (const auto& item : kItems) {
    if (id == item.id) return &item;
  }
  return nullptr;
}

}  // namespace

std::string MZPreferenceDataManager::keyForItem(const std::string& item) {
  const auto* found = findItem(item);
  return found ? found->key : "";
}

nlohmann::json MZPreferenceDataManager::itemDescriptor(const std::string& item) {
  const auto* found = findItem(item);
  if (!found) return nullptr;
  nlohmann::json descriptor = {{"title", found->title}, {"id", found->id}};
  if (item != "11") descriptor["isOnLB"] = "0";
  return descriptor;
}

nlohmann::json MZPreferenceDataManager::preferencesForReading() {
  // The table is stored only when there is no dictionary at all. A dictionary that lacks some keys
  // is returned as it is, and each reader decides what a missing key means.
  auto prefs = storedPreferences();
  if (prefs.is_null()) {
    prefs = firstRunTable();
    platform::UserDefaults::standard().set(kPreferenceKey, prefs);
  }
  return prefs;
}

void MZPreferenceDataManager::store(const std::string& key, const std::string& value) {
  auto prefs = storedPreferences();
  // Starting from an empty dictionary leaves the first-run values out, and once it is stored
  // preferencesForReading no longer adds them. The constructor's seeding normally comes first and
  // prevents this.
  if (prefs.is_null()) prefs = nlohmann::json::object();
  prefs[key] = value;
  platform::UserDefaults::standard().set(kPreferenceKey, prefs);
}

std::string MZPreferenceDataManager::statusFromUserInfo() {
  // Read in place: the chat screen asks at every opening.
  std::optional<std::string> status;
  // The status stays unset when the stored value is no dictionary, and the slower path below then
  // seeds the table. A dictionary without "online" answers "1" here, with no write.
  platform::UserDefaults::standard().read(kPreferenceKey, [&](const nlohmann::json& stored) {
    if (!stored.is_object()) return;
    auto it = stored.find("online");
    status = it != stored.end() ? valueText(*it) : "1";
  });
  if (status) return *status;
  auto prefs = preferencesForReading();
  auto it = prefs.find("online");
  return it == prefs.end() ? "1" : valueText(*it);
}

void MZPreferenceDataManager::setStatusWithStatus(const std::string& status) { store("online", status); }

// With a single item its answer is bit 0 of the mask.
bool MZPreferenceDataManager::isOnFromUserInfoWithItem(const std::string& item) { return (onMaskFromUserInfo({item}) & 1u) != 0; }

std::uint32_t MZPreferenceDataManager::onMaskFromUserInfo(std::initializer_list<std::string_view> items) {
  // One function serves both the in-place read and the seeded copy, so the two paths cannot differ
  // in their defaults.
  const auto maskOf = [&items](const nlohmann::json& prefs) {
    std::uint32_t mask = 0;
    std::uint32_t bit = 1;
    for (const auto item : items) {
      const auto* found = findItem(item);
      const std::string_view key = found ? found->key : "";
      auto it = prefs.find(key);
      // A stored value decides alone; the default to on applies only to a missing key. For items
      // "4" and "7", {"online":"2","newfan":"1"} gives mask 2, because busy is not "1", while
      // {"newfan":"1"} gives 3, because the missing "online" counts as on.
      if (it != prefs.end() ? valueText(*it) == "1" : key == "online" || key == "receive") mask |= bit;
      // The shift happens for unknown and switched-off items too, which keeps bit i tied to
      // items[i]. After 32 shifts the bit is 0, hence the limit on the number of items.
      bit <<= 1;
    }
    return mask;
  };
  // Read in place, once for all the items.
  std::optional<std::uint32_t> mask;
  platform::UserDefaults::standard().read(kPreferenceKey, [&](const nlohmann::json& stored) {
    if (stored.is_object()) mask = maskOf(stored);
  });
  return mask ? *mask : maskOf(preferencesForReading());
}

void MZPreferenceDataManager::setUserInfoWithItem(const std::string& item, bool isOn) {
  store(keyForItem(item), isOn ? "1" : "0");
}

std::string MZPreferenceDataManager::getNewUserPreference() const {
  auto session = MZServiceEnvironment::session();
  auto team = session ? session->teamId() : std::nullopt;
  // Team "12" gives "preference_newuserinfo12". Without a session or a team id the number is 0, so
  // that state has a list of its own, shared with ids that do not start with a number.
  return kNewUserKeyPrefix + std::to_string(teamNumber(team.value_or("")));
}

nlohmann::json MZPreferenceDataManager::newUsers() const {
  auto key = getNewUserPreference();
  auto list = platform::UserDefaults::standard().object(key);
  // The list is returned by value, so callers that change it must store it again.
  if (list.is_array()) return list;
  if (!list.is_null()) platform::logWarning(key + " holds " + list.type_name() + ", not a list; it reads as empty");
  return nlohmann::json::array();
}

void MZPreferenceDataManager::addNewUserWithId(const nlohmann::json& userId) {
  if (userId.is_null()) {
    platform::logWarning("new fan without an id ignored");
    return;
  }
  auto list = newUsers();
  // Ids compare as JSON values, type included: the number 5 and the text "5" are two different
  // fans. Callers have to pass an id in the same form each time.
  for (const auto& id : list) {
    if (id == userId) return;
  }
  list.push_back(userId);
  platform::UserDefaults::standard().set(getNewUserPreference(), list);
}

bool MZPreferenceDataManager::hasNewUserWithId(const nlohmann::json& userId) const {
  for (const auto& id : newUsers()) {
    if (id == userId) return true;
  }
  return false;
}

bool MZPreferenceDataManager::hasAnyNewUser() const { return !newUsers().empty(); }

void MZPreferenceDataManager::removeNewUserWithId(const nlohmann::json& userId) {
  auto list = newUsers();
  auto before = list.size();
  // Drops each entry equal to the id, should the stored list hold duplicates. The size tells
  // whether anything went, and the defaults are written only then.
  list.erase(std::remove(list.begin(), list.end(), userId), list.end());
  if (list.size() != before) platform::UserDefaults::standard().set(getNewUserPreference(), list);
}
