#pragma once

namespace MZCustomerScreens {
// The screens the customers tab opens that this folder makes (the tab itself registers apart).
void registerScreens();
}
