#pragma once

// The marketing screens' part of start-up: the marketing screens, the collection's part of a shop
// switch, the vouchers a customer's profile sends more of, the voucher's roads into the chat and
// the send screen, and the tag chooser's road into the customers' tag editor.
namespace MZMarketingScreensWiring {
void wire();
}
