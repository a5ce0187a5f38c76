// The scale the pop-up menus are laid out at: the interface sprite set's x
// and y scale factors (1 at 800 x 600, and without the set).  Main thread
// only.
#pragma once

float PopupScaleX();
float PopupScaleY();
