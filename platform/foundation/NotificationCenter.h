#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

struct Notification {
  std::string name;
  // Identity of the poster, for observers that listen to one sender only.
  const void* sender = nullptr;
  // Whatever object the poster hands along (a context, a model...).
  std::any object;
  nlohmann::json userInfo = nlohmann::json::object();
};

class NotificationCenter;

// Keeps an observation alive; destroying or resetting it removes the observer.
class ObserverToken {
 public:
  ObserverToken() = default;
  ObserverToken(ObserverToken&& other) noexcept;
  ObserverToken& operator=(ObserverToken&& other) noexcept;
  ObserverToken(const ObserverToken&) = delete;
  ObserverToken& operator=(const ObserverToken&) = delete;
  ~ObserverToken();
  void reset();
  bool active() const { return id_ != 0; }

 private:
  friend class NotificationCenter;
  ObserverToken(std::weak_ptr<NotificationCenter> center, std::uint64_t id) : center_(std::move(center)), id_(id) {}
  std::weak_ptr<NotificationCenter> center_;
  std::uint64_t id_ = 0;
};

// Notifications between subsystems. Delivery is synchronous, on the posting thread.
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
 public:
  using Observer = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();
  static std::shared_ptr<NotificationCenter> create();

  // An empty name observes every notification; a null sender observes every poster.
  [[nodiscard]] ObserverToken addObserver(std::string name, Observer observer, const void* sender = nullptr);
  void post(const Notification& notification);
  void post(std::string name, const void* sender = nullptr, nlohmann::json userInfo = nlohmann::json::object());
  void removeAll();
  std::size_t observerCount() const;

 private:
  NotificationCenter() = default;
  friend class ObserverToken;
  void remove(std::uint64_t id);

  struct Entry {
    std::uint64_t id;
    std::string name;
    const void* sender;
    std::shared_ptr<Observer> observer;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace platform
