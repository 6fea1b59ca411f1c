#pragma once

// Sharing's part of start-up: the share sheet closer and the background hand-over of the share kits.
namespace MZShareWiring {
void wire();
}
