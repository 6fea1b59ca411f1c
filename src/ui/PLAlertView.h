#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

// The platform alert behind PLAlertView: an alert controller (system 8 and later), an older alert
// view, or none.
using PLPlatformAlert =
    std::variant<std::monostate, std::shared_ptr<platform::AlertController>, std::shared_ptr<platform::AlertView>>;

enum PLAlertTextFieldType : unsigned {
  PLAlertTextFieldTypePlain = 10,
  PLAlertTextFieldTypeSecure = 11,
  PLAlertTextFieldTypeLoginAndPassword = 12,
};

// The alert most screens use. One shared instance builds and shows one alert at a time, on an
// alert controller presented on the top controller from system 8 on, else on the older alert
// view. Other buttons have indices 0..n-1 in list order and cancel has n, on both.
class PLAlertView : public platform::AlertViewDelegate, public std::enable_shared_from_this<PLAlertView> {
 public:
  using Handler = std::function<void(const PLPlatformAlert& alert, long buttonIndex)>;
  using ButtonHandler = std::function<void()>;
  // Entries of a configuration list; a null entry marks a place without a field.
  using FieldList = std::vector<std::shared_ptr<platform::TextField>>;

  static std::shared_ptr<PLAlertView> shareInstance();

  static std::shared_ptr<PLAlertView> showAlertViewWithTitle(const std::string& title, const std::string& message,
                                                             const std::string& cancelButtonTitle,
                                                             const std::vector<std::string>& otherButtonTitles, Handler handler);
  static std::shared_ptr<PLAlertView> alertViewWithTitle(const std::string& title);
  static std::shared_ptr<PLAlertView> alertViewWithTitle(const std::string& title, const std::string& message);
  // The controller on top of the key window, found by its front view and the tab and navigation
  // stacks (never through presented controllers).
  static std::shared_ptr<platform::ViewController> getCurrentVC();

  std::shared_ptr<PLAlertView> initWithTitle(const std::string& title, const std::string& message);
  void addButtonWithTitle(const std::string& title, ButtonHandler handler);
  void setCancelButtonWithTitle(const std::string& title, ButtonHandler handler);
  void setHandler(ButtonHandler handler, long index);
  bool addTextFieldWithType(unsigned type, const std::function<void(const FieldList&)>& configurationHandler);
  void show();
  void dismiss();

  const FieldList& textFields() const { return textFields_; }
  const PLPlatformAlert& plAlert() const { return plAlert_; }
  const std::map<long, ButtonHandler>& alertActionDic() const { return alertActionDic_; }

  void alertViewClickedButtonAtIndex(platform::AlertView& alertView, long index) override;

 private:
  static bool newerSystem();
  std::shared_ptr<platform::AlertController> controller() const;
  std::shared_ptr<platform::AlertView> alertView() const;
  void reset();

  FieldList textFields_;
  PLPlatformAlert plAlert_;
  std::map<long, ButtonHandler> alertActionDic_;
  Handler oneCallHandler_;
};
