/*
 * Runs the settings screens of three marketing tools, which share one controller and differ in
 * their service call, their model type and what look() returns. A visit first shows the record
 * stored for the current shop, then asks the service and replaces record, list and cache with the
 * answer. marketModel is that record; wordArray copies one of its two word lists, picked by
 * firstSegSelected, and both hold the same word objects. Switch changes and swipe deletions reach
 * the record only once the service has agreed, while the editor reports through finishBlock. Code
 * that changes the words must keep wordArray in step, reload the table and call saveCache.
 */
#include "marketing/screens/MZMarketToolControllers.h"

#include <algorithm>

#include "account/MZKeyChainController.h"
#include "marketing/screens/MZMarketDetailController.h"
#include "marketing/screens/MZMarketScreens.h"
#include "marketing/screens/MZMarketSettingsController.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/MarkupLabel.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "service/MZErrorToast.h"
#include "ui/MZViewControllerLoader.h"
#include "ui/PLAlertView.h"
#include "web/MZURLHelper.h"
#include "web/MZWebViewController.h"

namespace {

// The tags mark the label and the switch inside a cell, so they can be found again among its
// subviews.
constexpr long kLabelTag = 1;
constexpr long kSwitchTag = 2;
constexpr const char* kLoadFailed = "获取数据失败";

// Made on first use and never deleted, so a write still waiting at exit does not meet a destroyed
// queue.
platform::DispatchQueue& cacheQueue() {
  static auto* queue = new platform::DispatchQueue("marketing.tool-cache");
  return *queue;
}

platform::Color grey(double level) { return platform::Color::rgb255(level, level, level); }

void networkIndicator(bool on) { platform::Application::shared().setNetworkActivityIndicatorVisible(on); }

}  // namespace

// The gift prefix with shop 42 gives "mzv.trading.gift.setting.get/42". Both parts are needed: the
// prefix keeps the tools apart, the id keeps the shops apart.
std::string MZMarketToolController::cacheKey(const char* prefix, std::int64_t teamId) {
  return std::string(prefix) + "/" + std::to_string(teamId);
}

// The shop is asked for at each call, so the key follows a shop switch. Callers take an empty key
// as a sign to skip the cache.
std::string MZMarketToolController::cacheKey() const {
  const auto shop = MZKeyChainController::sharedInstance()->shopId();
  return shop ? cacheKey(look().cachePrefix, *shop) : std::string();
}

void MZMarketToolController::drainCacheWrites() { cacheQueue().drain(); }

