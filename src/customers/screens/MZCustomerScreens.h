#pragma once

namespace MZCustomerScreens {
// The screens the customers tab opens that this folder makes; the tab's own screen is
// `MZCustomerViewController::registerScreens`.
void registerScreens();
}
