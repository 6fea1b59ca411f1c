#pragma once

// The door shops' part of start-up: their screens.
namespace MZOutletsWiring {
void wire();
}
