#pragma once

// Finance's part of start-up: its screens, the arrears overlay's part of a shop switch, the cashier
// screen the web pages open and the payment request's road to the send screen.
namespace MZFinanceWiring {
void wire();
}
