#pragma once

// Puts the goods editing screens that others open by storyboard name and identifier into the
// screen registry; the application calls it once at start-up.
namespace MZGoodsScreens {
void registerScreens();
}
