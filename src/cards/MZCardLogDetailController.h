#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/MZMemberCardModel.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"
#include "customers/MZContactInfoService.h"

// What the take and refund details share: the customer (loaded when the screen opens, its remark
// following "fansRemarkUpdated"), the customer's profile, and the card's detail, loaded once.
class MZCardLogDetailController : public platform::ViewController,
                                  public platform::TableViewDataSource,
                                  public platform::TableViewDelegate {
 public:
  static constexpr const char* kStoryboard = "MemberCard";
  static constexpr const char* kRemarkNotification = kFansRemarkUpdatedNotification;

  // One row: its cell identifier, height, what it shows and what a tap does.
  struct Row {
    std::string identifier;
    double height = 44;
    std::function<void(platform::TableViewCell&)> fill;
    std::function<void()> tap;
  };
  struct Section {
    double header = 0;
    double footer = 0;
    std::vector<Row> rows;
    std::string title;  // a header's text, when it has one
  };

  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;

  void loadFanInfo();
  void changeComment(const platform::Notification& notification);
  void toDetail();
  void viewCardDetail();
  // The name line: the name, or "name (remark)" with the remark as shown.
  std::string nameLine() const;
  std::string regionLine() const;
  static void initImageView(platform::ImageView& imageView, const std::string& url);

  long numberOfSections(platform::TableView&) override { return static_cast<long>(sections_.size()); }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, platform::IndexPath indexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath indexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView& table, platform::IndexPath indexPath) override;

  std::shared_ptr<platform::TableView> tableView;
  std::optional<MZCardFansInfo> fansInfo;
  std::shared_ptr<MZMemberCardModel> cardModel;

 protected:
  // The customer and the card of the record shown.
  virtual std::string fansId() const = 0;
  virtual std::string buyerId() const = 0;
  virtual std::int64_t fansType() const = 0;
  virtual std::string nickname() const = 0;
  virtual std::string cardId() const = 0;
  // Blanks around the remark are trimmed before it is shown.
  virtual bool trimsRemark() const = 0;
  virtual const char* screenTitle() const = 0;
  virtual std::vector<Section> buildSections() = 0;

  // Rebuilds the rows and reloads the table.
  void reloadRows();
  Row customerRow();
  // The record row: values by tag (captions at the odd tags before them).
  static Row recordRow(std::vector<std::pair<std::string, std::string>> captionsAndValues);
  Row cardDetailRow();
  std::shared_ptr<MZCardLogDetailController> self();

 private:
  void openCardDetail();
  std::vector<Section> sections_;
  platform::ObserverToken remarkObservation_;
};
