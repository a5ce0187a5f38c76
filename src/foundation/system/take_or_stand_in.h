// A services table in use: each member the installed one, or where none is
// installed its stand-in.
#pragma once

template <typename Fn>
void TakeOrStandIn(Fn* member, Fn installed, Fn standIn) {
  *member = installed != nullptr ? installed : standIn;
}
