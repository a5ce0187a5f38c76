// What the multiplayer screens show, as lines of text for a run's report
// (the program's --report): the session browser's rows while it is the
// screen, and the score table's rows while a screen shows it, each row with
// the box it is drawn in (screen pixels).  Main thread only.
#pragma once

#include <string>

std::string MPScreensReportText();