void MZMarketToolController::viewDidLoad() {
  MZMarketBaseController::viewDidLoad();
  navigationItem().setBackBarButtonItem(
      std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  setTitle(look().title);
  // The screen owns its navigation item, which owns the button and its closure. A strong pointer
  // here would close that ring and keep the screen alive for good; the other callbacks below hold
  // a weak one too.
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  navigationItem().setRightBarButtonItem(std::make_shared<platform::BarButtonItem>(
      "页面设置", platform::BarButtonItem::Style::Plain, [weak](platform::BarButtonItem&) {
        if (auto screen = weak.lock()) screen->pushSettingsController();
      }));
  wordArray.clear();
  fetchMarket();
}

// Rebuilds the shown list from the record for the chosen segment. The copy shares the word
// objects, so an edited text shows in both lists, but adding or erasing a word has to be done in
// each or followed by this call. Without a record the list ends up empty.
void MZMarketToolController::refillWords() {
  wordArray.clear();
  if (marketModel) wordArray = marketModel->words(firstSegSelected);
}

// Shows the stored record at once, if there is one, and then reads a fresh one. The old record is
// dropped first, so a shop without a stored entry starts empty instead of showing what was loaded
// before.
void MZMarketToolController::fetchMarket() {
  marketModel = nullptr;
  if (const auto key = cacheKey(); !key.empty()) {
    const auto stored = platform::UserDefaults::standard().object(key);
    // An entry that does not decode is as good as none.
    if (!stored.is_null()) marketModel = decode(stored);
  }
  refillWords();
  tableView->reloadData();
  networkIndicator(true);
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  read({[weak](platform::Result<std::shared_ptr<MZMarketToolModel>> record) {
          auto screen = weak.lock();
          // The answer may come after the screen has gone; then nothing is left to update.
          if (!screen) return;
          networkIndicator(false);
          // On failure the stored record stays on screen and in the cache; only the toast tells of
          // it.
          if (!record) return MZErrorToast::show(record.error(), kLoadFailed);
          screen->marketModel = *record;
          screen->refillWords();
          screen->tableView->reloadData();
          screen->saveCache();
        },
        "market tool"});
}

// Stores the whole record under the current shop's key. With no record the archive is a null JSON
// value, which makes the queued task remove the entry instead of writing one.
void MZMarketToolController::saveCache() {
  const auto key = cacheKey();
  if (key.empty()) return;
  // The archive is made here, on the main loop; the queue only stores it.
  nlohmann::json archive = marketModel ? marketModel->archive() : nlohmann::json();
  // Key and archive are moved or copied into the task, so it needs neither the screen nor the shop
  // that is current when it runs. As the queue is serial, the last save asked for is the one that
  // stays.
  cacheQueue().async([key, archive = std::move(archive)] {
    auto& defaults = platform::UserDefaults::standard();
    if (archive.is_null())
      defaults.remove(key);
    else
      defaults.set(key, archive);
    // A failed synchronize is only logged; the screen is not told.
    if (auto synced = defaults.synchronize(); !synced) platform::logError("market tool cache: " + synced.error().message);
  });
}

// Sends the switch's new state and changes the record only when the service confirms it. The
// switch has already moved under the user's finger, so success needs no redraw, while each other
// outcome rebuilds the row from the record.
void MZMarketToolController::setSettings(bool on) {
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  networkIndicator(true);
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  MZMarketService::updateTradeSettingStatus(
      on, look().kind,
      {[weak, on](platform::Result<bool> done) {
         auto screen = weak.lock();
         if (!screen) return;
         // The loading cover comes off before the outcome is looked at, so a failure does not
         // leave it over the screen.
         MZViewControllerLoader::dismissInView(screen->view());
         networkIndicator(false);
         // Three things must hold: the call went through, the service answered true, and there is
         // a record to change. Turning the switch on and getting false back skips this branch,
         // shows no toast and puts the switch back to off.
         if (done && *done && screen->marketModel) {
           screen->marketModel->is_enable = on;
           screen->saveCache();
           return;
         }
         if (!done) MZErrorToast::show(done.error(), kLoadFailed);
         // The switch shows the record's state again.
         screen->tableView->reloadRows({platform::IndexPath{0, 0}});
       },
       "market tool switch"});
}

// Deletes one word at the service first and takes it out of both lists only after a true answer.
// An error shows a toast; a plain false leaves the word where it is without a message.
void MZMarketToolController::deleteWord(const std::shared_ptr<MZMarketWordModel>& word) {
  if (!word) return;
  MZViewControllerLoader::showBaseLoadingWithSuperView(view());
  networkIndicator(true);
  // The segment is noted now because the user may change it while the request runs. The word must
  // leave the list it came from, not the one shown when the answer arrives.
  const bool first = firstSegSelected;
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  MZMarketService::deleteTradeModel(
      word->id, first, look().kind,
      {[weak, word, first](platform::Result<bool> done) {
         auto screen = weak.lock();
         if (!screen) return;
         MZViewControllerLoader::dismissInView(screen->view());
         networkIndicator(false);
         if (!done) return MZErrorToast::show(done.error(), kLoadFailed);
         if (!*done) return;
         if (screen->marketModel) std::erase(screen->marketModel->words(first), word);
         // Words are compared by pointer. If the other segment is shown by now, this finds nothing
         // and leaves that list alone.
         std::erase(screen->wordArray, word);
         screen->tableView->reloadData();
         screen->saveCache();
       },
       "market tool delete"});
}

// Index 0 is the first list, and any other index the second. Nothing is fetched, since the record
// holds both lists.
void MZMarketToolController::changeSegment(long index) {
  firstSegSelected = index == 0;
  refillWords();
  tableView->reloadData();
}

// Opens the editor for a word, or for a new one when word is null. The editor's fields are filled
// before it is presented, and nothing opens if the registry gives no editor.
void MZMarketToolController::openEditor(const std::shared_ptr<MZMarketWordModel>& word) {
  auto made = platform::ScreenRegistry::shared().instantiate(MZMarketScreens::kMarket, MZMarketDetailController::kIdentifier);
  auto editor = made ? std::dynamic_pointer_cast<MZMarketDetailController>(*made) : nullptr;
  if (!editor) return;
  editor->marketType = look().kind;
  editor->wordModel = word;
  editor->isFirstSelected = firstSegSelected;
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  // Kept by value for the closure, so an added or deleted word goes to the list the editor was
  // opened from even if the segment has changed since.
  const bool first = firstSegSelected;
  editor->finishBlock = [weak, word, first](int result, const std::shared_ptr<MZMarketWordModel>& returned) {
    auto screen = weak.lock();
    if (!screen || !returned) return;
    // The fields are copied into the existing object instead of swapping the pointer. The record's
    // list refers to that same object, so it needs no change of its own.
    if (result == MZMarketDetailController::kChanged && word) {
      word->text = returned->text;
      word->nickname = returned->nickname;
      word->id = returned->id;
    } else if (result == MZMarketDetailController::kAdded && screen->marketModel) {
      screen->marketModel->words(first).push_back(returned);
    } else if (result == MZMarketDetailController::kDeleted && screen->marketModel) {
      std::erase(screen->marketModel->words(first), word);
    }
    // The list shown follows the record, whichever segment the editor was opened from.
    screen->refillWords();
    screen->saveCache();
    screen->tableView->reloadData();
  };
  presentViewController(platform::NavigationController::make(editor), true);
}

// Both the settings screen and a navigation controller are needed; if either is missing the tap
// does nothing.
void MZMarketToolController::pushSettingsController() {
  auto made = platform::ScreenRegistry::shared().instantiate(MZMarketScreens::kMarket, kSettingsIdentifier);
  auto settings = made ? std::dynamic_pointer_cast<MZMarketSettingsController>(*made) : nullptr;
  auto navigation = navigationController();
  if (!settings || !navigation) return;
  settings->marketType = look().kind;
  navigation->pushViewController(settings, true);
}

void MZMarketToolController::openHelp() {
  const auto kind = look().kind;
  // Gift is the fallback, so a new kind would open the gift page until it gets its own branch.
  const std::string url = kind == kMarketWish      ? MZURLHelper::marketingWishListInfoURL()
                          : kind == kMarketPeerpay ? MZURLHelper::marketingPayInfoURL()
                                                   : MZURLHelper::marketingGiftInfoURL();
  auto page = MZWebViewController::webViewWithUrl(url);
  if (auto navigation = navigationController(); navigation && page) navigation->pushViewController(page, true);
}

// Section 0 holds the switch, section 1 the words and section 2 the single row for adding. The
// other table methods rely on the same numbering.
long MZMarketToolController::numberOfRows(platform::TableView&, long section) {
  return section == 1 ? static_cast<long>(wordArray.size()) : 1;
}

std::shared_ptr<platform::TableViewCell> MZMarketToolController::cellForRow(platform::TableView& table,
                                                                            platform::IndexPath indexPath) {
  const double width = table.bounds().width();
  if (indexPath.section == 0) {
    // Built anew at each call and not dequeued, so labels, switches and their actions do not pile
    // up in a reused cell.
    auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "settingCell");
    cell->setSelectionStyle(platform::CellSelectionStyle::None);
    auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, width - 100, 44));
    label->setTag(kLabelTag);
    label->setText(look().title);
    label->setTextColor(grey(80));
    cell->contentView()->addSubview(label);
    // With a table 320 wide the switch spans 254 to 305, leaving 15 at the right, and the label
    // ends at 235. The top of 6.5 centres its 31 height in the 44 row.
    auto toggle = std::make_shared<platform::Switch>(platform::Rect(width - 66, 6.5, 51, 31));
    toggle->setTag(kSwitchTag);
    // Without a record the switch shows off.
    toggle->setOn(marketModel && marketModel->is_enable);
    std::weak_ptr<MZMarketToolController> weak =
        std::static_pointer_cast<MZMarketToolController>(shared_from_this());
    toggle->addAction(platform::kValueChanged, [weak](platform::Control& control) {
      if (auto screen = weak.lock()) screen->setSettings(static_cast<platform::Switch&>(control).isOn());
    });
    cell->contentView()->addSubview(toggle);
    return cell;
  }
  if (indexPath.section == 1) {
    auto reused = table.dequeueReusableCell("manage_cell");
    auto cell = reused ? reused : std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "manage_cell");
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end of the list gets an empty text instead of reading outside wordArray.
    cell->textLabel()->setText(row < wordArray.size() ? wordArray[row]->text : std::string());
    cell->textLabel()->setTextColor(grey(80));
    return cell;
  }
  auto cell = std::make_shared<platform::TableViewCell>(platform::CellStyle::Default, "addCell");
  auto label = std::make_shared<platform::Label>(platform::Rect(15, 0, width - 30, 44));
  label->setTag(kLabelTag);
  // addTexts runs parallel to segments: entry 0 belongs to the first list, entry 1 to the second.
  label->setText(look().addTexts[firstSegSelected ? 0 : 1]);
  label->setTextColor(grey(80));
  cell->contentView()->addSubview(label);
  return cell;
}

