// The frame: device check and recovery after a lost device, clears, scenes,
// presents, additional swap chains, viewports, transforms, buffers, draw calls
// and the 2D adjustments of pre-transformed vertices.
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/maths/fast_trig.h"
#include "foundation/memory/memory_category.h"
#include "foundation/memory/memory_manager.h"
#include "render/geometry/matrix_stack.h"
#include "render/device/render.h"
#include "render/render_services.h"

// Runs the per-frame side of a Direct3D 8 renderer, with the device as the target of nearly all
// calls and cached state kept beside it. CheckDevice comes first in a frame: it decides whether
// drawing is possible and, after a loss, rebuilds the back buffers and the swap chains listed in
// these parallel arrays, then invalidates the caches. Viewport changes set the centre that the 2D
// adjustments turn about, and user-memory draws pass their vertices through those adjustments,
// while indexed and buffered draws go straight to the device. Entry i of the record array and of
// the window array describe the same chain, and the count bounds both.
SwapChainRecord* g_SwapChains[kMaxSwapChains] = {};
HWND g_SwapChainWindows[kMaxSwapChains] = {};
int g_SwapChainCount = 0;

namespace {

// A stage texture value that no texture has, so that the next bind reaches the device.
IDirect3DBaseTexture8* const kForgottenTexture = reinterpret_cast<IDirect3DBaseTexture8*>(~std::uintptr_t{0});

// Adjusted copies of the caller's vertices (the caller's array is left as it is,
// so that a kept array can be drawn again without compounding the adjustment).
std::vector<unsigned char>& AdjustScratch() {
  // One buffer is shared by all adjusted draws and keeps its capacity between them, so a steady
  // load stops allocating. Its contents last only until the next adjustment, which suits
  // DrawPrimitiveUP because that call has finished with the caller's memory when it returns.
  static std::vector<unsigned char> scratch;
  return scratch;
}

// The byte size of count elements of `size` bytes, when it fits the device's
// 32-bit buffer length; a size that would wrap round is no size at all.
bool BufferBytes(DWORD count, DWORD size, UINT* bytes) {
  // Widening one factor first makes the product 64-bit. With 0x40000000 elements of 8 bytes the
  // total is 0x200000000, which is refused; in 32 bits it would have wrapped to 0. On refusal the
  // output is left untouched.
  const std::uint64_t total = static_cast<std::uint64_t>(count) * size;
  if (total > 0xFFFFFFFFu) return false;
  *bytes = static_cast<UINT>(total);
  return true;
}

// Presentation parameters of an additional swap chain: one windowed back buffer.
void SwapChainParameters(D3DPRESENT_PARAMETERS* pp, HWND window, DWORD width, DWORD height, D3DFORMAT format,
                         BOOL windowed) {
  // Zeroing first leaves automatic depth-stencil creation off, which is why each chain's depth
  // surface is created separately by the callers.
  std::memset(pp, 0, sizeof(*pp));
  pp->BackBufferWidth = width;
  pp->BackBufferHeight = height;
  pp->BackBufferFormat = format;
  pp->BackBufferCount = 1;
  pp->MultiSampleType = D3DMULTISAMPLE_NONE;
  pp->SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp->hDeviceWindow = window;
  pp->Windowed = windowed;
}

}  // namespace

// --- Frame ---------------------------------------------------------------------------

