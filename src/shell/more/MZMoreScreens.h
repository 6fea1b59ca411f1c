#pragma once

// The screens of the More tab, the notice centre and the notification settings in the screen registry.
namespace MZMoreScreens {
void registerScreens();
}  // namespace MZMoreScreens
