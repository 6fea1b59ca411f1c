// The reply cache of PLTorvaneService: where a request's reply is stored, and how it is read back.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UrlEncoding.h"
#include "service/PLServiceError.h"
#include "service/PLTorvaneService.h"

using platform::Error;
using platform::HttpRequest;

namespace {

// Text from the server, the user or the URL becomes one folder level and can never climb out of
// the cache folder or split into several levels.
std::string folderLevel(std::string_view text) {
  if (text.empty() || text == "." || text == "..") {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) out += "%2E";
    return out.empty() ? "%00" : out;
  }
  std::string out;
  for (char c : text) {
    if (c == '/')
      out += "%2F";
    else if (c == '\0')
      out += "%00";
    else
      out.push_back(c);
  }
  return out;
}

bool isValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t follow;
    if (c < 0x80)
      follow = 0;
    else if ((c >> 5) == 0x6)
      follow = 1;
    else if ((c >> 4) == 0xE)
      follow = 2;
    else if ((c >> 3) == 0x1E)
      follow = 3;
    else
      return false;
    if (i + follow >= s.size() && follow > 0) return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 0x2) return false;
    }
    i += follow + 1;
  }
  return true;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::optional<platform::TimePoint> modificationTime(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  return platform::TimePoint(std::chrono::duration_cast<platform::TimePoint::duration>(
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
}

// The file's date is the platform clock's "now" at the store, so ages follow the one clock.
void stampWithPlatformTime(const std::filesystem::path& file) {
  auto since = platform::RunLoop::main().now().time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(secs.count());
  times[0].tv_nsec = times[1].tv_nsec =
      static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
  ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

}  // namespace

std::filesystem::path PLTorvaneService::serviceCacheDirectory() const {
  return platform::AppPaths::caches() / "Service";
}

std::filesystem::path PLTorvaneService::cacheRootPath() const {
  std::filesystem::path root = serviceCacheDirectory();
  if (auto levels = cacheRootFolder()) {
    for (const auto& level : *levels) root /= folderLevel(level);
  }
  return root;
}

std::map<std::string, std::string> PLTorvaneService::dictionaryFromQuery(std::string_view query) {
  std::map<std::string, std::string> out;
  if (query.empty()) return out;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    std::string_view piece = query.substr(start, end - start);
    std::size_t eq = piece.find('=');
    if (eq != std::string_view::npos && piece.find('=', eq + 1) == std::string_view::npos) {
      auto key = platform::percentDecode(piece.substr(0, eq));
      auto value = platform::percentDecode(piece.substr(eq + 1));
      if (key && value) out[*key] = *value;
    }
    start = end + 1;
  }
  return out;
}

std::filesystem::path PLTorvaneService::cachePathForRequest(const HttpRequest& request) const {
  if (request.url.empty()) return {};
  auto url = platform::parseUrl(request.url);
  if (!url) return {};
  std::filesystem::path folder = cacheRootPath() / folderLevel(url->scheme);
  std::string_view path = url->path;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      auto piece = path.substr(start, end - start);
      folder /= folderLevel(platform::percentDecode(piece).value_or(std::string(piece)));
    }
    start = end + 1;
  }

  auto parameters = dictionaryFromQuery(url->query);
  if (!request.multipart && !request.bodyFile && isValidUtf8(request.body)) {
    for (auto& [key, value] : dictionaryFromQuery(request.body)) parameters[key] = value;
  }
  parameters.erase(tokenParameterKey());
  // An empty value adds no level.
  if (auto method = parameters.find("method"); method != parameters.end()) {
    if (!method->second.empty()) folder /= folderLevel(method->second);
    parameters.erase(method);
  }
  for (const auto& key : primaryParameterKeys()) {
    if (auto it = parameters.find(key); it != parameters.end()) {
      if (!it->second.empty()) folder /= folderLevel(it->second);
      parameters.erase(it);
    }
  }

  std::string name = "service_cache";
  if (!parameters.empty()) {
    std::vector<std::pair<std::string, std::string>> entries(parameters.begin(), parameters.end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      auto la = lower(a.first), lb = lower(b.first);
      return la != lb ? la < lb : a.first < b.first;
    });
    // Names go into the text with their values, so equal values under different names never share
    // a stored reply.
    name.clear();
    for (const auto& [key, value] : entries) {
      if (value.empty()) continue;
      if (!name.empty()) name += "&";
      name += key + "=" + value;
    }
  }
  return folder / md5(name);
}

platform::Result<void> PLTorvaneService::prepareDirectoryForFile(const std::filesystem::path& file) {
  return platform::createDirectories(file.parent_path());
}

