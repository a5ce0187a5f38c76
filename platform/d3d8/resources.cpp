// Surfaces, textures and swap chains of the Direct3D 8 stand-in.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d8/device_impl.h"
#include "platform/d3d8/pixel_format.h"

namespace d3d8 {

// A null device is accepted and simply leaves the object unregistered. Track receives the pointer
// while only the Tracked part is constructed, so a virtual call made there would not reach
// Texture, CubeTexture or SwapChain.
Tracked::Tracked(Device* device, D3DPOOL pool) : device_(device), pool_(pool) {
  if (device_) device_->Track(this);
}

// The DropGl methods below clear device_, so an object that outlives its device skips this call
// instead of reaching into a dead one.
Tracked::~Tracked() {
  if (device_) device_->Untrack(this);
}

// ---- Surface -------------------------------------------------------------------

HRESULT Surface::QueryInterface(REFIID, void** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}

// With kForward the count lives in the owner, so holding a level's surface keeps the whole texture
// alive.
ULONG Surface::AddRef() {
  if (counting_ == Counting::kForward) return owner_->AddRef();
  return ++refs_;
}

ULONG Surface::Release() {
  if (counting_ == Counting::kForward) return owner_->Release();
  // refs_ is unsigned: decrementing it at zero would wrap to a huge count and the surface would
  // never reach zero again.
  if (refs_ == 0) {
    std::fprintf(stderr, "d3d8: a surface was released more often than it was handed out\n");
    return 0;
  }
  ULONG r = --refs_;
  // Surfaces of the other counting kind stay allocated at zero; whoever holds them has to delete
  // them.
  if (r == 0 && counting_ == Counting::kOwned) delete this;
  return r;
}

// GL names are deleted only if the surface owns them and its device still exists. Level surfaces
// borrow the texture name of their store, and a cleared device_ means the names are already gone.
Surface::~Surface() {
  if (ownsGl_ && device_) {
    device_->MakeCurrent();
    if (texture_) glDeleteTextures(1, &texture_);
    if (renderbuffer_) glDeleteRenderbuffers(1, &renderbuffer_);
  }
  delete tracked_;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = desc_;
  return D3D_OK;
}

// Two paths lead out of here: ordinary texture levels expose the store's own bytes, while drawn-to
// images expose a copy read back from GL. lockedReadOnly_ remembers the flag so that UnlockRect
// can tell whether anything has to be sent back.
HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  // A lock covers the whole surface: a rectangle is refused, as are a second lock before the first
  // is released and any lock of a depth surface.
  if (!locked || rect || locked_ || kind_ == Kind::kDepth) return D3DERR_INVALIDCALL;
  lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
  if (kind_ == Kind::kTextureLevel && !(store_->usage_ & D3DUSAGE_RENDERTARGET)) {
    std::vector<std::uint8_t>& bytes = store_->Level(face_, level_);
    locked->pBits = bytes.data();
    // The caller writes in the texture's own format. For a compressed format the pitch therefore
    // spans a row of 4x4 blocks, not a row of texels.
    locked->Pitch = static_cast<INT>(LevelPitch(desc_.Format, desc_.Width));
    locked_ = true;
    return D3D_OK;
  }
  // Drawn-to images are read back from GL as 32-bit ARGB rows, into a buffer
  // the surface keeps from one lock to the next.
  if (!device_) return D3DERR_INVALIDCALL;
  device_->ReadTarget(this, &readback_);
  locked->pBits = readback_.data();
  locked->Pitch = static_cast<INT>(desc_.Width * 4);
  locked_ = true;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // A read-only lock changed nothing: there is nothing to hand back.
  if (lockedReadOnly_) return D3D_OK;
  // The caller has already changed the store's bytes through the locked pointer, so only the GL
  // copy needs refreshing. This test must match the one in LockRect, which chose the buffer.
  if (kind_ == Kind::kTextureLevel && !(store_->usage_ & D3DUSAGE_RENDERTARGET)) {
    store_->Upload(face_, level_);
  } else if (device_ && texture_) {
    // Written texels of a drawn-to image go back into its GL texture.
    device_->MakeCurrent();
    device_->ForgetCleared();
    // The locked rows hold B, G, R, A bytes but are uploaded as GL_RGBA, so the first and third
    // byte change places: 10 20 30 FF becomes 30 20 10 FF.
    std::vector<std::uint8_t> rgba(readback_.size());
    for (std::size_t i = 0; i + 3 < readback_.size(); i += 4) {
      rgba[i] = readback_[i + 2];
      rgba[i + 1] = readback_[i + 1];
      rgba[i + 2] = readback_[i];
      rgba[i + 3] = readback_[i + 3];
    }
    // A cube face is named by its own target when uploading, but binding takes the cube map as a
    // whole.
    GLenum binding = target_ == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    glBindTexture(binding, texture_);
    glTexSubImage2D(target_, static_cast<GLint>(level_), 0, 0, static_cast<GLsizei>(desc_.Width),
                    static_cast<GLsizei>(desc_.Height), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(binding, 0);
    device_->TouchTextures();
  }
  return D3D_OK;
}

// ---- TextureStore -----------------------------------------------------------------

TextureStore::TextureStore(Device* device, UINT width, UINT height, UINT levels, UINT faces, DWORD usage,
                           D3DFORMAT format, D3DPOOL pool)
    : device_(device), width_(width), height_(height), levels_(levels), faces_(faces), usage_(usage),
      format_(format), pool_(pool) {
  // Counts the levels down to 1x1 along the longer side: 256x64 gives 9. A request for 0 levels,
  // or for more than exist, becomes the full chain.
  UINT full = 1;
  for (UINT m = std::max(width, height); m > 1; m >>= 1) ++full;
  if (levels_ == 0 || levels_ > full) levels_ = full;
  if (usage & D3DUSAGE_RENDERTARGET) levels_ = std::min<UINT>(levels_, 1);
  // Entries of all the per-level arrays sit at face * levels_ + level, so levels_ has to be final
  // before this point.
  data_.resize(static_cast<std::size_t>(faces_) * levels_);
  locked_.assign(data_.size(), false);
  // Every level starts out marked transparent, and transparentLevels_ counts the marks. Upload
  // keeps the two in step once it has seen real texels.
  levelTransparent_.assign(data_.size(), true);
  transparentLevels_ = data_.size();
  surfaces_.assign(data_.size(), nullptr);
  for (UINT f = 0; f < faces_; ++f)
    for (UINT l = 0; l < levels_; ++l) Level(f, l).assign(LevelBytes(format_, Width(l), Height(l)), 0);

  device_->MakeCurrent();
  glGenTextures(1, &gl_);
  GLenum t = GlTarget();
  glBindTexture(t, gl_);
  // GL expects a chain down to 1x1 unless told otherwise. Without this limit a texture with fewer
  // levels would be incomplete and could not be sampled with mipmaps.
  glTexParameteri(t, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels_ - 1));
  maxLevel_ = static_cast<GLint>(levels_ - 1);
  // Reserves storage for each face and level, whatever the Direct3D format, as 8-bit RGBA. Upload
  // and UnlockRect use glTexSubImage2D, which needs that storage to exist.
  for (UINT f = 0; f < faces_; ++f)
    for (UINT l = 0; l < levels_; ++l)
      glTexImage2D(FaceTarget(f), static_cast<GLint>(l), GL_RGBA8, static_cast<GLsizei>(Width(l)),
                   static_cast<GLsizei>(Height(l)), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(t, 0);
  device_->TouchTextures();
  // Sends the zeroed bytes so that the GL contents are defined from the start, and settles the
  // transparency marks. A render target has no upload from its CPU bytes.
  if (!(usage & D3DUSAGE_RENDERTARGET)) UploadAll();
  ok_ = glGetError() == GL_NO_ERROR;
}

TextureStore::~TextureStore() {
  for (Surface* s : surfaces_) {
    if (s) {
      // The level surfaces carry this store's texture name. Clearing the flag leaves the deletion
      // to the single call below.
      s->ownsGl_ = false;
      delete s;
    }
  }
  if (gl_ && device_) {
    device_->MakeCurrent();
    glDeleteTextures(1, &gl_);
  }
}

void TextureStore::Describe(UINT level, D3DSURFACE_DESC* desc) const {
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->Usage = usage_;
  desc->Pool = pool_;
  desc->Size = static_cast<UINT>(LevelBytes(format_, Width(level), Height(level)));
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Width = Width(level);
  desc->Height = Height(level);
}

HRESULT TextureStore::LevelDesc(UINT level, D3DSURFACE_DESC* desc) const {
  if (!desc || level >= levels_) return D3DERR_INVALIDCALL;
  Describe(level, desc);
  return D3D_OK;
}

// Does not make the context current itself, so the caller must have done so. The CPU bytes stay,
// but Upload returns early from now on, and the level surfaces lose their device too.
void TextureStore::DropGl() {
  if (gl_) glDeleteTextures(1, &gl_);
  gl_ = 0;
  device_ = nullptr;
  for (Surface* s : surfaces_)
    if (s) s->device_ = nullptr;
}

// Decodes one level to ARGB texels, updates its transparency mark and replaces the GL image. Does
// nothing once the GL texture has been dropped.
void TextureStore::Upload(UINT face, UINT level) {
  if (!device_ || !gl_) return;
  device_->MakeCurrent();
  UINT w = Width(level), h = Height(level);
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(w) * h);
  const PALETTEENTRY* palette = format_ == D3DFMT_P8 ? device_->CurrentPalette() : nullptr;
  // The GL copy holds finished colours rather than indices, so the number of the palette they were
  // made with is recorded beside it.
  if (format_ == D3DFMT_P8) uploadedPalette_ = device_->CurrentPaletteNumber();
  DecodeToArgb(format_, Level(face, level).data(), LevelPitch(format_, w), w, h, palette, argb.data());
  // One texel with an alpha below 255 is enough to mark the level.
  bool transparent = false;
  for (std::uint32_t texel : argb) transparent |= (texel >> 24) != 0xFFu;
  const std::size_t index = static_cast<std::size_t>(face) * levels_ + level;
  if (levelTransparent_[index] != transparent) {
    levelTransparent_[index] = transparent;
    // Adding the largest size_t wraps around and so subtracts one: a count of 3 becomes 2. Only a
    // changed mark gets here, so a repeated upload is not counted twice.
    transparentLevels_ += transparent ? 1 : static_cast<std::size_t>(-1);
  }
  // ARGB words are B, G, R, A bytes in memory: GL reads them as BGRA.
  glBindTexture(GlTarget(), gl_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(w),
                  static_cast<GLsizei>(h), GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
  glBindTexture(GlTarget(), 0);
  device_->TouchTextures();
}

void TextureStore::UploadAll() {
  for (UINT f = 0; f < faces_; ++f)
    for (UINT l = 0; l < levels_; ++l) Upload(f, l);
}

// Creates the surface for a level on first use and stores it in the slot that s refers to. Later
// calls return the same object, which is what lets a lock and its unlock find each other. The
// caller must have checked face and level.
static Surface* LevelSurface(TextureStore& store, IUnknown* owner, UINT face, UINT level) {
  Surface*& s = store.surfaces_[face * store.levels_ + level];
  if (!s) {
    s = new Surface;
    s->kind_ = Surface::Kind::kTextureLevel;
    s->counting_ = Surface::Counting::kForward;
    s->owner_ = owner;
    s->store_ = &store;
    s->face_ = face;
    s->level_ = level;
    s->device_ = store.device_;
    s->texture_ = store.gl_;
    s->target_ = store.FaceTarget(face);
    store.Describe(level, &s->desc_);
  }
  return s;
}

// The two texture classes share no typed access to their store, so GetType decides which cast is
// valid.
TextureStore* StoreOf(IDirect3DBaseTexture8* texture) {
  if (!texture) return nullptr;
  if (texture->GetType() == D3DRTYPE_CUBETEXTURE) return &static_cast<CubeTexture*>(texture)->store_;
  return &static_cast<Texture*>(texture)->store_;
}

// ---- Texture --------------------------------------------------------------------

Texture::Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Tracked(device, pool), store_(device, width, height, levels, 1, usage, format, pool) {}

Texture::~Texture() = default;

// Clearing device_ here also stops the Tracked destructor from calling Untrack later.
void Texture::DropGl() {
  store_.DropGl();
  device_ = nullptr;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) { return store_.LevelDesc(level, desc); }

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
  if (!surface || level >= store_.levels_) return D3DERR_INVALIDCALL;
  *surface = LevelSurface(store_, this, 0, level);
  // The surface forwards its count to this texture, so the reference handed out is taken here; the
  // caller's Release on the surface gives it back.
  AddRef();
  return D3D_OK;
}

