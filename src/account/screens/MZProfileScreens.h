#pragma once

// Registers the staff screens ("ShopManager", the admin card of "Chat", the level picker's nib)
// and the personal settings screens ("UserSetting") in the screen registry.
void registerProfileScreens();