std::optional<std::string> PLTorvaneService::cachedDataForRequest(const HttpRequest& request) const {
  auto path = cachePathForRequest(request);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  auto bytes = platform::readFile(path);
  if (!bytes) return std::nullopt;
  if (auto decrypt = decryptionBlock()) {
    auto plain = decrypt(*bytes);
    if (!plain) return std::nullopt;
    return std::move(plain).value();
  }
  return std::move(bytes).value();
}

bool PLTorvaneService::isCacheableReply(const nlohmann::json& reply) {
  if (!reply.is_object() || reply.empty() || reply.contains("error_response")) return false;
  // The class's own check has passed; a gateway envelope must also carry something to read back.
  auto response = reply.find("response");
  return response == reply.end() || response->is_structured();
}

std::optional<std::string> PLTorvaneService::storedReplyForRequest(const HttpRequest& request) const {
  auto data = cachedDataForRequest(request);
  if (!data) return std::nullopt;
  // A stored reply is a JSON object; anything else is a damaged file, a miss, and goes.
  auto reply = platform::parseJsonText(*data);
  if (!reply || !reply->is_object()) {
    std::error_code ec;
    std::filesystem::remove(cachePathForRequest(request), ec);
    platform::logWarning("removed a damaged stored reply for " + platform::redactedUrl(request.url));
    return std::nullopt;
  }
  return data;
}

std::shared_ptr<PLTorvaneCache> PLTorvaneService::cacheForRequest(const HttpRequest& request) const {
  auto data = storedReplyForRequest(request);
  if (!data) return nullptr;
  auto path = cachePathForRequest(request);
  std::error_code ec;
  PLTorvaneCache::Attributes attributes;
  attributes.size = std::filesystem::file_size(path, ec);
  if (ec) return nullptr;
  attributes.creationDate = modificationTime(path);
  return std::make_shared<PLTorvaneCache>(std::move(*data), attributes, request);
}

std::optional<nlohmann::json> PLTorvaneService::cachedResponseForRequest(const HttpRequest& request) const {
  auto data = storedReplyForRequest(request);
  if (!data) return std::nullopt;
  return platform::parseJsonText(*data);
}

platform::Result<void> PLTorvaneService::cacheResponse(const nlohmann::json& response,
                                                       const HttpRequest& request) const {
  std::string bytes;
  try {
    bytes = response.dump();
  } catch (const nlohmann::json::exception& e) {
    // Text that is not UTF-8 cannot be written as JSON.
    return Error(Error::kURLDomain, PLServiceError::kCacheNotCreated, PLServiceError::kCacheNotCreatedText)
        .addContext(e.what());
  }
  return cacheData(bytes, request);
}

platform::Result<void> PLTorvaneService::cacheData(const std::string& data, const HttpRequest& request) const {
  if (data.empty()) return {};
  std::string bytes = data;
  if (auto encrypt = encryptionBlock()) {
    auto sealed = encrypt(data);
    if (!sealed) return std::move(sealed).error();
    bytes = std::move(sealed).value();
  }
  auto path = cachePathForRequest(request);
  if (path.empty()) {
    return Error(Error::kURLDomain, PLServiceError::kCacheNotCreated, PLServiceError::kCacheNotCreatedText);
  }
  MZ_TRY_VOID(prepareDirectoryForFile(path));
  // A stored reply may be lost safely, and a flush per reply would cost the main loop milliseconds.
  if (auto written = platform::writeFileAtomically(path, bytes,
                                                   std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                                   platform::Durability::NoFlush);
      !written) {
    Error e(Error::kURLDomain, PLServiceError::kCacheNotCreated, PLServiceError::kCacheNotCreatedText);
    e.addContext(written.error().message);
    return e;
  }
  stampWithPlatformTime(path);
  return {};
}

std::uintmax_t PLTorvaneService::directorySize(const std::filesystem::path& folder, bool recursive) {
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec))) return 0;
  std::uintmax_t total = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    auto status = entry.symlink_status(ec);
    if (ec) continue;
    if (std::filesystem::is_directory(status) && recursive) {
      total += directorySize(entry.path(), true);
    } else {
      struct stat st {};
      if (::lstat(entry.path().c_str(), &st) == 0) total += static_cast<std::uintmax_t>(st.st_size);
    }
  }
  return total;
}

std::uintmax_t PLTorvaneService::sizeOfAllCaches() const { return directorySize(serviceCacheDirectory(), true); }

platform::Result<void> PLTorvaneService::clearCaches() const {
  std::error_code ec;
  std::filesystem::remove_all(cacheRootPath(), ec);
  if (ec) return Error(platform::kFileErrorDomain, ec.value(), "cannot clear the reply cache: " + ec.message());
  return {};
}
