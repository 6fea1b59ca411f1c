#pragma once

#include "platform/ui/ViewController.h"

// The cashier: made with no arguments and pushed; the web page screen looks for exactly this
// class below itself.
class MZCashierViewController final : public platform::ViewController {};
