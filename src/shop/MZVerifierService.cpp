/*
 * Turns certification records and ids into requests on the signed entry. Each public call first
 * checks what it needs, then hands an endpoint, the built parameters, a reply reader and the
 * caller's block to call(). The two submissions share submit(), which lets submission() choose the
 * endpoint and keys without sending anything. When a check fails, the block runs before the method
 * returns and the returned task is null, so callers must be ready for an answer during the call.
 */
#include "shop/MZVerifierService.h"

#include "account/MZKeyChainController.h"
#include "service/PLServiceError.h"
#include "service/PLServiceReply.h"

namespace {

using nlohmann::json;

// Absent and empty text count the same, so a false answer means the optional may be dereferenced.
bool lacks(const std::optional<std::string>& text) { return !text || text->empty(); }

}  // namespace

MZVerifierService& MZVerifierService::klass() {
  static MZVerifierService instance;
  return instance;
}

// Builds the parameters in layers: the base set, the confirmed shop and company for update type 1,
// the admin id, then the identity keys. A failed check returns the error and drops what was built
// so far.
platform::Result<MZVerifierService::Submission> MZVerifierService::submission(const MZVerifierUpdateModel& model,
                                                                              bool manual) {
  const auto account = MZKeyChainController::sharedInstance();
  // The type is required for the manual way too, although its identity keys do not depend on it,
  // because the base set sends it.
  if (!model.type || !model.teamId || !account || !account->adminId()) return PLServiceError::argumentError();
  // Read once, here: an optimising compiler lost track of an optional checked this far above its use.
  const std::int64_t adminId = *account->adminId();
  Submission out{kPost, json::object()};
  json& p = out.parameters;
  p["type"] = *model.type;
  p["mzv_id"] = *model.teamId;
  if (model.updateType == 1) {
    // The full set carries the confirmed shop and company: all of it must be there.
    if (!model.companyId || !model.companyModel || !model.teamModel) return PLServiceError::argumentError();
    out.endpoint = kUpdate;
    // The fallback tests presence, not content: a name "A" beats the record's "B", no name gives
    // "B", and an empty name is sent as empty. For type 2 the switch below then insists on a name
    // that is not empty.
    p["company_name"] = model.companyName.value_or(model.companyModel->company_name);
    p["company_id"] = *model.companyId;
    p["province"] = model.companyModel->province;
    p["city"] = model.companyModel->city;
    p["area"] = model.companyModel->area;
    p["address"] = model.companyModel->address;
    p["team_name"] = model.teamModel->team_name;
    p["contact_name"] = model.teamModel->contact_name;
    p["business"] = model.teamModel->business;
    p["mobile"] = model.teamModel->mobile;
    p["qq"] = model.teamModel->qq;
  }
  p["admin_id"] = adminId;
  // This way returns before the switch, so a manual submission of type 2 carries no licence and no
  // company check.
  if (manual) {
    if (lacks(model.personalHoldUrl) || lacks(model.personalFrontUrl) || lacks(model.verifyerName) ||
        lacks(model.verifyerId) || !model.idType) {
      return PLServiceError::argumentError();
    }
    // The same wire key has two sources: the manual way fills it from personalHoldUrl, type 3 from
    // personalUrl. Likewise "identity_front" comes from personalFrontUrl here and from
    // com_personal_frontUrl for type 2.
    p["identity_hold"] = *model.personalHoldUrl;
    p["identity_front"] = *model.personalFrontUrl;
    p["id_name"] = *model.verifyerName;
    p["id_number"] = *model.verifyerId;
    p["id_type"] = *model.idType;
    return out;
  }
  switch (*model.type) {
    case 2:
      if (lacks(model.companyName) || lacks(model.com_businessUrl) || lacks(model.com_personal_frontUrl) ||
          lacks(model.com_personal_backUrl)) {
        return PLServiceError::argumentError();
      }
      p["company_name"] = *model.companyName;
      p["license"] = *model.com_businessUrl;
      p["identity_front"] = *model.com_personal_frontUrl;
      p["identity_back"] = *model.com_personal_backUrl;
      break;
    case 3:
      if (lacks(model.personalUrl) || lacks(model.verifyerName) || lacks(model.verifyerId)) {
        return PLServiceError::argumentError();
      }
      p["identity_hold"] = *model.personalUrl;
      p["id_name"] = *model.verifyerName;
      p["id_number"] = *model.verifyerId;
      break;
    case 4:
      if (lacks(model.verifyerName) || lacks(model.verifyerId) || !model.idType) return PLServiceError::argumentError();
      p["id_name"] = *model.verifyerName;
      p["id_number"] = *model.verifyerId;
      p["id_type"] = *model.idType;
      break;
    // Other types are no error: they go out with the keys gathered so far. A plain submission of
    // type 7 carries just "type", "mzv_id" and "admin_id".
    default:
      break;
  }
  return out;
}

namespace {

// Shared by both submissions; `manual` is passed through to choose the keys. The null test has to
// come first because submission() takes the record by reference.
std::shared_ptr<platform::HttpTask> submit(const std::shared_ptr<MZVerifierUpdateModel>& model, bool manual,
                                           PLResultCompletion<json> block) {
  if (!model) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  auto built = MZVerifierService::submission(*model, manual);
  if (!built) {
    block(std::move(built).error());
    return nullptr;
  }
  // The reader runs on the reply before the block, so a successful block receives a JSON object
  // and can look up keys in it directly.
  return MZVerifierService::klass().call<json>(built->endpoint, MZAPIEntryService::buildParam(built->parameters),
                                               MZVerifierService::responseObject, std::move(block));
}

}  // namespace

std::shared_ptr<platform::HttpTask> MZVerifierService::updateVerifyWithParamModel(
    const std::shared_ptr<MZVerifierUpdateModel>& model, PLResultCompletion<json> block) {
  return submit(model, false, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZVerifierService::updateHumanVerifyWithParamModel(
    const std::shared_ptr<MZVerifierUpdateModel>& model, PLResultCompletion<json> block) {
  return submit(model, true, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZVerifierService::skipVerifyWithTeamId(std::optional<std::int64_t> teamId,
                                                                          PLResultCompletion<bool> block) {
  if (!teamId) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  // The id is dereferenced only after the test above; without it no request goes out.
  return klass().call<bool>(kSkip, buildParam({{"mzv_id", *teamId}}), skipResult, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZVerifierService::payToVerifyWithTeamId(std::optional<std::int64_t> teamId,
                                                                           PLResultCompletion<std::int64_t> block) {
  if (!teamId) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<std::int64_t>(kRedirect, buildParam({{"mzv_id", *teamId}}), payResult, std::move(block));
}

std::shared_ptr<platform::HttpTask> MZVerifierService::fetchCompanyWithBlock(PLResultCompletion<MZCompanyInfoModel> block) {
  const auto account = MZKeyChainController::sharedInstance();
  // All three tests are needed before the parameters dereference the account and both its ids.
  if (!account || !account->companyId() || !account->adminId()) {
    block(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZCompanyInfoModel>(
      kCompany, buildParam({{"company_id", *account->companyId()}, {"admin_id", *account->adminId()}}), companyFromReply,
      std::move(block));
}