bool CRender::CheckDevice() {
  // True means the frame may be drawn. A device that is still lost cannot be reset yet, so the
  // answer is false and the caller asks again later; only the "not reset" state goes on to the
  // recovery below. Results other than these two count as usable.
  if (m_Device == nullptr) return false;
  const HRESULT r = m_Device->TestCooperativeLevel();
  if (r == D3DERR_DEVICELOST) return false;
  if (r != D3DERR_DEVICENOTRESET) return true;

  // Reset fails while swap chains, render targets or depth surfaces are still referenced, so all
  // of them are released beforehand. Setting each pointer to null matters when the reset fails:
  // the next attempt walks the same records and must not release anything twice.
  for (int i = 0; i < g_SwapChainCount; ++i) {
    SwapChainRecord* record = g_SwapChains[i];
    if (record->DepthStencil != nullptr) record->DepthStencil->Release();
    record->DepthStencil = nullptr;
    if (record->SwapChain != nullptr) record->SwapChain->Release();
    record->SwapChain = nullptr;
  }
  if (m_BackBuffer != nullptr) m_BackBuffer->Release();
  m_BackBuffer = nullptr;
  if (m_DepthStencil != nullptr) m_DepthStencil->Release();
  m_DepthStencil = nullptr;

  // A reset that fails leaves the device unusable: skip the frame and try again
  // on the next one rather than draw on it.
  if (FAILED(m_Device->Reset(&m_PresentParameters))) return false;

  // Both getters add a reference, which these members own until the next recovery releases them.
  m_Device->GetRenderTarget(&m_BackBuffer);
  m_Device->GetDepthStencilSurface(&m_DepthStencil);
  if (m_BackBuffer != nullptr) m_BackBuffer->GetDesc(&m_BackBufferDesc);
  RestoreRenderTarget();

  for (int i = 0; i < g_SwapChainCount; ++i) {
    SwapChainRecord* record = g_SwapChains[i];
    D3DPRESENT_PARAMETERS pp;
    // The record's viewport doubles as the store of the chain's size, so the chain comes back with
    // the dimensions it had. The format is read from the new back buffer description, which is why
    // the main surfaces are fetched before this loop.
    SwapChainParameters(&pp, g_SwapChainWindows[i], record->Viewport.Width, record->Viewport.Height,
                        m_BackBufferDesc.Format, m_Windowed ? TRUE : FALSE);
    m_Device->CreateAdditionalSwapChain(&pp, &record->SwapChain);
    D3DSURFACE_DESC depthDesc{};
    if (m_DepthStencil != nullptr) m_DepthStencil->GetDesc(&depthDesc);
    m_Device->CreateDepthStencilSurface(record->Viewport.Width, record->Viewport.Height, depthDesc.Format,
                                        D3DMULTISAMPLE_NONE, &record->DepthStencil);
    // Width and height are passed by value from the record that is being written, so they survive;
    // the offset returns to 0, 0 and the depth range to 0 to 1.
    MakeViewport(&record->Viewport, 0, 0, record->Viewport.Width, record->Viewport.Height, 0.0f, 1.0f);
  }

  // Complemented words differ from every value, so each later cached set reaches the device.
  for (DWORD& word : m_RenderStates) word = ~word;
  // The reset put the texture-stage states back to the device's defaults.
  for (DWORD& known : m_StageKnown) known = 0;
  // The device lost the blend mode's texture stages in the reset: make the mode
  // of the default states go out in full.
  m_BlendMode = -1;
  m_Palette = kNoPalette;
  // Has to follow the cache invalidation above, since otherwise defaults equal to the cached words
  // would be taken as already set and would not reach the freshly reset device.
  SetDefaultStates();
  // The reset took the lights too.
  if (const auto resend = GetRenderServices().ResendLights) resend();
  return true;
}

// Depth is cleared on every call, to the far value 1.0, while the colour target is cleared only on
// request. The stencil flag is added only when the format has stencil bits, because Direct3D
// rejects a stencil clear on a surface without them.
void CRender::Clear(DWORD clearTarget) {
  if (m_Device == nullptr) return;
  DWORD flags = D3DCLEAR_ZBUFFER;
  if (m_StencilBits != 0) flags |= D3DCLEAR_STENCIL;
  if (clearTarget) flags |= D3DCLEAR_TARGET;
  m_Device->Clear(0, nullptr, flags, m_ClearColour, 1.0f, 0);
}

// Changes only the cache, not the device: the textures stay bound until the next bind replaces
// them. Null would not do as the marker, since it is the legitimate value of an empty stage.
void CRender::ForgetStageTextures() {
  for (auto& texture : m_StageTextures) texture = kForgottenTexture;
}

// Quads still held from earlier are flushed before the new scene opens, and the texture cache is
// dropped so that the first bind of each stage in the scene is really sent.
void CRender::BeginScene() {
  FlushScreenQuads();
  ForgetStageTextures();
  if (m_Device != nullptr) m_Device->BeginScene();
}

void CRender::EndScene() {
  if (m_Device != nullptr) m_Device->EndScene();
}

void CRender::Present() {
  if (m_Device != nullptr) m_Device->Present(nullptr, nullptr, nullptr, nullptr);
}

// The device holds a reference to each bound texture and buffer, so clearing the bindings lets
// those resources be freed. Held quads are flushed first because they may still need the current
// bindings.
void CRender::UnbindAll() {
  FlushScreenQuads();
  if (m_Device == nullptr) return;
  if (SupportsVertexShader(1, 0, 10)) SetVertexFormat(kFvfMesh);
  if (SupportsPixelShader(1, 0)) m_Device->SetPixelShader(0);
  m_Device->SetIndices(nullptr, 0);
  for (UINT stream = 0; stream < 4; ++stream) m_Device->SetStreamSource(stream, nullptr, 0);
  for (DWORD stage = 0; stage < 4; ++stage) m_Device->SetTexture(stage, nullptr);
  // Null here is the true device state after the loop above, unlike the marker used by
  // ForgetStageTextures, so a later bind of null can be recognised as redundant.
  for (auto& texture : m_StageTextures) texture = nullptr;
}

