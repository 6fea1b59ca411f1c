#pragma once

// The statistics' part of start-up: the overview tab, the statistics screens, and the revenue hub's
// fund summary and month chart from the statistics service.
namespace MZStatsWiring {
void wire();
}
