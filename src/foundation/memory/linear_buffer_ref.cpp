/*
 * Hands out blocks from a linear buffer, each behind a header with a tag, the total size and the
 * payload address. FreeBlock returns no space to the buffer; it adds the size to a counter that
 * all instances share and that both constructors set back to 0. Reset is what makes the space
 * usable again.
 */
#include "foundation/memory/linear_buffer_ref.h"

#include <atomic>
#include <cstring>

#include "foundation/memory/memory_manager.h"

namespace {
// A multiple of 16, so a payload behind a 16-aligned header is 16-aligned too.
constexpr std::uint32_t kBlockHeader = 16;
constinit std::atomic<std::uint32_t> gReleasedBlockBytes{0};
static_assert(4 + 4 + sizeof(void*) <= kBlockHeader);
}  // namespace

CLinearBufferRef::CLinearBufferRef(std::uint32_t size) : active_(1) {
  gReleasedBlockBytes.store(0);
  MemSetOwner(kMemBuffersOwner, __LINE__, "??");
  buffer_ = new (MEMCAT_LINEAR_BUFFER) CLinearBuffer(size, nullptr);
}

CLinearBufferRef::CLinearBufferRef(void* memory, std::uint32_t size) : active_(1) {
  gReleasedBlockBytes.store(0);
  MemSetOwner(kMemBuffersOwner, __LINE__, "??");
  buffer_ = new (MEMCAT_LINEAR_BUFFER) CLinearBuffer(memory, size, nullptr);
}

CLinearBufferRef::~CLinearBufferRef() {
  MemSetOwner(kMemBuffersOwner, __LINE__, "??");
  delete buffer_;
  buffer_ = nullptr;
}

void CLinearBufferRef::Reset() {
  if (buffer_) buffer_->Reset();
}

void* CLinearBufferRef::AllocBlock(std::uint32_t size) {
  // Keeps size plus header from wrapping to a small request.
  if (!buffer_ || size > 0xFFFFFFFFu - kBlockHeader) return nullptr;
  auto* start = static_cast<unsigned char*>(buffer_->Alloc(size + kBlockHeader, 16));
  if (!start) return nullptr;
  unsigned char* payload = start + kBlockHeader;
  std::uint32_t total = size + kBlockHeader;
  std::memcpy(start, "HEAP", 4);
  std::memcpy(start + 4, &total, 4);
  std::memcpy(start + 8, &payload, sizeof payload);
  return payload;
}

// The block must come from AllocBlock, because the size is read from the header before it; 100
// bytes requested count as 116.
std::uint32_t CLinearBufferRef::FreeBlock(void* block) {
  if (!block) return 0;
  std::uint32_t total = 0;
  std::memcpy(&total, static_cast<unsigned char*>(block) - kBlockHeader + 4, 4);
  gReleasedBlockBytes.fetch_add(total);
  return total;
}

std::uint32_t CLinearBufferRef::GetReleasedBlockBytes() { return gReleasedBlockBytes.load(); }
