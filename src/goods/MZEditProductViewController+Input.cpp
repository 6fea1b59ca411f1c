// Typing into the goods edit form and its SKU rows.
#include <cstdlib>

#include "goods/MZEditProductViewController.h"
#include "goods/MZGoodsBlanks.h"
#include "goods/MZGoodsLook.h"
#include "goods/MZMoney.h"
#include "goods/ModifySKUController.h"
#include "platform/foundation/Utf16.h"
#include "platform/ui/NavigationController.h"

namespace {

// strtod has to consume the whole text, so "12a" fails. The digit test turns away words such as
// "inf" and "nan", which strtod also accepts.
bool isNumberText(const std::string& text) {
  if (text.empty()) return false;
  char* end = nullptr;
  std::strtod(text.c_str(), &end);
  return end && *end == '\0' && text.find_first_of("0123456789") != std::string::npos;
}

std::string removeLineEnds(std::string text) {
  std::erase(text, '\n');
  return text;
}

}  // namespace

// A typed price goes to fen and back, so the field shows the amount that was understood: "12.5"
// becomes 1250 fen and then text again. Text that is not a number becomes empty, which the checks
// before saving treat as a missing price.
std::string MZEditProductViewController::priceText(const std::string& typed) {
  return isNumberText(typed) ? MZMoney::textFromFen(MZMoney::fenFromText(typed)) : std::string();
}

// strtoll reads the leading number only: "007" gives "7", "12abc" gives "12" and text without
// digits gives "0". Empty input gives "0" as well, so a caller that treats an empty field
// differently tests for it first.
std::string MZEditProductViewController::stockText(const std::string& typed) {
  return std::to_string(std::strtoll(typed.c_str(), nullptr, 10));
}

// True lets the view make the edit; false means it was refused or has already been made here.
// Lengths count UTF-16 units. With a limit of 100, 98 units staying and 5 pasted, room is 2: the
// first 2 go in at range.location and the other 3 are dropped.
bool MZEditProductViewController::textViewShouldChangeText(platform::TextView& textView, platform::TextRange range,
                                                           const std::string& replacement) {
  if (replacement == "\n") {
    textView.resignFirstResponder();
    return false;
  }
  const std::size_t length = platform::utf16Length(textView.text());
  const std::size_t replaced = std::min(range.length, length);
  if (length - replaced + platform::utf16Length(replacement) <= kTitleLimit) return true;
  // The sizes are unsigned, so text already over the limit has to give a room of 0 and not wrap to
  // a huge number.
  const std::size_t room = kTitleLimit > length - replaced ? kTitleLimit - (length - replaced) : 0;
  const std::string before = platform::utf16Substring(textView.text(), 0, range.location);
  const std::string after = platform::utf16Substring(textView.text(), range.location + replaced, length);
  textView.setText(before + platform::utf16Prefix(replacement, room) + after);
  return false;
}

void MZEditProductViewController::textViewDidBeginEditing(platform::TextView& textView) {
  if (textView.text() == kTitlePlaceholder) {
    textView.setText("");
    textView.setTextColor(MZGoodsLook::darkText());
  }
}

void MZEditProductViewController::textViewDidChange(platform::TextView& textView) {
  std::string text = removeLineEnds(textView.text());
  // Trimming waits for a leading blank. Cutting trailing blanks on each change would make it
  // impossible to type a space between two words.
  if (MZGoodsBlanks::beginsWithBlank(text)) text = MZGoodsBlanks::trimmed(text);
  if (platform::utf16Length(text) > kTitleLimit) text = platform::utf16Prefix(text, kTitleLimit);
  if (text != textView.text()) textView.setText(text);
}

void MZEditProductViewController::textViewDidEndEditing(platform::TextView& textView) {
  // The title is stored before the placeholder is put back, so the hint text does not end up in
  // product. A cleared field stores an empty title.
  if (textView.text() != kTitlePlaceholder && product) product->title = textView.text();
  if (textView.text().empty()) {
    textView.setText(kTitlePlaceholder);
    textView.setTextColor(MZGoodsLook::greyText());
  }
}

void MZEditProductViewController::textFieldDidBeginEditing(platform::TextField& field) {
  activedTextField = std::static_pointer_cast<platform::TextField>(field.shared_from_this());
}

