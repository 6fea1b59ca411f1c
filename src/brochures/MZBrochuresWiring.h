#pragma once

// The brochures' part of start-up: the brochure's road to the send screen (the marketing screens
// register the brochure screens with theirs).
namespace MZBrochuresWiring {
void wire();
}