// --- Swap chains -------------------------------------------------------------------

SwapChainRecord* CRender::CreateSwapChain(HWND window, DWORD width, DWORD height) {
  // Returns null when there is no device, when the table is full or when the device refuses the
  // chain. The record is allocated only after the chain exists, so these early exits leave nothing
  // behind.
  if (m_Device == nullptr || g_SwapChainCount >= kMaxSwapChains) return nullptr;
  D3DPRESENT_PARAMETERS pp;
  SwapChainParameters(&pp, window, width, height, m_BackBufferDesc.Format, TRUE);
  IDirect3DSwapChain8* chain = nullptr;
  if (FAILED(m_Device->CreateAdditionalSwapChain(&pp, &chain)) || chain == nullptr) return nullptr;
  MEM_OWNER();
  auto* record = MEM_NEW(MEMCAT_GAME) SwapChainRecord{};
  record->SwapChain = chain;
  // The chain's depth surface copies the format of the main one, so that both kinds of target work
  // with the same depth and stencil settings.
  D3DSURFACE_DESC depthDesc{};
  if (m_DepthStencil != nullptr) m_DepthStencil->GetDesc(&depthDesc);
  m_Device->CreateDepthStencilSurface(width, height, depthDesc.Format, D3DMULTISAMPLE_NONE, &record->DepthStencil);
  MakeViewport(&record->Viewport, 0, 0, width, height, 0.0f, 1.0f);
  // The slot is filled before the count grows, so a walk over the table up to the count meets only
  // entries with both a record and a window. The table keeps the pointer that is returned, and
  // CheckDevice goes on using it, so the caller must not delete the record.
  g_SwapChains[g_SwapChainCount] = record;
  g_SwapChainWindows[g_SwapChainCount] = window;
  ++g_SwapChainCount;
  return record;
}

void CRender::SetSwapChainTarget(SwapChainRecord* record) {
  if (m_Device == nullptr) return;
  // A null record selects the main back buffer. In both branches the viewport is set after the
  // target, because SetRenderTarget resets the device's viewport to cover the whole new surface.
  if (record == nullptr) {
    m_Device->SetRenderTarget(m_BackBuffer, m_DepthStencil);
    SetViewport(&m_MainViewport);
    return;
  }
  IDirect3DSurface8* back = nullptr;
  if (record->SwapChain != nullptr) record->SwapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  m_Device->SetRenderTarget(back, record->DepthStencil);
  SetViewport(&record->Viewport);
  // GetBackBuffer added a reference; the device keeps its own while the surface is the render
  // target, so this one is dropped to avoid a leak that would later block Reset.
  if (back != nullptr) back->Release();
}

void CRender::PresentSwapChain(SwapChainRecord* record) {
  if (record == nullptr) {
    Present();
  } else if (record->SwapChain != nullptr) {
    record->SwapChain->Present(nullptr, nullptr, nullptr, nullptr);
  }
}

// --- Viewports -----------------------------------------------------------------------

void MakeViewport(D3DVIEWPORT8* record, DWORD x, DWORD y, DWORD width, DWORD height, float minZ, float maxZ) {
  record->X = x;
  record->Y = y;
  record->Width = width;
  record->Height = height;
  record->MinZ = minZ;
  record->MaxZ = maxZ;
}

// Needs the back buffer description to be filled in already. It empties the viewport stack and
// stores a copy of the full-size viewport in slot 0, so later pushes start at slot 1.
void CRender::InitViewport() {
  MakeViewport(&m_MainViewport, 0, 0, m_BackBufferDesc.Width, m_BackBufferDesc.Height, 0.0f, 1.0f);
  m_CurrentViewport = &m_MainViewport;
  // The division is done on integers, so an odd size loses its half pixel: a width of 641 gives
  // 320, not 320.5.
  m_HalfWidth = static_cast<float>(m_MainViewport.Width / 2);
  m_HalfHeight = static_cast<float>(m_MainViewport.Height / 2);
  m_CentreDepth = 0.0f;
  if (m_Device != nullptr) m_Device->SetViewport(&m_MainViewport);
  m_ViewportStackCount = 0;
  PushViewportRecord(m_MainViewport);
}

