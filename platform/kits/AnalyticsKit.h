#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// An outside analytics service: a session started with an application key and a channel, crash
// reports, and named events with a label and parameters. The default implementation only records
// the calls. An application may report to several such services; each is kept under a name of
// the application's choosing (the empty name by default).
class AnalyticsKit {
 public:

  struct Event {
    std::string name;
    std::string label;
    std::map<std::string, std::string> parameters;
    friend bool operator==(const Event&, const Event&) = default;
  };

  virtual ~AnalyticsKit() = default;
  virtual void setExceptionReportsEnabled(bool enabled);
  virtual void sessionStarted(const std::string& appKey, const std::string& channel);
  virtual void trackEvent(const std::string& name, const std::string& label,
                          const std::map<std::string, std::string>& parameters);

  // Page views, under the page's name.
  virtual void trackPageViewBegin(const std::string& page);
  virtual void trackPageViewEnd(const std::string& page);

  // The recorded events, oldest first; beyond kKeptEvents the oldest are dropped in steps (at least
  // the newest kKeptEvents stay), so a long-running program's recorder does not grow without bound.
  static constexpr std::size_t kKeptEvents = 1000;
  std::vector<Event> events() const;
  // "begin:<page>" and "end:<page>" in the order reported.
  std::vector<std::string> pageViews() const;
  bool exceptionReportsEnabled() const;
  // The key and channel of every session start, in order.
  std::vector<std::pair<std::string, std::string>> sessions() const;

  static std::shared_ptr<AnalyticsKit> shared(const std::string& service = {});
  static void setShared(const std::string& service, std::shared_ptr<AnalyticsKit> kit);

 private:
  mutable std::mutex mutex_;
  std::vector<Event> events_;
  std::vector<std::pair<std::string, std::string>> sessions_;
  std::vector<std::string> pageViews_;
  bool exceptionReports_ = false;
};

}  // namespace platform
