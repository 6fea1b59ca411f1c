/*
 * Turns the texts of a data folder into one in-memory SampleData and answers lookups on it.
 * Loading runs in a fixed order: the texts are read, each is parsed into its own member, the whole
 * set is checked, and then media files are added and the paths in buyers' messages are matched
 * against them. The first problem ends the load with an error, so a caller gets complete data or
 * none. The lookups index and convert fields on the strength of those checks, so code that changes
 * the JSON later must keep the checked keys and kinds.
 */
#include "local-platform/SampleData.h"

#include "local-platform/ReadJson.h"

#include "platform/foundation/Files.h"

namespace localplatform {

namespace {

using nlohmann::json;

// Takes the name without its extension: problem("chat", "missing") reads "chat.json: missing".
platform::Error problem(const std::string& file, const std::string& what) {
  return platform::Error(SampleData::kErrorDomain, 1, file + ".json: " + what);
}

// Checks that `holder[key]` exists with the kind `is` accepts; `where` names the holder.
std::optional<platform::Error> need(const json& holder, const char* key, bool (json::*is)() const, const char* kind,
                                    const std::string& file, const std::string& where) {
  // On a JSON value that is not an object, find gives end(), so such a holder is reported as
  // lacking the key instead of throwing.
  auto it = holder.find(key);
  if (it == holder.end()) return problem(file, where + " has no \"" + key + "\"");
  if (!((*it).*is)()) return problem(file, where + "'s \"" + key + "\" is not " + kind);
  return std::nullopt;
}

// Returns from the enclosing function on failure, so it fits only where an Error converts to the
// return type. It expands to a bare if: an else written after it would bind to that hidden if.
#define MZ_NEED(holder, key, is, kind, file, where) \
  if (auto e = need(holder, key, &json::is, kind, file, where)) return *e

platform::Result<void> check(const SampleData& d) {
  for (const char* key : {"app_id", "app_secret", "client_id", "client_secret"}) {
    MZ_NEED(d.app, key, is_string, "text", "app", "the file");
  }
  MZ_NEED(d.account, "username", is_string, "text", "account", "the file");
  MZ_NEED(d.account, "password", is_string, "text", "account", "the file");
  MZ_NEED(d.account, "account", is_object, "an object", "account", "the file");
  MZ_NEED(d.shops, "companies", is_array, "a list", "shops", "the file");
  // The data is const here, and indexing a const JSON object with an absent key is undefined, so
  // each list is proven by MZ_NEED before it is indexed.
  for (const auto& company : d.shops["companies"]) {
    if (!company.is_object()) return problem("shops", "a company is not an object");
    MZ_NEED(company, "company_id", is_number_integer, "a whole number", "shops", "a company");
    MZ_NEED(company, "team", is_array, "a list", "shops", "a company");
    for (const auto& shop : company["team"]) {
      if (!shop.is_object()) return problem("shops", "a shop is not an object");
      MZ_NEED(shop, "mzv_id", is_number_integer, "a whole number", "shops", "a shop");
      MZ_NEED(shop, "mp_id", is_number_integer, "a whole number", "shops", "a shop");
    }
  }
  // A shop without an entry passes; staffOf makes its list on first use.
  for (const auto& [shopId, admins] : d.staff.items()) {
    if (!admins.is_array()) return problem("staff", "the staff of shop " + shopId + " is not a list");
    for (const auto& admin : admins) {
      if (!admin.is_object()) return problem("staff", "an admin of shop " + shopId + " is not an object");
      MZ_NEED(admin, "account_id", is_number_integer, "a whole number", "staff", "an admin of shop " + shopId);
      MZ_NEED(admin, "level", is_number_integer, "a whole number", "staff", "an admin of shop " + shopId);
    }
  }
  MZ_NEED(d.chat, "buyers", is_array, "a list", "chat", "the file");
  // This list may be left out, but when present it must be a list, since the loop below walks
  // whatever value() returns.
  if (d.chat.contains("waiting")) MZ_NEED(d.chat, "waiting", is_array, "a list", "chat", "the file");
  // Waiting customers are buyers who wait for reception: the same record.
  for (const char* list : {"buyers", "waiting"}) {
    const std::string who = std::string(list) == "buyers" ? "a buyer" : "a waiting customer";
    // Without a "waiting" key this yields an empty list and the pass does nothing.
    for (const auto& buyer : d.chat.value(list, json::array())) {
      if (!buyer.is_object()) return problem("chat", who + " is not an object");
      MZ_NEED(buyer, "uid", is_string, "text", "chat", who);
      MZ_NEED(buyer, "fans_id", is_number_integer, "a whole number", "chat", who);
      MZ_NEED(buyer, "nickname", is_string, "text", "chat", who);
      MZ_NEED(buyer, "messages", is_array, "a list", "chat", who);
      for (const auto& message : buyer["messages"]) {
        if (!message.is_object()) return problem("chat", "a message is not an object");
        MZ_NEED(message, "m_id", is_number_integer, "a whole number", "chat", "a message");
        MZ_NEED(message, "content", is_string, "text", "chat", "a message");
        MZ_NEED(message, "from", is_string, "text", "chat", "a message");
      }
    }
  }
  for (const char* part : {"gateway", "chat"}) {
    MZ_NEED(d.replies, part, is_object, "an object", "replies", "the file");
    for (const auto& [name, reply] : d.replies[part].items()) {
      if (!reply.is_object()) return problem("replies", std::string("the ") + part + " reply of " + name + " is not an object");
    }
  }
  if (auto checked = checkTrades(d.trades); !checked) return checked.error();
  if (auto checked = checkOutlets(d.outlets); !checked) return checked.error();
  if (auto checked = checkMarketing(d.marketing); !checked) return checked.error();
  if (auto checked = checkDashboards(d.dashboards); !checked) return checked.error();
  if (auto checked = checkFinance(d.finance); !checked) return checked.error();
  if (auto checked = checkGoods(d.goods); !checked) return checked.error();
  if (auto checked = checkShop(d.shopRecords); !checked) return checked.error();
  if (auto checked = checkCards(d.cards); !checked) return checked.error();
  if (auto checked = checkVerify(d.verify); !checked) return checked.error();
  if (auto checked = checkCustomers(d.customers); !checked) return checked.error();
  if (auto checked = checkCustomerPoints(d.customers); !checked) return checked.error();
  if (auto checked = checkBrochures(d.brochures); !checked) return checked.error();
  // Takes the whole data instead of one member, and runs after the checks of the single files.
  if (auto checked = checkCustomerSettings(d); !checked) return checked.error();
  return {};
}

#undef MZ_NEED

}  // namespace

platform::Result<SampleData> SampleData::fromTexts(const std::map<std::string, std::string>& texts) {
  SampleData d;
  // Paired with kFiles by position: index 12 is "shop" there and shopRecords here. A name added to
  // kFiles needs its slot at the same index, or texts land in the wrong member or the loop runs
  // past this array.
  json* slots[] = {&d.app, &d.account, &d.shops, &d.staff, &d.chat, &d.replies, &d.trades, &d.outlets, &d.marketing, &d.dashboards, &d.finance, &d.goods, &d.shopRecords, &d.cards, &d.verify, &d.customers, &d.brochures};
  for (std::size_t i = 0; i < std::size(kFiles); ++i) {
    auto it = texts.find(kFiles[i]);
    if (it == texts.end()) return problem(kFiles[i], "missing");
    auto parsed = readJson(it->second);
    // Text nested too deeply also arrives as the discarded value and gets this message.
    if (parsed.is_discarded()) return problem(kFiles[i], "not JSON");
    // The checks call items(), contains() and value() on the top level, which need an object.
    if (!parsed.is_object()) return problem(kFiles[i], "not a JSON object");
    *slots[i] = std::move(parsed);
  }
  if (auto checked = check(d); !checked) return checked.error();
  return d;
}

platform::Result<SampleData> SampleData::load(const std::filesystem::path& folder) {
  std::map<std::string, std::string> texts;
  for (const char* name : kFiles) {
    auto text = platform::readFile(folder / (std::string(name) + ".json"));
    if (!text) return problem(name, "cannot be read from " + folder.string() + ": " + text.error().message);
    texts[name] = std::move(text).value();
  }
  MZ_TRY(auto data, fromTexts(texts));
  // The goods' sample pictures under /goods/<name>, the outlets' under /outlets/<name>; the recordings of the conversations under
  // /chat/<name> without ".amr", as the cloud store names a recording (the client asks for its
  // "!12k.amr" rendition).
  struct Media {
    const char* folder;
    const char* extension;
    const char* contentType;
    const char* prefix;
    bool keepsExtension;
  };
  for (const Media& media : {Media{"pictures", ".png", "image/png", "/goods/", true},
                             Media{"pictures/outlets", ".png", "image/png", "/outlets/", true},
                             Media{"recordings", ".amr", "audio/amr", "/chat/", false}}) {
    // With the error code, a folder that cannot be opened gives an empty iteration instead of an
    // exception, so a data folder may lack any of the three.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder / media.folder, ec)) {
      // The walk does not descend, so "outlets" inside "pictures" is skipped here as a directory
      // and served by its own row.
      if (!entry.is_regular_file(ec) || entry.path().extension() != media.extension) continue;
      const auto name = entry.path().filename().string();
      auto bytes = platform::readFile(entry.path());
      // Built directly because problem() would add ".json" to the media file's name.
      if (!bytes) return platform::Error(kErrorDomain, 1, std::string(media.folder) + "/" + name + " cannot be read: " + bytes.error().message);
      // The client converts a recording from AMR-NB; a file of another kind would only fail there.
      if (std::string(media.extension) == ".amr" && bytes->rfind("#!AMR\n", 0) != 0) {
        return platform::Error(kErrorDomain, 1, std::string(media.folder) + "/" + name + " is not an AMR-NB file");
      }
      // "pictures/mug.png" is served as "/goods/mug.png", but "recordings/hello.amr" as
      // "/chat/hello".
      const auto served = media.keepsExtension ? name : entry.path().stem().string();
      data.files[media.prefix + served] = {media.contentType, std::move(bytes).value()};
    }
  }
  // A message's picture or recording named by path is one of those files.
  for (const auto& buyer : data.chat["buyers"]) {
    for (const auto& message : buyer["messages"]) {
      // An absent resource becomes null and is skipped like any other value that is not text.
      const auto resource = message.value("resource_url", json());
      if (!resource.is_string()) continue;
      const auto path = resource.get<std::string>();
      // Only a leading slash marks a path to look up; empty text and full addresses pass
      // unchecked.
      if (!path.empty() && path.front() == '/' && !data.files.count(path)) {
        return problem("chat", "message " + message["m_id"].dump() + " names " + path + ", which no file of the data folder serves");
      }
    }
  }
  return data;
}

