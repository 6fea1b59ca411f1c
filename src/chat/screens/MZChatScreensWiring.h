#pragma once

// The chat screens' part of start-up: the chat, inbox and send-to-customer screens.
namespace MZChatScreensWiring {
void wire();
}
