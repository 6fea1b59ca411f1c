#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "goods/CommentModel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "ui/PLSTableViewModel.h"

// The buyer-message fields of a goods item, at most ten; each is added, edited and deleted in the
// field editor, and every change reaches the form at once through confirmCommentBlock.
class MZCommentViewController : public platform::ViewController {
 public:
  using Comments = std::vector<std::shared_ptr<CommentModel>>;
  using ConfirmBlock = std::function<void(const Comments&)>;
  static constexpr std::size_t kMostComments = 10;
  static constexpr const char* kLimitToast = "商品留言不能超过10条";
  static constexpr const char* kLimitHint = "单件商品最多可添加10条留言，您可以进入留言进行编辑";
  static constexpr const char* kDescription = "添加留言：买家购买商品时，收集您需要的信息";
  static constexpr double kAddBarHeight = 49;

  Comments comments;
  ConfirmBlock confirmCommentBlock;
  std::shared_ptr<CommentModel> activeComment;
  std::shared_ptr<PLSTableViewModel> tableViewModel;
  std::shared_ptr<platform::View> bottomAddButtonView;
  std::shared_ptr<platform::TableView> tableView;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void addComment();
  void editComment(const std::shared_ptr<CommentModel>& comment);
  void refreshAddCommentButton();

 private:
  void buildRows();
  std::shared_ptr<PLSTableViewCellModel> createCommentCell(const std::shared_ptr<CommentModel>& comment);
  std::shared_ptr<PLSTableViewCellModel> createDescriptionCell();
  std::shared_ptr<platform::View> footer(platform::TableView& table);
  long indexOfActive() const;
};