std::optional<double> MZMarketToolController::heightForRow(platform::TableView&, platform::IndexPath indexPath) {
  // Word rows are 66 high. The switch and add rows are 44, the height their labels are built with.
  return indexPath.section == 1 ? 66 : 44;
}

std::optional<double> MZMarketToolController::heightForHeader(platform::TableView&, long section) {
  return section == 1 ? std::optional<double>(60) : std::optional<double>(0);
}

std::shared_ptr<platform::View> MZMarketToolController::viewForHeader(platform::TableView& table, long section) {
  if (section != 1) return nullptr;
  const double width = table.bounds().width();
  auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, 60));
  header->setBackgroundColor(platform::Color::whiteColor());
  auto segment = std::make_shared<platform::SegmentedControl>(
      std::vector<std::string>{look().segments[0], look().segments[1]});
  // Centres a control 200 wide: in a width of 320 it runs from 60 to 260. Its 29 height leaves 16
  // above and 15 below in the 60 header.
  segment->setFrame(platform::Rect((width - 200) / 2, 16, 200, 29));
  segment->setBackgroundColor(platform::Color::whiteColor());
  segment->setTintColor(platform::Color::rgb255(255, 80, 80));
  // The control is new at each call, so the choice has to be restored from firstSegSelected or a
  // reload would lose it.
  segment->setSelectedSegmentIndex(firstSegSelected ? 0 : 1);
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  segment->addAction(platform::kValueChanged, [weak](platform::Control& control) {
    if (auto screen = weak.lock())
      screen->changeSegment(static_cast<platform::SegmentedControl&>(control).selectedSegmentIndex());
  });
  header->addSubview(segment);
  auto line = std::make_shared<platform::Layer>();
  line->setFrame(platform::Rect(0, 0, width, 0.5));
  line->setBorderWidth(0.6);
  line->setBorderColor(platform::Color::rgb255(232, 233, 235));
  header->layer().addSublayer(line);
  return header;
}

