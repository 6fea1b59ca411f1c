/*
 * Installs the hooks that run as view controllers appear, disappear and are dismissed. Appearing
 * and disappearing screens become the begin and end of a page view named after their class, and a
 * disappearing screen also has its loader dismissed. Dismissal is filtered so that a document
 * menu's repeated request can be dropped, using a flag per screen that is kept in one map behind a
 * mutex.
 */
#include "shell/PLLifeCycle.h"

#include <map>
#include <mutex>
#include <typeinfo>

#include "platform/foundation/Singletons.h"
#include "platform/kits/AnalyticsKit.h"
#include "service/MZAnalyticsServices.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "shell/statistics/PLHarrowenStatistics.h"
#include "ui/MZViewControllerLoader.h"

namespace {

// Classes the system presents on its own; names of classes this platform lacks match nothing.
constexpr const char* kSystemPresenters[] = {"_UIModalItemsPresentingViewController", "_UIModalItemAppViewController",
                                             "_UIAlertShimPresentingViewController"};
// Also in the list above; named separately so that isAlert() can recognise this one alone.
constexpr const char* kAlertShim = "_UIAlertShimPresentingViewController";
constexpr const char* kDocumentControllers[] = {"platform::DocumentMenuViewController",
                                                "platform::DocumentPickerViewController"};

struct Flags {
  // Held for each read or change of the map below.
  std::mutex mutex;
  // The flag per screen, dropped with the screen.
  std::map<const platform::ViewController*, std::weak_ptr<platform::ViewController>> ignoring;
};

Flags& flags() { return platform::resettableSingleton<Flags>(); }

bool isAlert(const platform::ViewController& c) {
  return dynamic_cast<const platform::AlertController*>(&c) != nullptr || PLLifeCycle::pageName(c) == kAlertShim;
}

// Both the appear and the disappear hook ask this, so a page whose view is not begun is not ended
// either.
bool isSkipped(const platform::ViewController& c) {
  if (dynamic_cast<const platform::NavigationController*>(&c) || isAlert(c)) return true;
  const std::string name = PLLifeCycle::pageName(c);
  for (const char* presenter : kSystemPresenters) {
    if (name == presenter) return true;
  }
  return false;
}

std::shared_ptr<platform::AnalyticsKit> mta() { return platform::AnalyticsKit::shared(MZAnalyticsServices::kPages); }

}  // namespace

std::string PLLifeCycle::pageName(const platform::ViewController& controller) {
  // typeid on a reference to a polymorphic object gives its actual class, so a derived screen
  // reports its own name.
  return PLHarrowenStatistics::className(typeid(controller));
}

bool PLLifeCycle::isBugController(const platform::ViewController* controller) {
  // Null is allowed, so the dismiss hook can pass the presented controller without checking that
  // there is one.
  if (!controller) return false;
  const std::string name = pageName(*controller);
  for (const char* document : kDocumentControllers) {
    if (name == document) return true;
  }
  return false;
}

bool PLLifeCycle::ignoreSecondDismissForDocumentMenuVC(const platform::ViewController& controller) {
  auto& f = flags();
  std::lock_guard lock(f.mutex);
  auto it = f.ignoring.find(&controller);
  // The key is a bare address that a new screen may reuse after the old one is freed; the expired
  // pointer keeps the old flag from applying to it.
  return it != f.ignoring.end() && !it->second.expired();
}

void PLLifeCycle::setIgnoreSecondDismissForDocumentMenuVC(platform::ViewController& controller, bool ignore) {
  auto& f = flags();
  std::lock_guard lock(f.mutex);
  // Entries of freed screens are cleared at each change, so the map does not keep growing.
  std::erase_if(f.ignoring, [](const auto& entry) { return entry.second.expired(); });
  if (ignore) {
    // A controller not owned by a shared_ptr yields an empty pointer here, and its flag then reads
    // as unset.
    f.ignoring[&controller] = controller.weak_from_this();
  } else {
    f.ignoring.erase(&controller);
  }
}

void PLLifeCycle::load() {
  platform::ViewController::LifeCycleHooks hooks;
  hooks.didAppear = [](platform::ViewController& c) {
    if (!isSkipped(c)) mta()->trackPageViewBegin(pageName(c));
  };
  hooks.willDisappear = [](platform::ViewController& c) {
    // Navigation controllers take part here although page tracking skips them. The view is asked
    // for only when it is already loaded.
    if (!isAlert(c) && c.isViewLoaded()) MZViewControllerLoader::dismissInView(c.view());
  };
  hooks.didDisappear = [](platform::ViewController& c) {
    if (!isSkipped(c)) mta()->trackPageViewEnd(pageName(c));
  };
  // proceed carries out the real dismissal; returning without it drops the request together with
  // its completion.
  hooks.dismiss = [](platform::ViewController& c, bool animated, std::function<void()> completion,
                     const platform::ViewController::LifeCycleHooks::Proceed& proceed) {
    const bool presentedByNavigation =
        std::dynamic_pointer_cast<platform::NavigationController>(c.presentingViewController()) != nullptr;
    if (presentedByNavigation && isBugController(c.presentedViewController().get())) {
      proceed(animated, std::move(completion));
      // The system dismisses its document menu once more by itself; that request is the one dropped.
      setIgnoreSecondDismissForDocumentMenuVC(c, true);
      return;
    }
    if (ignoreSecondDismissForDocumentMenuVC(c)) {
      // Cleared on first use: the first dismissal closes the menu and sets the flag, the next one
      // with no menu presented is dropped here, and the one after that goes through.
      setIgnoreSecondDismissForDocumentMenuVC(c, false);
      return;
    }
    proceed(animated, std::move(completion));
  };
  platform::ViewController::setLifeCycleHooks(std::move(hooks));
}
