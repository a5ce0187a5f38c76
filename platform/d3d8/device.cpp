// The Direct3D 8 device over OpenGL: creation, back buffers, reset and loss,
// presenting, resources, and the recorded state setters.  Drawing and the
// translation of states into GL live in device_draw.cpp.
//
// Images are drawn upside down relative to GL's habit, so that row 0 of every
// GL image is the top row, as Direct3D and LockRect see it; Present flips the
// picture back when it copies it into the window.
#include <SDL2/SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/d3d8/back_buffer_unseen.h"
#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/pixel_format.h"
#include "platform/win32/window.h"
#include "platform/win32/window_bridge.h"

namespace d3d8 {
namespace {

// Copies the bits and does not convert the number: 1.0f becomes 0x3F800000. Passing through 32
// unsigned bits leaves the upper half zero for negative floats too.
std::uint64_t FloatBits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Turns a pointer into a number for the call log; what it points at is not read.
std::uint64_t Ptr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

void Identity(D3DMATRIX* m) {
  std::memset(m, 0, sizeof *m);
  m->_11 = m->_22 = m->_33 = m->_44 = 1.0f;
}

// Keeps an explicit depth surface in the device's resource list.
class DepthTracker final : public Tracked {
 public:
  // Counting as D3DPOOL_DEFAULT makes Reset treat an explicit depth surface like a default-pool
  // texture and refuse while the program holds it.
  DepthTracker(Device* device, Surface* surface) : Tracked(device, D3DPOOL_DEFAULT), surface_(surface) {}
  // The tracker has no count of its own; it shows the surface's, which Reset compares with the
  // device's own bindings.
  ULONG Count() const override { return surface_->refs_; }
  // Runs when the device ends before the surface does. The renderbuffer name is zeroed so that it
  // is not deleted twice, and both device pointers are cleared because the surface may live on.
  void DropGl() override {
    if (surface_->renderbuffer_) glDeleteRenderbuffers(1, &surface_->renderbuffer_);
    surface_->renderbuffer_ = 0;
    surface_->device_ = nullptr;
    device_ = nullptr;
  }
  // A plain pointer that takes no reference, as one held here would show in Count and make Reset
  // refuse for ever.
  Surface* surface_;
};

// Makes a surface that owns its GL renderbuffer. The context must be current, and the caller has
// already checked the size and the format.
Surface* NewDepth(Device* device, UINT width, UINT height, D3DFORMAT format) {
  auto* s = new Surface;
  s->kind_ = Surface::Kind::kDepth;
  s->device_ = device;
  s->ownsGl_ = true;
  s->desc_ = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, width * height * 4,
                             D3DMULTISAMPLE_NONE, width, height};
  glGenRenderbuffers(1, &s->renderbuffer_);
  glBindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer_);
  // The storage has 24 depth and 8 stencil bits whatever format was asked for; desc_ keeps the
  // asked one, and Clear goes by that when it allows stencil clears.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                        static_cast<GLsizei>(height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  return s;
}

}  // namespace

// Makes a colour image whose count starts at 0: the device owns it and deletes it in
// FreeBackBuffers, so refs_ counts just the bindings and the references handed out.
Surface* NewBackBuffer(Device* device, D3DFORMAT format, UINT width, UINT height) {
  auto* s = new Surface;
  s->kind_ = Surface::Kind::kColour;
  s->counting_ = Surface::Counting::kDeviceHeld;
  s->refs_ = 0;
  s->device_ = device;
  s->ownsGl_ = true;
  s->desc_ = D3DSURFACE_DESC{format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, width * height * 4,
                             D3DMULTISAMPLE_NONE, width, height};
  glGenTextures(1, &s->texture_);
  glBindTexture(GL_TEXTURE_2D, s->texture_);
  // With a single level and the default filtering, which expects mipmaps, GL would call the
  // texture incomplete; level 0 is declared the last.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // No texels are given, so the contents are undefined until the first clear or draw.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  return s;
}

// An unchecked cast: the pointer must be a device made by this implementation.
Device* AsDevice(IDirect3DDevice8* device) { return static_cast<Device*>(device); }

namespace {
// 256 << 20 is 268,435,456 bytes, or 256 MiB.
constexpr int kKeptHeapBytes = 256 << 20;

// Sees every window event as it enters SDL's queue, whoever reads the queue.
int WatchFocus(void* device, SDL_Event* event) {
  // Runs when an event is queued, so the focus state changes even before the program reads its
  // events. `device` is the pointer Start registered.
  if (event->type != SDL_WINDOWEVENT) return 1;
  if (event->window.event == SDL_WINDOWEVENT_FOCUS_LOST)
    static_cast<Device*>(device)->OnWindowFocus(event->window.windowID, false);
  if (event->window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
    static_cast<Device*>(device)->OnWindowFocus(event->window.windowID, true);
  return 1;
}
}  // namespace

// Does no GL work; Start must follow before the device can draw. The reference on the factory is
// given back at the end of the destructor.
Device::Device(Factory* factory, UINT adapter, void* sdlWindow, void* context, const D3DPRESENT_PARAMETERS& params)
    : factory_(factory), adapter_(adapter), window_(sdlWindow), context_(context), params_(params) {
  factory_->AddRef();
  factory_->FillCaps(adapter, &caps_);
}

// The order matters: bindings are released first, then the device's own surfaces, then the GL
// objects of resources the program still holds, and the context last, because the deletions before
// it need it. The resources are walked in a copy, which stays valid if the list changes.
Device::~Device() {
  // First of all, so that no window event reaches a device that is half taken down.
  SDL_DelEventWatch(&WatchFocus, this);
  MakeCurrent();
  for (int i = 0; i < 8; ++i)
    if (textures_[i]) textures_[i]->Release();
  for (Stream& s : streams_)
    if (s.buffer) s.buffer->Release();
  if (indices_) indices_->Release();
  if (target_) target_->Release();
  if (depth_) depth_->Release();
  // Cleared before FreeBackBuffers, which deletes the surfaces these may point at.
  target_ = depth_ = nullptr;
  FreeBackBuffers();
  // Resources the program still holds outlive the device without GL.
  for (Tracked* r : std::vector<Tracked*>(resources_.begin(), resources_.end())) r->DropGl();
  resources_.clear();
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (blitFbo_) glDeleteFramebuffers(1, &blitFbo_);
  if (white_) glDeleteTextures(1, &white_);
  // GL keeps a deleted program alive while it is in use, so none may be in use when the programs
  // are dropped.
  glUseProgram(0);
  programs_.DropGl();
  // The context is detached from the window before it is deleted.
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  factory_->Release();
}

// To be called before GL work. BeforeUse comes first, so that a context it leaves current is
// noticed and replaced by the check after it; when the right one is current already, the switch is
// saved.
void Device::MakeCurrent() {
  BeforeUse();
  if (SDL_GL_GetCurrentContext() != context_)
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
}

// insert reports whether the text was new, so a given message is printed once per device however
// often its cause returns.
void Device::WarnOnce(const std::string& text) {
  if (warned_.insert(text).second) std::fprintf(stderr, "d3d8: %s\n", text.c_str());
}

// The opening step of the device calls, and more than logging: BeforeUse must run even when
// recording is off. Getters that are not logged call BeforeUse themselves.
void Device::Record(const char* method, std::initializer_list<std::uint64_t> args, const void* data,
                    std::size_t bytes) {
  BeforeUse();
  if (!recording_) return;
  D3D8Call call;
  call.method = method;
  call.args.assign(args.begin(), args.end());
  // The bytes are copied because the caller may reuse its memory after the call; null data leaves
  // the record's data empty.
  if (data && bytes) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    call.data.assign(p, p + bytes);
  }
  calls_.push_back(std::move(call));
}

