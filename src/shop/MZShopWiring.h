#pragma once

// The shop settings' part of start-up: the decoration, creation, settings, certification,
// return-address and verification screens.
namespace MZShopWiring {
void wire();
}
