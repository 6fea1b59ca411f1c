#pragma once

// Goods editing's part of start-up: its screens, how the lists hand the edit form its kind and item,
// and the after-create screen's road to the send screen.
namespace MZGoodsWiring {
void wire();
}
