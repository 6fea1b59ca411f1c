// The reply cache of PLTorvaneService: where a request's reply is stored, and how it is read back.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>

#include "platform/foundation/AppPaths.h"
#include "platform/foundation/DispatchQueue.h"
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

platform::TimePoint fromTimespec(const timespec& t) {
  return platform::TimePoint(std::chrono::duration_cast<platform::TimePoint::duration>(
      std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

timespec toTimespec(platform::TimePoint when) {
  auto since = when.time_since_epoch();
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec t{};
  t.tv_sec = static_cast<time_t>(secs.count());
  t.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
  return t;
}

// A stored file read with one open and one fstat: its bytes, size and date.
struct StoredFile {
  std::string bytes;
  std::uintmax_t size = 0;
  std::optional<platform::TimePoint> modified;
};

std::optional<StoredFile> readStoredFile(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  StoredFile file;
  file.size = static_cast<std::uintmax_t>(st.st_size);
  file.modified = fromTimespec(st.st_mtim);
  file.bytes.resize(file.size);
  std::size_t got = 0;
  while (got < file.bytes.size()) {
    const ssize_t n = ::read(fd, file.bytes.data() + got, file.bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  file.bytes.resize(got);
  return file;
}

platform::Error cacheNotCreated(const std::string& detail) {
  platform::Error e(Error::kURLDomain, PLServiceError::kCacheNotCreated, PLServiceError::kCacheNotCreatedText);
  if (!detail.empty()) e.addContext(detail);
  return e;
}

// Writes a stored reply: a temporary file in the folder (made when missing), dated `stamp`, then
// moved into place. The old file is removed first: renaming over it makes ext4 write its blocks
// back at once, which cost more than the rest of the store. A reader in between sees a miss,
// which a cache allows. No flush to disk: a stored reply lost in a crash is harmless.
platform::Result<void> writeStoredFile(const std::filesystem::path& path, std::string_view bytes,
                                       platform::TimePoint stamp) {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  const std::string tmp = path.native() + ".tmp-" + std::to_string(rng());
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
  int fd = ::open(tmp.c_str(), flags, 0600);
  if (fd < 0 && errno == ENOENT) {
    MZ_TRY_VOID(platform::createDirectories(path.parent_path()));
    fd = ::open(tmp.c_str(), flags, 0600);
  }
  if (fd < 0) return cacheNotCreated(tmp + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return cacheNotCreated(tmp + ": " + std::strerror(err));
    }
    written += static_cast<std::size_t>(n);
  }
  // The file's date is the platform clock's "now" at the store, so ages follow the one clock.
  const timespec times[2] = {toTimespec(stamp), toTimespec(stamp)};
  ::futimens(fd, times);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return cacheNotCreated(tmp + ": " + std::strerror(err));
  }
  ::unlink(path.c_str());
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return cacheNotCreated(path.string() + ": " + std::strerror(err));
  }
  return {};
}

// Replies stored by the pipeline are written here, in the order they were stored, so the main
// loop never waits on the disk. Every read of the cache first waits for the writes queued before it.
struct ReplyWriter {
  platform::DispatchQueue queue{"reply cache"};
  std::atomic<int> pending{0};
};

ReplyWriter& replyWriter() {
  static ReplyWriter writer;
  return writer;
}

void settleStoredReplies() {
  auto& writer = replyWriter();
  if (writer.pending.load(std::memory_order_acquire) > 0) writer.queue.drain();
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

PLTorvaneService::CachePathRule PLTorvaneService::cachePathRule() const {
  return {cacheRootPath().native(), tokenParameterKey(), primaryParameterKeys()};
}

std::filesystem::path PLTorvaneService::cachePathForRequest(const HttpRequest& request) const {
  if (request.url.empty()) return {};
  return cachePathFor(cachePathRule(), request.url, request.body, !request.multipart && !request.bodyFile);
}

std::filesystem::path PLTorvaneService::cachePathFor(const CachePathRule& rule, std::string_view address,
                                                     std::string_view body, bool bodyIsForm) {
  if (address.empty()) return {};
  auto url = platform::parseUrl(address);
  if (!url) return {};
  // Built as one string and made a path once: appending levels to a path re-reads its parts.
  std::string folder = rule.root;
  auto addLevel = [&folder](std::string_view text) {
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    folder += folderLevel(text);
  };
  addLevel(url->scheme);
  std::string_view path = url->path;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) {
      auto piece = path.substr(start, end - start);
      addLevel(platform::percentDecode(piece).value_or(std::string(piece)));
    }
    start = end + 1;
  }

  auto parameters = dictionaryFromQuery(url->query);
  if (bodyIsForm && isValidUtf8(body)) {
    for (auto& [key, value] : dictionaryFromQuery(body)) parameters[key] = std::move(value);
  }
  parameters.erase(rule.tokenKey);
  // An empty value adds no level.
  if (auto method = parameters.find("method"); method != parameters.end()) {
    if (!method->second.empty()) addLevel(method->second);
    parameters.erase(method);
  }
  for (const auto& key : rule.primaryKeys) {
    if (auto it = parameters.find(key); it != parameters.end()) {
      if (!it->second.empty()) addLevel(it->second);
      parameters.erase(it);
    }
  }

  std::string name = "service_cache";
  if (!parameters.empty()) {
    std::vector<const std::pair<const std::string, std::string>*> entries;
    entries.reserve(parameters.size());
    for (const auto& entry : parameters) entries.push_back(&entry);
    auto lowerLess = [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); };
    std::sort(entries.begin(), entries.end(), [&](const auto* a, const auto* b) {
      const bool less = std::lexicographical_compare(a->first.begin(), a->first.end(), b->first.begin(),
                                                     b->first.end(), lowerLess);
      const bool greater = std::lexicographical_compare(b->first.begin(), b->first.end(), a->first.begin(),
                                                        a->first.end(), lowerLess);
      return less != greater ? less : a->first < b->first;
    });
    // Names go into the text with their values, so equal values under different names never share
    // a stored reply.
    name.clear();
    for (const auto* entry : entries) {
      if (entry->second.empty()) continue;
      if (!name.empty()) name += '&';
      name.append(entry->first).append(1, '=').append(entry->second);
    }
  }
  addLevel(md5(name));
  return std::filesystem::path(std::move(folder));
}