// The field's place in the table decides where its text goes. Without SKU sections, rows 0 and 1
// hold the item's own price and stock. Otherwise the section offset is the SKU index: with
// firstSKUSectionIndex 2, section 4 edits skus[2], and the tag picks the specification, price or
// stock.
void MZEditProductViewController::textFieldDidEndEditing(platform::TextField& field) {
  activedTextField.reset();
  auto indexPath = indexPathOfControl(field);
  if (!indexPath || !product) return;
  const long s = indexPath->section;
  if (s == firstSKUSectionIndex && numberOfSKUShowInTable() == 0) {
    if (indexPath->row == 0) {
      field.setText(priceText(field.text()));
      product->price = field.text();
    } else if (indexPath->row == 1) {
      if (!field.text().empty()) field.setText(stockText(field.text()));
      product->count = field.text();
    }
    return;
  }
  const long index = s - firstSKUSectionIndex;
  if (index < 0 || index >= numberOfSKUShowInTable()) return;
  auto& sku = *product->skus[static_cast<std::size_t>(index)];
  switch (field.tag()) {
    case 1:
      field.setText(MZGoodsBlanks::trimmed(field.text()));
      if (sku.propertiesArray.empty()) sku.propertiesArray.push_back({});
      sku.propertiesArray.front().value = field.text();
      break;
    case 2:
      field.setText(priceText(field.text()));
      sku.price = field.text();
      break;
    case 3:
      field.setText(field.text().empty() ? "0" : stockText(field.text()));
      sku.quantity = field.text();
      break;
    default: break;
  }
}

// Locked specifications count as 0 even when product has SKUs. The section arithmetic in the
// editing and deleting methods relies on this to leave them alone.
long MZEditProductViewController::numberOfSKUShowInTable() const {
  return product && product->allowUpdateSKUProperties ? static_cast<long>(product->skus.size()) : 0;
}

void MZEditProductViewController::skuButtonTapped() {
  if (!product) return;
  if (product->allowUpdateSKUProperties) {
    // A new SKU takes over the property name of the first one, so the rows stay under one name;
    // the fixed text serves only when there is none to copy.
    std::string name = "商品规格";
    if (!product->skus.empty() && !product->skus.front()->propertiesArray.empty() &&
        product->skus.front()->propertiesArray.front().name) {
      name = *product->skus.front()->propertiesArray.front().name;
    }
    auto sku = std::make_shared<SKUModel>();
    SKUItemModel item;
    item.name = name;
    sku->propertiesArray.push_back(item);
    product->skus.push_back(sku);
    const long count = static_cast<long>(product->skus.size());
    tableView->beginUpdates();
    initDataSource();
    // The first SKU replaces the plain price and stock section at the same index. Later ones are
    // appended: the third goes to firstSKUSectionIndex + 2.
    if (count == 1) {
      tableView->deleteSections({firstSKUSectionIndex}, platform::TableRowAnimation::Left);
      tableView->insertSections({firstSKUSectionIndex}, platform::TableRowAnimation::Right);
    } else {
      tableView->insertSections({firstSKUSectionIndex + count - 1}, platform::TableRowAnimation::Right);
    }
    tableView->endUpdates();
    tableView->scrollToRow({firstSKUSectionIndex + count, 0}, platform::TableScrollPosition::None, true);
    return;
  }
  if (product->skus.empty()) return;
  auto screen = std::make_shared<ModifySKUController>();
  screen->setSkuArray(product->skus);
  std::weak_ptr<MZEditProductViewController> weak = self();
  screen->finishBlock = [weak](const std::vector<std::shared_ptr<SKUModel>>& skus) {
    if (auto self = weak.lock()) self->takeEditedSKUs(skus);
  };
  if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

// The item's price becomes the lowest SKU price and its stock the sum. Prices "12" and "9.5" with
// stocks 3 and 4 give "9.5" and "7". Prices are compared in fen because as text "12" sorts before
// "9.5". An empty list leaves the item's price and stock as they were.
void MZEditProductViewController::takeEditedSKUs(const std::vector<std::shared_ptr<SKUModel>>& skus) {
  product->skus = skus;
  if (!skus.empty()) {
    const SKUModel* lowest = skus.front().get();
    std::int64_t sum = 0;
    for (const auto& sku : skus) {
      if (MZMoney::fenFromText(sku->price) < MZMoney::fenFromText(lowest->price)) lowest = sku.get();
      sum += std::strtoll(sku->quantity.c_str(), nullptr, 10);
    }
    product->price = lowest->price;
    product->count = std::to_string(sum);
  }
  tableView->reloadData();
}

void MZEditProductViewController::deleteSKU(platform::Control& sender) {
  auto indexPath = indexPathOfControl(sender);
  if (!indexPath || !product) return;
  const long s = indexPath->section;
  const long index = s - firstSKUSectionIndex;
  if (index < 0 || index >= numberOfSKUShowInTable()) return;
  product->skus.erase(product->skus.begin() + index);
  tableView->beginUpdates();
  initDataSource();
  tableView->deleteSections({s}, platform::TableRowAnimation::Left);
  if (product->allowUpdateSKUProperties && product->skus.empty())
    tableView->insertSections({firstSKUSectionIndex}, platform::TableRowAnimation::Right);
  tableView->endUpdates();
  // After a deletion this is the last SKU's section. With none left it falls one short of
  // firstSKUSectionIndex, and the max below brings it back to the plain section.
  const long target = firstSKUSectionIndex + static_cast<long>(product->skus.size()) - 1;
  tableView->scrollToRow({std::max(target, firstSKUSectionIndex), 0}, platform::TableScrollPosition::None, true);
}
