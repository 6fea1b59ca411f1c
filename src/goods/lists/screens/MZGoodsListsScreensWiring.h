#pragma once

// The goods management screens' part of start-up: the goods tab's screens and what their share
// roads hand the send screen.
namespace MZGoodsListsScreensWiring {
void wire();
}
