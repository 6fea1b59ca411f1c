#pragma once

// The web pages' part of start-up: the web page screen.
namespace MZWebWiring {
void wire();
}
