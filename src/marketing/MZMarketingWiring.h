#pragma once

// The marketing records' part of start-up: the voucher options' part of a shop switch.
namespace MZMarketingWiring {
void wire();
}
