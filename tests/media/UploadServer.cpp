/*
 * Plays the upload host for the tests on a loopback port. The constructor installs the handler,
 * binds the port and starts a listening thread. The handler records each POST, then answers with a
 * refusal, a scripted reply or a generated success. One mutex guards the record and the scripts,
 * which the test thread and the server's threads share.
 */
#include "tests/media/UploadServer.h"

#include <httplib.h>

#include <stdexcept>

namespace mediatest {

UploadServer::UploadServer(std::string token) : server_(std::make_unique<httplib::Server>()), token_(std::move(token)) {
  server_->Post("/", [this](const httplib::Request& req, httplib::Response& res) {
    mztest::ServerRequest seen;
    seen.method = req.method;
    seen.path = req.path;
    for (const auto& [k, v] : req.params) seen.params.emplace(k, v);
    for (const auto& [k, f] : req.files) seen.files.push_back({f.name, f.filename, f.content_type, f.content});
    const mztest::ServerRequest::File* file = nullptr;
    // A part without a file name is an ordinary form field and does not count; of several matches
    // the last one wins. The pointer refers into `seen`, which is why the record below takes a
    // copy and leaves `seen` intact.
    for (const auto& f : seen.files)
      if (f.name == "file" && !f.fileName.empty()) file = &f;

    int status = 200;
    nlohmann::json reply;
    std::lock_guard lock(mutex_);
    uploads_.push_back(seen);
    // Refused uploads take a number too: after one with a bad token, the next upload is number 2.
    const int n = static_cast<int>(uploads_.size());
    // The token is checked first and the file second, so a scripted reply is reached only by an
    // upload that passes both.
    if (seen.param("token") != token_) {
      status = 401;
      reply = {{"code", 401}, {"msg", "bad token"}};
    } else if (!file) {
      status = 400;
      reply = {{"code", 400}, {"msg", "file is missing"}};
    } else if (auto it = scripted_.find(n); it != scripted_.end()) {
      status = it->second.first;
      reply = it->second.second;
    } else {
      reply = {{"data",
                {{"attachment_id", n},
                 {"attachment_full_url", "http://127.0.0.1/f/" + std::to_string(n)},
                 {"name", file->fileName},
                 {"type", file->contentType},
                 {"size", file->content.size()}}}};
    }
    res.status = status;
    res.set_content(reply.dump(), "application/json");
  });
  // One request per connection, so no idle client keeps a worker busy.
  server_->set_keep_alive_max_count(1);
  server_->set_keep_alive_timeout(5);
  // Binding happens before the thread starts, so baseUrl() has its port as soon as the constructor
  // returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the upload server cannot bind a port");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

UploadServer::~UploadServer() {
  // Stopping makes the listen call return, without which the join would wait forever. Both come
  // before the members the handler uses are destroyed.
  server_->stop();
  thread_.join();
}

std::string UploadServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void UploadServer::replyTo(int upload, int status, nlohmann::json body) {
  std::lock_guard lock(mutex_);
  // A second script for the same number replaces the first.
  scripted_[upload] = {status, std::move(body)};
}

std::vector<mztest::ServerRequest> UploadServer::uploads() const {
  // The caller gets a copy made under the lock, so it can read it while further uploads arrive.
  std::lock_guard lock(mutex_);
  return uploads_;
}

}  // namespace mediatest
