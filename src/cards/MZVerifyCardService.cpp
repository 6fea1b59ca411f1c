/*
 * Sends the two requests of card verification, one for the page that belongs to a code and one
 * that applies the code. Both go through a single shared service, and a reply function turns each
 * answer into the result type. A missing code is refused before any request is made.
 */
#include "cards/MZVerifyCardService.h"

#include "service/PLServiceError.h"

// Created on first use and kept until the program ends.
MZVerifyCardService& MZVerifyCardService::klass() {
  static MZVerifyCardService service;
  return service;
}

MZVerifyCardService::Task MZVerifyCardService::getVerifyPageUrlWithScanCode(const std::optional<std::string>& code,
                                                                             const std::string& type,
                                                                             PLResultCompletion<MZVerifyPageModel> resultBlock) {
  // The completion runs before this returns null, so callers must not count on having the task
  // first. An empty string still counts as a code.
  if (!code) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  return klass().call<MZVerifyPageModel>(kVerifyPage, {{"code", *code}, {"verify_type", type}}, pageFromReply,
                                         std::move(resultBlock));
}

MZVerifyCardService::Task MZVerifyCardService::getAutoVerifyPageUrlWithScanCode(
    const std::optional<std::string>& code, PLResultCompletion<MZVerifyPageModel> resultBlock) {
  return getVerifyPageUrlWithScanCode(code, kScan, std::move(resultBlock));
}

MZVerifyCardService::Task MZVerifyCardService::getInputVerifyPageUrlWithScanCode(
    const std::optional<std::string>& code, PLResultCompletion<MZVerifyPageModel> resultBlock) {
  return getVerifyPageUrlWithScanCode(code, kManual, std::move(resultBlock));
}

MZVerifyCardService::Task MZVerifyCardService::getSureUsedWithScanCode(const std::optional<std::string>& code,
                                                                       PLResultCompletion<bool> resultBlock) {
  if (!code) {
    resultBlock(PLServiceError::argumentError());
    return nullptr;
  }
  // Unlike the page request, this sends no verify type.
  return klass().call<bool>(kApply, {{"code", *code}}, usedFromReply, std::move(resultBlock));
}