platform::Result<void> PLTorvaneService::prepareDirectoryForFile(const std::filesystem::path& file) {
  return platform::createDirectories(file.parent_path());
}

std::optional<std::string> PLTorvaneService::cachedDataForRequest(const HttpRequest& request) const {
  auto stored = storedFileForPath(cachePathForRequest(request));
  if (!stored) return std::nullopt;
  return std::move(stored->bytes);
}

std::optional<PLTorvaneService::StoredReply> PLTorvaneService::storedFileForPath(
    const std::filesystem::path& path) const {
  if (path.empty()) return std::nullopt;
  settleStoredReplies();
  auto file = readStoredFile(path);
  if (!file) return std::nullopt;
  StoredReply stored{std::move(file->bytes), {file->modified, file->size}};
  if (auto decrypt = decryptionBlock()) {
    auto plain = decrypt(stored.bytes);
    if (!plain) return std::nullopt;
    stored.bytes = std::move(plain).value();
  }
  return stored;
}

bool PLTorvaneService::isCacheableReply(const nlohmann::json& reply) {
  if (!reply.is_object() || reply.empty() || reply.contains("error_response")) return false;
  // The class's own check has passed; a gateway envelope must also carry something to read back.
  auto response = reply.find("response");
  return response == reply.end() || response->is_structured();
}

std::optional<PLTorvaneService::StoredReply> PLTorvaneService::storedReplyForRequest(const HttpRequest& request) const {
  const auto path = cachePathForRequest(request);
  auto stored = storedFileForPath(path);
  if (!stored) return std::nullopt;
  // A stored reply is a JSON object; anything else is a damaged file, a miss, and goes.
  auto reply = platform::parseJsonText(stored->bytes);
  if (!reply || !reply->is_object()) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    platform::logWarning("removed a damaged stored reply for " + platform::redactedUrl(request.url));
    return std::nullopt;
  }
  return stored;
}

std::shared_ptr<PLTorvaneCache> PLTorvaneService::cacheForRequest(const HttpRequest& request) const {
  auto stored = storedReplyForRequest(request);
  if (!stored) return nullptr;
  return std::make_shared<PLTorvaneCache>(std::move(stored->bytes), stored->attributes, request);
}

