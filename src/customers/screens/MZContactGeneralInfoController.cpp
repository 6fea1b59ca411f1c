/*
 * Shows one customer's base information in grouped rows and lets the user edit the remark.
 * viewDidLoad builds the row models once and fetches the record only if the opener gave none; the
 * rows read fansInfo each time they are drawn, so changing it and reloading the table is enough to
 * refresh the screen. A changed remark travels from the editor's save button through modifyBlock
 * to updateContactInfo, which saves it on the server before touching the local record. Callbacks
 * that outlive a call hold the screen and the editor weakly.
 */
#include "customers/screens/MZContactGeneralInfoController.h"

#include <cstdio>
#include <cstdlib>

#include "customers/MZContactService.h"
#include "customers/MZCustomerAddressing.h"
#include "customers/screens/MZContactCells.h"
#include "customers/screens/MZContactInfoController.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "service/CoreDataManager.h"
#include "service/MZErrorToast.h"
#include "service/MZServiceEnvironment.h"
#include "ui/MZColorManager.h"
#include "ui/MZViewControllerLoader.h"

namespace {

using Self = MZContactGeneralInfoController;
constexpr const char* kNone = "暂无";
constexpr const char* kUnbound = "未绑定";

std::string orNone(const std::string& text) { return text.empty() ? kNone : text; }

// Cuts spaces only, not tabs or line breaks. A text of nothing but spaces becomes empty.
std::string trimmedBlanks(std::string text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

std::shared_ptr<MZModifyContactInfoController> MZModifyContactInfoController::make(const std::string& title,
                                                                                   const std::string& content) {
  auto editor = std::make_shared<MZModifyContactInfoController>();
  editor->pBaseInitWithTitle(title, content, std::nullopt);
  // Kept as the baseline that the save and back buttons compare the typed text with.
  editor->originValue = content;
  return editor;
}

std::string MZContactGeneralInfoController::addressText(const MZFansInfoModel& info) {
  // Trimming turns a location made only of blanks into an empty text, which the address row then
  // shows as 暂无.
  return trimmedBlanks(MZContactInfoController::locationText(info.country, info.province, info.city));
}

std::string MZContactGeneralInfoController::averageText(const MZFansInfoModel& info) {
  // Guards the division below: a customer without purchases reads "0", not "0.00".
  if (info.trade_count == 0) return "0";
  // Text that does not start with a number counts as 0. A total of "100" over 3 purchases gives
  // "33.33".
  const float total = std::strtof(info.total_amount.c_str(), nullptr);
  // Room enough for the largest float, which has 39 digits before its point.
  char text[64];
  std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(total / static_cast<float>(info.trade_count)));
  return text;
}

void MZContactGeneralInfoController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(kTitle);
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  generalInfoTableView = std::make_shared<platform::TableView>(view()->bounds());
  MZContactCells::style(*generalInfoTableView);
  MZContactCells::registerInfoRows(*generalInfoTableView);
  viewModel = std::make_shared<PLSTableViewModel>();
  // The table and this screen share one view model, so the sections added later by initDataSource
  // reach the table without setting it again.
  generalInfoTableView->setDataSource(viewModel);
  generalInfoTableView->setDelegate(viewModel);
  view()->addSubview(generalInfoTableView);
  initDataSource();
  generalInfoTableView->reloadData();
  // The rows are already up at this point and draw from an empty record until the reply reloads
  // them.
  if (!fansInfo) loadDataFromRemote();
}

void MZContactGeneralInfoController::loadDataFromRemote() {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZContactService::getFansBaseInfo(fans_id, buyer_id, fans_type,
                                    {[weak](platform::Result<std::optional<MZFansInfoModel>> reply) {
                                       // Comes before the check on the screen, so the loading view
                                       // goes away even if the screen is already gone.
                                       MZViewControllerLoader::dismiss();
                                       auto self = weak.lock();
                                       if (!self) return;
                                       // Two failures end here: an error, and a reply that
                                       // succeeded but held no record. The order matters, as the
                                       // inner value may be read only when there is no error.
                                       if (!reply || !*reply) {
                                         return MZErrorToast::show(reply, std::string("服务器请求错误"));
                                       }
                                       self->fansInfo = std::move(**reply);
                                       self->generalInfoTableView->reloadData();
                                     },
                                     "customer base information"});
}