// The second half of construction, with the GL work that can fail. False means that the
// framebuffer was incomplete or that GL reported an error.
bool Device::Start() {
  // The software renderer takes and frees megabytes of working memory for
  // every frame, at the top of the heap; with the C library's default, each
  // free handed those pages back to the system and each frame faulted them in
  // again, zeroed, which cost more than the drawing (half of a menu frame).
  // Freed memory at the top of the heap is kept up to this much instead.
  static const bool kept = mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes) == 1;
  (void)kept;
  MakeCurrent();
  glGenFramebuffers(1, &fbo_);
  glGenFramebuffers(1, &blitFbo_);
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  // All bytes 0xFF is opaque white in any channel order, and multiplying by it leaves a colour as
  // it was.
  const std::uint32_t whiteTexel = 0xFFFFFFFFu;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &whiteTexel);
  glBindTexture(GL_TEXTURE_2D, 0);
  // Rows read back are packed without padding, whatever their width.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glNormal3f(0, 0, 0);  // the normal of vertices without one
  // Flat shading takes the colour of a triangle's first vertex.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  // Windowed presents do not wait for the display; full screen ones do
  // unless asked to be immediate (a full-screen device that draws in its
  // window, where there is no display to cover, does not wait either).
  RECT covered{};
  // Only the yes or no matters here: the 1 x 1 size is a dummy and the rectangle is not used.
  const bool fullScreen = !params_.Windowed && Win32FullScreenPictureRect(window_, 1, 1, &covered);
  bool wait = fullScreen && params_.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  SDL_GL_SetSwapInterval(wait ? 1 : 0);
  // Must come before SetDefaults, which takes the viewport's size from the target bound here.
  if (!BuildBackBuffers()) return false;
  SetDefaults();
  SDL_AddEventWatch(&WatchFocus, this);
  return glGetError() == GL_NO_ERROR;
}

// Makes and binds the implicit surfaces from params_. The old ones must be gone already and the
// size must not be zero; Reset sees to both.
bool Device::BuildBackBuffers() {
  UINT w = params_.BackBufferWidth, h = params_.BackBufferHeight;
  backBuffer_ = NewBackBuffer(this, params_.BackBufferFormat, w, h);
  if (params_.EnableAutoDepthStencil) {
    autoDepth_ = NewDepth(this, w, h, params_.AutoDepthStencilFormat);
    // NewDepth makes a surface for the program to hold; these two lines turn it into one the
    // device owns, counted from 0 like the back buffer.
    autoDepth_->counting_ = Surface::Counting::kDeviceHeld;
    autoDepth_->refs_ = 0;
  }
  target_ = backBuffer_;
  // The binding's own reference, given back by the Release in SetRenderTarget, Reset or the
  // destructor.
  target_->refs_++;
  // Null when no automatic depth buffer was asked for; the device then draws without depth.
  depth_ = autoDepth_;
  if (depth_) depth_->refs_++;
  BindTarget();
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Expects counts of 0, with the bindings released beforehand. A surface still referenced is
// reported and deleted all the same.
void Device::FreeBackBuffers() {
  for (Surface** s : {&backBuffer_, &autoDepth_}) {
    if (!*s) continue;
    if ((*s)->refs_ != 0) WarnOnce("an implicit back buffer or depth surface was still referenced at its end");
    delete *s;
    *s = nullptr;
  }
}

// Attaches target_ and depth_ to the device's framebuffer. To be called after either changes; it
// also drops what was known of the last clear, since that described other images.
void Device::BindTarget() {
  MakeCurrent();
  ForgetCleared();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // The surface's own GL target and level are used, so a mipmap level or a cube face can be drawn
  // into like the back buffer.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target_->target_, target_->texture_,
                         static_cast<GLint>(target_->level_));
  // One renderbuffer holds depth and stencil, so it is attached at both points; 0 detaches
  // whatever an earlier target left there.
  GLuint rb = depth_ ? depth_->renderbuffer_ : 0;
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
  dirty_ |= kDirtyViewport | kDirtyTransform;
}

namespace {
// Whether the box [x0, x1) x [y0, y1) meets any of the boxes.
bool BoxesMeet(const std::vector<RECT>& boxes, LONG x0, LONG y0, LONG x1, LONG y1) {
  // Edges are half-open, hence the strict comparisons: boxes ending and starting at x = 10 do not
  // meet.
  for (const RECT& r : boxes)
    if (r.left < x1 && x0 < r.right && r.top < y1 && y0 < r.bottom) return true;
  return false;
}
}  // namespace

// Tells whether a clear would change nothing, so that Clear can skip it: the last whole clear set
// the same values in the buffers asked for, and nothing has touched the box since.
bool Device::StillCleared(DWORD flags, D3DCOLOR colour, float z, DWORD stencil, LONG x0, LONG y0, LONG x1,
                          LONG y1) const {
  const Cleared& c = cleared_;
  // Each buffer asked for must have been in that clear: after one of target and depth, a request
  // with stencil fails here.
  if (!c.known || (flags & ~c.flags) != 0) return false;
  if ((flags & D3DCLEAR_TARGET) && colour != c.colour) return false;
  if ((flags & D3DCLEAR_ZBUFFER) && z != c.z) return false;
  // The buffer has 8 bits, so 0x1FF and 0xFF are the same value.
  if ((flags & D3DCLEAR_STENCIL) && (stencil & 0xFF) != (c.stencil & 0xFF)) return false;
  return !BoxesMeet(c.touched, x0, y0, x1, y1);
}

