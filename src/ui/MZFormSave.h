#pragma once

#include <functional>
#include <memory>
#include <string>

#include "service/MZErrorToast.h"
#include "service/PLTorvaneService.h"
#include "ui/MZViewControllerLoader.h"

// The save of a form: the HUD over the screen while the call runs, then the HUD goes; a failed or
// refused save shows the error (`refusal` unless the server wrote its own words) and the form keeps
// what was typed; a saved one runs `saved` on the screen while it is still there (it usually says so
// and leaves).
struct MZFormSave {
  // Shows the HUD and answers the completion the save call takes; `what` names the call in the
  // lost-completion report.
  template <class Screen>
  static PLResultCompletion<bool> start(const std::shared_ptr<Screen>& screen, std::string refusal,
                                        std::function<void(Screen&)> saved, std::string what) {
    MZViewControllerLoader::showBaseLoadingWithSuperView(screen->view());
    std::weak_ptr<Screen> weak = screen;
    return {[weak, refusal = std::move(refusal), saved = std::move(saved)](platform::Result<bool> answer) {
              MZViewControllerLoader::dismiss();
              if (!answer || !*answer) return MZErrorToast::show(answer, refusal);
              if (auto self = weak.lock()) saved(*self);
            },
            std::move(what)};
  }
};
