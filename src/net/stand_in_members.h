// Filling a table in use from the installed one: each listed member is the
// installed table's where it has one, the stand-in's where it is empty.  The
// list must name every member of the table (checked by their sizes), so that
// a member added to the table is not left out of the fill.
#pragma once

template <typename Table, typename... Member>
void TakeInstalledOrStandIn(Table* inUse, const Table& installed, const Table& standIn, Member Table::*... members) {
  static_assert((sizeof(Member) + ... + 0) == sizeof(Table), "every member of the table is listed");
  ((inUse->*members = installed.*members != nullptr ? installed.*members : standIn.*members), ...);
}
