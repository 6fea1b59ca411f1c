#include "shop/MZCertificateService.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

const platform::JsonModel<MZCertificateResultModel>& MZCertificateResultModel::jsonModel() {
  static const auto model = platform::JsonModel<MZCertificateResultModel>("MZCertificateResultModel")
                                .required("type", &MZCertificateResultModel::type)
                                .required("status", &MZCertificateResultModel::status);
  return model;
}

MZCertificateService& MZCertificateService::klass() {
  static MZCertificateService instance;
  return instance;
}

platform::Result<MZCertificateResultModel> MZCertificateService::certificationFromReply(const nlohmann::json& reply) {
  return PLServiceReply::model<MZCertificateResultModel>(PLServiceReply::at(reply, {"response", "certification"}),
                                                         "certification");
}

std::shared_ptr<platform::HttpTask> MZCertificateService::getTeamCertficateDataWithBlock(
    PLResultCompletion<MZCertificateResultModel> block) {
  const auto teamId = MZKeyChainController::sharedInstance()->team_id;
  if (!teamId) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZCertificateResultModel>(kGet, {{"mzv_id", *teamId}}, certificationFromReply, std::move(block));
}
