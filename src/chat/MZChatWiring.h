#pragma once

// The chat library's part of start-up: its stored entities, its part of a shop switch and of the
// forced logout, and the unread totals on the push manager's flags.
namespace MZChatWiring {
void wire();
}
