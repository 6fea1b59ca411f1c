#pragma once

// The kit's part of start-up: the service bases' toast and the label and cell additions.
namespace MZUIWiring {
void wire();
}
