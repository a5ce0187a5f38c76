/*
 * Tests what a working device draws and answers, by drawing small shapes and reading pixels back.
 * A drawing test clears the target to a known colour, sets states, draws, and reads pixels inside
 * the shape and often just outside it. States carry over from one loop round to the next but not
 * between tests, since the fixture makes a new device. ColourNear is used where blending,
 * lighting, fog or stage arithmetic may round. Resources that were bound are unbound before their
 * last Release, because the device holds a reference to what is bound.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "device_fixture.h"
#include "platform/d3d8/back_buffer_unseen.h"

namespace {

using DeviceTest = DeviceFixture;

TEST_F(DeviceTest, ClearedColourIsReadBackFromTheBackBufferAfterPresent) {
  // The last colour stays in the back buffer for the lock further down, so 0xFF336699 has to
  // remain last.
  for (D3DCOLOR colour : {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF336699u}) {
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // D3DSWAPEFFECT_DISCARD does not in general promise that the picture outlasts Present; these
    // reads rely on this device keeping it.
    EXPECT_EQ(Pixel(0, 0), colour);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), colour);
  }
  // The same texels through a lock of the back buffer.
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::uint32_t texel;
  // Texel (20, 10): ten rows of Pitch bytes down, then 20 texels of 4 bytes across.
  std::memcpy(&texel, static_cast<std::uint8_t*>(locked.pBits) + 10 * locked.Pitch + 4 * 20, 4);
  EXPECT_EQ(texel, 0xFF336699u);
  back->UnlockRect();
  back->Release();
}

// What is written into a lock of the back buffer reaches the image only when
// the lock was not taken read-only; each lock reads the image afresh.
TEST_F(DeviceTest, OnlyAWritableLockOfTheBackBufferHandsItsTexelsBack) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  const std::uint32_t scribble = 0xFF10E020u;
  // For each kind of lock, the colour expected at (20, 10) after unlocking: the old one when
  // read-only, the scribble when writable.
  struct {
    DWORD flags;
    D3DCOLOR after;
  } cases[] = {{D3DLOCK_READONLY, 0xFF336699u}, {0, scribble}};
  for (const auto& c : cases) {
    D3DLOCKED_RECT locked;
    ASSERT_EQ(back->LockRect(&locked, nullptr, c.flags), D3D_OK);
    std::uint8_t* at = static_cast<std::uint8_t*>(locked.pBits) + 10 * locked.Pitch + 4 * 20;
    std::uint32_t texel;
    std::memcpy(&texel, at, 4);
    // The lock has to show the image even when it is writable, or the write-back would replace the
    // untouched texels with something else.
    EXPECT_EQ(texel, 0xFF336699u) << c.flags;
    std::memcpy(at, &scribble, 4);
    ASSERT_EQ(back->UnlockRect(), D3D_OK);
    EXPECT_EQ(Pixel(20, 10), c.after) << c.flags;
    // The neighbouring texel was not written, so it must come through the write-back unchanged.
    EXPECT_EQ(Pixel(21, 10), 0xFF336699u) << c.flags;
    // Removes the scribble, so that each case starts from an image of one colour.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);
  }
  back->Release();
}

TEST_F(DeviceTest, ClearWithRectanglesTouchesOnlyThoseRectangles) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // The members are x1, y1, x2, y2, with the right and bottom edges left out: (19, 14) is the last
  // pixel cleared, while column 20 and row 15 stay black.
  D3DRECT rect{10, 5, 20, 15};
  device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
  EXPECT_EQ(Pixel(10, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(19, 14), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(20, 14), 0xFF000000u);
  EXPECT_EQ(Pixel(19, 15), 0xFF000000u);
}

TEST_F(DeviceTest, ScreenQuadCoversExactlyItsPixelsWithRowZeroOnTop) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // The left and top edges belong to the quad and the right and bottom ones do not: columns 8 to
  // 23 and rows 4 to 11 are covered. Quads that share an edge therefore neither overlap nor leave
  // a gap.
  ASSERT_EQ(DrawQuad(8, 4, 24, 12, 0xFFFF0000u), D3D_OK);
  EXPECT_EQ(Pixel(8, 4), 0xFFFF0000u);
  EXPECT_EQ(Pixel(23, 11), 0xFFFF0000u);
  EXPECT_EQ(Pixel(7, 4), 0xFF000000u);
  EXPECT_EQ(Pixel(24, 11), 0xFF000000u);
  EXPECT_EQ(Pixel(8, 3), 0xFF000000u);
  EXPECT_EQ(Pixel(8, 12), 0xFF000000u);
  // Row 43 is the mirror image of row 4 (47 - 4), so a picture drawn upside down would be red
  // here.
  EXPECT_EQ(Pixel(8, kHeight - 5), 0xFF000000u);
}

// Blend factors and the colours they work on; expected is src times quad plus dest times
// background, per channel and clamped at 255.
struct BlendCase {
  DWORD src, dest;
  D3DCOLOR background, quad, expected;
};

TEST_F(DeviceTest, QuadBlendsOverTheBackgroundAsTheFactorsSay) {
  // In the first row alpha 0x80 is 128/255, about 0.502: red becomes 255 * 0.502 = 128 (0x80) and
  // blue 255 * 0.498 = 127 (0x7F). In the second, 0x80 * 0x40 / 255 is about 0x20, which added to
  // the background's 0x20 gives 0x40. In the last, 0xFF - 0x40 leaves 0xBF.
  const BlendCase cases[] = {
      // source alpha over inverse source alpha: half red over blue
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF0000FFu, 0x80FF0000u, 0xFF80007Fu},
      // additive by source alpha
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0xFF202020u, 0x40808080u, 0xFF404040u},
      // modulating: zero, source colour
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFF80FF40u, 0xFF80FF80u, 0xFF40FF20u},
      // colour kept out: zero, one
      {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF123456u, 0xFFFFFFFFu, 0xFF123456u},
      // inverse source colour darkening
      {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0xFFFFFFFFu, 0xFF4080C0u, 0xFFBF7F3Fu},
  };
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // No texture is bound: the alpha comes from the vertex colour.
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  for (const BlendCase& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
    device_->SetRenderState(D3DRS_SRCBLEND, c.src);
    device_->SetRenderState(D3DRS_DESTBLEND, c.dest);
    ASSERT_EQ(DrawQuad(0, 0, 32, 32, c.quad), D3D_OK);
    // Alpha of the target holds the blend of alphas; compare colour only.
    EXPECT_TRUE(ColourNear(Pixel(16, 16) & 0xFFFFFF, c.expected & 0xFFFFFF, 1))
        << std::hex << Pixel(16, 16) << " src " << c.src << " dest " << c.dest;
    EXPECT_EQ(Pixel(40, 40) & 0xFFFFFF, c.background & 0xFFFFFF);
  }
}

TEST_F(DeviceTest, NothingIsDrawnOutsideTheViewport) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // The left half of the target, with the full depth range; column 31 is its last.
  D3DVIEWPORT8 left{0, 0, 32, 48, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&left), D3D_OK);
  // Pre-transformed vertices are not scaled to the viewport, but they are still cut off at its
  // edge.
  DrawQuad(0, 0, 64, 48, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(31, 20), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(32, 20), 0xFF000000u);
  // Clearing follows the viewport too.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
  EXPECT_EQ(Pixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(Pixel(40, 10), 0xFF000000u);
}

TEST_F(DeviceTest, ClockwiseFanIsFrontFacingUnderTheDefaultCulling) {
  // DrawQuad lists its corners top left, top right, bottom right, bottom left, which is clockwise
  // on screen. D3DCULL_CCW therefore keeps the quad and D3DCULL_CW removes it.
  const struct {
    DWORD cull;
    bool drawn;
  } cases[] = {{D3DCULL_CCW, true}, {D3DCULL_CW, false}, {D3DCULL_NONE, true}};
  for (const auto& c : cases) {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    DrawQuad(0, 0, 16, 16, 0xFF00FF00u);
    EXPECT_EQ(Pixel(8, 8) == 0xFF00FF00u, c.drawn) << "cull mode " << c.cull;
  }
}

TEST_F(DeviceTest, DepthTestKeepsTheNearerQuad) {
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  // Depth is cleared to 1.0, the far end, so the first quad passes the default D3DCMP_LESSEQUAL
  // test wherever it lands.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
  DrawQuad(0, 0, 32, 32, 0xFFFF0000u, 0.2f);
  // The quads overlap from (16, 16) to (32, 32): (20, 20) lies in that square, and (40, 40) in the
  // green quad alone.
  DrawQuad(16, 16, 48, 48, 0xFF00FF00u, 0.6f);
  EXPECT_EQ(Pixel(20, 20), 0xFFFF0000u);  // the far quad lost where they overlap
  EXPECT_EQ(Pixel(40, 40), 0xFF00FF00u);
  // With D3DCMP_ALWAYS the stored depth no longer matters, so a quad at 0.9 covers the red one at
  // 0.2.
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
  DrawQuad(16, 16, 48, 48, 0xFF0000FFu, 0.9f);
  EXPECT_EQ(Pixel(20, 20), 0xFF0000FFu);
}

TEST_F(DeviceTest, StencilMarksLimitLaterDrawing) {
  // The last argument clears the stencil to 0, so that only pixels marked later can equal the
  // reference of 1.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000u, 1.0f, 0);
  // Mark a square with 1 and write no colour.
  device_->SetRenderState(D3DRS_STENCILENABLE, TRUE);
  // Each pixel the quad covers passes and has its stencil replaced by the reference. Depth testing
  // is off, so no pixel drops out for its depth.
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  device_->SetRenderState(D3DRS_STENCILREF, 1);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Zero times the quad plus one times the target leaves the colour as it was, while the stencil
  // is still written.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  DrawQuad(0, 0, 16, 16, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(8, 8), 0xFF000000u);
  // Draw everywhere where the mark is.
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // The reference is still 1 from the marking pass. D3DSTENCILOP_KEEP stops this full-size quad
  // from changing the marks it is tested against.
  device_->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
  device_->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
  DrawQuad(0, 0, 64, 48, 0xFFFFFF00u);
  EXPECT_EQ(Pixel(8, 8), 0xFFFFFF00u);
  EXPECT_EQ(Pixel(30, 30), 0xFF000000u);
  // A depth format without stencil cannot have its stencil cleared.
  IDirect3DSurface8 *noStencil = nullptr, *back = nullptr;
  ASSERT_EQ(device_->CreateDepthStencilSurface(kWidth, kHeight, D3DFMT_D16, D3DMULTISAMPLE_NONE, &noStencil), D3D_OK);
  device_->GetRenderTarget(&back);
  device_->SetRenderTarget(back, noStencil);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  // Without a depth surface even a depth clear is refused. Taking it off also gives up the
  // device's reference to noStencil, so the Release at the end can return 0.
  device_->SetRenderTarget(back, nullptr);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  back->Release();
  EXPECT_EQ(noStencil->Release(), 0u);
}

// Position, diffuse, one texture pair: the 0x142 format.
struct WorldVertex {
  float x, y, z;
  D3DCOLOR colour;
  float u, v;
};

TEST_F(DeviceTest, TransformedTrianglesFollowRowVectorMatrices) {
  constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  ASSERT_EQ(kFvf, 0x142u);
  // Lighting is still off from SetUp, so the vertex colours reach the target unchanged.
  device_->SetVertexShader(kFvf);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  // World: translate by (0.5, 0.5) in the last row (row vectors).
  D3DMATRIX world = identity;
  world._41 = 0.5f;
  world._42 = 0.5f;
  device_->SetTransform(D3DTS_WORLD, &world);
  device_->SetTransform(D3DTS_VIEW, &identity);
  device_->SetTransform(D3DTS_PROJECTION, &identity);
  // A square around the origin moved into the top-right quarter (y up in clip space).
  WorldVertex v[4] = {{-0.25f, 0.25f, 0.5f, 0xFF00FFFFu, 0, 0},
                      {0.25f, 0.25f, 0.5f, 0xFF00FFFFu, 0, 0},
                      {0.25f, -0.25f, 0.5f, 0xFF00FFFFu, 0, 0},
                      {-0.25f, -0.25f, 0.5f, 0xFF00FFFFu, 0, 0}};
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(WorldVertex)), D3D_OK);
  // View and projection are identity, so world positions are clip positions. The square's centre
  // (0.5, 0.5) lands at x = (0.5 + 1) / 2 * 64 = 48 and y = (1 - 0.5) / 2 * 48 = 12.
  EXPECT_EQ(Pixel(48, 12), 0xFF00FFFFu);  // centre of the top-right quarter
  EXPECT_EQ(Pixel(16, 36), 0xFF000000u);
  // The square would be here if y were not flipped between clip space and the screen.
  EXPECT_EQ(Pixel(48, 36), 0xFF000000u);
  // The viewport maps clip space onto its own rectangle.
  D3DVIEWPORT8 vp{0, 24, 32, 24, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetViewport(&vp), D3D_OK);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(WorldVertex));
  // The same centre, three quarters across and one quarter down the viewport: x = 0 + 0.75 * 32 =
  // 24, y = 24 + 0.25 * 24 = 30.
  EXPECT_EQ(Pixel(24, 30), 0xFF00FFFFu);
  // 40 + 32 is 72, beyond both the 64 columns and the 48 rows; such a viewport is refused, not
  // trimmed.
  D3DVIEWPORT8 outside{40, 40, 32, 32, 0.0f, 1.0f};
  EXPECT_EQ(device_->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, DirectionalLightShadesByTheAngleToTheNormal) {
  constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
  struct LitVertex {
    float x, y, z, nx, ny, nz;
  };
  device_->SetVertexShader(kFvf);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  D3DMATERIAL8 material{};
  // The vertices carry no colour, so the material supplies it. White leaves the light's own colour
  // to be seen.
  material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
  device_->SetMaterial(&material);
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = D3DCOLORVALUE{1, 0, 0, 1};
  light.Direction = D3DVECTOR{0, 0, 1};  // travelling away from the viewer, onto a face looking at it
  device_->SetLight(0, &light);
  device_->LightEnable(0, TRUE);
  // No transforms are set, so the default identity matrices make these clip positions and the quad
  // fills the target. The normals face the viewer, straight against the light: the dot product of
  // normal and reversed direction is 1, which gives full red.
  LitVertex v[4] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}};
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(LitVertex));
  EXPECT_TRUE(ColourNear(Pixel(32, 24), 0xFFFF0000u, 2)) << std::hex << Pixel(32, 24);
  // Tilted 60 degrees away the light gives half.
  light.Direction = D3DVECTOR{0.8660254f, 0, 0.5f};
  // The direction has unit length, (sin 60, 0, cos 60), and its dot product with the reversed
  // normal is 0.5: half of 255 is about 0x80.
  device_->SetLight(0, &light);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(LitVertex));
  EXPECT_TRUE(ColourNear(Pixel(32, 24), 0xFF800000u, 2)) << std::hex << Pixel(32, 24);
  device_->LightEnable(0, FALSE);
  // Neither the material nor the light has an ambient or emissive part, so black is all that
  // remains with the light off.
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(LitVertex));
  EXPECT_EQ(Pixel(32, 24) & 0xFFFFFF, 0u);
}

TEST_F(DeviceTest, BuffersDrawAndRefuseIndicesOutsideTheVertices) {
  IDirect3DVertexBuffer8* vb = nullptr;
  IDirect3DIndexBuffer8* ib = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED, &vb),
            D3D_OK);
  ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
  BYTE* p = nullptr;
  // A size of 0 locks the whole buffer.
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
  ScreenVertex quad[4] = {{0, 0, 0.5f, 1, 0xFF0000FFu, 0, 0},
                          {32, 0, 0.5f, 1, 0xFF0000FFu, 0, 0},
                          {32, 32, 0.5f, 1, 0xFF0000FFu, 0, 0},
                          {0, 32, 0.5f, 1, 0xFF0000FFu, 0, 0}};
  std::memcpy(p, quad, sizeof quad);
  EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3DERR_INVALIDCALL);  // already locked
  vb->Unlock();
  // Offset 112, four vertices of 28 bytes, is already the end of the buffer, so even 4 more bytes
  // do not fit.
  EXPECT_EQ(vb->Lock(4 * sizeof(ScreenVertex), 4, &p, 0), D3DERR_INVALIDCALL);  // past the end
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
  // Both triangles run clockwise on screen, as the fan does, so the default culling keeps them.
  const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  std::memcpy(p, indices, sizeof indices);
  ib->Unlock();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  device_->SetStreamSource(0, vb, sizeof(ScreenVertex));
  device_->SetIndices(ib, 0);
  ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
  EXPECT_EQ(Pixel(16, 16), 0xFF0000FFu);
  // Three triangles need nine indices: more than the buffer has.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 3), D3DERR_INVALIDCALL);
  // A base vertex that pushes index 3 past the buffer.
  device_->SetIndices(ib, 1);
  // Base 1 plus index 3 is vertex 4, while the buffer holds vertices 0 to 3.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL);
  // A fan of n triangles takes n + 2 vertices: three need 5, which the buffer lacks, and two need
  // exactly its 4.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 3), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2), D3D_OK);
  // User-memory indices naming a vertex outside the given range are refused.
  const std::uint16_t bad[3] = {0, 1, 7};
  // The range given is vertices 0 to 3 (lowest index 0, count 4), so index 7 is refused although
  // the other two are in it.
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, bad, D3DFMT_INDEX16, quad,
                                            sizeof(ScreenVertex)),
            D3DERR_INVALIDCALL);
  device_->SetStreamSource(0, nullptr, 0);
  device_->SetIndices(nullptr, 0);
  EXPECT_EQ(vb->Release(), 0u);
  EXPECT_EQ(ib->Release(), 0u);
}

TEST_F(DeviceTest, TextureStagesCombineTextureAndDiffuse) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
    // All four texels are equal, so the result does not depend on where or how the texture is
    // sampled.
    row[0] = row[1] = 0x80808080u;
  }
  texture->UnlockRect(0);
  device_->SetTexture(0, texture);
  // Each texture channel is 0x80 and the diffuse colour is 80 40 20. Modulating red gives 0x80 *
  // 0x80 / 255, about 0x40, and D3DTOP_MODULATE2X doubles that to 0x80. Adding gives 0x100 for
  // red, clamped to 0xFF, then 0xC0 and 0xA0. The complement turns 0x80 into 0x7F before
  // modulating, which shifts the result by less than the tolerance.
  const struct {
    DWORD op, arg1, arg2;
    D3DCOLOR expected;
  } cases[] = {
      {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF402010u},
      {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF808080u},
      {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF804020u},
      {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFFFC0A0u},
      {D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0xFF40200Fu},
      {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFF804020u},
  };
  for (const auto& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    DrawQuad(0, 0, 16, 16, 0xFF804020u);
    EXPECT_TRUE(ColourNear(Pixel(8, 8) & 0xFFFFFF, c.expected & 0xFFFFFF, 2))
        << "op " << c.op << " got " << std::hex << Pixel(8, 8);
  }
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(DeviceTest, TextureLevelsAndLocksFollowTheChain) {
  IDirect3DTexture8* texture = nullptr;
  // A level count of 0 asks for the whole chain: 16 x 4, 8 x 2, 4 x 1, 2 x 1, 1 x 1. A side that
  // has reached 1 stays there while the other goes on halving.
  ASSERT_EQ(device_->CreateTexture(16, 4, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 5u);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(texture->GetLevelDesc(4, &desc), D3D_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(desc.Height, 1u);
  ASSERT_EQ(texture->GetLevelDesc(1, &desc), D3D_OK);
  // Level 1 is 8 x 2 texels of two bytes, 32 bytes in all.
  EXPECT_EQ(desc.Size, 8u * 2u * 2u);
  EXPECT_EQ(texture->GetLevelDesc(5, &desc), D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // One row of level 0: 16 texels of two bytes.
  EXPECT_EQ(locked.Pitch, 32);
  // A level can be locked once at a time, and an unlock needs a lock to match it.
  EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
  EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
  ASSERT_EQ(level->GetDesc(&desc), D3D_OK);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(level->Release(), 1u);  // the surface counts on its texture
  EXPECT_EQ(texture->Release(), 0u);
  // A zero width is refused, and so is a depth format for a managed texture.
  EXPECT_EQ(device_->CreateTexture(0, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_D24S8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, RenderTargetTextureReceivesDrawingAndIsSampledUpright) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface8 *surface = nullptr, *back = nullptr, *depth = nullptr;
  target->GetSurfaceLevel(0, &surface);
  device_->GetRenderTarget(&back);
  device_->GetDepthStencilSurface(&depth);
  // The 64 x 48 depth surface may serve the 16 x 16 target, since Direct3D asks only that it be no
  // smaller than the target.
  ASSERT_EQ(device_->SetRenderTarget(surface, depth), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  DrawQuad(0, 0, 16, 8, 0xFFFF0000u);  // top half red
  // Changing the target also sets the viewport to the whole of the new one; otherwise the 32 x 32
  // quad below would be cut to 16 x 16.
  ASSERT_EQ(device_->SetRenderTarget(back, depth), D3D_OK);
  surface->Release();
  back->Release();
  depth->Release();
  device_->SetTexture(0, target);
  // Takes the texture alone, so the quad's vertex colour has no part in the result.
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // The 16 texel rows are stretched over 32 pixel rows, so red should fill rows 0 to 15 and blue
  // the rest. Sampled upside down, the two reads below would swap.
  DrawQuad(0, 0, 32, 32, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(16, 4) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(16, 28) & 0xFFFFFF, 0x0000FFu);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(target->Release(), 0u);
}

// A back buffer nobody sees: clears and draws into it are left out but still
// answered (and checked) as before, while a render-target texture drawn
// meanwhile is drawn; seen again, the back buffer is drawn, and what the
// texture got while it was unseen shows.  Reads of the back buffer while it
// is unseen (which find no picture of the frame) are counted for the tests'
// checks; reads of a seen one are not.
TEST_F(DeviceTest, AnUnseenBackBufferKeepsItsPictureButRenderTargetTexturesAreStillDrawn) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
  // Taking the count also sets it to zero, so this drops whatever was counted before the part
  // under test.
  D3D8TestTakeUnseenReads();
  D3D8SetBackBufferUnseen(device_, true);
  // The red of this clear, the blue of the two quads and the white of the indexed draw all differ
  // from the green already there, so any of them reaching the back buffer would show.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
  // Two plain draws from user memory (the second goes out on the arrays the
  // first set) and an indexed one over the whole picture.
  EXPECT_EQ(DrawQuad(0, 0, 32, 24, 0xFF0000FFu), D3D_OK);
  EXPECT_EQ(DrawQuad(32, 24, 64, 48, 0xFF0000FFu), D3D_OK);
  const ScreenVertex whole[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {64, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                 {64, 48, 0.5f, 1, 0xFFFFFFFFu, 1, 1},
                                 {0, 48, 0.5f, 1, 0xFFFFFFFFu, 0, 1}};
  const WORD indices[6] = {0, 1, 2, 0, 2, 3};
  EXPECT_EQ(device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, indices, D3DFMT_INDEX16, whole,
                                            sizeof(ScreenVertex)),
            D3D_OK);
  // Still checked: a depth clear without a depth buffer is refused.
  IDirect3DSurface8 *back = nullptr, *depth = nullptr;
  device_->GetRenderTarget(&back);
  device_->GetDepthStencilSurface(&depth);
  ASSERT_EQ(device_->SetRenderTarget(back, nullptr), D3D_OK);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  // A render-target texture: blue, its top half red.
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface8* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  // Puts the saved depth surface back together with the new target, undoing its removal for the
  // refused clear.
  ASSERT_EQ(device_->SetRenderTarget(surface, depth), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
  DrawQuad(0, 0, 16, 8, 0xFFFF0000u);
  ASSERT_EQ(device_->SetRenderTarget(back, depth), D3D_OK);
  surface->Release();
  back->Release();
  depth->Release();
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // One point in the first quad, one in the second, and one that only the clear and the indexed
  // draw cover.
  for (auto [x, y] : {std::pair{5, 5}, std::pair{40, 40}, std::pair{60, 2}})
    EXPECT_EQ(Pixel(x, y), 0xFF00FF00u) << x << "," << y;
  // One call counts as one read, however many pixels it returns; here 4 * 4 = 16.
  EXPECT_EQ(D3D8TestReadPixels(device_, 0, 0, 4, 4).size(), 16u);
  IDirect3DSurface8* backBuffer = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  backBuffer->UnlockRect();
  backBuffer->Release();
  EXPECT_EQ(D3D8TestTakeUnseenReads(), 5) << "three pixels, a block and a lock of the unseen back buffer";
  EXPECT_EQ(D3D8TestTakeUnseenReads(), 0) << "the count starts again";
  // Seen again: the texture drawn while the back buffer was unseen.
  D3D8SetBackBufferUnseen(device_, false);
  device_->SetTexture(0, target);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
  // Clears reach the back buffer again: black has replaced the green that was kept.
  EXPECT_EQ(Pixel(40, 40), 0xFF000000u);
  DrawQuad(0, 0, 32, 32, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(16, 4) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(16, 28) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(D3D8TestTakeUnseenReads(), 0) << "reads of a seen back buffer";
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(target->Release(), 0u);
}

TEST_F(DeviceTest, ShaderHandlesAndTheShaderVersionsReported) {
  D3DCAPS8 caps;
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
  EXPECT_EQ(caps.PixelShaderVersion, D3DPS_VERSION(1, 4));
  const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
  const DWORD function[] = {D3DVS_VERSION(1, 1), 0x0000FFFFu};
  DWORD handle = 0;
  ASSERT_EQ(device_->CreateVertexShader(declaration, function, &handle, 0), D3D_OK);
  // Shader handles are odd, vertex formats even.
  EXPECT_EQ(handle & 1u, 1u);
  ASSERT_EQ(device_->SetVertexShader(handle), D3D_OK);
  // The shader is deleted while it is the current one, which is allowed. Afterwards its handle is
  // refused both for another delete and for setting.
  EXPECT_EQ(device_->DeleteVertexShader(handle), D3D_OK);
  EXPECT_EQ(device_->DeleteVertexShader(handle), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetVertexShader(handle), D3DERR_INVALIDCALL);
  DWORD pixel = 0;
  const DWORD pixelFunction[] = {D3DPS_VERSION(1, 1), 0x0000FFFFu};
  ASSERT_EQ(device_->CreatePixelShader(pixelFunction, &pixel), D3D_OK);
  EXPECT_NE(pixel, 0u);
  EXPECT_EQ(device_->DeletePixelShader(pixel), D3D_OK);
  EXPECT_EQ(device_->SetPixelShader(pixel), D3DERR_INVALIDCALL);
  // Puts a vertex format in place of the deleted shader.
  device_->SetVertexShader(kScreenFvf);
  // A factory told to report no shaders (a device of fixed stages only).
  D3D8TestSetShaderCaps(0, 0, 0);
  // A new factory is made after the setting has changed, and its capabilities are the ones
  // checked.
  IDirect3D8* fixedOnly = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(fixedOnly, nullptr);
  ASSERT_EQ(fixedOnly->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  // The setting belongs to no device or factory, so it would carry over into later tests. It is
  // put back to the versions expected at the top of this test; caps has already been filled and
  // keeps the zeros.
  D3D8TestSetShaderCaps(D3DVS_VERSION(1, 1), 96, D3DPS_VERSION(1, 4));
  EXPECT_EQ(caps.VertexShaderVersion, 0u);
  EXPECT_EQ(caps.MaxVertexShaderConst, 0u);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  fixedOnly->Release();
}

}  // namespace

namespace {

using FixedFunctionTest = DeviceFixture;

TEST_F(FixedFunctionTest, AlphaTestDropsPixelsBelowTheReference) {
  // No texture is bound, so the tested alpha is the 0x40 of the quad's vertex colour.
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // A pixel is kept when its alpha is at least the reference. With an alpha of 0x40, the
  // references 0x41 and 0x40 lie on either side of the edge, and equality passes.
  const struct {
    DWORD reference;
    bool drawn;
  } cases[] = {{0x80, false}, {0x41, false}, {0x40, true}, {0x00, true}};
  for (const auto& c : cases) {
    device_->SetRenderState(D3DRS_ALPHAREF, c.reference);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    DrawQuad(0, 0, 16, 16, 0x40FFFFFFu);
    EXPECT_EQ((Pixel(8, 8) & 0xFFFFFF) == 0xFFFFFFu, c.drawn) << "reference " << c.reference;
  }
}

TEST_F(FixedFunctionTest, LinearFogMixesTowardsTheFogColourWithDistance) {
  constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
  struct V {
    float x, y, z;
    DWORD colour;
  };
  device_->SetVertexShader(kFvf);
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1;
  device_->SetTransform(D3DTS_WORLD, &identity);
  device_->SetTransform(D3DTS_VIEW, &identity);
  device_->SetTransform(D3DTS_PROJECTION, &identity);
  float start = 0.0f, end = 1.0f;
  DWORD startBits, endBits;
  // SetRenderState takes a DWORD, so the fog distances go in as the bits of the float. Converting
  // the value would turn 1.0 into the integer 1, a different bit pattern.
  std::memcpy(&startBits, &start, 4);
  std::memcpy(&endBits, &end, 4);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFFu);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  device_->SetRenderState(D3DRS_FOGSTART, startBits);
  device_->SetRenderState(D3DRS_FOGEND, endBits);
  // The fog's share is (z - start) / (end - start), as z is the distance under identity matrices.
  // At 0.5 half of white mixes into black, 0x80; at 0.25 a quarter does, 0x40. With fog off the
  // quad stays black.
  const struct {
    float z;
    DWORD fog;
    D3DCOLOR expected;
  } cases[] = {{0.5f, TRUE, 0xFF808080u}, {0.25f, TRUE, 0xFF404040u}, {0.5f, FALSE, 0xFF000000u}};
  for (const auto& c : cases) {
    device_->SetRenderState(D3DRS_FOGENABLE, c.fog);
    V v[4] = {{-1, 1, c.z, 0xFF000000u}, {1, 1, c.z, 0xFF000000u}, {1, -1, c.z, 0xFF000000u}, {-1, -1, c.z, 0xFF000000u}};
    // Blue is none of the expected colours, so a quad that failed to draw could not pass for a
    // fogged one.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, v, sizeof(V));
    EXPECT_TRUE(ColourNear(Pixel(32, 24), c.expected, 3)) << c.z << " " << std::hex << Pixel(32, 24);
  }
}

}  // namespace

namespace {

using TextureBindingTest = DeviceFixture;

TEST_F(TextureBindingTest, MakingAndFillingOtherTexturesKeepsTheBoundOne) {
  // Makes a 2 x 2 texture of one colour; the caller gets the reference and has to release it.
  auto solid = [this](D3DCOLOR colour) {
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(device_->CreateTexture(2, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    D3DLOCKED_RECT locked;
    t->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
    t->UnlockRect(0);
    return t;
  };
  IDirect3DTexture8* red = solid(0xFFFF0000u);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTexture(0, red);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  DrawQuad(0, 0, 8, 8, 0xFFFFFFFFu);
  ASSERT_EQ(Pixel(4, 4), 0xFFFF0000u);
  // A texture made and filled between draws must not disturb the binding.
  IDirect3DTexture8* blue = solid(0xFF0000FFu);
  // The blue texture is not bound by the test, so blue here would mean that making or filling it
  // had replaced the red one. The quad lies beside the first, over pixels that were still black.
  DrawQuad(8, 0, 16, 8, 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(12, 4), 0xFFFF0000u);
  device_->SetTexture(0, nullptr);
  EXPECT_EQ(red->Release(), 0u);
  EXPECT_EQ(blue->Release(), 0u);
}

}  // namespace

namespace {

using UserDrawRunTest = DeviceFixture;

TEST_F(UserDrawRunTest, LongRunsOfUserMemoryDrawsEachLandWhereTheySay) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  // Enough 1x1 quads to wrap the device's copy ring several times over.
  const int kQuads = 64 * 48 * 12;
  // Twelve rounds over 3072 cells make 36864 quads of 4 * 28 = 112 bytes, about 4 MB of vertices.
  // Nothing is read back until the loop ends, so reads do not break up the run.
  for (int i = 0; i < kQuads; ++i) {
    int cell = i % (64 * 48);
    float x = static_cast<float>(cell % 64), y = static_cast<float>(cell / 64);
    // The product is unsigned and wraps at 32 bits, and the shift leaves its top 24 bits as the
    // colour: cell 1 gives 0xFF9E3779. The colour depends on the cell alone, so each round repeats
    // the same picture, and a quad drawn from another one's vertices would show.
    D3DCOLOR colour = 0xFF000000u | static_cast<DWORD>(cell * 2654435761u >> 8);
    ASSERT_EQ(DrawQuad(x, y, x + 1, y + 1, colour), D3D_OK);
  }
  // The first two cells, the end of row 0 and the start of row 1, one in the middle (1000 is
  // column 40, row 15) and the last.
  for (int cell : {0, 1, 63, 64, 1000, 64 * 48 - 1}) {
    D3DCOLOR colour = 0xFF000000u | static_cast<DWORD>(cell * 2654435761u >> 8);
    EXPECT_EQ(Pixel(cell % 64, cell / 64), colour) << cell;
  }
}

}  // namespace
