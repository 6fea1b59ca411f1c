#include "goods/MZGoodsScreens.h"

#include "goods/MZEditCommentViewController.h"
#include "platform/ui/ScreenRegistry.h"

void MZGoodsScreens::registerScreens() {
  platform::ScreenRegistry::shared().registerScreen(MZEditCommentViewController::kStoryboard,
                                                    MZEditCommentViewController::kIdentifier,
                                                    [] { return std::make_shared<MZEditCommentViewController>(); });
}
