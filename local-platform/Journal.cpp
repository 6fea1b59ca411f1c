/*
 * Turns received requests into JSON records and keeps them under one mutex, in memory and
 * optionally in an append-mode file. The file is secondary: once opening or writing it fails,
 * `fileFailed_` stays set and `add` goes on filling `entries_` alone.
 */
#include "local-platform/Journal.h"

#include "platform/foundation/Log.h"

namespace localplatform {

Journal::Journal(const std::filesystem::path& file) : file_(std::in_place, file, std::ios::app) {
  if (!*file_) {
    fileFailed_ = true;
    platform::logError("local platform: the journal file " + file.string() + " cannot be opened");
  }
}

nlohmann::json Journal::entry(const std::string& server, const ServerRequest& request,
                              const std::string& gatewayMethod) {
  nlohmann::json params = nlohmann::json::object();
  for (const auto& [name, value] : request.params) {
    if (!params.contains(name)) {
      params[name] = value;
    } else {
      // A repeated name turns its value into an array: a=1, a=2, a=3 goes from "1" to ["1","2"] to
      // ["1","2","3"].
      if (!params[name].is_array()) params[name] = nlohmann::json::array({params[name]});
      params[name].push_back(value);
    }
  }
  for (const auto& f : request.files) {
    // An upload with a file name is recorded by name and size only, which keeps its bytes out of
    // the journal. A file part replaces a parameter of the same name.
    params[f.name] = f.fileName.empty() ? nlohmann::json(f.content)
                                        : nlohmann::json{{"file", f.fileName}, {"size", f.content.size()}};
  }
  return {{"server", server},
          {"http_method", request.method},
          {"path", request.path},
          {"gateway_method", gatewayMethod},
          {"params", params},
          {"code", 0}};
}

// Takes its own copy, so `code` must be set before this call.
void Journal::add(nlohmann::json entry) {
  std::lock_guard lock(mutex_);
  if (file_ && !fileFailed_) {
    // Invalid UTF-8 from a client is written replaced, never thrown about.
    *file_ << entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n' << std::flush;
    if (!*file_) {
      fileFailed_ = true;
      platform::logError("local platform: writing the journal file failed; it is kept in memory only");
    }
  }
  entries_.push_back(std::move(entry));
}

std::vector<nlohmann::json> Journal::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::string Journal::text() const {
  std::lock_guard lock(mutex_);
  std::string out;
  for (const auto& e : entries_) out += e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  return out;
}

bool Journal::fileFailed() const {
  std::lock_guard lock(mutex_);
  return fileFailed_;
}

}  // namespace localplatform