// The pointer itself is kept, not a copy, so the record must be non-null and must outlive its time
// as the current viewport; IsPointInViewport reads it later. The half sizes refreshed here are the
// centre used by the 2D adjustments, so changing the viewport moves the point that scaling and
// rotation work about.
void CRender::SetViewport(D3DVIEWPORT8* record) {
  if (m_Device != nullptr) m_Device->SetViewport(record);
  m_CurrentViewport = record;
  m_HalfWidth = static_cast<float>(record->Width / 2);
  m_HalfHeight = static_cast<float>(record->Height / 2);
  m_CentreDepth = 0.0f;
}

// A full stack refuses the record and stays unchanged, which the caller learns only from the false
// result.
bool CRender::PushViewportRecord(const D3DVIEWPORT8& record) {
  if (m_ViewportStackCount >= static_cast<DWORD>(kViewportStackSize)) return false;
  m_ViewportStack[m_ViewportStackCount++] = record;
  return true;
}

// The index is checked against the capacity, not against the number of records pushed, so a
// non-null result does not prove that the slot has been filled.
D3DVIEWPORT8* CRender::GetViewportRecord(DWORD i) {
  return i < static_cast<DWORD>(kViewportStackSize) ? &m_ViewportStack[i] : nullptr;
}

// Both edges are inclusive: a viewport at X 0 with width 640 accepts x = 640 as well as x = 0.
// Without a current viewport no point is inside.
bool CRender::IsPointInViewport(float x, float y) const {
  if (m_CurrentViewport == nullptr) return false;
  const D3DVIEWPORT8& v = *m_CurrentViewport;
  return x >= static_cast<float>(v.X) && y >= static_cast<float>(v.Y) &&
         x <= static_cast<float>(v.X + v.Width) && y <= static_cast<float>(v.Y + v.Height);
}

// --- Transforms ------------------------------------------------------------------------

namespace {
// Reinterprets the matrix in place, which relies on CMatrix keeping its sixteen floats contiguous
// from m[0][0] in the order of D3DMATRIX.
const D3DMATRIX* AsD3d(const CMatrix& m) { return reinterpret_cast<const D3DMATRIX*>(&m.m[0][0]); }
}  // namespace

// The member copy is updated even without a device, so the pushes and the combined-matrix getters
// work from the last matrix set. The view and projection setters follow the same pattern.
void CRender::SetWorldMatrix(const CMatrix& m) {
  m_World = m;
  if (m_Device != nullptr) m_Device->SetTransform(D3DTS_WORLD, AsD3d(m_World));
}

void CRender::SetViewMatrix(const CMatrix& m) {
  m_View = m;
  if (m_Device != nullptr) m_Device->SetTransform(D3DTS_VIEW, AsD3d(m_View));
}

void CRender::SetProjectionMatrix(const CMatrix& m) {
  m_Projection = m;
  if (m_Device != nullptr) m_Device->SetTransform(D3DTS_PROJECTION, AsD3d(m_Projection));
}

// World, view and projection all go through the same PushMatrix, and no entry is marked with its
// kind. Pops must therefore mirror the pushes: after pushing world and then view, pop view first,
// or each transform receives the other's matrix.
void CRender::PushWorldMatrix() { PushMatrix(m_World); }
void CRender::PushViewMatrix() { PushMatrix(m_View); }
void CRender::PushProjectionMatrix() { PushMatrix(m_Projection); }

void CRender::PopWorldMatrix() {
  CMatrix m;
  // Restoring goes through the setter, so the device and the member change together. When nothing
  // can be popped, the current matrix stays in force.
  if (PopMatrix(&m)) SetWorldMatrix(m);
}

void CRender::PopViewMatrix() {
  CMatrix m;
  if (PopMatrix(&m)) SetViewMatrix(m);
}

void CRender::PopProjectionMatrix() {
  CMatrix m;
  if (PopMatrix(&m)) SetProjectionMatrix(m);
}

// The type flags are combined by hand after the multiplication: the product carries every flag
// that either factor has. The world-view-projection getter builds on this result and adds the
// projection's flags in the same way.
void CRender::GetWorldViewMatrix(CMatrix* out) const {
  MatrixMultiply(out, m_World, m_View);
  out->TypeFlags = m_World.TypeFlags | m_View.TypeFlags;
}