// Records a clear just carried out. One covering the whole target starts a new note with empty
// lists; a smaller one only marks its box as different from the last whole clear.
void Device::NoteClear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil, LONG x0, LONG y0, LONG x1, LONG y1) {
  const bool whole = x0 <= 0 && y0 <= 0 && x1 >= static_cast<LONG>(TargetWidth()) &&
                     y1 >= static_cast<LONG>(TargetHeight());
  if (!whole) {
    Touch(x0, y0, x1, y1);
    // The stencil has a list of its own, so that KnownStencil is not spoilt by draws that change
    // only colour or depth.
    if (flags & D3DCLEAR_STENCIL) TouchStencil(x0, y0, x1, y1);
    return;
  }
  // A whole clear of some buffers leaves the others as they were: what is
  // known of those is lost.
  cleared_.known = true;
  cleared_.flags = flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL);
  cleared_.colour = colour;
  cleared_.z = z;
  cleared_.stencil = stencil;
  cleared_.touched.clear();
  cleared_.stencilTouched.clear();
}

// Gives the stencil value held throughout the box, when the last whole clear set it and nothing
// has written stencil there since. On false, *value is left alone.
bool Device::KnownStencil(LONG x0, LONG y0, LONG x1, LONG y1, int* value) const {
  if (!cleared_.known || !(cleared_.flags & D3DCLEAR_STENCIL)) return false;
  if (BoxesMeet(cleared_.stencilTouched, x0, y0, x1, y1)) return false;
  *value = static_cast<int>(cleared_.stencil & 0xFF);
  return true;
}

// A stencil write goes on both lists: StillCleared reads the general one and KnownStencil the
// stencil one.
void Device::TouchStencil(LONG x0, LONG y0, LONG x1, LONG y1) {
  Touch(x0, y0, x1, y1);
  AddTouched(&cleared_.stencilTouched, x0, y0, x1, y1);
}

void Device::Touch(LONG x0, LONG y0, LONG x1, LONG y1) { AddTouched(&cleared_.touched, x0, y0, x1, y1); }

void Device::AddTouched(std::vector<RECT>* touched, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (!cleared_.known) return;
  // A box inside one already listed adds nothing, which keeps repeated draws in one place from
  // filling the list.
  for (const RECT& r : *touched)
    if (r.left <= x0 && r.top <= y0 && x1 <= r.right && y1 <= r.bottom) return;
  // When the list is full, the whole note is dropped. That costs at most a clear that could have
  // been skipped, and keeps the search through the boxes short.
  if (touched->size() >= kTouchedBoxes) {
    ForgetCleared();
    return;
  }
  touched->push_back(RECT{x0, y0, x1, y1});
}

UINT Device::TargetWidth() const { return target_->desc_.Width; }
UINT Device::TargetHeight() const { return target_->desc_.Height; }