// A key the file lacks gives empty text; a value of another kind makes value() throw.
std::string SampleData::text(const char* appKey) const { return app.value(appKey, ""); }

// Searches every company and returns the first match. The pointer leads into the stored JSON, so
// writes through it change the data, and adding or removing shops or companies can invalidate it.
nlohmann::json* SampleData::shop(std::int64_t shopId) {
  for (auto& company : shops["companies"]) {
    for (auto& s : company["team"]) {
      if (s["mzv_id"].get<std::int64_t>() == shopId) return &s;
    }
  }
  return nullptr;
}

nlohmann::json& SampleData::staffOf(std::int64_t shopId) {
  // Indexing an unknown id inserts null under its decimal text, which the next line turns into an
  // empty list. Merely asking therefore leaves an entry behind.
  auto& admins = staff[std::to_string(shopId)];
  if (!admins.is_array()) admins = json::array();
  return admins;
}

// Text matches the uid or the decimal form of fans_id: for fans_id 7, both 7 and "7" find the
// buyer. Other kinds find nobody, the first match in list order wins, and waiting customers are
// not searched.
nlohmann::json* SampleData::buyer(const nlohmann::json& id) {
  for (auto& b : chat["buyers"]) {
    if (id.is_number_integer() && b["fans_id"] == id) return &b;
    if (id.is_string() && (b["uid"] == id || std::to_string(b["fans_id"].get<std::int64_t>()) == id.get<std::string>())) {
      return &b;
    }
  }
  return nullptr;
}

// Gives 0 when there are no messages. With buyers' ids 12 and 15 and a waiting customer's 18, the
// answer is 18.
std::int64_t SampleData::newestMessageId() const {
  std::int64_t newest = 0;
  for (const auto& b : chat["buyers"]) {
    for (const auto& m : b["messages"]) newest = std::max(newest, m["m_id"].get<std::int64_t>());
  }
  // Waiting customers' messages share the ids: one taken into reception keeps its own.
  for (const auto& w : chat.value("waiting", nlohmann::json::array())) {
    // Entries of an unexpected shape are passed over here, whereas the buyers' loop relies on the
    // checks made at load.
    if (!w.is_object() || !w.contains("messages") || !w["messages"].is_array()) continue;
    for (const auto& m : w["messages"]) {
      if (m.is_object() && m.contains("m_id") && m["m_id"].is_number_integer()) newest = std::max(newest, m["m_id"].get<std::int64_t>());
    }
  }
  return newest;
}

}  // namespace localplatform
