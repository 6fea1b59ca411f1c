#pragma once

// The trades' part of start-up: their stored entities.
namespace MZOrdersWiring {
void wire();
}
