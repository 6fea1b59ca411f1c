#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "marketing/MZMarketModels.h"
#include "marketing/MZMarketService.h"
#include "marketing/screens/MZMarketBaseController.h"
#include "platform/foundation/Result.h"
#include "service/PLCompletionStep.h"

// What tells the gift, peer-pay and wish screens apart.
struct MZMarketToolLook {
  std::int32_t kind = kMarketGift;
  const char* title = "";
  const char* segments[2] = {"", ""};
  const char* addTexts[2] = {"", ""};
  const char* help = "";
  const char* cachePrefix = "";
};

// The screen of one tool: the switch, the two word lists in a segment, adding within the list's
// limit, changing and deleting words through the editor or a swipe, and the page look. The last
// record is kept per shop and shown first; the cache is written on a background queue from an
// archive made on the main loop, so the queue never reads the record the screen changes.
class MZMarketToolController : public MZMarketBaseController {
 public:
  static constexpr const char* kSettingsIdentifier = "settings";

  std::shared_ptr<MZMarketToolModel> marketModel;
  MZMarketWordList wordArray;
  std::shared_ptr<MZMarketWordModel> toDelModel;

  virtual const MZMarketToolLook& look() const = 0;
  std::string cacheKey() const;  // "<prefix>/<team id>"; empty without a shop
  static std::string cacheKey(const char* prefix, std::int64_t teamId);

  void viewDidLoad() override;
  void fetchMarket();
  void setSettings(bool on);
  void deleteWord(const std::shared_ptr<MZMarketWordModel>& word);
  void changeSegment(long index);
  void openEditor(const std::shared_ptr<MZMarketWordModel>& word);
  void pushSettingsController();
  void saveCache();
  // The writes of every tool screen go through one serial queue; tests wait on it.
  static void drainCacheWrites();

  long numberOfSections(platform::TableView&) override { return 3; }
  long numberOfRows(platform::TableView&, long section) override;
  std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<double> heightForHeader(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForHeader(platform::TableView&, long section) override;
  std::optional<double> heightForFooter(platform::TableView&, long section) override;
  std::shared_ptr<platform::View> viewForFooter(platform::TableView&, long section) override;
  void didSelectRow(platform::TableView&, platform::IndexPath) override;
  bool canEditRow(platform::TableView&, platform::IndexPath indexPath) override { return indexPath.section == 1; }
  void commitEditingStyle(platform::TableView&, platform::CellEditingStyle, platform::IndexPath) override;
  std::optional<platform::CellEditingStyle> editingStyleForRow(platform::TableView&, platform::IndexPath) override;
  std::optional<std::string> titleForDeleteConfirmation(platform::TableView&, platform::IndexPath) override {
    return std::string("删除");
  }

 protected:
  using ReadDone = PLResultCompletion<std::shared_ptr<MZMarketToolModel>>;
  virtual void read(ReadDone done) = 0;
  virtual std::shared_ptr<MZMarketToolModel> decode(const nlohmann::json& archive) const = 0;

 private:
  void refillWords();
  void openHelp();
};

template <class Model>
class MZMarketToolScreen : public MZMarketToolController {
 protected:
  std::shared_ptr<MZMarketToolModel> decode(const nlohmann::json& archive) const override {
    auto mapped = platform::fromJson<Model>(archive);
    return mapped ? std::make_shared<Model>(std::move(mapped).value()) : nullptr;
  }
  template <class Start>
  static void readWith(Start start, ReadDone done) {
    start(PLCompletionStep<std::shared_ptr<Model>>(
        std::move(done), "market tool read", [](platform::Result<std::shared_ptr<Model>> record, const ReadDone& next) {
          if (!record) return next(std::move(record).error());
          next(std::shared_ptr<MZMarketToolModel>(*record));
        }));
  }
};

class MZMarketGiftController : public MZMarketToolScreen<MZGiftMarketModel> {
 public:
  const MZMarketToolLook& look() const override;
  void fetchMarketGift() { fetchMarket(); }
  void setGiftSettings(bool on) { setSettings(on); }
  void deleteGiftWord(const std::shared_ptr<MZMarketWordModel>& word) { deleteWord(word); }

 protected:
  void read(ReadDone done) override { readWith(&MZMarketService::getGiftWithBlock, std::move(done)); }
};

class MZMarketPeerpayController : public MZMarketToolScreen<MZPeerpayMarketModel> {
 public:
  const MZMarketToolLook& look() const override;
  void fetchMarketPeerpay() { fetchMarket(); }
  void setPeerpaySettings(bool on) { setSettings(on); }
  void deletePeerpayWord(const std::shared_ptr<MZMarketWordModel>& word) { deleteWord(word); }

 protected:
  void read(ReadDone done) override { readWith(&MZMarketService::getPeerpayWithBlock, std::move(done)); }
};

class MZMarketWisherController : public MZMarketToolScreen<MZWishMarketModel> {
 public:
  const MZMarketToolLook& look() const override;
  void fetchMarketWish() { fetchMarket(); }
  void setWishSettings(bool on) { setSettings(on); }
  void deleteWisherWord(const std::shared_ptr<MZMarketWordModel>& word) { deleteWord(word); }

 protected:
  void read(ReadDone done) override { readWith(&MZMarketService::getWishWithBlock, std::move(done)); }
};
