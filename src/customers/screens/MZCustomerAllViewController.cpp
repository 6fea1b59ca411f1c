/*
 * Lists the customers of one source in a table and loads them page by page. The binding asks fetch
 * for a page, listOf() picks the source's list from the reply, trimmed() drops the blank
 * customers, and showCustomers() stores the rest and rebuilds the rows. fansType selects the
 * title, the query text and the reply list alike, so it has to be set before the view loads. A tap
 * on a row opens that customer's profile.
 */
#include "customers/screens/MZCustomerAllViewController.h"

#include "chat/MZTeamFansService.h"
#include "chat/screens/MZCustomerMessageCell.h"
#include "customers/screens/MZCustomerProfileOpener.h"
#include "platform/ui/BarButtonItem.h"

std::string MZCustomerAllViewController::titleFor(std::int64_t fansType) {
  switch (fansType) {
    case 10:
      return "所有微信粉丝";
    case 11:
      return "所有手机粉丝";
    case 12:
      return "所有分销商";
    default:
      return "所有客户";
  }
}

// An unknown source gives no text, and listOf() answers the same case by joining the three lists,
// so the two switches must keep the same cases.
std::optional<std::string> MZCustomerAllViewController::fansTypeText(std::int64_t fansType) {
  switch (fansType) {
    case 10:
      return "weixin";
    case 11:
      return "pelora";
    case 12:
      return "fenxiao";
    default:
      return std::nullopt;
  }
}

std::vector<MZUserModel> MZCustomerAllViewController::listOf(const MZUserListModel& data, std::int64_t fansType) {
  switch (fansType) {
    case 10:
      return data.weixin_fans;
    case 11:
      return data.pelora_fans;
    case 12:
      return data.fenxiao_fans;
    default: {
      // Asked without a source: every source's customers, in the order of the fixed entries.
      auto all = data.weixin_fans;
      // With 2 WeChat, 1 phone and 3 distribution customers the result has 6 entries, the WeChat
      // ones first.
      all.insert(all.end(), data.pelora_fans.begin(), data.pelora_fans.end());
      all.insert(all.end(), data.fenxiao_fans.begin(), data.fenxiao_fans.end());
      return all;
    }
  }
}

std::vector<MZUserModel> MZCustomerAllViewController::trimmed(const std::vector<MZUserModel>& users) {
  std::vector<MZUserModel> kept;
  for (const auto& user : users) {
    // A customer with an empty avatar and the nickname "Li" stays; one with no avatar and an empty
    // nickname goes.
    if ((user.avatar && !user.avatar->empty()) || !user.nickname.empty()) kept.push_back(user);
  }
  return kept;
}

void MZCustomerAllViewController::viewDidLoad() {
  platform::ViewController::viewDidLoad();
  setTitle(titleFor(fansType));
  navigationItem().setBackBarButtonItem(std::make_shared<platform::BarButtonItem>("", platform::BarButtonItem::Style::Plain, nullptr));
  tableView = std::make_shared<platform::TableView>(view()->bounds());
  tableView->registerCell(kCell, [](const std::string& id) { return std::make_shared<MZCustomerMessageCell>(id); });
  viewModel = std::make_shared<PLSTableViewModel>();
  tableView->setDataSource(viewModel);
  tableView->setDelegate(viewModel);
  tableView->setTableFooterView(std::make_shared<platform::View>());
  view()->addSubview(tableView);
  dataArray.clear();
  // Gives the table its one empty section before the first reply arrives; list is still null here.
  buildTable();

  // The controller owns the list, and the list's source keeps this block, so the block holds the
  // controller weakly.
  std::weak_ptr<MZCustomerAllViewController> weak = std::static_pointer_cast<MZCustomerAllViewController>(shared_from_this());
  List::Source source;
  source.pageSize = kPageSize;
  // The offset follows the page asked, whatever a page brought or the rows left out.
  source.hasMoreAfter = [](std::size_t, std::size_t count) { return count > 0; };
  source.fetch = [weak](const MZListRequest& request, platform::Completion<List::Reply> done) {
    auto self = weak.lock();
    // The screen is gone: the request is given up without sending a query.
    if (!self) return done.abandon();
    // Pages count from 1: page 1 asks from offset 0, page 3 from (3 - 1) * 20 = 40.
    self->offset = static_cast<std::int32_t>((request.page - 1) * kPageSize);
    // Copied, so the reply is read with the source it was asked for and the reply block needs no
    // controller.
    const auto fansType = self->fansType;
    MZTeamFansService::getFansWithQueryString(std::nullopt, static_cast<std::uint32_t>(self->offset), kPageSize, fansTypeText(fansType),
                                              {[done, fansType](platform::Result<MZUserListResponseModel> reply) {
                                                 if (!reply) return done(List::Reply(reply.error()));
                                                 done(List::Reply(listOf(reply->data, fansType)));
                                               },
                                               "customers by source"});
  };
  source.rows = [](const std::vector<MZUserModel>& users) { return trimmed(users); };
  // A failure ends the paging: the list stays as it is.
  list = List::bind(std::static_pointer_cast<MZCustomerAllViewController>(shared_from_this()), tableView, std::move(source),
                    &MZCustomerAllViewController::showCustomers,
                    MZListLook()
                        .empty("客户哦～", "没有任何")
                        .error("获取数据失败")
                        .noMore("")
                        .waitOnMore()
                        .endMoreOnFailure());
  list->load();
}

void MZCustomerAllViewController::loadMore() { list->loadMore(); }

void MZCustomerAllViewController::showCustomers(const std::vector<MZUserModel>& customers) {
  dataArray = customers;
  // The offset counts whole pages, not the rows kept: at page 2 it is 2 * 20 = 40 even if
  // trimmed() left only 35 customers. The null check covers a call made before bind() has returned
  // and list is set.
  if (list && !list->items().empty()) offset = static_cast<std::int32_t>(list->loader()->page() * kPageSize);
  buildTable();
}

// Replaces the whole section from dataArray, then reloads. The new rows must be in the view model
// before reloadData(), since the table reads them from there.
void MZCustomerAllViewController::buildTable() {
  viewModel->sectionModelArray.clear();
  auto section = PLSTableViewSectionModel::make(0, 0);
  std::weak_ptr<MZCustomerAllViewController> weak = std::static_pointer_cast<MZCustomerAllViewController>(shared_from_this());
  for (const auto& user : dataArray) {
    auto row = PLSTableViewCellModel::make(65);
    // Captures the customer by value, so the row does not depend on dataArray, which the next page
    // replaces.
    row->renderBlock = [user](platform::IndexPath indexPath, platform::TableView& table) {
      auto cell = table.dequeueReusableCell(kCell, indexPath);
      if (auto customer = std::dynamic_pointer_cast<MZCustomerMessageCell>(cell)) customer->buildCellWithCustomerModel(user);
      cell->setSelectionStyle(platform::CellSelectionStyle::Default);
      return cell;
    };
    // Weak because the controller owns the view model, which holds the rows and their blocks.
    row->selectionBlock = [weak, user](platform::IndexPath indexPath, platform::TableView& table) {
      table.deselectRow(indexPath, false);
      if (auto self = weak.lock()) MZCustomerProfileOpener::open(user, self->navigationController());
    };
    section->cellModelArray.push_back(row);
  }
  viewModel->sectionModelArray.push_back(section);
  tableView->reloadData();
}