// Goes through the same surface object that GetSurfaceLevel returns, so a level locked through one
// cannot be locked again through the other.
HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= store_.levels_) return D3DERR_INVALIDCALL;
  return LevelSurface(store_, this, 0, level)->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= store_.levels_) return D3DERR_INVALIDCALL;
  return LevelSurface(store_, this, 0, level)->UnlockRect();
}

// ---- CubeTexture ------------------------------------------------------------------

CubeTexture::CubeTexture(Device* device, UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Tracked(device, pool), store_(device, edge, edge, levels, 6, usage, format, pool) {}

CubeTexture::~CubeTexture() = default;

void CubeTexture::DropGl() {
  store_.DropGl();
  device_ = nullptr;
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) { return store_.LevelDesc(level, desc); }

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface) {
  // Six faces, numbered 0 to 5, index the store directly, so anything else is stopped here.
  if (!surface || level >= store_.levels_ || face < 0 || face > 5) return D3DERR_INVALIDCALL;
  *surface = LevelSurface(store_, this, static_cast<UINT>(face), level);
  AddRef();
  return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                              DWORD flags) {
  if (level >= store_.levels_ || face < 0 || face > 5) return D3DERR_INVALIDCALL;
  return LevelSurface(store_, this, static_cast<UINT>(face), level)->LockRect(locked, rect, flags);
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
  if (level >= store_.levels_ || face < 0 || face > 5) return D3DERR_INVALIDCALL;
  return LevelSurface(store_, this, static_cast<UINT>(face), level)->UnlockRect();
}

