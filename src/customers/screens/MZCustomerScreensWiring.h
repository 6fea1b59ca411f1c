#pragma once

// The customer screens' part of start-up: the customers tab and the screens it opens, and the
// customer profile as the chat, its info screen and the card holders open it.
namespace MZCustomerScreensWiring {
void wire();
}
