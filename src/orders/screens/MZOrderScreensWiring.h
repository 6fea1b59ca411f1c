#pragma once

// The trade screens' part of start-up: their screens, the order page the trade records and the
// voucher use log open, and the customer profile's road into the customer's trades.
namespace MZOrderScreensWiring {
void wire();
}
