// What the input routing of a form tells the popup menus and the hints
// (ControlsInput.cpp calls these; Menus.cpp and Hints.cpp answer).
#pragma once

#include "vcl/Controls.h"

#include <cstdint>

namespace vcl::detail {

// While a popup menu is open it takes the keyboard; a press anywhere closes
// it and goes no further. Each returns whether the menu took the input.
bool MenuTakesKeyDown(uint16_t Key, TShiftState Shift);
bool MenuTakesKeyUp();
bool MenuTakesKeyPress(char Ch);
bool MenuTakesMouseDown();

// The mouse moved over the form to the point (form coordinates) where the
// control Under lies (nullptr: none).
void HintMouseMove(TForm& Form, TControl* Under, int X, int Y);
// A press, a key or the wheel: the hint goes away.
void HintCancel();

} // namespace vcl::detail