// Puts the states back to Direct3D's starting values, for Start and Reset. It needs params_ and a
// bound target, and leaves palettes and created shaders alone.
void Device::SetDefaults() {
  rs_.fill(0);
  // Depth testing starts on only when the device came with a depth buffer.
  rs_[D3DRS_ZENABLE] = params_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs_[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs_[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs_[D3DRS_ZWRITEENABLE] = TRUE;
  rs_[D3DRS_LASTPIXEL] = TRUE;
  rs_[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs_[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs_[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs_[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs_[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  float one = 1.0f;
  // The table holds DWORDs, so the float's bits are copied; an assignment would store the integer
  // 1.
  std::memcpy(&rs_[D3DRS_FOGEND], &one, 4);
  std::memcpy(&rs_[D3DRS_FOGDENSITY], &one, 4);
  rs_[D3DRS_STENCILFAIL] = rs_[D3DRS_STENCILZFAIL] = rs_[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
  rs_[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
  rs_[D3DRS_STENCILMASK] = rs_[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
  rs_[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
  rs_[D3DRS_CLIPPING] = TRUE;
  rs_[D3DRS_LIGHTING] = TRUE;
  rs_[D3DRS_COLORVERTEX] = TRUE;
  rs_[142] = TRUE;  // local viewer
  rs_[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs_[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
  rs_[D3DRS_COLORWRITEENABLE] = 0xF;
  for (DWORD s = 0; s < 8; ++s) {
    std::fill(std::begin(tss_[s]), std::end(tss_[s]), 0u);
    // Stage 0 multiplies the texture by the current colour, while the other stages start switched
    // off.
    tss_[s][D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    tss_[s][D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    tss_[s][D3DTSS_COLORARG1] = tss_[s][D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    tss_[s][D3DTSS_COLORARG2] = tss_[s][D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    // Each stage starts with the coordinate set of its own number.
    tss_[s][D3DTSS_TEXCOORDINDEX] = s;
    tss_[s][D3DTSS_ADDRESSU] = tss_[s][D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    tss_[s][D3DTSS_MAGFILTER] = tss_[s][D3DTSS_MINFILTER] = D3DTEXF_POINT;
    tss_[s][D3DTSS_MIPFILTER] = D3DTEXF_NONE;
    tss_[s][D3DTSS_RESULTARG] = D3DTA_CURRENT;
  }
  Identity(&world_);
  Identity(&view_);
  Identity(&projection_);
  for (D3DMATRIX& m : textureTransforms_) Identity(&m);
  viewport_ = D3DVIEWPORT8{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
  std::memset(&material_, 0, sizeof material_);
  lights_.clear();
  enabledLights_.clear();
  vertexShader_ = 0;
  pixelShader_ = 0;
  // All bits set, so that no GL state is taken to match the new values.
  dirty_ = ~0u;
  glMode_ = -1;
}

// ---- Cooperative level, reset, present ---------------------------------------------

HRESULT Device::TestCooperativeLevel() {
  // Only reports. OnWindowFocus and Reset move the state on.
  Record("TestCooperativeLevel", {});
  return cooperative_;
}

// A full-screen device holds the display only while its window is the one in
// front: switched away from (the desktop's window switch), it is lost, and
// draws, clears and presents do nothing until the program resets it, which it
// may once its window has the focus again.  A windowed device shares the
// desktop and keeps going in the background.
void Device::OnWindowFocus(std::uint32_t windowId, bool gained) {
  // Windowed devices are not lost with the focus, and events of the program's other windows do not
  // concern this one.
  if (params_.Windowed || windowId != SDL_GetWindowID(static_cast<SDL_Window*>(window_))) return;
  if (!gained)
    cooperative_ = D3DERR_DEVICELOST;
  else if (cooperative_ == D3DERR_DEVICELOST)
    cooperative_ = D3DERR_DEVICENOTRESET;
}

HRESULT Device::GetDeviceCaps(D3DCAPS8* caps) {
  Record("GetDeviceCaps", {});
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = caps_;
  return D3D_OK;
}

// The back buffer and the automatic depth surface are not counted, having no tracker; Reset checks
// them separately.
int Device::DefaultPoolCount() const {
  int n = 0;
  for (Tracked* r : resources_)
    if (r->pool_ == D3DPOOL_DEFAULT) ++n;
  return n;
}

// Makes the checks that can refuse the call first, before anything is released, so a refused Reset
// leaves bindings and surfaces as they were. Then it unbinds, frees the surfaces, switches the
// window, builds anew and sets the default states.
HRESULT Device::Reset(D3DPRESENT_PARAMETERS* params) {
  Record("Reset", {Ptr(params)});
  if (!params) return D3DERR_INVALIDCALL;
  // While the window is away the device cannot come back; only after the focus returns does Reset
  // go on.
  if (cooperative_ == D3DERR_DEVICELOST) return D3DERR_DEVICELOST;
  // The device's own bindings do not count against the caller.
  auto bindings = [this](const Tracked* r) {
    // Counts the references the device itself has on r. A texture bound to two stages and
    // otherwise released has Count 2 and bindings 2, and passes; one reference in the program
    // makes it 3 against 2, and Reset refuses.
    ULONG n = 0;
    for (auto* t : textures_)
      if (t && dynamic_cast<const Tracked*>(t) == r) ++n;
    for (const Stream& s : streams_)
      if (s.buffer && static_cast<const Tracked*>(s.buffer) == r) ++n;
    if (indices_ && static_cast<const Tracked*>(indices_) == r) ++n;
    for (Surface* s : {target_, depth_}) {
      if (!s) continue;
      // An explicit depth surface is found through its tracker, while a texture level counts for
      // the texture that owns it.
      if (s->tracked_ == r) ++n;
      if (s->kind_ == Surface::Kind::kTextureLevel && dynamic_cast<const Tracked*>(s->owner_) == r) ++n;
    }
    return n;
  };
  for (Tracked* r : resources_) {
    if (r->pool_ != D3DPOOL_DEFAULT) continue;
    if (r->Count() > bindings(r)) {
      WarnOnce("Reset refused: D3DPOOL_DEFAULT resources or swap chains are still held");
      return D3DERR_INVALIDCALL;
    }
  }
  for (Surface* s : {backBuffer_, autoDepth_}) {
    if (!s) continue;
    // Bound as the target, the back buffer may have one reference; one from GetBackBuffer not yet
    // released makes 2 and refuses the Reset.
    ULONG bound = (s == target_ ? 1 : 0) + (s == depth_ ? 1 : 0);
    if (s->refs_ > bound) {
      WarnOnce("Reset refused: the back buffer or depth surface is still referenced");
      return D3DERR_INVALIDCALL;
    }
  }
  // Work is done on a copy, so the caller's structure is unchanged unless Reset succeeds.
  D3DPRESENT_PARAMETERS next = *params;
  if (next.BackBufferWidth == 0 || next.BackBufferHeight == 0) {
    int w, h;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    // At least 1, as a size of zero would make no usable image.
    next.BackBufferWidth = static_cast<UINT>(std::max(w, 1));
    next.BackBufferHeight = static_cast<UINT>(std::max(h, 1));
  }
  if (next.EnableAutoDepthStencil && !IsDepthFormat(next.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;

  MakeCurrent();
  for (int i = 0; i < 8; ++i) {
    if (textures_[i]) textures_[i]->Release();
    textures_[i] = nullptr;
  }
  for (Stream& s : streams_) {
    if (s.buffer) s.buffer->Release();
    // The stride goes back to its default together with the buffer.
    s = Stream{};
  }
  if (indices_) indices_->Release();
  indices_ = nullptr;
  // Unbinding may have ended the last default-pool resources.
  if (target_) target_->Release();
  if (depth_) depth_->Release();
  // Cleared before the surfaces are deleted; BuildBackBuffers sets both again.
  target_ = depth_ = nullptr;
  FreeBackBuffers();
  // Full screen (see the factory): the window covers the display and the
  // new back buffer is scaled into it; windowed again, the window takes the
  // back buffer's size.
  if (static_cast<bool>(next.Windowed) != static_cast<bool>(params_.Windowed) || !next.Windowed) {
    if (!Win32SetFullScreen(window_, !next.Windowed, static_cast<int>(next.BackBufferWidth),
                            static_cast<int>(next.BackBufferHeight)) &&
        !next.Windowed && params_.Windowed)
      WarnOnce("full screen not available: the device draws in its window");
  }
  // Only now, since the test above needed the old mode.
  params_ = next;
  // Whatever count was asked for, there is one back buffer, and the caller is told so through
  // *params.
  params_.BackBufferCount = 1;
  if (!BuildBackBuffers()) return D3DERR_DRIVERINTERNALERROR;
  // The program has to set its states, matrices and lights again after a Reset.
  SetDefaults();
  cooperative_ = D3D_OK;
  *params = params_;
  return D3D_OK;
}

// Copies a colour image into a window, which may be a swap chain's, and swaps it. It leaves the
// device's own window and framebuffer current again.
void Device::PresentWindow(void* sdlWindow, Surface* colour) {
  if (backBufferUnseen_) return;
  SDL_Window* w = static_cast<SDL_Window*>(sdlWindow);
  // Called directly because MakeCurrent looks only at the context, and here the same context may
  // have to move to another window.
  SDL_GL_MakeCurrent(w, static_cast<SDL_GLContext>(context_));
  int ww, wh;
  SDL_GL_GetDrawableSize(w, &ww, &wh);
  // A second framebuffer reads the image, so the attachments of fbo_ stay as BindTarget set them.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, blitFbo_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour->texture_, 0);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // A scissor left on would cut the clear and the copy.
  glDisable(GL_SCISSOR_TEST);
  // A full-screen window shows the picture scaled to fit, centred, on black.
  RECT picture{0, 0, ww, wh};
  if (Win32FullScreenPictureRect(w, ww, wh, &picture)) {
    // The clear colour and the write mask are put back afterwards, as other code sets them and
    // does not expect them changed. The mask is opened because glClear obeys it.
    GLfloat clear[4];
    GLboolean mask[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    glClearColor(0, 0, 0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
  }
  // Row 0 of the image is the top row: flip it into the window (whose rows
  // count from the bottom).  A picture shown at its own size is copied
  // texel for texel: filtering would give the same texels at a higher cost.
  const bool ownSize = picture.right - picture.left == static_cast<LONG>(colour->desc_.Width) &&
                       picture.bottom - picture.top == static_cast<LONG>(colour->desc_.Height);
  // Giving the destination's rows in reverse does the flip: for a picture filling a window 480
  // high, source rows 0 to 480 go to 480 down to 0, so row 0 lands at the top.
  glBlitFramebuffer(0, 0, static_cast<GLint>(colour->desc_.Width), static_cast<GLint>(colour->desc_.Height),
                    picture.left, wh - picture.top, picture.right, wh - picture.bottom, GL_COLOR_BUFFER_BIT,
                    ownSize ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(w);
  if (w != window_) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(context_));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  dirty_ |= kDirtyViewport;
}

HRESULT Device::Present(const RECT* source, const RECT* dest, HWND overrideWindow, const RGNDATA* dirty) {
  Record("Present", {Ptr(source), Ptr(dest), Ptr(overrideWindow), Ptr(dirty)});
  // Only the plain form is supported: the whole back buffer into the device's own window.
  if (source || dest || overrideWindow || dirty) return D3DERR_INVALIDCALL;
  // Both states short of ready give the same answer here; TestCooperativeLevel tells them apart.
  if (cooperative_ != D3D_OK) return D3DERR_DEVICELOST;
  PresentWindow(window_, backBuffer_);
  return D3D_OK;
}

// Hands out the single back buffer with a reference for the caller, who must release it before
// Reset will succeed.
HRESULT Device::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface) {
  Record("GetBackBuffer", {index, static_cast<std::uint64_t>(type)});
  if (!surface || index != 0) return D3DERR_INVALIDCALL;
  *surface = backBuffer_;
  backBuffer_->AddRef();
  return D3D_OK;
}

HRESULT Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* params, IDirect3DSwapChain8** chain) {
  Record("CreateAdditionalSwapChain", {Ptr(params)});
  // The result is set to null before the other checks, so a failed call leaves no stale pointer;
  // the Create methods below do the same.
  if (!chain) return D3DERR_INVALIDCALL;
  *chain = nullptr;
  if (!params || !params->hDeviceWindow || params->BackBufferWidth == 0 || params->BackBufferHeight == 0)
    return D3DERR_INVALIDCALL;
  // The handle must belong to a window known to the window layer, otherwise the call is refused.
  void* window = Win32SdlWindow(params->hDeviceWindow);
  if (!window) return D3DERR_INVALIDCALL;
  *chain = new SwapChain(this, window, params->BackBufferWidth, params->BackBufferHeight);
  return D3D_OK;
}

// ---- Resources -------------------------------------------------------------------

HRESULT Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DTexture8** texture) {
  Record("CreateTexture", {width, height, levels, usage, static_cast<std::uint64_t>(format),
                           static_cast<std::uint64_t>(pool)});
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > caps_.MaxTextureWidth || height > caps_.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  if (!IsTextureFormat(format)) return D3DERR_INVALIDCALL;
  // A texture to draw into must be in the default pool and have one of the two 32-bit formats or
  // the back buffer's own.
  if ((usage & D3DUSAGE_RENDERTARGET) &&
      (pool != D3DPOOL_DEFAULT || (format != D3DFMT_X8R8G8B8 && format != D3DFMT_A8R8G8B8 &&
                                   format != params_.BackBufferFormat)))
    return D3DERR_INVALIDCALL;
  // A 2 x 2 or 1 x 1 texture passes, being smaller than a block, while 6 x 4 is refused because 6
  // is no multiple of 4.
  if (IsBlockCompressed(format) && ((width & 3) || (height & 3)) && (width > 2 || height > 2)) {
    // Block formats need whole blocks, except at the smallest levels.
    if ((width % 4) || (height % 4)) return D3DERR_INVALIDCALL;
  }
  auto* t = new Texture(this, width, height, levels, usage, format, pool);
  // A constructor cannot return an error, so the storage is checked afterwards, and Release ends
  // the failed texture.
  if (!t->store_.Ok()) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *texture = t;
  return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DCubeTexture8** texture) {
  Record("CreateCubeTexture", {edge, levels, usage, static_cast<std::uint64_t>(format),
                               static_cast<std::uint64_t>(pool)});
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (edge == 0 || edge > caps_.MaxTextureWidth || !IsTextureFormat(format)) return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  // Stricter than CreateTexture: an edge of 1 or 2 is refused too.
  if (IsBlockCompressed(format) && (edge % 4)) return D3DERR_INVALIDCALL;
  auto* t = new CubeTexture(this, edge, levels, usage, format, pool);
  if (!t->store_.Ok()) {
    t->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  *texture = t;
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                   IDirect3DVertexBuffer8** buffer) {
  Record("CreateVertexBuffer", {length, usage, fvf, static_cast<std::uint64_t>(pool)});
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // A zero length or an unknown pool is refused; usage and vertex format are passed on unchecked.
  if (length == 0 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM))
    return D3DERR_INVALIDCALL;
  *buffer = new VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DIndexBuffer8** buffer) {
  Record("CreateIndexBuffer", {length, usage, static_cast<std::uint64_t>(format), static_cast<std::uint64_t>(pool)});
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The format fixes the size of an index, so only the 16-bit and 32-bit ones make sense here.
  if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32) ||
      (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM))
    return D3DERR_INVALIDCALL;
  *buffer = new IndexBuffer(this, length, usage, static_cast<DWORD>(format), pool);
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                          IDirect3DSurface8** surface) {
  Record("CreateDepthStencilSurface", {width, height, static_cast<std::uint64_t>(format),
                                       static_cast<std::uint64_t>(multiSample)});
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (width == 0 || height == 0 || !IsDepthFormat(format) || multiSample != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  MakeCurrent();
  Surface* s = NewDepth(this, width, height, format);
  // The tracker puts the surface among the device's resources, where Reset and the destructor find
  // it; the back buffer's own depth surface gets none.
  s->tracked_ = new DepthTracker(this, s);
  *surface = s;
  return D3D_OK;
}

// A null target keeps the present one, while a null depth takes the depth buffer away. All checks
// come before the first change, so a refused call leaves the old pair bound.
HRESULT Device::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depth) {
  Record("SetRenderTarget", {Ptr(target), Ptr(depth)});
  auto* colour = static_cast<Surface*>(target);
  auto* z = static_cast<Surface*>(depth);
  if (colour && colour->kind_ == Surface::Kind::kDepth) return D3DERR_INVALIDCALL;
  if (colour && colour->kind_ == Surface::Kind::kTextureLevel && !(colour->store_->usage_ & D3DUSAGE_RENDERTARGET))
    return D3DERR_INVALIDCALL;
  if (z && z->kind_ != Surface::Kind::kDepth) return D3DERR_INVALIDCALL;
  Surface* newTarget = colour ? colour : target_;
  // The depth surface may be larger than the target but not smaller in either direction.
  if (z && (z->desc_.Width < newTarget->desc_.Width || z->desc_.Height < newTarget->desc_.Height))
    return D3DERR_INVALIDCALL;
  // The new references are taken before the old are released: when the same surface is set again,
  // its count could otherwise reach zero in between.
  newTarget->AddRef();
  if (z) z->AddRef();
  if (target_) target_->Release();
  if (depth_) depth_->Release();
  target_ = newTarget;
  depth_ = z;
  BindTarget();
  // A new target gets a viewport covering it.
  viewport_ = D3DVIEWPORT8{0, 0, TargetWidth(), TargetHeight(), 0.0f, 1.0f};
  return D3D_OK;
}

// The caller gets a reference of its own and must release it, or a later Reset is refused.
HRESULT Device::GetRenderTarget(IDirect3DSurface8** target) {
  Record("GetRenderTarget", {});
  if (!target) return D3DERR_INVALIDCALL;
  *target = target_;
  target_->AddRef();
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface8** depth) {
  Record("GetDepthStencilSurface", {});
  if (!depth) return D3DERR_INVALIDCALL;
  *depth = depth_;
  // Without a depth surface the caller gets null as well as the error.
  if (!depth_) return D3DERR_NOTFOUND;
  depth_->AddRef();
  return D3D_OK;
}

// ---- Scene, clear, transforms, viewport, lights ---------------------------------

HRESULT Device::BeginScene() {
  // Scenes do not nest: a second BeginScene without an EndScene is an error. Only the flag
  // changes; no GL work is done.
  Record("BeginScene", {});
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  Record("EndScene", {});
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

// Clears the viewport, or the parts of it inside the given rectangles. Wrong arguments are
// reported even on a lost device, since those checks come first.
HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
  Record("Clear", {count, Ptr(rects), flags, colour, FloatBits(z), stencil}, rects,
         rects ? count * sizeof(D3DRECT) : 0);
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_) return D3DERR_INVALIDCALL;
  // depth_ is not null here, as the check above has refused a stencil clear without one.
  if ((flags & D3DCLEAR_STENCIL) && depth_->desc_.Format != D3DFMT_D24S8) return D3DERR_INVALIDCALL;
  // A lost device, or one whose drawing is unseen, answers success and clears nothing, so the
  // program can run on.
  if (cooperative_ != D3D_OK || DrawsUnseen()) return D3D_OK;
  MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    mask |= GL_COLOR_BUFFER_BIT;
    // glClear obeys the write masks, but a Direct3D clear ignores the render states behind them,
    // so each mask is opened for its buffer.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Splits the ARGB number into GL's fractions: 0xFF336699 gives red 0.2, green 0.4, blue 0.6
    // and alpha 1.
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                 (colour >> 24) / 255.0f);
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    mask |= GL_DEPTH_BUFFER_BIT;
    glDepthMask(GL_TRUE);
    glClearDepth(std::clamp(z, 0.0f, 1.0f));
  }
  if (flags & D3DCLEAR_STENCIL) {
    mask |= GL_STENCIL_BUFFER_BIT;
    glStencilMask(0xFF);
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
  }
  glEnable(GL_SCISSOR_TEST);
  // The viewport, intersected with each rectangle when rectangles are given.
  LONG vx0 = static_cast<LONG>(viewport_.X), vy0 = static_cast<LONG>(viewport_.Y);
  LONG vx1 = vx0 + static_cast<LONG>(viewport_.Width), vy1 = vy0 + static_cast<LONG>(viewport_.Height);
  auto clearBox = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    // Clips to the viewport; a rectangle wholly outside it ends up with no width or height and is
    // skipped.
    x0 = std::max(x0, vx0);
    y0 = std::max(y0, vy0);
    x1 = std::min(x1, vx1);
    y1 = std::min(y1, vy1);
    if (x1 <= x0 || y1 <= y0) return;
    if (StillCleared(flags, colour, z, stencil, x0, y0, x1, y1)) return;
    // No flip is needed, because row 0 of the image is already the top row.
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glClear(mask);
    NoteClear(flags, colour, z, stencil, x0, y0, x1, y1);
  };
  if (rects && count) {
    for (DWORD i = 0; i < count; ++i) clearBox(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
  } else {
    clearBox(vx0, vy0, vx1, vy1);
  }
  glDisable(GL_SCISSOR_TEST);
  // The masks and the scissor were changed behind the cached states, so those groups must be sent
  // again before the next draw.
  dirty_ |= kDirtyBlend | kDirtyDepth | kDirtyStencil | kDirtyRaster | kDirtyViewport;
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  Record("SetTransform", {static_cast<std::uint64_t>(state)}, matrix, matrix ? sizeof *matrix : 0);
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD:
      world_ = *matrix;
      break;
    case D3DTS_VIEW:
      view_ = *matrix;
      // Lights are given in world space, so their place relative to the eye changes with the view.
      dirty_ |= kDirtyLighting;
      break;
    case D3DTS_PROJECTION:
      projection_ = *matrix;
      break;
    default:
      // Eight texture matrices, numbers 16 to 23. They have their own dirty flag, hence the early
      // return past the common one.
      if (state < D3DTS_TEXTURE0 || state > D3DTS_TEXTURE0 + 7) return D3DERR_INVALIDCALL;
      textureTransforms_[state - D3DTS_TEXTURE0] = *matrix;
      dirty_ |= kDirtyTextureTransform;
      return D3D_OK;
  }
  dirty_ |= kDirtyTransform;
  return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) {
  BeforeUse();
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD: *matrix = world_; return D3D_OK;
    case D3DTS_VIEW: *matrix = view_; return D3D_OK;
    case D3DTS_PROJECTION: *matrix = projection_; return D3D_OK;
    default:
      if (state < D3DTS_TEXTURE0 || state > D3DTS_TEXTURE0 + 7) return D3DERR_INVALIDCALL;
      *matrix = textureTransforms_[state - D3DTS_TEXTURE0];
      return D3D_OK;
  }
}

HRESULT Device::SetViewport(const D3DVIEWPORT8* viewport) {
  Record("SetViewport", {}, viewport, viewport ? sizeof *viewport : 0);
  if (!viewport) return D3DERR_INVALIDCALL;
  // Added in 64 bits so that the sum cannot wrap: X = 0xFFFFFFFF with a width of 2 would come out
  // as 1 in 32 bits and pass the check.
  std::uint64_t right = static_cast<std::uint64_t>(viewport->X) + viewport->Width;
  std::uint64_t bottom = static_cast<std::uint64_t>(viewport->Y) + viewport->Height;
  if (viewport->Width == 0 || viewport->Height == 0 || right > TargetWidth() || bottom > TargetHeight())
    return D3DERR_INVALIDCALL;
  viewport_ = *viewport;
  dirty_ |= kDirtyViewport | kDirtyTransform;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT8* viewport) {
  BeforeUse();
  if (!viewport) return D3DERR_INVALIDCALL;
  *viewport = viewport_;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material) {
  Record("SetMaterial", {}, material, material ? sizeof *material : 0);
  if (!material) return D3DERR_INVALIDCALL;
  material_ = *material;
  dirty_ |= kDirtyLighting;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD index, const D3DLIGHT8* light) {
  Record("SetLight", {index}, light, light ? sizeof *light : 0);
  // The known types are 1 to 3, so a range check covers them.
  if (!light || light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  // Kept by number, so the indices need not be consecutive. Setting a light does not switch it on;
  // LightEnable does.
  lights_[index] = *light;
  dirty_ |= kDirtyLighting;
  return D3D_OK;
}

HRESULT Device::LightEnable(DWORD index, BOOL enable) {
  Record("LightEnable", {index, static_cast<std::uint64_t>(enable)});
  if (enable) {
    if (!lights_.count(index)) {
      // A light enabled before it was set is the default white directional light.
      D3DLIGHT8 l{};
      l.Type = D3DLIGHT_DIRECTIONAL;
      l.Diffuse = D3DCOLORVALUE{1, 1, 1, 0};
      l.Direction = D3DVECTOR{0, 0, 1};
      lights_[index] = l;
    }
    enabledLights_.insert(index);
  } else {
    // The light's description stays in lights_, so enabling it again brings it back; disabling one
    // that was not on does nothing.
    enabledLights_.erase(index);
  }
  dirty_ |= kDirtyLighting;
  return D3D_OK;
}

// ---- States --------------------------------------------------------------------

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  Record("SetRenderState", {static_cast<std::uint64_t>(state), value});
  // Any number inside the table is accepted, named or not, and GetRenderState gives it back.
  if (state < 0 || static_cast<std::size_t>(state) >= rs_.size()) return D3DERR_INVALIDCALL;
  rs_[static_cast<std::size_t>(state)] = value;
  // This number has no name in the enumeration, so it is handled before the switch.
  if (state == 142) {  // the local viewer
    dirty_ |= kDirtyLighting;
    return D3D_OK;
  }
  switch (state) {
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_ALPHABLENDENABLE:
      dirty_ |= kDirtyBlend;
      break;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
      dirty_ |= kDirtyDepth;
      break;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
      dirty_ |= kDirtyStencil;
      break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
      dirty_ |= kDirtyAlpha;
      break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_RANGEFOGENABLE:
      dirty_ |= kDirtyFog;
      break;
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_SPECULARENABLE:
    case D3DRS_COLORVERTEX:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      dirty_ |= kDirtyLighting;
      break;
    case D3DRS_TEXTUREFACTOR:
      dirty_ |= kDirtyStages;
      break;
    default:
      // Cull mode, fill mode, shade mode, depth bias and the colour write mask end here, along
      // with the numbers not listed above.
      dirty_ |= kDirtyRaster;
      break;
  }
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
  BeforeUse();
  if (!value || state < 0 || static_cast<std::size_t>(state) >= rs_.size()) return D3DERR_INVALIDCALL;
  *value = rs_[static_cast<std::size_t>(state)];
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) {
  Record("SetTexture", {stage, Ptr(texture)});
  if (stage >= 8) return D3DERR_INVALIDCALL;
  // Setting the same texture again costs nothing: no count changes and no stage is marked.
  if (texture == textures_[stage]) return D3D_OK;
  // The device holds a reference for each stage a texture is bound to; Reset counts them stage by
  // stage.
  if (texture) texture->AddRef();
  if (textures_[stage]) textures_[stage]->Release();
  textures_[stage] = texture;
  dirty_ |= kDirtyStages;
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  Record("SetTextureStageState", {stage, static_cast<std::uint64_t>(type), value});
  // The limit is the size of a stage's row, 32, not the highest named state.
  if (stage >= 8 || type < 0 || type >= 32) return D3DERR_INVALIDCALL;
  tss_[stage][type] = value;
  dirty_ |= kDirtyStages;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
  BeforeUse();
  if (!value || stage >= 8 || type < 0 || type >= 32) return D3DERR_INVALIDCALL;
  *value = tss_[stage][type];
  return D3D_OK;
}

// Reads exactly 256 entries, so the caller's array must have that many; numbers go up to 4095.
HRESULT Device::SetPaletteEntries(UINT number, const PALETTEENTRY* entries) {
  Record("SetPaletteEntries", {number}, entries, entries ? 256 * sizeof(PALETTEENTRY) : 0);
  if (!entries || number > 4095) return D3DERR_INVALIDCALL;
  std::array<PALETTEENTRY, 256>& p = palettes_[number];
  std::copy(entries, entries + 256, p.begin());
  // A palette not in use needs no more than storing. For the current one the P8 textures'
  // uploadedPalette_ is set to ~0u, which no palette number can equal, so their old upload no
  // longer counts as matching.
  if (number == currentPalette_) dirty_ |= kDirtyStages;
  // Textures drawn with this palette take the new colours at their next use.
  if (number == currentPalette_)
    for (Tracked* r : resources_)
      if (auto* t = dynamic_cast<Texture*>(r); t && t->store_.format_ == D3DFMT_P8) t->store_.uploadedPalette_ = ~0u;
  return D3D_OK;
}

HRESULT Device::SetCurrentTexturePalette(UINT number) {
  Record("SetCurrentTexturePalette", {number});
  if (number > 4095) return D3DERR_INVALIDCALL;
  // A number whose entries were never set is accepted; CurrentPalette then answers null.
  currentPalette_ = number;
  dirty_ |= kDirtyStages;
  return D3D_OK;
}

const PALETTEENTRY* Device::CurrentPalette() const {
  auto it = palettes_.find(currentPalette_);
  return it == palettes_.end() ? nullptr : it->second.data();
}

// ---- Shaders ---------------------------------------------------------------------

namespace {
// Copies a token stream up to and including its end token; false when no end
// token comes within a sane length.
bool CopyTokens(const DWORD* tokens, DWORD endToken, std::vector<DWORD>* out) {
  // 65,536 tokens: the stream carries no length, so this bounds the walk. On failure *out keeps
  // what was copied, and the callers throw it away.
  const std::size_t kMaxTokens = 1 << 16;
  for (std::size_t i = 0; i < kMaxTokens; ++i) {
    out->push_back(tokens[i]);
    if (tokens[i] == endToken) return true;
  }
  return false;
}
}  // namespace

HRESULT Device::CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle, DWORD usage) {
  Record("CreateVertexShader", {Ptr(declaration), Ptr(function), usage});
  if (!declaration || !handle) return D3DERR_INVALIDCALL;
  VertexShaderRecord record;
  if (!CopyTokens(declaration, D3DVSD_END(), &record.declaration)) return D3DERR_INVALIDCALL;
  // The function may be null, which leaves just the declaration, for vertices that go through the
  // fixed pipeline.
  if (function && !CopyTokens(function, 0x0000FFFFu, &record.function)) return D3DERR_INVALIDCALL;
  // Shader handles are odd; vertex formats never are.
  DWORD h = (nextShader_++ << 1) | 1u;
  // The handle is the counter shifted up with the low bit set: a counter of 5 gives 11.
  vertexShaders_[h] = std::move(record);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::SetVertexShader(DWORD handle) {
  Record("SetVertexShader", {handle});
  // An odd handle must be a shader that exists; an even one is taken as a vertex format without
  // further checks.
  if ((handle & 1u) && !vertexShaders_.count(handle)) return D3DERR_INVALIDCALL;
  // Compared before the assignment, so setting the same handle again marks nothing.
  if (handle != vertexShader_) dirty_ |= kDirtyTransform | kDirtyLighting | kDirtyFog;
  vertexShader_ = handle;
  return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD handle) {
  Record("DeleteVertexShader", {handle});
  if (!vertexShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  // The device does not keep the handle of a deleted shader as its current one.
  if (vertexShader_ == handle) vertexShader_ = 0;
  return D3D_OK;
}

HRESULT Device::SetVertexShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  // A register is four floats, 16 bytes, hence count * 16. The constants go into the call log and
  // are not stored.
  Record("SetVertexShaderConstant", {firstRegister, count}, data, data ? count * 16 : 0);
  return data ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT Device::CreatePixelShader(const DWORD* function, DWORD* handle) {
  Record("CreatePixelShader", {Ptr(function)});
  if (!function || !handle) return D3DERR_INVALIDCALL;
  std::vector<DWORD> tokens;
  if (!CopyTokens(function, 0x0000FFFFu, &tokens)) return D3DERR_INVALIDCALL;
  // Uses the same counter as vertex shaders but without the odd-number rule, as a pixel shader
  // handle is not shared with vertex formats.
  DWORD h = nextShader_++;
  pixelShaders_[h] = std::move(tokens);
  *handle = h;
  return D3D_OK;
}

HRESULT Device::SetPixelShader(DWORD handle) {
  Record("SetPixelShader", {handle});
  // 0 stands for no pixel shader and is always accepted.
  if (handle && !pixelShaders_.count(handle)) return D3DERR_INVALIDCALL;
  pixelShader_ = handle;
  return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD handle) {
  Record("DeletePixelShader", {handle});
  if (!pixelShaders_.erase(handle)) return D3DERR_INVALIDCALL;
  if (pixelShader_ == handle) pixelShader_ = 0;
  return D3D_OK;
}

HRESULT Device::SetPixelShaderConstant(DWORD firstRegister, const void* data, DWORD count) {
  Record("SetPixelShaderConstant", {firstRegister, count}, data, data ? count * 16 : 0);
  return data ? D3D_OK : D3DERR_INVALIDCALL;
}

// ---- Streams -------------------------------------------------------------------

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  Record("SetStreamSource", {stream, Ptr(buffer), stride});
  if (stream >= 16) return D3DERR_INVALIDCALL;
  auto* vb = static_cast<VertexBuffer*>(buffer);
  if (vb) vb->AddRef();
  if (streams_[stream].buffer) streams_[stream].buffer->Release();
  streams_[stream] = Stream{vb, stride};
  return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertex) {
  Record("SetIndices", {Ptr(buffer), baseVertex});
  auto* ib = static_cast<IndexBuffer*>(buffer);
  if (ib) ib->AddRef();
  if (indices_) indices_->Release();
  indices_ = ib;
  // Kept from this call on, so the base vertex changes only together with the index buffer.
  baseVertex_ = baseVertex;
  return D3D_OK;
}

// ---- Read-back -------------------------------------------------------------------

// Reads of a back buffer while it was unseen (nothing of the frame drawn
// into it), by every device of the process.
int g_unseenReads = 0;

void Device::ReadTarget(Surface* surface, std::vector<std::uint8_t>* argb) {
  // Counted only for a colour surface; reading a texture level while the back buffer is unseen is
  // not.
  if (backBufferUnseen_ && surface->kind_ == Surface::Kind::kColour) ++g_unseenReads;
  MakeCurrent();
  UINT w = surface->desc_.Width, h = surface->desc_.Height;
  // Filled with zeros first, so a read that fails gives transparent black and not stale bytes.
  argb->assign(static_cast<std::size_t>(w) * h * 4, 0);
  // Read through the second framebuffer, so the surface need not be the current target and fbo_
  // keeps its attachments.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, blitFbo_);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, surface->target_, surface->texture_,
                         static_cast<GLint>(surface->level_));
  // B, G, R, A in memory is ARGB as a little-endian number. Rows come out top first without a
  // flip.
  glReadPixels(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, argb->data());
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

D3DCOLOR Device::ReadPixel(int x, int y) {
  if (x < 0 || y < 0 || static_cast<UINT>(x) >= TargetWidth() || static_cast<UINT>(y) >= TargetHeight()) return 0;
  if (DrawsUnseen()) ++g_unseenReads;
  MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  std::uint32_t texel = 0;
  // y is used as it is, since the target's row 0 is its top; ReadWindowPixel has to turn it round.
  glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &texel);
  return texel;
}

D3DCOLOR Device::ReadWindowPixel(int x, int y) {
  MakeCurrent();
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &width, &height);
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  std::uint32_t texel = 0;
  // The window's rows count from the bottom: in one 480 high, y = 0 reads row 479.
  glReadPixels(x, height - 1 - y, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &texel);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  return texel;
}

// Needs room for width * height pixels in `out`; on false nothing is written there.
bool Device::ReadPixels(int x, int y, int width, int height, std::uint32_t* out) {
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || static_cast<UINT>(x + width) > TargetWidth() ||
      static_cast<UINT>(y + height) > TargetHeight())
    return false;
  if (DrawsUnseen()) ++g_unseenReads;
  MakeCurrent();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  // A pixel has 4 bytes, so each row is already a multiple of 4 and is still packed without gaps.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, out);
  return true;
}

}  // namespace d3d8

// One hook per device: a second call replaces the first, together with its context.
void D3D8SetBeforeUseHook(IDirect3DDevice8* device, void (*hook)(void* context), void* context) {
  d3d8::Device* d = d3d8::AsDevice(device);
  d->beforeUse_ = hook;
  d->beforeUseContext_ = context;
}

// While set, PresentWindow returns before it touches the window, and reads of the back buffer are
// counted.
void D3D8SetBackBufferUnseen(IDirect3DDevice8* device, bool unseen) {
  d3d8::AsDevice(device)->backBufferUnseen_ = unseen;
}

int D3D8TestTakeUnseenReads() {
  const int reads = d3d8::g_unseenReads;
  // Set back after the value is saved, so each read is reported once.
  d3d8::g_unseenReads = 0;
  return reads;
}
