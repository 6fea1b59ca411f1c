#pragma once

// The sign-in, staff and profile screens' part of start-up: their screens, an admin's card as the
// chat opens it, the tab bar's avatar, the More tab's profile change and the shop list the
// decoration and creation screens return to.
namespace MZAccountScreensWiring {
void wire();
}
