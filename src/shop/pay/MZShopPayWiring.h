#pragma once

// The payment settings' part of start-up: their screen.
namespace MZShopPayWiring {
void wire();
}
