/*
 * Keeps a mutex-guarded list of observers and calls the matching ones on each post. addObserver
 * returns a token with the entry's id and a weak pointer to the center; resetting or destroying
 * the token removes that entry. post copies the matches under the lock and calls them with it
 * released, so an observer may add, remove or post in turn.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform {

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(std::move(other.center_)), id_(std::exchange(other.id_, 0)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
  // Without this check a self-move would end the token's own observation.
  if (this != &other) {
    reset();
    center_ = std::move(other.center_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
  if (id_ == 0) return;
  // A token may outlive its center; there is then nothing to remove.
  if (auto center = center_.lock()) center->remove(id_);
  id_ = 0;
}

std::shared_ptr<NotificationCenter> NotificationCenter::create() {
  // The constructor is private, which rules out make_shared; shared ownership is what lets
  // addObserver use weak_from_this.
  return std::shared_ptr<NotificationCenter>(new NotificationCenter());
}

NotificationCenter& NotificationCenter::defaultCenter() {
  static std::shared_ptr<NotificationCenter> center = create();
  return *center;
}

ObserverToken NotificationCenter::addObserver(std::string name, Observer observer, const void* sender) {
  std::lock_guard lock(mutex_);
  const auto id = nextId_++;
  // Held by shared_ptr so the callable survives if its entry is removed while it runs.
  entries_.push_back({id, std::move(name), sender, std::make_shared<Observer>(std::move(observer))});
  return ObserverToken(weak_from_this(), id);
}

void NotificationCenter::post(const Notification& notification) {
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& e : entries_) {
      if (!e.name.empty() && e.name != notification.name) continue;
      if (e.sender && e.sender != notification.sender) continue;
      targets.emplace_back(e.id, e.observer);
    }
  }
  for (const auto& [id, observer] : targets) {
    bool stillThere;
    {
      // An observer removed by an earlier one in this same post is not called.
      std::lock_guard lock(mutex_);
      stillThere = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    }
    if (stillThere) (*observer)(notification);
  }
}

void NotificationCenter::post(std::string name, const void* sender, nlohmann::json userInfo) {
  Notification n;
  n.name = std::move(name);
  n.sender = sender;
  n.userInfo = std::move(userInfo);
  post(n);
}

void NotificationCenter::remove(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) { return e.id == id; });
}

void NotificationCenter::removeAll() {
  std::lock_guard lock(mutex_);
  // Tokens still hold their ids; a later reset finds no entry and erases nothing.
  entries_.clear();
}

std::size_t NotificationCenter::observerCount() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace platform