void CRender::GetWorldViewProjectionMatrix(CMatrix* out) const {
  CMatrix worldView;
  GetWorldViewMatrix(&worldView);
  MatrixMultiply(out, worldView, m_Projection);
  out->TypeFlags = worldView.TypeFlags | m_Projection.TypeFlags;
}

// --- Buffers ---------------------------------------------------------------------------

IDirect3DVertexBuffer8* CRender::CreateVertexBuffer(DWORD count, DWORD vertexFormat, DWORD stride) {
  // Null covers a missing device, a byte size beyond 32 bits and a refusal by the device. Usage is
  // counted only after success. The managed pool keeps a system copy, so these buffers survive a
  // device reset without being refilled.
  UINT bytes = 0;
  if (m_Device == nullptr || !BufferBytes(count, stride, &bytes)) return nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (FAILED(m_Device->CreateVertexBuffer(bytes, D3DUSAGE_WRITEONLY, vertexFormat, D3DPOOL_MANAGED, &buffer)))
    return nullptr;
  AddMemoryCategoryUsage(MEMCAT_VERTEX_BUFFER, bytes);
  return buffer;
}

IDirect3DVertexBuffer8* CRender::CreateDynamicVertexBuffer(DWORD count, DWORD vertexFormat, DWORD stride) {
  // Dynamic usage permits the discard and no-overwrite locks below, and Direct3D does not allow it
  // in the managed pool, hence the default pool. Default-pool buffers do not survive a reset: the
  // owner must release them before it and create and fill them again afterwards.
  UINT bytes = 0;
  if (m_Device == nullptr || !BufferBytes(count, stride, &bytes)) return nullptr;
  IDirect3DVertexBuffer8* buffer = nullptr;
  if (FAILED(m_Device->CreateVertexBuffer(bytes, D3DUSAGE_DYNAMIC, vertexFormat, D3DPOOL_DEFAULT, &buffer)))
    return nullptr;
  AddMemoryCategoryUsage(MEMCAT_VERTEX_BUFFER, bytes);
  return buffer;
}

IDirect3DIndexBuffer8* CRender::CreateIndexBuffer(DWORD count) {
  // The count is in indices, not triangles, at 2 bytes each: 100 listed triangles need 300
  // indices, or 600 bytes.
  UINT bytes = 0;
  if (m_Device == nullptr || !BufferBytes(count, 2, &bytes)) return nullptr;
  IDirect3DIndexBuffer8* buffer = nullptr;
  if (FAILED(m_Device->CreateIndexBuffer(bytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer)))
    return nullptr;
  AddMemoryCategoryUsage(MEMCAT_INDEX_BUFFER, bytes);
  return buffer;
}

void ReleaseVertexBuffer(IDirect3DVertexBuffer8** buffer) {
  // Takes the address of the owner's pointer so that it can be nulled after the release, which
  // makes a second call harmless. Only this one reference is given up; the buffer lives on while
  // others remain.
  if (buffer == nullptr || *buffer == nullptr) return;
  (*buffer)->Release();
  *buffer = nullptr;
}

void ReleaseIndexBuffer(IDirect3DIndexBuffer8** buffer) {
  if (buffer == nullptr || *buffer == nullptr) return;
  (*buffer)->Release();
  *buffer = nullptr;
}

namespace {
void* LockVertices(IDirect3DVertexBuffer8* buffer, DWORD flags) {
  BYTE* data = nullptr;
  // Offset 0 with size 0 locks the whole buffer. A null buffer and a failed lock both give null,
  // so callers must test the result before writing.
  if (buffer == nullptr || FAILED(buffer->Lock(0, 0, &data, flags))) return nullptr;
  return data;
}
}  // namespace

void* LockVertexBuffer(IDirect3DVertexBuffer8* buffer) { return LockVertices(buffer, 0); }
// Discard hands back fresh memory while the device may still be reading the old block, so the
// earlier contents are gone and everything to be drawn must be written again. It needs a buffer
// created with dynamic usage.
void* LockVertexBufferDiscard(IDirect3DVertexBuffer8* buffer) { return LockVertices(buffer, D3DLOCK_DISCARD); }
// Here the caller promises not to touch vertices that earlier draws may still be reading, and in
// return the lock need not wait for them. It suits appending behind data already drawn.
void* LockVertexBufferNoOverwrite(IDirect3DVertexBuffer8* buffer) {
  return LockVertices(buffer, D3DLOCK_NOOVERWRITE);
}
void UnlockVertexBuffer(IDirect3DVertexBuffer8* buffer) {
  if (buffer != nullptr) buffer->Unlock();
}

