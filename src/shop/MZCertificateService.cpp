#include "shop/MZCertificateService.h"

#include "account/MZKeyChainController.h"
#include "platform/foundation/UserDefaults.h"
#include "service/MZErrorToast.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

const platform::JsonModel<MZCertificateResultModel>& MZCertificateResultModel::jsonModel() {
  using M = MZCertificateResultModel;
  static const auto model = platform::JsonModel<M>("MZCertificateResultModel")
                                .required("type", &M::type)
                                .required("status", &M::status)
                                .optional("notice", &M::notice)
                                .optional("company_name", &M::company_name)
                                .optional("identity_front", &M::identity_front)
                                .optional("identity_back", &M::identity_back)
                                .optional("identity_hold", &M::identity_hold)
                                .optional("license", &M::license)
                                .optional("id_number", &M::id_number)
                                .optional("id_name", &M::id_name)
                                .optional("id_type", &M::id_type);
  return model;
}

MZCertificateService& MZCertificateService::klass() {
  static MZCertificateService instance;
  return instance;
}

platform::Result<MZCertificateResultModel> MZCertificateService::certificationFromReply(const nlohmann::json& reply) {
  const nlohmann::json& certification = PLServiceReply::at(reply, {"response", "certification"});
  MZ_TRY(auto model, PLServiceReply::model<MZCertificateResultModel>(certification, "certification"));
  // The verdicts are required like the kind and the state: a certification without them does not map.
  const nlohmann::json& checked = PLServiceReply::at(certification, {"check_result"});
  if (!checked.is_object() && !checked.is_string()) {
    return platform::Error(platform::kJsonMappingDomain, checked.is_null() ? platform::kJsonMissingKey : platform::kJsonWrongType,
                           "MZCertificateResultModel.check_result is " + std::string(checked.is_null() ? "missing" : "no object"))
        .addContext("certification");
  }
  if (checked.is_object()) {
    auto verdicts = MZCertificateCheckResultModel::fromJson(checked);
    if (!verdicts) {
      return platform::Error(platform::Error::kURLDomain, PLServiceError::kReplyWithoutResponse,
                             PLServiceError::kServerRequestErrorText)
          .addContext("certification check_result does not map");
    }
    model.check_result = *verdicts;
  } else if (checked.is_string()) {
    // The platform may send the verdicts as JSON text; unreadable text gives no verdicts.
    const auto parsed = nlohmann::json::parse(checked.get<std::string>(), nullptr, false);
    if (auto verdicts = MZCertificateCheckResultModel::fromJson(parsed)) model.check_result = *verdicts;
  }
  return model;
}

std::shared_ptr<platform::HttpTask> MZCertificateService::updateTeamNameWithName(const std::string& name,
                                                                               PLResultCompletion<bool> block) {
  if (name.empty()) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<bool>(
      kTeamNameCheck, {{"team_name", name}},
      [](const nlohmann::json& reply) -> platform::Result<bool> { return PLServiceReply::isSuccess(reply); },
      std::move(block));
}

std::shared_ptr<platform::HttpTask> MZCertificateService::getTeamCertficateDataWithBlock(
    PLResultCompletion<MZCertificateResultModel> block) {
  const auto teamId = MZKeyChainController::sharedInstance()->shopId();
  if (!teamId) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZCertificateResultModel>(kGet, {{"mzv_id", *teamId}}, certificationFromReply, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZCertificateService::getShopCertficateDataWithBlock(
    PLResultCompletion<MZShopCertificationRows> block) {
  return klass().call<MZShopCertificationRows>(
      kRows, nlohmann::json::object(),
      [](const nlohmann::json& reply) { return MZShopReplies::certificationRows(PLServiceReply::at(reply, {"response"})); },
      std::move(block));
}

std::string MZShopCertificationInfo::keyFor(const char* pattern, std::int64_t shopId) {
  std::string key = pattern;
  return key.replace(key.find("%@"), 2, std::to_string(shopId));
}

std::shared_ptr<MZShopCertificationInfo> MZShopCertificationInfo::make() {
  auto info = std::make_shared<MZShopCertificationInfo>();
  info->p_fetchNewData();
  std::weak_ptr<MZShopCertificationInfo> weak = info;
  info->upload_ = platform::NotificationCenter::defaultCenter().addObserver(kUploadNotification, [weak](const auto&) {
    if (auto self = weak.lock()) self->p_fetchNewData();
  });
  return info;
}

std::shared_ptr<MZShopCertificationInfo> MZShopCertificationInfo::initWithData(const nlohmann::json& data) {
  auto info = std::make_shared<MZShopCertificationInfo>();
  if (auto rows = MZShopReplies::certificationRows(data)) {
    info->certifiedInfoArr = std::move(rows->groups);
    info->totalNum = std::move(rows->totalNum);
  }
  info->p_distributionNotification();
  return info;
}

void MZShopCertificationInfo::p_fetchNewData() {
  std::weak_ptr<MZShopCertificationInfo> weak = weak_from_this();
  const auto shopId = MZKeyChainController::sharedInstance()->shopId();
  MZCertificateService::getShopCertficateDataWithBlock(
      {[weak, shopId](platform::Result<MZShopCertificationRows> rows) {
         auto self = weak.lock();
         if (!self) return;
         if (!rows) {
           MZErrorToast::show(rows.error(), std::string("获取数据失败"));
           self->p_readFromLocal();
           return;
         }
         self->totalNum = rows->totalNum;
         self->certifiedInfoArr = std::move(rows->groups);
         if (shopId) self->p_saveToLocal(*shopId);
         self->p_distributionNotification();
       },
       "certification rows"});
}

void MZShopCertificationInfo::p_readFromLocal() {
  certifiedInfoArr.clear();
  totalNum = nullptr;
  if (const auto shopId = MZKeyChainController::sharedInstance()->shopId()) {
    auto& defaults = platform::UserDefaults::standard();
    // A damaged copy reads as no rows rather than as a failure.
    if (auto rows = MZShopReplies::certificationRows({{"certificationinfo", defaults.object(keyFor(kRowsKey, *shopId))}})) {
      certifiedInfoArr = std::move(rows->groups);
    }
    totalNum = defaults.object(keyFor(kNumKey, *shopId));
  }
  p_distributionNotification();
}

void MZShopCertificationInfo::p_saveToLocal(std::int64_t shopId) const {
  auto groups = nlohmann::json::array();
  for (const auto& group : certifiedInfoArr) {
    auto rows = nlohmann::json::array();
    for (const auto& row : group) rows.push_back(row.toDictionary());
    groups.push_back(std::move(rows));
  }
  auto& defaults = platform::UserDefaults::standard();
  defaults.set(keyFor(kRowsKey, shopId), std::move(groups));
  defaults.set(keyFor(kNumKey, shopId), totalNum);
  (void)defaults.synchronize();
}

void MZShopCertificationInfo::p_distributionNotification() const {
  platform::NotificationCenter::defaultCenter().post(kDownloadNotification);
}
