/*
 * Fills one switch row from a JSON description and carries a flip of its switch to the phone's
 * store or to the server. setViewsByDic keeps the description, and switchChanged later takes the
 * id from it to choose the path. For a server item the switch is frozen and disabled before
 * MZSystemSettingService is called, and answered thaws it with the result. freeze, isWaiting and
 * answered share one LayerTiming record, kept in the attachments of the switch's layer.
 */
#include "shell/more/MZPreferenceSettingCell.h"

#include <any>
#include <chrono>

#include "chat/MZSocketManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "service/CoreDataManager.h"
#include "service/MZErrorToast.h"
#include "service/MZPreferenceDataManager.h"
#include "service/MZServiceEnvironment.h"
#include "shell/more/MZSystemSettingService.h"

namespace {

// Seconds on the main loop's clock, the time base of layer timing.
double mediaTime() {
  const auto since = platform::RunLoop::main().now().time_since_epoch();
  return std::chrono::duration<double>(since).count();
}

// Gives text and whole numbers as text, so an id of 5 and one of "5" both read as "5". A missing
// key, another JSON type or a value that is no object gives an empty string instead of throwing.
std::string textAt(const nlohmann::json& dic, const char* key) {
  if (!dic.is_object()) return {};
  auto found = dic.find(key);
  if (found == dic.end()) return {};
  if (found->is_string()) return found->get<std::string>();
  if (found->is_number_integer()) return found->dump();
  return {};
}

constexpr const char* kTimingKey = "animationTiming";

}  // namespace

// A layer that was never given a timing, or whose attachment holds another type, counts as running
// normally: speed 1 with no offsets.
MZPreferenceSettingCell::LayerTiming MZPreferenceSettingCell::timing(platform::Layer& layer) {
  auto found = layer.attachments().find(kTimingKey);
  if (found == layer.attachments().end()) return {};
  const auto* kept = std::any_cast<LayerTiming>(&found->second);
  return kept ? *kept : LayerTiming{};
}

void MZPreferenceSettingCell::setTiming(platform::Layer& layer, LayerTiming timing) {
  layer.attachments()[kTimingKey] = timing;
}

MZPreferenceSettingCell::MZPreferenceSettingCell(const std::string& reuseIdentifier)
    : platform::TableViewCell(platform::CellStyle::Default, reuseIdentifier) {
  setSelectionStyle(platform::CellSelectionStyle::None);
  titleLB->setFont(platform::Font::system(16));
  titleLB->setTextColor(platform::Color::rgb255(80, 80, 80));
  isOnLB->setFont(platform::Font::system(14));
  isOnLB->setTextColor(platform::Color::rgb255(153, 153, 153));
  isOnLB->setTextAlignment(platform::TextAlignment::Right);
  isOnLB->setText(std::string(kFixedText));
}

void MZPreferenceSettingCell::didMoveToSuperview() {
  platform::TableViewCell::didMoveToSuperview();
  // The cell can change superview more than once; a second pass would add a second action and
  // handle each flip twice.
  if (attached_) return;
  // Parts can only be attached once the cell is owned by a shared pointer.
  attached_ = true;
  auto content = contentView();
  content->addSubview(titleLB);
  content->addSubview(settingSCH);
  content->addSubview(isOnLB);
  // The cell owns the switch and the switch keeps this action, so a strong pointer here would keep
  // the cell alive for good.
  std::weak_ptr<MZPreferenceSettingCell> weak = std::static_pointer_cast<MZPreferenceSettingCell>(shared_from_this());
  settingSCH->addAction(platform::kValueChanged, [weak](platform::Control& sender) {
    if (auto self = weak.lock()) self->switchChanged(static_cast<platform::Switch&>(sender));
  });
}

void MZPreferenceSettingCell::layoutSubviews() {
  platform::TableViewCell::layoutSubviews();
  const auto bounds = contentView()->bounds();
  titleLB->setFrame(platform::Rect(15, (bounds.height() - 20) / 2, bounds.width() - 100, 20));
  const auto size = settingSCH->frame().size;
  settingSCH->setFrame(platform::Rect(bounds.width() - 15 - size.width, (bounds.height() - size.height) / 2, size.width,
                                      size.height));
  isOnLB->setFrame(platform::Rect(bounds.width() - 95, (bounds.height() - 20) / 2, 80, 20));
}