std::optional<double> MZMarketToolController::heightForFooter(platform::TableView&, long section) {
  return section == 0 ? std::optional<double>(60) : std::optional<double>(0);
}

std::shared_ptr<platform::View> MZMarketToolController::viewForFooter(platform::TableView& table, long section) {
  if (section != 0) return nullptr;
  const double width = table.bounds().width();
  auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, 60));
  auto label = std::make_shared<platform::MarkupLabel>(platform::Rect(15, 7, width - 30, 40));
  label->setNumberOfLines(0);
  label->setBackgroundColor(platform::Color::clear());
  label->setTextColor(grey(153));
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  // The body style carries the font. The help style carries the tap that opens the help page and
  // refers to the link style, which holds the blue colour. The names must match the ones used in
  // look().help.
  label->setStyles({{"body", {platform::Font{"HelveticaNeue", 12, false}, std::nullopt, std::nullopt, {}}},
                    {"help", {std::nullopt, std::nullopt, std::string("link"),
                              [weak](const std::string&) {
                                if (auto screen = weak.lock()) screen->openHelp();
                              }}},
                    {"link", {std::nullopt, platform::Color::rgb255(45, 145, 238), std::nullopt, {}}}});
  label->setMarkup(look().help);
  footer->addSubview(label);
  return footer;
}