void MZContactGeneralInfoController::initDataSource() {
  // The row blocks below are stored in the view model that this screen owns; a strong pointer in
  // them would form a cycle and keep the screen alive.
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // Rows read the record when they are drawn, so a loaded record or a saved remark shows on reload.
  auto info = [weak]() -> MZFansInfoModel {
    auto self = weak.lock();
    return self && self->fansInfo ? *self->fansInfo : MZFansInfoModel{};
  };
  // Lets a row tell a record not yet loaded from a loaded one whose fields are zero or empty.
  auto loaded = [weak] {
    auto self = weak.lock();
    return self && self->fansInfo.has_value();
  };
  // Takes functions instead of texts because they run at every drawing; a plain text would freeze
  // the value at the time the model was built. `fixed` wraps the texts that do not change.
  auto row = [](std::function<std::string()> title, std::function<std::string()> value) {
    auto model = PLSTableViewCellModel::make(44);
    model->renderBlock = [title, value](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell("CommonInfoCell", indexPath);
      // Tags and types follow infoRow: a title label under 1 and a value label under 2.
      MZContactCells::tagged<platform::Label>(*cell, 1)->setText(title());
      MZContactCells::tagged<platform::Label>(*cell, 2)->setText(value());
      cell->setSelectionStyle(platform::CellSelectionStyle::None);
      return cell;
    };
    return model;
  };
  auto fixed = [](std::string text) { return [text] { return text; }; };
  const double width = view()->bounds().width();
  auto group = [width](const std::string& title) {
    // The 30 matches the height of the view groupHeader makes.
    auto section = PLSTableViewSectionModel::make(30, 0);
    section->headerViewRenderBlock = [title, width](long, platform::TableView&) { return MZContactCells::groupHeader(title, width); };
    return section;
  };

  // Starts from nothing, so a second call rebuilds the sections instead of doubling them.
  viewModel->sectionModelArray.clear();
  auto identity = PLSTableViewSectionModel::make(0, 0);
  auto avatar = PLSTableViewCellModel::make(60);
  avatar->renderBlock = [info](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("AvatarInfoCell", indexPath);
    MZContactCells::tagged<platform::Label>(*cell, 1)->setText("头像");
    auto picture = MZContactCells::tagged<platform::ImageView>(*cell, 2);
    const auto url = info().avatar;
    if (!url.empty()) {
      picture->setImageWithURL(url, MZColorManager::imageForDefaultAvatar());
    } else {
      // Set explicitly, since a reused cell may still hold another picture.
      picture->setImage(MZColorManager::imageForDefaultAvatar());
    }
    picture->layer().setCornerRadius(4);
    picture->layer().setBorderWidth(0.5);
    picture->layer().setBorderColor(platform::Color::white(151.0 / 255));
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    return cell;
  };
  identity->cellModelArray.push_back(avatar);
  identity->cellModelArray.push_back(row(fixed("昵称"), [info] { return orNone(info().name); }));
  auto remark = PLSTableViewCellModel::make(44);
  remark->renderBlock = [info](platform::IndexPath indexPath, platform::TableView& table) {
    auto cell = table.dequeueReusableCell("ToModifyCell", indexPath);
    MZContactCells::tagged<platform::Label>(*cell, 1)->setText("备注");
    const auto text = info().remark;
    MZContactCells::tagged<platform::Label>(*cell, 2)->setText(text.empty() ? "未设置" : text);
    cell->setAccessoryType(platform::CellAccessory::DisclosureIndicator);
    cell->setSelectionStyle(platform::CellSelectionStyle::Gray);
    return cell;
  };
  // Deselecting first keeps the row from staying grey when the user comes back from the editor.
  remark->selectionBlock = [weak](platform::IndexPath indexPath, platform::TableView& table) {
    table.deselectRow(indexPath, true);
    if (auto self = weak.lock()) self->openRemarkEditor();
  };
  identity->cellModelArray.push_back(remark);
  viewModel->sectionModelArray.push_back(identity);

  auto person = group("身份信息");
  person->cellModelArray.push_back(row(fixed("性别"), [info] {
    const auto gender = info().gender;
    // 1 and 2 are the only values with a word of their own; every other one, 0 included, reads as
    // 保密.
    return std::string(gender == 1 ? "男" : gender == 2 ? "女" : "保密");
  }));
  person->cellModelArray.push_back(row(fixed("地址"), [info] { return orNone(addressText(info())); }));
  person->cellModelArray.push_back(row(fixed("联系电话"), [info] { return orNone(info().telephone); }));
  viewModel->sectionModelArray.push_back(person);

  auto bound = group("绑定信息");
  // A nonzero buyer_id marks a customer known by phone, so this row and the phone row below mirror
  // each other: with buyer_id 42 this one says 未绑定 and the other shows the telephone, with 0 this
  // one shows the name. Until a record is loaded it stays blank, as the empty record says nothing
  // about a binding.
  bound->cellModelArray.push_back(row(fixed("微信"), [info, loaded] {
    if (!loaded()) return std::string();
    const auto record = info();
    return record.buyer_id != 0 ? std::string(kUnbound) : record.name;
  }));
  bound->cellModelArray.push_back(row(fixed("微博"), fixed(kUnbound)));
  bound->cellModelArray.push_back(row(fixed("电话"), [info] {
    const auto record = info();
    return record.buyer_id != 0 ? record.telephone : std::string(kUnbound);
  }));
  viewModel->sectionModelArray.push_back(bound);

  auto talk = group("互动信息");
  talk->cellModelArray.push_back(row(fixed("关注时间"), [info] { return orNone(info().follow_date); }));
  talk->cellModelArray.push_back(row(fixed("最后对话"), [info] { return orNone(info().last_talk_date); }));
  viewModel->sectionModelArray.push_back(talk);

  auto buying = group("购买信息");
  buying->cellModelArray.push_back(row(fixed("购买次数"), [info] { return std::to_string(info().trade_count); }));
  buying->cellModelArray.push_back(row(fixed("购买均价"), [info] { return averageText(info()); }));
  viewModel->sectionModelArray.push_back(buying);
}

