// The message queues: the fixed pool, urgent before normal, datagram
// packing, and a producer thread against the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "net/bits/bit_stream.h"
#include "net/queues/io_queue.h"
#include "net/queues/rx_queue.h"
#include "net/queues/tx_queue.h"

namespace {

// An outgoing record whose payload is `bits` bits, each 32-bit piece holding `tag`.
NetMessageRecord Message(std::uint32_t tag, std::uint32_t bits, std::uint32_t peer = 7, std::uint32_t guaranteed = 0,
                         std::uint32_t urgent = 0, std::uint32_t loopback = 1, std::uint32_t timeout = 0) {
  NetMessageRecord r;
  r.Blank();
  r.kind = NetMessageRecord::kKindOutgoing;
  r.type = tag;
  r.peer = peer;
  r.guaranteed = guaranteed;
  r.urgent = urgent;
  r.loopback = loopback;
  r.timeout = timeout;
  CBitStream s;
  s.Begin(CBitStream::MODE_WRITE);
  // WriteBits is given at most 32 bits at a time, so 100 bits go in as 32, 32, 32 and 4. Zero bits
  // skip the loop and leave an empty payload.
  for (std::uint32_t left = bits; left > 0;) {
    const std::uint32_t n = left < 32 ? left : 32;
    s.WriteBits(tag, n);
    left -= n;
  }
  s.End();
  EXPECT_TRUE(r.SetPayload(s));
  return r;
}

// The tags of the messages packed in a datagram of messages of `bits` bits each.
std::vector<std::uint32_t> TagsIn(const NetMessageRecord& datagram, std::uint32_t bits) {
  std::vector<std::uint32_t> tags;
  CBitStream s;
  EXPECT_TRUE(datagram.LoadPayload(s));
  // The message count is worked out from the total, which holds only when all messages packed have
  // the same size: 300 / 100 gives 3.
  for (std::uint32_t i = 0; i < datagram.bitCount / bits; ++i) {
    std::uint32_t v = 0;
    s.ReadBits(&v, bits < 32 ? bits : 32);
    tags.push_back(v);
    // Reads past the rest of this message, 68 bits of a 100-bit one, so that the next read starts
    // on the following message's tag.
    for (std::uint32_t left = bits - (bits < 32 ? bits : 32); left > 0;) {
      const std::uint32_t n = left < 32 ? left : 32;
      s.ReadBits(&v, n);
      left -= n;
    }
  }
  return tags;
}

}  // namespace

TEST(MessageQueue, FullPoolDropsTheMessageAndKeepsWorking) {
  CIOQueue q;
  EXPECT_EQ(q.Create(0), -1);
  ASSERT_EQ(q.Create(50), 0);
  // A second Create is refused while the pool exists, and the 50 records made by the first stay
  // usable.
  EXPECT_EQ(q.Create(50), -1);
  for (std::uint32_t i = 0; i < 50; ++i) ASSERT_EQ(q.Enqueue(Message(i, 8)), 0);
  EXPECT_EQ(q.Enqueue(Message(50, 8)), -1);
  EXPECT_EQ(q.GetQueuedCount(), 50u);
  NetMessageRecord r;
  ASSERT_EQ(q.Dequeue(&r), 0);
  EXPECT_EQ(r.type, 0u);
  // The Dequeue above gave one record back to the pool, which is what lets this message in after
  // the refusal.
  EXPECT_EQ(q.Enqueue(Message(51, 8)), 0);
  for (std::uint32_t i = 1; i < 50; ++i) {
    ASSERT_EQ(q.Dequeue(&r), 0);
    EXPECT_EQ(r.type, i);
  }
  ASSERT_EQ(q.Dequeue(&r), 0);
  EXPECT_EQ(r.type, 51u);  // the dropped 50th never shows up
  EXPECT_EQ(q.Dequeue(&r), -1);
  EXPECT_EQ(q.Peek(&r), -1);
}

TEST(MessageQueue, UrgentRecordsLeaveFirstAndOddUrgencyIsRefused) {
  CRxQueue q;
  ASSERT_EQ(q.Create(4), 0);
  EXPECT_EQ(q.Create(4), -1);
  for (std::uint32_t i = 1; i <= 3; ++i) ASSERT_EQ(q.Enqueue(Message(i, 8)), 0);
  NetMessageRecord odd = Message(9, 8);
  odd.urgent = 2;
  EXPECT_EQ(q.Enqueue(odd), -1);  // refused, and its record went back to the free list
  // The pool has 4 records and three are waiting, so this succeeds only if the refused message did
  // not keep the fourth.
  ASSERT_EQ(q.Enqueue(Message(4, 8, 7, 0, 1)), 0);
  NetMessageRecord r;
  std::vector<std::uint32_t> order;
  while (q.Dequeue(&r) == 0) order.push_back(r.type);
  // Urgency only moves message 4 to the front; the normal ones keep the order they were queued in.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{4, 1, 2, 3}));
  q.Destroy();
  EXPECT_EQ(q.Dequeue(&r), -1);
  EXPECT_EQ(q.Enqueue(Message(1, 8)), -1);
}

