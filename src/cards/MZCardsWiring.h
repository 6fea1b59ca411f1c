#pragma once

// The member cards' part of start-up: the card and code verification screens and the card's road
// to the send screen.
namespace MZCardsWiring {
void wire();
}