// Opens the editor on a word, or an empty one from the add row while the list has room. The switch
// row only loses its highlight.
void MZMarketToolController::didSelectRow(platform::TableView& table, platform::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section == 1) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < wordArray.size()) openEditor(wordArray[row]);
    return;
  }
  if (indexPath.section != 2) return;
  // Each segment has its own limit. With a limit of 5, four words open the editor and five bring
  // the alert. Without a record the limit is 0, so nothing can be added yet.
  const std::int32_t limit = marketModel ? marketModel->limit(firstSegSelected) : 0;
  // The size is made signed before comparing; an unsigned comparison would turn a negative limit
  // into a huge one.
  if (static_cast<std::int64_t>(wordArray.size()) < limit) {
    openEditor(nullptr);
    return;
  }
  PLAlertView::showAlertViewWithTitle("", "超过了限制", "知道了", {}, nullptr);
}

std::optional<platform::CellEditingStyle> MZMarketToolController::editingStyleForRow(platform::TableView&,
                                                                                     platform::IndexPath indexPath) {
  // Has to agree with canEditRow, which also allows only section 1.
  return indexPath.section == 1 ? platform::CellEditingStyle::Delete : platform::CellEditingStyle::None;
}

void MZMarketToolController::commitEditingStyle(platform::TableView&, platform::CellEditingStyle style,
                                                platform::IndexPath indexPath) {
  if (style != platform::CellEditingStyle::Delete || indexPath.section != 1) return;
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= wordArray.size()) return;
  // The word itself is kept, not its row, so the question still means the same word if the list is
  // reloaded while the alert is up.
  toDelModel = wordArray[row];
  std::weak_ptr<MZMarketToolController> weak = std::static_pointer_cast<MZMarketToolController>(shared_from_this());
  // "确定" is index 0, the cancel button "取消" index 1.
  PLAlertView::showAlertViewWithTitle("", "确认要删除吗?", "取消", {"确定"}, [weak](const PLPlatformAlert&, long index) {
    auto screen = weak.lock();
    if (!screen || index != 0) return;
    screen->deleteWord(screen->toDelModel);
  });
}

// The struct is a function static, so the reference stays valid and the texts are set up once.
// cachePrefix has to differ from the other tools' prefixes, or their records would overwrite each
// other for the same shop.
const MZMarketToolLook& MZMarketGiftController::look() const {
  static const MZMarketToolLook gift{
      kMarketGift,
      "我要送礼",
      {"送礼寄语", "收礼答谢"},
      {"添加送礼人寄语", "添加收礼人答谢"},
      "启用送礼功能后，送礼人（买家）可以挑选好商品并付款，将该礼单分享给小伙伴。<help>点击了解更多</help>",
      "mzv.trading.gift.setting.get"};
  return gift;
}

// Kind peer-pay also picks the help page in openHelp and is passed to the service with each switch
// or delete call.
const MZMarketToolLook& MZMarketPeerpayController::look() const {
  static const MZMarketToolLook peerpay{
      kMarketPeerpay,
      "找人代付",
      {"发起求助", "代付留言"},
      {"添加求助", "添加代付留言"},
      "启用找人代付后，代付人可以挑选好商品并付款，将该礼单分享给小伙伴。<help>点击了解更多</help>",
      "mzv.trading.peerpay.setting.get"};
  return peerpay;
}

// Entry 0 of segments and addTexts goes with firstSegSelected being true, so the two arrays must
// keep the same order.
const MZMarketToolLook& MZMarketWisherController::look() const {
  static const MZMarketToolLook wish{
      kMarketWish,
      "心愿单",
      {"发起人心愿", "付款留言"},
      {"添加发起人心愿", "添加付款留言"},
      "启用加心愿功能后，心愿发起人可挑选自己心仪的商品，分享给小伙伴求疼爱。<help>点击了解更多</help>",
      "mzv.trading.wish.setting.get"};
  return wish;
}