void* LockIndexBuffer(IDirect3DIndexBuffer8* buffer) {
  BYTE* data = nullptr;
  if (buffer == nullptr || FAILED(buffer->Lock(0, 0, &data, 0))) return nullptr;
  return data;
}

void UnlockIndexBuffer(IDirect3DIndexBuffer8* buffer) {
  if (buffer != nullptr) buffer->Unlock();
}

void CRender::SetStreamSource(IDirect3DVertexBuffer8* buffer, DWORD stride) {
  if (m_Device != nullptr) m_Device->SetStreamSource(0, buffer, stride);
}

void CRender::SetIndices(IDirect3DIndexBuffer8* buffer) {
  if (m_Device != nullptr) m_Device->SetIndices(buffer, 0);
}

// Direct3D 8 takes a fixed vertex format code or a vertex shader handle through the same call,
// hence the double meaning of the argument.
void CRender::SetVertexFormat(DWORD handleOrFormat) {
  // While quads are held, the device must keep the format they need, so the change is only
  // recorded. The first change saves the format the device really has; later ones leave that
  // alone. Going from A to B to C while held leaves A as the device format and C as the requested
  // one.
  if (QuadsHeld()) {
    if (!m_FormatHeld) {
      m_FormatHeld = 1;
      m_DeviceVertexFormat = m_VertexFormat;
    }
  } else if (m_Device != nullptr) {
    m_Device->SetVertexShader(handleOrFormat);
  }
  m_VertexFormat = handleOrFormat;
}

// --- 2D adjustments --------------------------------------------------------------------

namespace {
// Each bit means that its adjustment differs from the neutral value. The setters below clear the
// bit again on a return to neutral, so when all are neutral the flags are 0 and vertices are drawn
// without being copied.
constexpr DWORD k2DScale = 0x1, k2DRotation = 0x2, k2DRed = 0x4, k2DGreen = 0x8, k2DBlue = 0x10, k2DAlpha = 0x20;
constexpr DWORD k2DColours = k2DRed | k2DGreen | k2DBlue | k2DAlpha;
}  // namespace

void CRender::Set2DScale(float s) {
  m_2DScale = s;
  m_2DFlags = s != 1.0f ? (m_2DFlags | k2DScale) : (m_2DFlags & ~k2DScale);
}

void CRender::Set2DRotation(float angle) {
  m_2DRotation = angle;
  m_2DFlags = angle != 0.0f ? (m_2DFlags | k2DRotation) : (m_2DFlags & ~k2DRotation);
}

void CRender::Set2DRedScale(float f) {
  m_RedScale = f;
  m_2DFlags = f != 1.0f ? (m_2DFlags | k2DRed) : (m_2DFlags & ~k2DRed);
}

void CRender::Set2DGreenScale(float f) {
  m_GreenScale = f;
  m_2DFlags = f != 1.0f ? (m_2DFlags | k2DGreen) : (m_2DFlags & ~k2DGreen);
}

void CRender::Set2DBlueScale(float f) {
  m_BlueScale = f;
  m_2DFlags = f != 1.0f ? (m_2DFlags | k2DBlue) : (m_2DFlags & ~k2DBlue);
}

void CRender::Set2DAlphaScale(float f) {
  m_AlphaScale = f;
  m_2DFlags = f != 1.0f ? (m_2DFlags | k2DAlpha) : (m_2DFlags & ~k2DAlpha);
}

