#pragma once

// The More tab's part of start-up: its screens and whether the system lets the program notify.
namespace MZMoreWiring {
void wire();
}
