// The replication lists' numbering: list 6 goes on after list 5, so an item
// (list 5) and a weapon (list 6) share one index space that both lists answer.
#include <gtest/gtest.h>

#include "net/mp/replication_lists.h"

namespace {

TEST(ReplicationLists, ItemsAndWeaponsShareListFivesNumbering) {
  char items[2], weapons[3], soldier;
  CReplicationLists lists;
  for (char& i : items) ASSERT_TRUE(lists.Add(5, &i));
  for (char& w : weapons) ASSERT_TRUE(lists.Add(6, &w));
  ASSERT_TRUE(lists.Add(1, &soldier));
  struct Case {
    const void* object;
    int list, index;
  } cases[] = {
      {&items[0], 5, 0},   {&items[1], 5, 1},   {&weapons[0], 6, 2}, {&weapons[2], 6, 4},
      // A weapon asked for by list 5 (the respawn queues and the loadout name
      // both families by list 5) answers its continued index.
      {&weapons[0], 5, 2}, {&weapons[2], 5, 4},
      // An item is not in list 6; nothing is found in another kind's list.
      {&items[0], 6, -1},  {&soldier, 5, -1},   {&items[0], 1, -1},  {&soldier, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(lists.IndexOf(c.object, c.list), c.index);
    if (c.index >= 0) {
      EXPECT_EQ(lists.ObjectAt(c.index, c.list), c.object);
    }
  }
  EXPECT_EQ(lists.ObjectAt(5, 5), nullptr);
  EXPECT_EQ(lists.ObjectAt(1, 6), nullptr);
}

}  // namespace