// Screen vertices are scaled and rotated about the viewport centre (cx, cy, 0):
// p' = centre + R(s (p - centre)) with x' = c x + s y, y' = c y - s x; the colour
// channels are multiplied by their factors.  The adjusted copy is what is drawn.
void CRender::Adjust2DVertices(DWORD n, const void* vertices, DWORD stride, const void** adjusted) {
  *adjusted = vertices;
  // In each of these cases the output stays the caller's own pointer. Only the pre-transformed
  // screen format is adjusted, since the code reads and rewrites the vertex as a ScreenVertex; a
  // stride smaller than that structure would make it run past the vertex.
  if (!m_2DAdjustmentsOn || m_VertexFormat != kFvfScreen || m_2DFlags == 0 || n == 0) return;
  if (stride < sizeof(ScreenVertex)) return;
  std::vector<unsigned char>& scratch = AdjustScratch();
  // The whole stride is copied, so bytes beyond ScreenVertex in a larger vertex reach the device
  // unchanged.
  scratch.resize(static_cast<size_t>(n) * stride);
  std::memcpy(scratch.data(), vertices, scratch.size());
  const float c = FastCos(m_2DRotation), s = FastSin(m_2DRotation);
  for (DWORD i = 0; i < n; ++i) {
    ScreenVertex v;
    unsigned char* at = scratch.data() + static_cast<size_t>(i) * stride;
    // Copying into a local and back avoids assuming that the caller's stride keeps each vertex
    // aligned for a ScreenVertex.
    std::memcpy(&v, at, sizeof(v));
    if (m_2DFlags & (k2DScale | k2DRotation)) {
      float x = v.x - m_HalfWidth, y = v.y - m_HalfHeight, z = v.z - m_CentreDepth;
      if (m_2DFlags & k2DScale) {
        x *= m_2DScale;
        y *= m_2DScale;
        z *= m_2DScale;
      }
      if (m_2DFlags & k2DRotation) {
        // Both results are computed from the old x and y before either is overwritten. For a
        // quarter turn, c = 0 and s = 1, the offset (10, 0) becomes (0, -10); as screen y grows
        // downwards, a positive angle turns anticlockwise as seen.
        const float rx = c * x + s * y;
        const float ry = c * y - s * x;
        x = rx;
        y = ry;
      }
      v.x = x + m_HalfWidth;
      v.y = y + m_HalfHeight;
      v.z = z + m_CentreDepth;
    }
    if (m_2DFlags & k2DColours) {
      // Diffuse is packed as alpha, red, green, blue from the top byte down. The constant is about
      // 1/255 and brings each channel to the range 0 to 1.
      const float a = static_cast<float>((v.Diffuse >> 24) & 0xFF) * 0.003921569f;
      const float r = static_cast<float>((v.Diffuse >> 16) & 0xFF) * 0.003921569f;
      const float g = static_cast<float>((v.Diffuse >> 8) & 0xFF) * 0.003921569f;
      const float b = static_cast<float>(v.Diffuse & 0xFF) * 0.003921569f;
      // The conversion to int truncates instead of rounding: a channel of 101 with factor 0.5
      // gives about 50.5 and is stored as 50.
      const auto ia = static_cast<DWORD>(static_cast<int>(a * m_AlphaScale * 255.0f));
      const auto ir = static_cast<DWORD>(static_cast<int>(r * m_RedScale * 255.0f));
      const auto ig = static_cast<DWORD>(static_cast<int>(g * m_GreenScale * 255.0f));
      const auto ib = static_cast<DWORD>(static_cast<int>(b * m_BlueScale * 255.0f));
      // The masks stop bits above the low eight from spilling into the neighbouring channel. Alpha
      // needs none, because the shift by 24 already pushes its higher bits out of the word.
      v.Diffuse = (ia << 24) | ((ir & 0xFF) << 16) | ((ig & 0xFF) << 8) | (ib & 0xFF);
    }
    std::memcpy(at, &v, sizeof(v));
  }
  *adjusted = scratch.data();
}

// --- Draw calls ------------------------------------------------------------------------

HRESULT CRender::DrawUserPrimitive(D3DPRIMITIVETYPE type, DWORD n, DWORD vertexCount, const void* vertices,
                                   DWORD stride) {
  // The device state is tested on each call, so a loss in mid-frame is returned to the caller
  // before any vertex is copied. Here n counts primitives and vertexCount the vertices they use;
  // the latter only sizes the adjustment. Direct3D unbinds stream 0 after a draw from user memory,
  // so a vertex buffer must be set again before the next buffered draw.
  if (m_Device == nullptr) return D3DERR_INVALIDCALL;
  const HRESULT level = m_Device->TestCooperativeLevel();
  if (level != D3D_OK) return level;
  const void* data = nullptr;
  Adjust2DVertices(vertexCount, vertices, stride, &data);
  return m_Device->DrawPrimitiveUP(type, n, data, stride);
}

HRESULT CRender::DrawPointsUP(DWORD n, const void* vertices, DWORD stride) {
  return DrawUserPrimitive(D3DPT_POINTLIST, n, n, vertices, stride);
}

// These wrappers turn a primitive count into a vertex count. Separate lines use 2 vertices each
// and a strip one more than its segments; 3 triangles take 9 vertices as a list but 5 as a strip
// or fan. The array must hold at least that many.
HRESULT CRender::DrawLinesUP(DWORD n, const void* vertices, DWORD stride) {
  return DrawUserPrimitive(D3DPT_LINELIST, n, 2 * n, vertices, stride);
}

