#pragma once

// The goods data's part of start-up: its stored entities and its part of a shop switch.
namespace MZGoodsListsWiring {
void wire();
}
