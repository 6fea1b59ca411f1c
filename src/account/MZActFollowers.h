#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The folders that follow one act of the account library (a shop switch, a sign-out), each under
// its own name, in the order they first followed, which is the order they hear the act in.
// Following again under a name replaces what that folder followed with. Main loop only.
template <typename... Args>
class MZActFollowers {
 public:
  using Follower = std::function<void(const Args&...)>;

  void follow(const std::string& folder, Follower follower) {
    auto it = std::find_if(followers_.begin(), followers_.end(), [&](const auto& entry) { return entry.first == folder; });
    if (it != followers_.end()) {
      it->second = std::move(follower);
    } else {
      followers_.emplace_back(folder, std::move(follower));
    }
  }
  void unfollow(const std::string& folder) {
    std::erase_if(followers_, [&](const auto& entry) { return entry.first == folder; });
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : followers_) out.push_back(entry.first);
    return out;
  }
  bool follows(const std::string& folder) const {
    return std::any_of(followers_.begin(), followers_.end(), [&](const auto& entry) { return entry.first == folder; });
  }
  void tell(const Args&... args) const {
    // A copy: a follower may follow or unfollow while the act is told.
    const auto followers = followers_;
    for (const auto& [folder, follower] : followers) {
      if (follower) follower(args...);
    }
  }
  void clear() { followers_.clear(); }

 private:
  std::vector<std::pair<std::string, Follower>> followers_;
};
