// The transport's datagram packing: small datagrams packed by the coder and
// large ones left as they are, and a packed datagram opened before ENet
// reads it, so that the checks made on a received datagram (the oversized
// fragments' rewriting) see its commands as if it had come unpacked.
#include "platform/dplay8/enet_compression.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dplay8/enet_oversized.h"
#include "big_endian_bytes.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A datagram with its sent time: an acknowledgement, then the first reliable
// fragment (60 bytes of it) of a packet of `total` bytes.
Bytes FragmentDatagram(std::uint32_t total) {
  Bytes b;
  Big16(b, 0x8001);
  Big16(b, 0x1234);
  const Bytes ack = {0x01, 0, 0, 0, 0, 5, 0, 7};
  b.insert(b.end(), ack.begin(), ack.end());
  b.insert(b.end(), {0x88, 0, 0, 40});
  Big16(b, 40);
  Big16(b, 60);
  Big32(b, (total + 59) / 60);
  Big32(b, 0);
  Big32(b, total);
  Big32(b, 0);
  b.insert(b.end(), 60, 0x77);
  return b;
}

class EnetPacking : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(enet_initialize(), 0);
    host_ = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(host_, nullptr);
    ASSERT_TRUE(dplay8::UsePacking(host_));
  }
  void TearDown() override {
    if (host_ != nullptr) enet_host_destroy(host_);
  }

  // The datagram as a sender's coder packs it (its header kept, the packed
  // flag set); empty when the coder declines it.
  Bytes Pack(const Bytes& datagram) {
    ENetBuffer body{};
    body.data = const_cast<std::uint8_t*>(datagram.data()) + 4;
    body.dataLength = datagram.size() - 4;
    Bytes packed(4 + 2 * datagram.size());
    const std::size_t n = host_->compressor.compress(host_->compressor.context, &body, 1, body.dataLength,
                                                     packed.data() + 4, packed.size() - 4);
    if (n == 0) return {};
    std::copy(datagram.begin(), datagram.begin() + 4, packed.begin());
    packed[0] |= 0x40;
    packed.resize(4 + n);
    return packed;
  }

  // The datagram given to the host as received.
  void Receive(Bytes& datagram) {
    host_->receivedData = datagram.data();
    host_->receivedDataLength = datagram.size();
  }

  ENetHost* host_ = nullptr;
};

TEST_F(EnetPacking, SmallDatagramsArePackedShorterAndLargeOnesGoAsTheyAre) {
  const Bytes small = FragmentDatagram(100000);
  ASSERT_LE(small.size(), dplay8::kPackedDatagramLimit);
  const Bytes packed = Pack(small);
  ASSERT_FALSE(packed.empty());
  EXPECT_LT(packed.size(), small.size());
  Bytes large = small;
  large.resize(dplay8::kPackedDatagramLimit + 5, 0x77);  // the body over the limit, header and all
  EXPECT_TRUE(Pack(large).empty());
}

TEST_F(EnetPacking, AnEmptyPacketsBufferAmongTheDatagramsIsPassedOver) {
  // As ENet hands a datagram holding an empty packet to the coder: the
  // command, the packet's empty data (no bytes behind it), the next command.
  Bytes first = {0x86, 0, 0, 9, 0, 0}, second = {0x86, 0, 0, 10, 0, 3, 1, 2, 3};
  ENetBuffer buffers[3] = {{first.data(), first.size()}, {nullptr, 0}, {second.data(), second.size()}};
  Bytes packed(64);
  const std::size_t n = host_->compressor.compress(host_->compressor.context, buffers, 3, first.size() + second.size(),
                                                   packed.data(), packed.size());
  ASSERT_GT(n, 0u);
  Bytes opened(64);
  const std::size_t length =
      host_->compressor.decompress(host_->compressor.context, packed.data(), n, opened.data(), opened.size());
  opened.resize(length);
  Bytes whole = first;
  whole.insert(whole.end(), second.begin(), second.end());
  EXPECT_EQ(opened, whole);
}

TEST_F(EnetPacking, APackedOversizedFragmentIsOpenedAndRewrittenBeforeEnetReadsIt) {
  const Bytes plain = FragmentDatagram(100000);
  Bytes packed = Pack(plain);
  ASSERT_FALSE(packed.empty());
  // Unopened, the walk sees no command in it: the fragment would reach ENet.
  Bytes unopened = packed;
  EXPECT_EQ(dplay8::TameOversizedFragments(unopened.data(), unopened.size(), 8192), 0);
  Receive(packed);
  ASSERT_TRUE(dplay8::OpenPackedDatagram(host_));
  ASSERT_EQ(host_->receivedDataLength, plain.size());
  Bytes opened(host_->receivedData, host_->receivedData + host_->receivedDataLength);
  EXPECT_EQ(opened[0], plain[0]);  // the packed flag cleared, the rest of the header as sent
  EXPECT_TRUE(std::equal(plain.begin() + 1, plain.end(), opened.begin() + 1));
  EXPECT_EQ(dplay8::TameOversizedFragments(host_->receivedData, host_->receivedDataLength, 8192), 1);
  EXPECT_EQ(host_->receivedData[12] & 0x0F, 6);  // now a reliable packet of its own
}

TEST_F(EnetPacking, UnpackedDatagramsAreLeftAsTheyAreAndOnesThatDoNotOpenAreRefused) {
  Bytes plain = FragmentDatagram(100000);
  Receive(plain);
  EXPECT_TRUE(dplay8::OpenPackedDatagram(host_));
  EXPECT_EQ(host_->receivedData, plain.data());
  EXPECT_EQ(host_->receivedDataLength, plain.size());
  // A packed flag over bytes the coder did not make, or over nothing.
  Bytes cases[] = {{0xC0, 0x01, 0x12, 0x34}, {0x40, 0x01}};
  for (Bytes& junk : cases) {
    Receive(junk);
    EXPECT_FALSE(dplay8::OpenPackedDatagram(host_)) << junk.size();
  }
}

}  // namespace
