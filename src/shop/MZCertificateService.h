#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "service/MZServerCustomPageModel.h"
#include "shop/MZShopReplies.h"

#include "platform/foundation/JsonMapper.h"
#include "service/MZOauthEntryService.h"

// The shop's certification: its kind and its review state, with what was submitted.
struct MZCertificateResultModel {
  std::int64_t type = 0;
  std::int64_t status = 0;
  std::optional<std::string> notice, company_name, identity_front, identity_back, identity_hold, license, id_number,
      id_name;
  std::optional<std::int64_t> id_type;
  // Required (a certification without it does not map); given as an object or as JSON text, and a
  // text that does not parse or map leaves it empty.
  MZCertificateCheckResultModel check_result;
  static const platform::JsonModel<MZCertificateResultModel>& jsonModel();
};

// The certification on the gateway, never stored.
class MZCertificateService : public MZOauthEntryService {
 public:
  static constexpr PLServiceEndpoint kGet{"mzv.shop.certification/1.0.0/get"};
  // The platform's answer for a shop that never applied.
  static constexpr std::int64_t kNotCertified = 50300;

  static MZCertificateService& klass();

  // Without a chosen shop the argument error answers at once and nothing is sent.
  static std::shared_ptr<platform::HttpTask> getTeamCertficateDataWithBlock(
      PLResultCompletion<MZCertificateResultModel> block);
  static platform::Result<MZCertificateResultModel> certificationFromReply(const nlohmann::json& reply);

  static constexpr PLServiceEndpoint kRows{"xsm.shop.certificationinfo/1.0.0/get"};
  // The shop's certification rows in their groups; never stored.
  static std::shared_ptr<platform::HttpTask> getShopCertficateDataWithBlock(
      PLResultCompletion<MZShopCertificationRows> block);

  static constexpr PLServiceEndpoint kTeamNameCheck{"xsm.account.teamname/1.0.0/check"};
  // Whether the platform accepts a new shop name (nothing changes); an empty name is refused at once.
  static std::shared_ptr<platform::HttpTask> updateTeamNameWithName(const std::string& name,
                                                                    PLResultCompletion<bool> block);
};


// The certification rows the hub shows, refreshed on the upload notification; each change is
// announced with the download notification. A failed fetch falls back on this shop's stored copy.
class MZShopCertificationInfo : public std::enable_shared_from_this<MZShopCertificationInfo> {
 public:
  static constexpr const char* kUploadNotification = "MZShopCerInfoDataChangedUploadNotification";
  static constexpr const char* kDownloadNotification = "MZShopCerInfoDataChangedDownloadNotification";
  static constexpr const char* kRowsKey = "kSHOPCERTIFIEDINFOARR%@";
  static constexpr const char* kNumKey = "kSHOPCERTIFIEDINFONUM%@";

  // Fetches at once and on every upload notification.
  static std::shared_ptr<MZShopCertificationInfo> make();
  // Filled from a dictionary shaped like the reply's "response"; neither fetches nor observes.
  static std::shared_ptr<MZShopCertificationInfo> initWithData(const nlohmann::json& data);

  std::vector<std::vector<MZServerCustomPageModel>> certifiedInfoArr;
  nlohmann::json totalNum;

  static std::string keyFor(const char* pattern, std::int64_t shopId);

 private:
  void p_fetchNewData();
  void p_readFromLocal();
  // The rows belong to the shop they were fetched for: they go under that shop's keys.
  void p_saveToLocal(std::int64_t shopId) const;
  void p_distributionNotification() const;
  platform::ObserverToken upload_;
};