void MZContactGeneralInfoController::openRemarkEditor() {
  auto navigation = navigationController();
  // The editor is pushed, not presented, so without a navigation controller there is nowhere to
  // show it.
  if (!navigation) return;
  const std::string current = fansInfo ? fansInfo->remark : "";
  auto editor = MZModifyContactInfoController::make("备注", current);
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  // Runs only for a changed text; the save handler below filters out the rest.
  editor->modifyBlock = [weak](const std::string& text) {
    if (auto self = weak.lock()) self->updateContactInfo(text);
  };
  // The editor keeps both button handlers, so they must not hold it strongly or it would never be
  // freed.
  std::weak_ptr<MZModifyContactInfoController> weakEditor = editor;
  editor->setSaveBtnBlock([weakEditor](const std::string& text) {
    auto form = weakEditor.lock();
    if (!form) return;
    // Nothing changed, so the editor closes without a request.
    if (text == form->originValue) {
      if (auto nav = form->navigationController()) nav->popViewController(true);
      return;
    }
    // The editor is not closed here. updateContactInfo pops it once the server has accepted the
    // remark, so after a failure the typed text is still there to try again.
    if (form->modifyBlock) form->modifyBlock(text);
  });
  editor->setBackBtnBlock([weakEditor](const std::string& text) {
    auto form = weakEditor.lock();
    if (!form) return;
    // Shared by the unchanged case and the alert's confirm action; it looks the editor up again
    // because the alert may be answered much later.
    auto close = [weakEditor] {
      auto f = weakEditor.lock();
      if (auto nav = f ? f->navigationController() : nullptr) nav->popViewController(true);
    };
    if (text == form->originValue) return close();
    auto alert = std::make_shared<platform::AlertController>(std::string("提示"), std::string("您的修改还未保存，返回后将会丢失"),
                                                             platform::AlertController::Style::Alert);
    // Has no handler: the alert goes away and the editor stays with its text.
    alert->addAction(std::make_shared<platform::AlertAction>("取消", platform::AlertAction::Style::Cancel));
    alert->addAction(std::make_shared<platform::AlertAction>("确定返回", platform::AlertAction::Style::Default,
                                                             [close](platform::AlertAction&) { close(); }));
    form->presentViewController(alert, true);
  });
  navigation->pushViewController(editor, true);
}

void MZContactGeneralInfoController::updateContactInfo(const std::string& remark) {
  auto navigation = navigationController();
  // While a remark is being saved the editor lies on top of this screen, so the loading view has
  // to cover the top controller's view to be seen. An empty stack or no navigation falls back to
  // this screen's own view.
  auto top = navigation && !navigation->viewControllers().empty() ? navigation->viewControllers().back() : nullptr;
  MZViewControllerLoader::showBaseLoadingWithSuperView(top ? top->view() : view());
  std::weak_ptr<Self> weak = std::static_pointer_cast<Self>(shared_from_this());
  MZContactService::setFanRemark(
      fans_id, buyer_id, remark, fans_type,
      {[weak, remark](platform::Result<bool> reply) {
         MZViewControllerLoader::dismiss();
         // An error and a reply of false get different messages, but both leave before any local
         // change, so the record never shows a remark the server did not take.
         if (!reply) return MZErrorToast::show(reply.error(), std::string("服务器请求错误"));
         if (!*reply) return MZServiceEnvironment::showToast("更新失败");
         auto self = weak.lock();
         if (!self) return;
         // Updates the loaded record in place, which spares a second fetch; the reload below
         // redraws the remark row from it.
         if (self->fansInfo) self->fansInfo->remark = remark;
         // Prefers the fan's id and falls back to the buyer's when that is 0. The notification and
         // the stored messages must use the same id to mean the same customer.
         const auto id = self->fans_id != 0 ? MZCustomerAddressing::magnitude(self->fans_id) : MZCustomerAddressing::magnitude(self->buyer_id);
         platform::NotificationCenter::defaultCenter().post(kFansRemarkUpdatedNotification, nullptr, {{"fansid", id}, {"remark", remark}});
         CoreDataManager::sharedInstance()->updateEntity("UserMessage", {{"comment", remark}}, {{"fans_id", id}},
                                                         [](platform::Result<void> updated) {
                                                           // Only logged: the server already has the remark, so
                                                           // a failed update of the stored messages does not
                                                           // undo the save or stop the screen from closing the
                                                           // editor.
                                                           if (!updated) platform::logInfo("update message failed: " + updated.error().describe());
                                                         });
         self->generalInfoTableView->reloadData();
         // Pops to this screen by name instead of one step back, so whatever lies above it is
         // removed.
         if (auto nav = self->navigationController()) nav->popToViewController(self, true);
       },
       "customer remark"});
}