HRESULT CRender::DrawLineStrip(DWORD n, const void* vertices, DWORD stride) {
  return DrawUserPrimitive(D3DPT_LINESTRIP, n, n + 1, vertices, stride);
}

HRESULT CRender::DrawTrianglesUP(DWORD n, const void* vertices, DWORD stride) {
  return DrawUserPrimitive(D3DPT_TRIANGLELIST, n, 3 * n, vertices, stride);
}

HRESULT CRender::DrawTriangleStripUP(DWORD n, const void* vertices, DWORD stride) {
  return DrawUserPrimitive(D3DPT_TRIANGLESTRIP, n, n + 2, vertices, stride);
}

HRESULT CRender::DrawTriangleFan(DWORD n, const void* vertices, DWORD stride) {
  return DrawUserPrimitive(D3DPT_TRIANGLEFAN, n, n + 2, vertices, stride);
}

HRESULT CRender::DrawIndexedStripUP(DWORD n, DWORD vertexCount, const void* vertices, const WORD* indices,
                                    DWORD stride) {
  // The 2D adjustments are not applied on this path; the vertices go out as given. The strip reads
  // n + 2 indices, each of which must be below vertexCount.
  if (m_Device == nullptr) return D3DERR_INVALIDCALL;
  const HRESULT level = m_Device->TestCooperativeLevel();
  if (level != D3D_OK) return level;
  return m_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, vertexCount, n, indices, D3DFMT_INDEX16, vertices,
                                          stride);
}

HRESULT CRender::DrawIndexedListUP(DWORD n, DWORD vertexCount, const void* vertices, const WORD* indices,
                                   DWORD stride) {
  // As with the indexed strip, the vertices are not adjusted; a list reads 3 * n indices.
  if (m_Device == nullptr) return D3DERR_INVALIDCALL;
  const HRESULT level = m_Device->TestCooperativeLevel();
  if (level != D3D_OK) return level;
  return m_Device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, vertexCount, n, indices, D3DFMT_INDEX16, vertices,
                                          stride);
}

// The buffered draws take their vertices from the stream set by SetStreamSource, in the format set
// by SetVertexFormat, so both must be in place. They skip the lost-device test and the 2D
// adjustments, and startVertex counts vertices, not bytes.
HRESULT CRender::DrawPoints(DWORD n, DWORD startVertex) {
  return m_Device != nullptr ? m_Device->DrawPrimitive(D3DPT_POINTLIST, startVertex, n) : D3DERR_INVALIDCALL;
}

HRESULT CRender::DrawLines(DWORD n, DWORD startVertex) {
  return m_Device != nullptr ? m_Device->DrawPrimitive(D3DPT_LINELIST, startVertex, n) : D3DERR_INVALIDCALL;
}

HRESULT CRender::DrawLineStripVB(DWORD n, DWORD startVertex) {
  return m_Device != nullptr ? m_Device->DrawPrimitive(D3DPT_LINESTRIP, startVertex, n) : D3DERR_INVALIDCALL;
}

HRESULT CRender::DrawTriangles(DWORD n, DWORD startVertex) {
  return m_Device != nullptr ? m_Device->DrawPrimitive(D3DPT_TRIANGLELIST, startVertex, n) : D3DERR_INVALIDCALL;
}

HRESULT CRender::DrawTriangleStripVB(DWORD n, DWORD startVertex) {
  return m_Device != nullptr ? m_Device->DrawPrimitive(D3DPT_TRIANGLESTRIP, startVertex, n) : D3DERR_INVALIDCALL;
}

HRESULT CRender::DrawTriangleFanVB(DWORD n, DWORD startVertex) {
  return m_Device != nullptr ? m_Device->DrawPrimitive(D3DPT_TRIANGLEFAN, startVertex, n) : D3DERR_INVALIDCALL;
}

// Reads 3 * n indices from the start of the buffer given to SetIndices. The zero base set there
// means that indices address the stream directly, and the range passed here declares them all to
// be below vertexCount.
HRESULT CRender::DrawIndexedList(DWORD n, DWORD vertexCount) {
  return m_Device != nullptr ? m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, vertexCount, 0, n)
                             : D3DERR_INVALIDCALL;
}

// Same bindings as the indexed list, but n triangles need only n + 2 indices, since each one after
// the first reuses the previous two.
HRESULT CRender::DrawIndexedStrip(DWORD n, DWORD vertexCount) {
  return m_Device != nullptr ? m_Device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, vertexCount, 0, n)
                             : D3DERR_INVALIDCALL;
}