TEST(MessageQueue, BestEffortMessagesToOnePeerShareADatagram) {
  struct Queued {
    std::uint32_t tag, bits, peer, guaranteed, urgent, loopback, timeout;
  };
  // What one NextDatagram call should return. The tags are in packing order, and bits is the sum
  // over the messages packed.
  struct Expected {
    std::vector<std::uint32_t> tags;
    std::uint32_t bits, peer, guaranteed, urgent, timeout;
  };
  struct Case {
    const char* name;
    std::vector<Queued> queued;
    std::vector<Expected> datagrams;
  };
  // Packing never reaches past a message that does not fit the run: in the guaranteed case message
  // 3 could join message 1, but that would overtake message 2. In the last case 1,600 + 1,500
  // makes 3,100 bits, and the third message, which would bring it to exactly 3,200, is expected in
  // a datagram of its own.
  const std::vector<Case> cases = {
      {"three best-effort 100-bit messages",
       {{1, 100, 7, 0, 0, 1, 0}, {2, 100, 7, 0, 0, 1, 0}, {3, 100, 7, 0, 0, 1, 0}},
       {{{1, 2, 3}, 300, 7, 0, 0, 0}}},
      {"a guaranteed message splits the run",
       {{1, 100, 7, 0, 0, 1, 0}, {2, 100, 7, 1, 0, 1, 0}, {3, 100, 7, 0, 0, 1, 0}},
       {{{1}, 100, 7, 0, 0, 0}, {{2}, 100, 7, 1, 0, 0}, {{3}, 100, 7, 0, 0, 0}}},
      {"another peer starts the next datagram",
       {{1, 100, 7, 0, 0, 1, 0}, {2, 100, 8, 0, 0, 1, 0}, {3, 100, 8, 0, 0, 1, 0}},
       {{{1}, 100, 7, 0, 0, 0}, {{2, 3}, 200, 8, 0, 0, 0}}},
      {"a different loopback flag ends packing",
       {{1, 100, 7, 0, 0, 1, 0}, {2, 100, 7, 0, 0, 0, 0}},
       {{{1}, 100, 7, 0, 0, 0}, {{2}, 100, 7, 0, 0, 0}}},
      {"the time-out and urgency rise to the largest, urgent ones go first",
       {{1, 100, 7, 0, 0, 1, 60}, {2, 100, 7, 0, 1, 1, 10}, {3, 100, 7, 0, 0, 1, 90}},
       {{{2, 1, 3}, 300, 7, 0, 1, 90}}},
      {"a full stream starts the next datagram",
       {{1, 1600, 7, 0, 0, 1, 0}, {2, 1500, 7, 0, 0, 1, 0}, {3, 100, 7, 0, 0, 1, 0}},
       {{{1, 2}, 3100, 7, 0, 0, 0}, {{3}, 100, 7, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTxQueue q;
    ASSERT_EQ(q.Create(50), 0);
    for (const Queued& m : c.queued)
      ASSERT_EQ(q.Enqueue(Message(m.tag, m.bits, m.peer, m.guaranteed, m.urgent, m.loopback, m.timeout)), 0);
    for (const Expected& e : c.datagrams) {
      NetMessageRecord d;
      ASSERT_EQ(q.NextDatagram(&d), 0);
      EXPECT_EQ(d.bitCount, e.bits);
      EXPECT_EQ(d.byteCount, (e.bits + 7) / 8);
      EXPECT_EQ(d.peer, e.peer);
      EXPECT_EQ(d.guaranteed, e.guaranteed);
      EXPECT_EQ(d.urgent, e.urgent);
      EXPECT_EQ(d.timeout, e.timeout);
      // TagsIn needs messages of equal size, so the 1,600 and 1,500 bit pair gives 0 here and its
      // tags are not read; its bit count and type are still checked.
      const std::uint32_t each = c.queued[0].bits == 1600 && e.tags.size() == 2 ? 0 : e.bits / e.tags.size();
      if (each != 0) {
        EXPECT_EQ(TagsIn(d, each), e.tags);
      }
      // A datagram carries the type of the first message packed, which is 2 in the urgent case
      // although message 1 was queued earlier.
      EXPECT_EQ(d.type, e.tags[0]);
    }
    NetMessageRecord none;
    // A message taken out but not packed is held for the next datagram, so the queue counts as
    // empty only once that one has gone out too.
    EXPECT_EQ(q.NextDatagram(&none), -1);
    EXPECT_EQ(q.GetQueuedCount(), 0u);
  }
}

TEST(MessageQueue, AMessageNoStreamCanHoldIsDroppedAndTheNextOneSent) {
  CTxQueue q;
  ASSERT_EQ(q.Create(8), 0);
  NetMessageRecord bad = Message(1, 100);
  // Set after the payload was stored, because SetPayload would be given a real stream. 413 bytes
  // is right for 3,300 bits, so the size alone is at fault. Enqueue still takes the record; it is
  // dropped when a datagram is built.
  bad.bitCount = 3300;
  bad.byteCount = 413;
  ASSERT_EQ(q.Enqueue(bad), 0);
  ASSERT_EQ(q.Enqueue(Message(2, 40)), 0);
  NetMessageRecord d;
  ASSERT_EQ(q.NextDatagram(&d), 0);
  EXPECT_EQ(d.type, 2u);
  EXPECT_EQ(d.bitCount, 40u);
  EXPECT_EQ(q.GetDroppedCount(), 1u);
  // Flush clears the held record too.
  ASSERT_EQ(q.Enqueue(Message(3, 40, 7)), 0);
  // Peer 8 differs from message 3's peer 7, so the two cannot share a datagram.
  ASSERT_EQ(q.Enqueue(Message(4, 40, 8)), 0);
  ASSERT_EQ(q.NextDatagram(&d), 0);  // holds message 4
  // The held message is still included in the count.
  EXPECT_EQ(q.GetQueuedCount(), 1u);
  q.Flush();
  EXPECT_EQ(q.NextDatagram(&d), -1);
}

// The transport's thread fills a queue while the main thread empties it:
// a hundred thousand messages arrive once each, in order.  (Every one of
// them passes a full or an empty queue many times over, so each of the
// queue's waits is met thousands of times; the two-minute bound only ends
// a run that hangs.  Under the thread checker on two busy cores a million
// took longer than that.)
TEST(MessageQueue, AProducerThreadAndTheMainThreadLoseAndDuplicateNothing) {
  constexpr std::uint32_t kMessages = 100000;
  CRxQueue q;
  ASSERT_EQ(q.Create(50), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Either thread may set this and both loops test it, so when one gives up the other stops as
  // well and the join below returns.
  std::atomic<bool> late{false};
  std::thread producer([&] {
    NetMessageRecord r = Message(0, 64);
    // The index moves on only after a successful Enqueue, so a full pool means the same message is
    // tried again, not skipped.
    for (std::uint32_t i = 0; i < kMessages && !late.load();) {
      r.timeStamp = i;
      r.urgent = 0;
      // The low byte of the index repeats the time stamp in the payload, so a record mixed from
      // two messages can be told from a whole one.
      r.payload[0] = static_cast<std::uint8_t>(i);
      if (q.Enqueue(r) == 0) {
        ++i;
      } else if (std::chrono::steady_clock::now() > deadline) {
        late = true;
      } else {
        std::this_thread::yield();
      }
    }
  });
  std::uint32_t expected = 0;
  std::uint32_t wrong = 0;
  NetMessageRecord r;
  while (expected < kMessages && !late.load()) {
    if (q.Dequeue(&r) != 0) {
      if (std::chrono::steady_clock::now() > deadline) late = true;
      std::this_thread::yield();
      continue;
    }
    if (r.timeStamp != expected || r.payload[0] != static_cast<std::uint8_t>(expected)) ++wrong;
    // Counting goes on from the stamp received, so one gap is one error: after 5, the stamps 7 and
    // 8 add one to wrong, not two. A repeated stamp also counts once.
    expected = r.timeStamp + 1;
  }
  // The thread has to be joined before it goes out of scope, or the program terminates, so no
  // ASSERT that could return early stands between its start and this line.
  producer.join();
  EXPECT_FALSE(late.load());
  EXPECT_EQ(expected, kMessages);
  EXPECT_EQ(wrong, 0u);
  // The producer has finished by now, so an extra copy of the last message would still be waiting
  // here.
  EXPECT_EQ(q.Dequeue(&r), -1);
}
