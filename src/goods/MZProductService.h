#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "goods/MZProductCategory.h"
#include "goods/lists/MZProductModel.h"
#include "goods/lists/MZTagModel.h"
#include "goods/ProductModel.h"
#include "platform/foundation/Result.h"
#include "platform/net/HttpTask.h"
#include "service/MZOauthEntryService.h"

// The platform's goods API. Each operation is an endpoint, a parameter builder and a pure mapper of
// the reply on the one service-call road; the completion runs once, on the main loop, with the
// mapped result or the error.
class MZProductService : public MZOauthEntryService {
 public:
  template <class T>
  using Completion = PLResultCompletion<T>;
  using Task = std::shared_ptr<platform::HttpTask>;
  using Categories = std::vector<MZProductCategory>;
  using Item = std::shared_ptr<ProductModel>;
  // An item the server saved (add or update): the item, and the same reply as a row of the goods
  // lists, so the lists can show it without asking again (nothing when it does not make a row).
  struct Saved {
    Item item;
    std::optional<MZProductModel> listed;
  };

  // Gateway methods.
  static constexpr PLServiceEndpoint kCategories{"mzv.itemcategories/1.0.0/get"};
  static constexpr PLServiceEndpoint kAdd{"mzv.item/1.0.0/add"};
  static constexpr PLServiceEndpoint kGet{"mzv.item/1.0.0/get"};
  static constexpr PLServiceEndpoint kUpdate{"mzv.item/1.0.0/update"};
  static constexpr PLServiceEndpoint kDelete{"mzv.item/1.0.0/delete"};
  static constexpr PLServiceEndpoint kItems{"mzv.items/1.0.0/get"};
  static constexpr PLServiceEndpoint kOnSale{"mzv.items.onsale/1.0.0/get"};
  static constexpr PLServiceEndpoint kInventory{"mzv.items.inventory/1.0.0/get"};
  static constexpr PLServiceEndpoint kListing{"mzv.item.update/1.0.0/listing"};
  static constexpr PLServiceEndpoint kDelisting{"mzv.item.update/1.0.0/delisting"};
  static constexpr PLServiceEndpoint kBatchListing{"mzv.items.update/1.0.0/listing"};
  static constexpr PLServiceEndpoint kBatchDelisting{"mzv.items.update/1.0.0/delisting"};
  static constexpr PLServiceEndpoint kBatchDelete{"mzv.items/1.0.0/delete"};

  // The fields asked for one item to edit, and for list items.
  static const std::string& fullFields();
  static const std::string& listFields();

  // Goods list pages by state.
  enum Status : std::int64_t { kStatusOnSale = 0, kStatusSoldOut = 1, kStatusInWarehouse = 2 };

  static MZProductService& klass();

  static Task getProductCategoriesWithBlock(Completion<Categories> completion);
  static Task createProduct(const Item& item, bool isDisplay, Completion<Saved> completion);
  static Task getProductById(const std::string& productId, Completion<Item> completion);
  static Task getMZProductById(const std::string& productId, Completion<MZProductModel> completion);
  static Task updateProduct(const Item& item, Completion<Saved> completion);
  static Task updateProductById(const std::string& productId, const std::vector<MZTagModel>& tags,
                                Completion<bool> completion);
  static Task deleteProductById(const std::string& productId, Completion<bool> completion);
  static Task getProductsByTagId(std::int64_t tagId, std::uint64_t pageNo, std::uint64_t pageSize,
                                 Completion<MZGroupTotalModel> completion);
  static Task getProductsByIds(const std::string& productIds, Completion<MZGroupTotalModel> completion);
  static Task getProductsByParameters(const nlohmann::json& parameters, const std::string& apiPath,
                                      Completion<MZProductResponse> completion);
  static Task getProductsByQueryString(const std::string& query, std::uint64_t pageNo, std::uint64_t pageSize,
                                       Completion<MZProductResponse> completion);
  static nlohmann::json parameterByStatus(std::int64_t status, std::uint64_t pageNo, std::uint64_t pageSize);
  static Task getProductsByStatus(std::int64_t status, const std::optional<MZTagModel>& tag, std::int64_t activityId,
                                  std::uint64_t pageNo, std::uint64_t pageSize, Completion<MZProductResponse> completion);
  static Task getSearchProductsByPageSize(std::int64_t pageSize, std::int64_t pageIndex, const std::string& keyWord,
                                          Completion<MZProductResponse> completion);
  static Task getUsedProductNumByTagId(std::int64_t tagId, Completion<std::int64_t> completion);
  static Task putProduct(const std::string& productId, bool onShelf, Completion<bool> completion);
  static Task putProducts(const std::string& productIds, bool onShelf, Completion<bool> completion);
  static Task deleteProducts(const std::string& productIds, Completion<bool> completion);

  // The parameters of add and update; nothing when a value they need is absent (title, category,
  // freight template, buyer-message list). Sets the item's price to its lowest SKU price while its
  // specifications are editable.
  static std::optional<nlohmann::json> parametersByProduct(ProductModel& item);

  // ---- reply mappers
  static platform::Result<Categories> categoriesFromReply(const nlohmann::json& reply);
  // The item of an add, get or update reply; a reply without "item" is the reply-without-fields error.
  static platform::Result<Item> productFromReply(const nlohmann::json& reply);
  // The same for an item loaded to be edited: a missing buyer-message list is an empty one, so the
  // item can be saved.
  static platform::Result<Item> editableProductFromReply(const nlohmann::json& reply);
  static platform::Result<MZProductModel> listItemFromReply(const nlohmann::json& reply);
  // The item of an add or update reply, with its list row when the reply makes one.
  // A saved item's reply (the full field set) as a goods list row.
  static platform::Result<MZProductModel> rowOfFullItem(const nlohmann::json& item);
  static platform::Result<Saved> savedFromReply(const nlohmann::json& reply);
  static platform::Result<MZGroupTotalModel> groupPageFromReply(const nlohmann::json& reply);
  static platform::Result<MZProductResponse> pageFromReply(const nlohmann::json& reply);
  // The same page read as a goods list's reply comes, its items row by row while it is decoded.
  static std::shared_ptr<PLListReplyReader<MZProductResponse>> pageReader();
  static platform::Result<std::int64_t> totalFromReply(const nlohmann::json& reply);
  static platform::Result<bool> holdsResponse(const nlohmann::json& reply);
  static platform::Result<bool> successFromReply(const nlohmann::json& reply);

  static std::string joinTagIds(const std::vector<MZTagModel>& tags);
  // Pretty-printed JSON text, as the gateway takes list parameters.
  static std::string jsonText(const nlohmann::json& value);

 private:
  template <class T>
  static Task refuse(Completion<T>& completion);
};