// ---- SwapChain ------------------------------------------------------------------

SwapChain::SwapChain(Device* device, void* sdlWindow, UINT width, UINT height)
    : Tracked(device, D3DPOOL_DEFAULT), window_(sdlWindow) {
  device->MakeCurrent();
  back_ = NewBackBuffer(device, D3DFMT_X8R8G8B8, width, height);
  device->TouchTextures();
}

SwapChain::~SwapChain() {
  if (back_ && back_->refs_ != 0)
    std::fprintf(stderr, "d3d8: a swap chain ended while its back buffer was still referenced\n");
  // The back buffer takes over this object's device state: a live device lets its destructor free
  // the GL names, a null one left by DropGl makes it skip them.
  if (back_) back_->device_ = device_;
  delete back_;
}

void SwapChain::DropGl() {
  if (back_ && back_->texture_) glDeleteTextures(1, &back_->texture_);
  if (back_) {
    // A zeroed name keeps the later destructor from deleting the texture a second time.
    back_->texture_ = 0;
    back_->device_ = nullptr;
  }
  device_ = nullptr;
}

HRESULT SwapChain::Present(const RECT* source, const RECT* dest, HWND overrideWindow, const RGNDATA* dirty) {
  if (!device_) return D3DERR_INVALIDCALL;
  // Only a plain present of the whole back buffer to the chain's own window is supported, so every
  // argument must be null.
  if (source || dest || overrideWindow || dirty) return D3DERR_INVALIDCALL;
  if (device_->cooperative_ != D3D_OK) return D3DERR_DEVICELOST;
  device_->PresentWindow(window_, back_);
  return D3D_OK;
}

HRESULT SwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE, IDirect3DSurface8** surface) {
  // The chain has a single back buffer, so 0 is the only valid index.
  if (!surface || index != 0) return D3DERR_INVALIDCALL;
  *surface = back_;
  back_->AddRef();
  return D3D_OK;
}

}  // namespace d3d8
