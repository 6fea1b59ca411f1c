#pragma once

#include "platform/ui/Label.h"

// The four label styles chosen by tag (10086 to 10089): text colour, then font. Labels with any
// other tag are left alone; answers whether a style applied.
bool applyDyeingStyle(platform::Label& label);

// Makes every label take its tag's style whenever it is placed into a parent view or taken out of
// one, after the move itself, so a style from a layout file cannot outlive it. Once per process;
// later calls change nothing.
void installDyeingAddtion();