void MZPreferenceSettingCell::setViewsByDic(const nlohmann::json& dic) {
  preferenceDic = dic;
  item = textAt(dic, "title");
  titleLB->setText(item);
  settingSCH->setOn(MZPreferenceDataManager::sharedInstance().isOnFromUserInfoWithItem(textAt(dic, "id")));
  // "1" shows the label and hides the switch; "0" or no entry does the opposite. Both are set each
  // time because a reused cell still has its last row's state.
  const bool fixed = MZSystemSettingService::boolValue(textAt(dic, "isOnLB"));
  isOnLB->setHidden(!fixed);
  settingSCH->setHidden(fixed);
}

bool MZPreferenceSettingCell::isWaiting() const {
  return timing(settingSCH->layer()).speed == 0 && !settingSCH->isEnabled();
}

void MZPreferenceSettingCell::freeze() {
  auto& layer = settingSCH->layer();
  auto held = timing(layer);
  // Local time is read before the speed drops to 0, since the formula then yields timeOffset
  // alone. Frozen at 100 on a normal layer, it stays 100 whatever the main clock says.
  const double now = held.localTime(mediaTime());
  held.speed = 0;
  held.timeOffset = now;
  setTiming(layer, held);
}

void MZPreferenceSettingCell::switchChanged(platform::Switch& sender) {
  if (preferenceDic.is_null() || (preferenceDic.is_object() && preferenceDic.empty())) return;
  const std::string id = textAt(preferenceDic, "id");
  const bool on = sender.isOn();
  auto& store = MZPreferenceDataManager::sharedInstance();
  if (id == "5" || id == "1") {
    store.setUserInfoWithItem(id, on);
    return;
  }
  // Freezing, disabling and the indicator come before the request, because a refused argument runs
  // the completion before updatePreferenceWithPid returns.
  freeze();
  const double frozenAt = timing(settingSCH->layer()).timeOffset;
  settingSCH->setEnabled(false);
  platform::Application::shared().setNetworkActivityIndicatorVisible(true);
  std::int32_t pid = 0;
  try {
    pid = static_cast<std::int32_t>(std::stol(id));
  } catch (const std::exception&) {
    // An id that is no number becomes 0, which the service refuses with an argument error, so the
    // switch still thaws and turns back.
    pid = 0;
  }
  std::weak_ptr<MZPreferenceSettingCell> weak = std::static_pointer_cast<MZPreferenceSettingCell>(shared_from_this());
  MZSystemSettingService::updatePreferenceWithPid(
      pid, std::string(on ? "1" : "0"),
      {[weak, on, frozenAt, id](platform::Result<void> saved) {
         platform::Application::shared().setNetworkActivityIndicatorVisible(false);
         if (!saved) MZErrorToast::show(saved.error(), std::string("服务器请求错误"));
         if (auto self = weak.lock()) self->answered(static_cast<bool>(saved), on, frozenAt);
         if (!saved) return;
         // What the server accepted holds even when the row is gone by now.
         if (id == "4") {
           if (on) {
             MZSocketManager::sharedInstance()->initSocket();
           } else {
             if (auto socket = MZSocketManager::existingInstance()) socket->disconnectSocket();
             MZServiceEnvironment::showToast(kOffDuty);
           }
         } else if (id == "2" || id == "3") {
           // The chats are loaded again under the new setting.
           CoreDataManager::sharedInstance()->deleteAllObjects("MZChat");
         }
         MZPreferenceDataManager::sharedInstance().setUserInfoWithItem(id, on);
       },
       "preference switch"});
}

void MZPreferenceSettingCell::answered(bool saved, bool wantedOn, double frozenAt) {
  settingSCH->setEnabled(true);
  auto& layer = settingSCH->layer();
  LayerTiming resumed;
  if (!saved) {
    // The clock runs again before the animated turn back, which would otherwise stand still at
    // speed 0.
    setTiming(layer, resumed);
    settingSCH->setOn(!wantedOn, true);
    return;
  }
  // Resumed from where it was frozen.
  resumed.beginTime = resumed.localTime(mediaTime()) - frozenAt;
  // Frozen at 100 and answered at 103, beginTime becomes 103 - 100 = 3, so local time restarts at
  // (103 - 3) * 1 = 100 and the animation does not jump over the wait.
  setTiming(layer, resumed);
}
