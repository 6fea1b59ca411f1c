#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "orders/MZOrderModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// Sets a trade's new goods amount and postage. The change goes out as the difference against the
// goods amount before the trade's first change, which only the last-change read knows: until that
// read has answered, confirm stays disabled, and after it failed nothing is sent, because a
// difference against the current amount would undo an earlier change.
class MZOrderChangePriceController : public platform::ViewController, public platform::TextFieldDelegate {
 public:
  static constexpr const char* kStoryboard = "OrderChangePrice";
  static constexpr const char* kIdentifier = "ChangePrice";
  static constexpr long kPriceTag = 2;
  static constexpr long kPostFeeTag = 3;

  MZOrderModel orderModel;
  std::shared_ptr<PLSTableViewModel> viewModel;
  std::shared_ptr<platform::TableView> priceTableView;
  std::shared_ptr<platform::Button> confirmBtn;
  std::shared_ptr<platform::View> bgView;
  std::shared_ptr<platform::TextField> priceField;
  std::shared_ptr<platform::TextField> postfeeField;
  // Amounts in fen, so the difference sent is exact.
  std::int64_t price = 0;
  std::int64_t postfee = 0;
  std::int64_t payment = 0;
  std::int64_t origin_price = 0;
  std::int64_t origin_postfee = 0;
  std::int64_t origin_payment = 0;

  void setOrderModel(const MZOrderModel& trade) { orderModel = trade; }
  void viewDidLoad() override;

  void confirmAction();
  using platform::ViewController::dismissViewController;
  void dismissViewController();
  void hideKeyboard();
  void textFieldDidChange(platform::TextField& field);

  bool textFieldShouldChangeCharacters(platform::TextField& field, platform::TextRange range,
                                       const std::string& typed) override;
  void textFieldDidEndEditing(platform::TextField& field) override { textFieldDidChange(field); }

  // The header's text, e.g. "订单原价（含运费）：￥110.00".
  std::string headerText() const;
  // The difference sent as `price_change`, e.g. "-10.00".
  std::string changePrice() const;
  // The last-change read has answered with a model.
  bool originKnown() const { return originKnown_; }

  // The typing filter, on a field's text: the text the field then holds, or nothing when the change
  // is refused as typed (the filter may still have put a "0" in place of a second ".").
  struct Filtered {
    bool allowed = false;
    std::optional<std::string> replacedText;
  };
  static Filtered filter(const std::string& text, platform::TextRange range, const std::string& typed);

 private:
  void readLastChange();
  void applyLastChange(const MZOrderPriceLastUpdateModel& model);
  std::shared_ptr<platform::TextField> makeField(long tag, std::int64_t fen);
  void buildTable();
  std::shared_ptr<platform::Label> header_;
  std::shared_ptr<platform::Label> total_;
  bool originKnown_ = false;
};
