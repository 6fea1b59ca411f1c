#pragma once

#include <atomic>

// Whether the network can be reached, as the logout asks it first. The network layer has no
// offline state of its own, so the program reports it reachable; a test sets the state it needs.
class MZNetworkReachability {
 public:
  static MZNetworkReachability& shared();
  bool isReachable() const { return reachable_; }
  void setReachable(bool reachable) { reachable_ = reachable; }

 private:
  std::atomic<bool> reachable_{true};
};
