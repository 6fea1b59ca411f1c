#pragma once

// The app shell's part of start-up: the page hooks of every screen, the main tab bar, the
// server-driven web-page action, and what the account library and the kit need of the running
// application (the camera and album, system alerts, the root screen, the shop logo).
namespace MZShellWiring {
void wire();
}