std::optional<nlohmann::json> PLTorvaneService::cachedResponseForRequest(const HttpRequest& request) const {
  auto stored = storedReplyForRequest(request);
  if (!stored) return std::nullopt;
  return platform::parseJsonText(stored->bytes);
}

namespace {

platform::Result<std::string> replyText(const nlohmann::json& response) {
  try {
    return response.dump();
  } catch (const nlohmann::json::exception& e) {
    // Text that is not UTF-8 cannot be written as JSON.
    return cacheNotCreated(e.what());
  }
}

}  // namespace

platform::Result<std::string> PLTorvaneService::storedBytes(const nlohmann::json& response) const {
  auto bytes = replyText(response);
  if (!bytes || bytes->empty()) return bytes;
  if (auto encrypt = encryptionBlock()) return encrypt(*bytes);
  return bytes;
}

platform::Result<void> PLTorvaneService::cacheResponse(const nlohmann::json& response,
                                                       const HttpRequest& request) const {
  auto bytes = replyText(response);
  if (!bytes) return std::move(bytes).error();
  return cacheData(*bytes, request);
}

platform::Result<void> PLTorvaneService::cacheData(const std::string& data, const HttpRequest& request) const {
  if (data.empty()) return {};
  std::string sealed;
  if (auto encrypt = encryptionBlock()) {
    auto encrypted = encrypt(data);
    if (!encrypted) return std::move(encrypted).error();
    sealed = std::move(encrypted).value();
  }
  auto path = cachePathForRequest(request);
  if (path.empty()) return cacheNotCreated({});
  // After the writes queued before it, so the newest store is the one that stays.
  settleStoredReplies();
  return writeStoredFile(path, encryptionBlock() ? std::string_view(sealed) : std::string_view(data),
                         platform::RunLoop::main().now());
}

void PLTorvaneService::storeReplyInBackground(std::shared_ptr<const nlohmann::json> response,
                                              const HttpRequest& request) const {
  // The class's hooks (the path's rule, encryption) run here, on the caller's thread; the path
  // itself is worked out and the file written on the reply cache's queue. Without an encryption
  // hook the JSON text is made there too, from the tree the completion reads meanwhile (it cost
  // the main loop nearly half of a stored reply's handling).
  std::string bytes;
  if (encryptionBlock()) {
    auto sealed = storedBytes(*response);
    if (!sealed) {
      platform::logWarning("reply not cached: " + sealed.error().describe());
      return;
    }
    if (sealed->empty()) return;
    bytes = std::move(sealed).value();
    response.reset();
  }
  auto& writer = replyWriter();
  writer.pending.fetch_add(1, std::memory_order_acq_rel);
  // Fire and forget: nothing waits for the write, so the main loop does not watch for an answer.
  writer.queue.async([&writer, rule = cachePathRule(), url = request.url,
                      body = !request.multipart && !request.bodyFile ? request.body : std::string(),
                      form = !request.multipart && !request.bodyFile, bytes = std::move(bytes),
                      response = std::move(response), stamp = platform::RunLoop::main().now()]() mutable {
    if (response) {
      auto text = replyText(*response);
      response.reset();
      if (!text || text->empty()) {
        if (!text) platform::logWarning("reply not cached: " + text.error().describe());
        writer.pending.fetch_sub(1, std::memory_order_acq_rel);
        return;
      }
      bytes = std::move(text).value();
    }
    const auto path = cachePathFor(rule, url, body, form);
    auto written = path.empty() ? platform::Result<void>(cacheNotCreated(platform::redactedUrl(url)))
                                : writeStoredFile(path, bytes, stamp);
    if (!written) platform::logWarning("reply not cached: " + written.error().describe());
    writer.pending.fetch_sub(1, std::memory_order_acq_rel);
  });
}

std::uintmax_t PLTorvaneService::directorySize(const std::filesystem::path& folder, bool recursive) {
  settleStoredReplies();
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
  settleStoredReplies();
  std::error_code ec;
  std::filesystem::remove_all(cacheRootPath(), ec);
  if (ec) return Error(platform::kFileErrorDomain, ec.value(), "cannot clear the reply cache: " + ec.message());
  return {};
}
