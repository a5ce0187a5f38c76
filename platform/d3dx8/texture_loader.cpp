// Texture and cube-texture creation from image files: decode, colour key,
// resize, convert to the asked format, and build the box-filtered mip chain
// (block-compressed levels a file lacks are filtered and encoded again).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3d8/pixel_format.h"
#include "platform/d3dx8/block_encoder.h"
#include "platform/d3dx8/d3dx8.h"
#include "platform/d3dx8/image_decoder.h"
#include "platform/win32/win_stdio.h"

namespace d3dx8 {

// Four bytes are needed because the signature tests index up to data[3]. Whatever matches none of
// them goes to DecodeTga, which therefore has to reject arbitrary data itself.
bool DecodeImage(const std::uint8_t* data, std::size_t size, DecodedImage* out) {
  if (!data || size < 4) return false;
  if (data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, size, out);
  if (data[1] == 'P' && data[2] == 'N' && data[3] == 'G') return DecodePng(data, size, out);
  if (data[0] == 'D' && data[1] == 'D' && data[2] == 'S') return DecodeDds(data, size, out);
  if (data[0] == 0xFF && data[1] == 0xD8) return DecodeJpeg(data, size, out);
  return DecodeTga(data, size, out);
}

namespace {

// Counts the levels until the longer side reaches 1, rounding down at each halving: 640 x 480
// gives 10.
UINT FullChain(UINT w, UINT h) {
  UINT n = 1;
  for (UINT m = std::max(w, h); m > 1; m >>= 1) ++n;
  return n;
}

// The level count of a texture made from image at width x height: every level
// down to 1 x 1, or `levels` when given and fewer.  Block-compressed data is
// kept in its format when not resized (its stored levels are copied, the rest
// filtered and encoded again); when resized it is decoded to A8R8G8B8 instead
// (*chosen changes).
UINT LevelsFor(UINT width, UINT height, bool resized, UINT levels, D3DFORMAT* chosen) {
  // The format may change here, so this has to run before the texture is created with *chosen.
  bool direct = d3d8::IsBlockCompressed(*chosen);
  if (direct && resized) {
    // Stored blocks cannot be resized without an encoder: decode instead.
    *chosen = D3DFMT_A8R8G8B8;
    direct = false;
  }
  UINT full = FullChain(width, height);
  // A request beyond the full chain is cut to it: 20 levels asked of a 256 x 256 texture become 9.
  return (levels == D3DX_DEFAULT || levels == 0) ? full : std::min(levels, full);
}

// Resamples by averaging the source area under each target texel (a box
// filter); with `point` the nearest texel is taken instead.
std::vector<std::uint32_t> Resize(const std::vector<std::uint32_t>& src, UINT sw, UINT sh, UINT dw, UINT dh,
                                  bool point) {
  if (sw == dw && sh == dh) return src;
  std::vector<std::uint32_t> dst(static_cast<std::size_t>(dw) * dh);
  for (UINT y = 0; y < dh; ++y) {
    // The products are made in 64 bits so that large sides cannot overflow. When shrinking,
    // neighbouring spans meet without gap or overlap: from 5 rows to 2, the first target row
    // covers rows 0 and 1 and the second rows 2 to 4.
    UINT y0 = static_cast<UINT>(static_cast<std::uint64_t>(y) * sh / dh);
    // When enlarging, the span can come out empty; forcing at least one texel repeats the source
    // and keeps the divisor n above zero.
    UINT y1 = std::max(y0 + 1, static_cast<UINT>((static_cast<std::uint64_t>(y) + 1) * sh / dh));
    for (UINT x = 0; x < dw; ++x) {
      UINT x0 = static_cast<UINT>(static_cast<std::uint64_t>(x) * sw / dw);
      UINT x1 = std::max(x0 + 1, static_cast<UINT>((static_cast<std::uint64_t>(x) + 1) * sw / dw));
      // The nearest texel here is the first one of the span, its top left corner, not its centre.
      if (point) {
        dst[static_cast<std::size_t>(y) * dw + x] = src[static_cast<std::size_t>(y0) * sw + x0];
        continue;
      }
      std::uint64_t sum[4] = {0, 0, 0, 0};
      for (UINT yy = y0; yy < y1; ++yy)
        for (UINT xx = x0; xx < x1; ++xx) {
          std::uint32_t c = src[static_cast<std::size_t>(yy) * sw + xx];
          // The four bytes are summed separately, so alpha is averaged like a colour and does not
          // weight the others.
          for (int k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFF;
        }
      std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      std::uint32_t c = 0;
      // Adding n / 2 rounds to nearest instead of down: a sum of 10 over 4 texels gives 3.
      for (int k = 0; k < 4; ++k) c |= static_cast<std::uint32_t>((sum[k] + n / 2) / n) << (8 * k);
      dst[static_cast<std::size_t>(y) * dw + x] = c;
    }
  }
  return dst;
}

// Nearest-texel resampling of palette indices.
std::vector<std::uint8_t> ResizeIndices(const std::vector<std::uint8_t>& src, UINT sw, UINT sh, UINT dw, UINT dh) {
  // Indices cannot be averaged, since the number between two palette entries may name an unrelated
  // colour. Whatever filter was asked, one source index is picked.
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(dw) * dh);
  for (UINT y = 0; y < dh; ++y)
    for (UINT x = 0; x < dw; ++x)
      dst[static_cast<std::size_t>(y) * dw + x] =
          src[static_cast<std::size_t>(static_cast<std::uint64_t>(y) * sh / dh) * sw +
              static_cast<std::uint64_t>(x) * sw / dw];
  return dst;
}

// The texture format to build: the asked one, or for D3DFMT_UNKNOWN the
// source's own as far as the device holds it.
D3DFORMAT ChooseFormat(D3DFORMAT asked, const DecodedImage& image) {
  // The order of the tests matters. P8 survives only if the caller asks for it and the image has a
  // palette; a palettised source with no format asked becomes X8R8G8B8. A DXT1 request keeps a
  // DXT1 file as it is but turns a DXT5 file into A8R8G8B8.
  D3DFORMAT f = asked;
  if (f == D3DFMT_UNKNOWN) {
    f = image.sourceFormat;
    if (f == D3DFMT_P8 || f == D3DFMT_R8G8B8) f = D3DFMT_X8R8G8B8;
  }
  if (f == D3DFMT_P8 && !image.paletted) f = D3DFMT_A8R8G8B8;
  if (f == D3DFMT_R8G8B8) f = D3DFMT_X8R8G8B8;
  // Other images asked in a block format become 32-bit (they are not
  // encoded; only a block file keeps its format).
  if (d3d8::IsBlockCompressed(f) && f != image.sourceFormat) f = D3DFMT_A8R8G8B8;
  return f;
}

// Describes the file as decoded, not the texture: sizes, level count and format stay those of the
// source even when the caller resizes or converts.
void FillInfo(const DecodedImage& image, D3DXIMAGE_INFO* info) {
  if (!info) return;
  info->Width = image.width;
  info->Height = image.height;
  info->Depth = 1;
  info->MipLevels = image.levels;
  info->Format = image.sourceFormat;
  info->ResourceType = image.faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;
  info->ImageFileFormat = image.fileFormat;
}

// Writes one level of texels through a lock on the texture or cube face.
template <class Lock, class Unlock>
HRESULT WriteLevel(Lock lock, Unlock unlock, D3DFORMAT format, UINT w, UINT h, const std::uint32_t* argb,
                   const std::uint8_t* indices, const std::uint8_t* raw) {
  D3DLOCKED_RECT locked;
  HRESULT hr = lock(&locked);
  if (FAILED(hr)) return hr;
  auto* dst = static_cast<std::uint8_t*>(locked.pBits);
  UINT pitch = static_cast<UINT>(locked.Pitch);
  // The first source that is not null is used, in the order raw, indices, argb; callers pass null
  // for the other two.
  if (raw) {
    std::memcpy(dst, raw, static_cast<std::size_t>(d3d8::LevelBytes(format, w, h)));
  } else if (indices) {
    // Rows are copied one at a time because the locked pitch may be wider than w.
    for (UINT y = 0; y < h; ++y) std::memcpy(dst + static_cast<std::size_t>(y) * pitch, indices + y * w, w);
  } else {
    d3d8::EncodeFromArgb(format, argb, w, h, dst, pitch);
  }
  return unlock();
}

// Texels of one face's first level as ARGB (DDS levels are decoded).
bool FaceTexels(const DecodedImage& image, UINT face, std::vector<std::uint32_t>* argb) {
  // Other formats hold a single picture in argb, so face plays no part for them.
  if (image.fileFormat != D3DXIFF_DDS) {
    *argb = image.argb;
    return true;
  }
  argb->assign(static_cast<std::size_t>(image.width) * image.height, 0);
  // Levels are stored face after face, so face * levels is the index of that face's largest level.
  return d3d8::DecodeToArgb(image.sourceFormat, image.levelData[face * image.levels],
                            d3d8::LevelPitch(image.sourceFormat, image.width), image.width, image.height, nullptr,
                            argb->data());
}

// Fills every level of one face.  `lockLevel(level, out)` and
// `unlockLevel(level)` reach the texture.
template <class LockLevel, class UnlockLevel>
HRESULT FillFace(const DecodedImage& image, UINT face, D3DFORMAT format, UINT width, UINT height, UINT levels,
                 DWORD filter, DWORD mipFilter, D3DCOLOR colourKey, LockLevel lockLevel, UnlockLevel unlockLevel) {
  // Only the low byte is compared, so higher flag bits do not affect the choice. Every filter
  // other than point and none ends up as the box average.
  bool mipPoint = (mipFilter & 0xFF) == D3DX_FILTER_POINT || (mipFilter & 0xFF) == D3DX_FILTER_NONE;
  bool direct = d3d8::IsBlockCompressed(format) && format == image.sourceFormat;
  // This path returns before the colour key and the resize, so stored blocks reach the texture
  // unchanged.
  if (direct) {
    // Stored blocks are copied level by level (sizes always match here);
    // levels the file lacks are filtered from the last stored one and
    // encoded again.
    std::vector<std::uint32_t> texels;
    std::vector<std::uint8_t> blocks;
    // With 3 stored levels of a 256 x 256 file and 9 wanted, levels 0 to 2 are copied. Level 3
    // decodes the stored 64 x 64 level and shrinks it to 32 x 32, and each later one shrinks the
    // texels kept from the step before.
    for (UINT l = 0; l < levels; ++l) {
      UINT w = std::max(1u, width >> l), h = std::max(1u, height >> l);
      const std::uint8_t* raw = nullptr;
      if (l < image.levels) {
        raw = image.levelData[face * image.levels + l];
      } else {
        // The size of the level before, which is what texels holds. l is at least 1 here because
        // an image has at least one level.
        UINT pw = std::max(1u, width >> (l - 1)), ph = std::max(1u, height >> (l - 1));
        if (l == image.levels) {
          texels.assign(static_cast<std::size_t>(pw) * ph, 0);
          d3d8::DecodeToArgb(format, image.levelData[face * image.levels + l - 1], d3d8::LevelPitch(format, pw), pw,
                             ph, nullptr, texels.data());
        }
        // Each step filters the unpacked texels and not the blocks just encoded, so compression
        // losses do not build up down the chain.
        texels = Resize(texels, pw, ph, w, h, mipPoint);
        blocks.assign(static_cast<std::size_t>(d3d8::LevelBytes(format, w, h)), 0);
        EncodeDxt(format, texels.data(), w, h, blocks.data(), d3d8::LevelPitch(format, w));
        // Points into blocks, which the next round overwrites; WriteLevel has copied it by then.
        raw = blocks.data();
      }
      HRESULT hr = WriteLevel([&](D3DLOCKED_RECT* r) { return lockLevel(l, r); }, [&] { return unlockLevel(l); },
                              format, w, h, nullptr, nullptr, raw);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }
  bool point = (filter & 0xFF) == D3DX_FILTER_POINT || (filter & 0xFF) == D3DX_FILTER_NONE;
  if (format == D3DFMT_P8) {
    // This path works on indices alone and skips the colour key. Smaller levels are picked from
    // the full-size indices, not from the level above.
    std::vector<std::uint8_t> indices = ResizeIndices(image.indices, image.width, image.height, width, height);
    for (UINT l = 0; l < levels; ++l) {
      UINT w = std::max(1u, width >> l), h = std::max(1u, height >> l);
      std::vector<std::uint8_t> level = l == 0 ? indices : ResizeIndices(indices, width, height, w, h);
      HRESULT hr = WriteLevel([&](D3DLOCKED_RECT* r) { return lockLevel(l, r); }, [&] { return unlockLevel(l); },
                              format, w, h, nullptr, level.data(), nullptr);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }
  std::vector<std::uint32_t> texels;
  if (!FaceTexels(image, face, &texels)) return D3DXERR_INVALIDDATA;
  // A key of 0 turns this off. All 32 bits must match, so the key needs the right alpha:
  // 0xFFFF00FF hits opaque magenta. It runs before any filtering, because averaged texels would no
  // longer equal the key and would leave a coloured fringe.
  if (colourKey)
    for (std::uint32_t& t : texels)
      if (t == colourKey) t = 0;
  std::vector<std::uint32_t> level = Resize(texels, image.width, image.height, width, height, point);
  UINT w = width, h = height;
  // Each round writes the current level and then prepares the next, so level, w and h have to move
  // on together.
  for (UINT l = 0; l < levels; ++l) {
    HRESULT hr = WriteLevel([&](D3DLOCKED_RECT* r) { return lockLevel(l, r); }, [&] { return unlockLevel(l); },
                            format, w, h, level.data(), nullptr, nullptr);
    if (FAILED(hr)) return hr;
    UINT nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
    // A DDS file's own smaller levels are used while the sizes match;
    // further levels are box-filtered from the last one.
    bool stored = image.fileFormat == D3DXIFF_DDS && width == image.width && height == image.height &&
                  l + 1 < image.levels;
    // The colour key is applied again to a stored level because it comes fresh from the file. A
    // filtered level comes from texels that were already keyed.
    if (l + 1 < levels && stored) {
      level.assign(static_cast<std::size_t>(nw) * nh, 0);
      d3d8::DecodeToArgb(image.sourceFormat, image.levelData[face * image.levels + l + 1],
                         d3d8::LevelPitch(image.sourceFormat, nw), nw, nh, nullptr, level.data());
      if (colourKey)
        for (std::uint32_t& t : level)
          if (t == colourKey) t = 0;
    } else if (l + 1 < levels) {
      level = Resize(level, w, h, nw, nh, mipPoint);
    }
    w = nw;
    h = nh;
  }
  return D3D_OK;
}

}  // namespace
}  // namespace d3dx8

using d3dx8::DecodedImage;

// Decodes, settles size, format and level count, then creates the texture and fills it. For DDS
// input the decoded image points into data, which must stay valid until the call returns. A cube
// map is accepted too, but its first face alone is used.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                                            PALETTEENTRY* palette, IDirect3DTexture8** texture) {
  if (!texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
  DecodedImage image;
  if (!d3dx8::DecodeImage(static_cast<const std::uint8_t*>(data), size, &image)) return D3DXERR_INVALIDDATA;
  // Filled in as soon as decoding succeeds, so the caller has it even when creating the texture
  // fails later.
  d3dx8::FillInfo(image, info);
  if (width == D3DX_DEFAULT || width == 0) width = image.width;
  if (height == D3DX_DEFAULT || height == 0) height = image.height;
  D3DFORMAT chosen = d3dx8::ChooseFormat(format, image);
  const bool resized = width != image.width || height != image.height;
  // Passes chosen by address: a block format that would need resizing is replaced here, before
  // CreateTexture sees it.
  UINT count = d3dx8::LevelsFor(width, height, resized, levels, &chosen);
  IDirect3DTexture8* t = nullptr;
  HRESULT hr = device->CreateTexture(width, height, count, usage, chosen, pool, &t);
  if (FAILED(hr)) return hr;
  hr = d3dx8::FillFace(
      image, 0, chosen, width, height, count, filter, mipFilter, colourKey,
      [&](UINT l, D3DLOCKED_RECT* r) { return t->LockRect(l, r, nullptr, 0); }, [&](UINT l) { return t->UnlockRect(l); });
  // Drops the half-filled texture; *texture is still null from the start of the call.
  if (FAILED(hr)) {
    t->Release();
    return hr;
  }
  // Written after every level has succeeded, and left alone when the image has no palette.
  if (palette && image.paletted) std::memcpy(palette, image.palette, sizeof image.palette);
  *texture = t;
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT size,
                                          IDirect3DTexture8** texture) {
  // The defaults stand for the file's own size and format with a full mip chain, box filtering and
  // no colour key.
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0,
                                             nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice8* device, const char* name, UINT width, UINT height,
                                    UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                    DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                                    PALETTEENTRY* palette, IDirect3DTexture8** texture) {
  // Cleared before the other arguments are checked, so a missing name or file also leaves the
  // caller with null.
  if (texture) *texture = nullptr;
  if (!name || !texture) return D3DERR_INVALIDCALL;
  // Windows paths in any letter case, as the rest of the system names files.
  std::FILE* f = WinFopen(name, "rb");
  if (!f) return D3DERR_NOTFOUND;
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  // The upper limit protects the cast to UINT below, which would cut a longer size short.
  if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return D3DXERR_INVALIDDATA;
  // bytes lives until this call returns, which DDS input needs because its levels are read in
  // place.
  return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width, height,
                                             levels, usage, format, pool, filter, mipFilter, colourKey, info,
                                             palette, texture);
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size, UINT edge,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                DWORD filter, DWORD mipFilter, D3DCOLOR colourKey,
                                                D3DXIMAGE_INFO* info, PALETTEENTRY*, IDirect3DCubeTexture8** cube) {
  if (!cube) return D3DERR_INVALIDCALL;
  *cube = nullptr;
  if (!device || !data || size == 0) return D3DERR_INVALIDCALL;
  DecodedImage image;
  // A flat picture is refused rather than repeated on six faces.
  if (!d3dx8::DecodeImage(static_cast<const std::uint8_t*>(data), size, &image) || image.faces != 6)
    return D3DXERR_INVALIDDATA;
  d3dx8::FillInfo(image, info);
  if (edge == D3DX_DEFAULT || edge == 0) edge = image.width;
  D3DFORMAT chosen = d3dx8::ChooseFormat(format, image);
  // Cube faces are filled from colours, so a palette format is widened first.
  if (chosen == D3DFMT_P8) chosen = D3DFMT_A8R8G8B8;
  // Comparing the edge with the width alone is enough, as DecodeDds accepts only square cube maps.
  UINT count = d3dx8::LevelsFor(edge, edge, edge != image.width, levels, &chosen);
  IDirect3DCubeTexture8* c = nullptr;
  HRESULT hr = device->CreateCubeTexture(edge, count, usage, chosen, pool, &c);
  if (FAILED(hr)) return hr;
  // The face number serves both as the index into the file's data and as the Direct3D face, so the
  // two orders have to agree. The loop stops at the first failed face and hr keeps its error.
  for (UINT face = 0; face < 6 && SUCCEEDED(hr); ++face) {
    auto f = static_cast<D3DCUBEMAP_FACES>(face);
    hr = d3dx8::FillFace(
        image, face, chosen, edge, edge, count, filter, mipFilter, colourKey,
        [&](UINT l, D3DLOCKED_RECT* r) { return c->LockRect(f, l, r, nullptr, 0); },
        [&](UINT l) { return c->UnlockRect(f, l); });
  }
  if (FAILED(hr)) {
    c->Release();
    return hr;
  }
  *cube = c;
  return D3D_OK;
}
