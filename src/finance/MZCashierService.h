#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "finance/MZCashierModels.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The cashier's gateway calls. Nothing is stored or read from the reply cache: every call asks
// the network.
class MZCashierService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kDiscount{"xsm.cashier.scanreduce/1.0.0/get"};
  static constexpr PLServiceEndpoint kCreateQRCode{"mzv.pay.qrcode/1.0.0/createqrcode"};
  static constexpr PLServiceEndpoint kTopNotice{"xsm.activity.cashier/1.0.0/get"};
  static constexpr PLServiceEndpoint kBottomNotice{"xsm.activity.cashier.bottom/1.0.0/get"};
  static constexpr const char* kSelfServiceType = "QR_TYPE_FIXED";
  static constexpr const char* kFixedAmountType = "QR_TYPE_NOLIMIT";

  using FixedCode = MZCashierFixedCode;

  static MZCashierService& klass();

  static std::shared_ptr<platform::HttpTask> getDiscountInfoWithResult(PLResultCompletion<MZCashierDiscountModel> result);
  // The self-service code's text; a reply without `qr_url` is -100004 "服务器请求错误" from the server.
  static std::shared_ptr<platform::HttpTask> getZiZhuUrlWithResultBlock(PLResultCompletion<std::string> result);
  // The price in cents. A missing reason or price is refused at once and nothing is sent.
  static std::shared_ptr<platform::HttpTask> getDingEUrlWithReason(const std::optional<std::string>& reason,
                                                                   std::optional<std::int64_t> priceInCents,
                                                                   PLResultCompletion<FixedCode> result);
  static std::shared_ptr<platform::HttpTask> getTopNoticeModelWithResultBlock(PLResultCompletion<MZCashierNoticeModel> result);
  static std::shared_ptr<platform::HttpTask> getButtomNoticeModelWithResultBlock(
      PLResultCompletion<MZCashierNoticeModel> result);
};
