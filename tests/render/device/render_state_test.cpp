// The render-state cache, blend modes, fog and switches, seen through the
// stand-in's call log and device states.
#include <cmath>
#include <cstring>

#include "render/render_fixture.h"

namespace {

using RenderStates = RenderDeviceTest;

// Float states reach the device as the raw bits of the float in a DWORD. Copying the bytes reads
// them back without breaking the aliasing rules, as a pointer cast would: 0x43C80000 gives 400.0.
float AsFloat(DWORD d) {
  float f;
  std::memcpy(&f, &d, sizeof(f));
  return f;
}

TEST_F(RenderStates, UnchangedStateIsNotSentAgain) {
  // A known value goes in before Record, so the switch to CW below is a real change whatever came
  // before, and this call is not among those counted.
  s_Render->SetCullMode(D3DCULL_CCW);
  Record();
  EXPECT_EQ(s_Render->SetCullMode(D3DCULL_CW), static_cast<DWORD>(D3DCULL_CCW));  // previous value
  EXPECT_EQ(s_Render->SetCullMode(D3DCULL_CW), static_cast<DWORD>(D3DCULL_CW));   // unchanged: the value
  EXPECT_EQ(s_Render->SetCullMode(D3DCULL_CW), static_cast<DWORD>(D3DCULL_CW));
  const auto sets = Calls("SetRenderState");
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].args[0], static_cast<std::uint64_t>(D3DRS_CULLMODE));
  EXPECT_EQ(sets[0].args[1], static_cast<std::uint64_t>(D3DCULL_CW));
  EXPECT_EQ(DeviceState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(s_Render->GetCullMode(), static_cast<DWORD>(D3DCULL_CW));
  s_Render->SetCullMode(D3DCULL_CCW);
}

TEST_F(RenderStates, StatesBeyondTheCacheAlwaysGoToTheDevice) {
  Record();
  // An index past the end of the cache has no slot to compare with, so the second, identical call
  // is sent too: two calls in the log where a cached state would give one.
  const auto beyond = static_cast<D3DRENDERSTATETYPE>(kRenderStateCount + 3);
  EXPECT_EQ(s_Render->SetRenderStateCached(beyond, 5), 5u);
  s_Render->SetRenderStateCached(beyond, 5);
  EXPECT_EQ(Calls("SetRenderState").size(), 2u);
}

TEST_F(RenderStates, SameBlendModeSendsNothing) {
  s_Render->SetBlendMode(3);
  Record();
  EXPECT_EQ(s_Render->SetBlendMode(3), 3);
  // The whole log is checked here, not just one kind of call, so a repeated mode may send neither
  // render states nor stage states.
  EXPECT_TRUE(D3D8TestCalls(g_Device).empty());
  EXPECT_EQ(s_Render->SetBlendMode(12), 3);
  EXPECT_FALSE(Calls("SetTextureStageState").empty());
  EXPECT_EQ(s_Render->GetBlendMode(), 12);
  s_Render->SetBlendMode(2);
}

// The rows run one after another without a reset, so each mode must overwrite what the one before
// it left. Mode 1 leaves the alpha operation of stage 0 at SELECTARG1, for example, and mode 2 has
// to turn it to DISABLE.
TEST_F(RenderStates, BlendModesSetTheirFactorsAndStages) {
  struct Case {
    int mode;
    DWORD src, dest;
    DWORD colourOp0, colourArg1, alphaOp0, colourOp1;
  };
  // The factors weigh source and target. With the usual additive blend, mode 5 (ZERO, INVSRCCOLOR)
  // leaves target x (1 - source): a white source blackens the target and a black one changes
  // nothing.
  const Case cases[] = {
      {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
      {2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_DISABLE, D3DTOP_DISABLE},
      {4, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
      {5, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTOP_DISABLE},
      {7, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTOP_DISABLE},
      {13, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTOP_DISABLE},
      {15, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTA_TEXTURE | D3DTA_COMPLEMENT,
       D3DTOP_SELECTARG2, D3DTOP_MODULATE},
      {16, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_SELECTARG2,
       D3DTOP_BLENDDIFFUSEALPHA},
      {17, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_SELECTARG2, D3DTOP_ADD},
      // The stand-in offers the temporary argument and more than two
      // textures: 18, 22 and 25 take their three-stage and factor forms.
      {18, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1,
       D3DTOP_BLENDFACTORALPHA},
      {20, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE,
       D3DTOP_MODULATE2X},
      {22, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTOP_SELECTARG1,
       D3DTOP_SUBTRACT},
      {25, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTOP_MODULATE, D3DTOP_MODULATE},
  };
  for (const Case& c : cases) {
    s_Render->SetBlendMode(c.mode);
    EXPECT_EQ(DeviceState(D3DRS_SRCBLEND), c.src) << c.mode;
    EXPECT_EQ(DeviceState(D3DRS_DESTBLEND), c.dest) << c.mode;
    EXPECT_EQ(StageState(0, D3DTSS_COLOROP), c.colourOp0) << c.mode;
    EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), c.colourArg1) << c.mode;
    EXPECT_EQ(StageState(0, D3DTSS_ALPHAOP), c.alphaOp0) << c.mode;
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), c.colourOp1) << c.mode;
  }
  // The stencil passes: 8 marks, 9 increments on front faces, 10 then decrements on back faces.
  s_Render->SetBlendMode(8);
  EXPECT_EQ(DeviceState(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_REPLACE));
  EXPECT_EQ(DeviceState(D3DRS_STENCILZFAIL), static_cast<DWORD>(D3DSTENCILOP_ZERO));
  // With depth writes off, the pass can change the stencil without disturbing the depths it is
  // tested against.
  EXPECT_EQ(DeviceState(D3DRS_ZWRITEENABLE), 0u);
  s_Render->SetBlendMode(9);
  EXPECT_EQ(DeviceState(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_INCRSAT));
  s_Render->SetBlendMode(10);
  // Both counting operations saturate: the increment stops at the largest stencil value and the
  // decrement at 0, so neither wraps round.
  EXPECT_EQ(DeviceState(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_DECRSAT));
  EXPECT_EQ(DeviceState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
  EXPECT_EQ(DeviceState(D3DRS_STENCILREF), 0u);
  // Modes without states of their own set only the common part, and are still current.
  for (int mode : {23, 0, 26, -4}) {
    s_Render->SetBlendMode(mode);
    EXPECT_EQ(s_Render->GetBlendMode(), mode);
    // Mode 23 follows mode 10, which left DECRSAT, so KEEP shows that the common part resets the
    // stencil operation. The mode itself is stored as given, even -4.
    EXPECT_EQ(DeviceState(D3DRS_STENCILPASS), static_cast<DWORD>(D3DSTENCILOP_KEEP));
  }
  // The stencil modes turned depth writes off and left culling at CW. These are put back one by
  // one, so that tests sharing the render object do not depend on which mode ran last.
  s_Render->SetZWrite(1);
  s_Render->SetStencilEnable(0);
  s_Render->SetCullMode(D3DCULL_CCW);
  s_Render->SetShadeMode(D3DSHADE_GOURAUD);
  s_Render->SetBlendMode(2);
}

TEST_F(RenderStates, TextureCacheAndTexturingSwitch) {
  IDirect3DTexture8* texture = MakeSolidTexture(0xFFFFFFFF);
  ASSERT_NE(texture, nullptr);
  // Emptying the stage first makes the next bind a change, so it must be sent. The counts below
  // are running totals since Record.
  s_Render->SetTexture(0, nullptr);
  Record();
  s_Render->SetTexture(0, texture);
  s_Render->SetTexture(0, texture);
  EXPECT_EQ(Calls("SetTexture").size(), 1u);
  s_Render->BeginScene();  // forgets the stage cache
  s_Render->SetTexture(0, texture);
  s_Render->EndScene();
  EXPECT_EQ(Calls("SetTexture").size(), 2u);

  s_Render->SetTexturing(0);  // unbinds stage 0
  EXPECT_EQ(Calls("SetTexture").size(), 3u);
  s_Render->SetTexture(1, texture);  // off: neither bound nor cached
  EXPECT_EQ(Calls("SetTexture").size(), 3u);
  s_Render->SetTexturing(1);
  s_Render->SetTexture(1, texture);
  // This fourth call also shows that the bind refused while texturing was off left no trace: had
  // it been cached, the same texture on stage 1 would now count as unchanged and be skipped.
  EXPECT_EQ(Calls("SetTexture").size(), 4u);
  // Both stages are emptied before the test gives up its reference, so neither the cache nor the
  // device goes on naming this texture in later tests.
  s_Render->SetTexture(1, nullptr);
  s_Render->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(RenderStates, FiltersAddressingAndSwitches) {
  s_Render->SetBilinearFilter(1);
  Record();
  EXPECT_EQ(s_Render->SetBilinearFilter(1), 1u);
  EXPECT_TRUE(Calls("SetTextureStageState").empty());
  // The setter returns the value it replaces, so switching off gives 1.
  EXPECT_EQ(s_Render->SetBilinearFilter(0), 1u);
  EXPECT_EQ(Calls("SetTextureStageState").size(), 4u);
  EXPECT_EQ(StageState(1, D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
  s_Render->SetBilinearFilter(1);

  s_Render->SetMipmapping(0);
  EXPECT_EQ(StageState(0, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_NONE));
  s_Render->SetMipmapping(1);
  // Stage 0 was checked for the off value and stage 1 for the on value: one switch drives the mip
  // filter of both stages.
  EXPECT_EQ(StageState(1, D3DTSS_MIPFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));

  s_Render->SetTextureClampU(1);
  EXPECT_EQ(StageState(1, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
  s_Render->SetTextureClampU(7);  // nothing
  // Still CLAMP from the call with 1: a value the switch does not know leaves the addressing as it
  // was, instead of falling back to wrapping.
  EXPECT_EQ(StageState(0, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
  s_Render->SetTextureClampU(0);
  EXPECT_EQ(s_Render->SetStageClampV(2, 1), 1u);
  EXPECT_EQ(StageState(2, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(s_Render->SetStageClampV(2, 5), 4u);
  s_Render->SetStageClampV(2, 0);

  EXPECT_EQ(s_Render->SetNoOpState(77), 1u);
  EXPECT_EQ(s_Render->SetSolidFill(0), static_cast<DWORD>(D3DFILL_SOLID));
  EXPECT_FALSE(s_Render->IsSolidFill());
  s_Render->SetSolidFill(1);
  EXPECT_TRUE(s_Render->IsSolidFill());

  s_Render->SetAlphaTest(1, 0x80);  // the stand-in has the greater-or-equal compare
  // With a reference of 0x80 and greater-or-equal, a pixel of alpha 128 is drawn and one of 127 is
  // dropped.
  EXPECT_EQ(DeviceState(D3DRS_ALPHAREF), 0x80u);
  EXPECT_EQ(DeviceState(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  EXPECT_EQ(s_Render->GetAlphaTest(), 1u);
  s_Render->SetAlphaTest(0, 0);
}

TEST_F(RenderStates, FogTakesTheTablePathAndKeepsItsFactors) {
  // The modes expected below belong to table fog, so without that feature the test stops here.
  ASSERT_NE(s_Render->GetFeatureFlags() & DFF_TABLE_FOG, 0u);
  s_Render->SetFog(0xFF102030, 100.0f, 400.0f, 0.5f);
  EXPECT_EQ(DeviceState(D3DRS_FOGTABLEMODE), static_cast<DWORD>(D3DFOG_LINEAR));
  EXPECT_EQ(DeviceState(D3DRS_FOGVERTEXMODE), static_cast<DWORD>(D3DFOG_NONE));
  EXPECT_EQ(DeviceState(D3DRS_FOGCOLOR), 0xFF102030u);
  EXPECT_EQ(AsFloat(DeviceState(D3DRS_FOGEND)), 400.0f);
  // The ratio is start / end, 100 / 400 = 0.25, and the scale is 1 / (1 - ratio) = 1.333.
  EXPECT_FLOAT_EQ(s_Render->GetFogStartRatio(), 0.25f);
  EXPECT_FLOAT_EQ(s_Render->GetFogScale(), 1.0f / 0.75f);
  s_Render->SetFogEnd(200.0f);
  // Moving the end alone must work out both factors again from the stored start: 100 / 200 = 0.5
  // and 1 / (1 - 0.5) = 2.
  EXPECT_FLOAT_EQ(s_Render->GetFogStartRatio(), 0.5f);
  EXPECT_FLOAT_EQ(s_Render->GetFogScale(), 2.0f);
  DWORD colour;
  float start, end, density;
  s_Render->GetFog(&colour, &start, &end, &density);
  EXPECT_EQ(colour, 0xFF102030u);
  EXPECT_EQ(end, 200.0f);
  EXPECT_EQ(density, 0.5f);
}

TEST_F(RenderStates, FogWithoutARampHasFiniteFactors) {
  struct Case {
    float start, end;
  };
  // Each pair breaks the plain formulas in its own way: 100 / 100 makes the scale 1 / 0, 0 / 0 is
  // not a number, and 50 / 0 is infinite.
  const Case cases[] = {{100.0f, 100.0f}, {0.0f, 0.0f}, {50.0f, 0.0f}};
  for (const Case& c : cases) {
    Record();
    s_Render->SetFogValues(0, c.start, c.end, 1.0f);
    EXPECT_TRUE(D3D8TestCalls(g_Device).empty()) << "SetFogValues sets nothing on the device";
    EXPECT_TRUE(std::isfinite(s_Render->GetFogStartRatio()));
    EXPECT_TRUE(std::isfinite(s_Render->GetFogScale()));
  }
}

TEST_F(RenderStates, PalettesAreNumberedAndMadeOpaque) {
  // Numbering starts again from 0 after a reset, which the first number expected below relies on.
  s_Render->ResetPalettes();
  PALETTEENTRY entries[256] = {};
  EXPECT_EQ(s_Render->AddPalette(entries), 0u);
  // The flags are written into the caller's own array, which went in zeroed. Direct3D 8 reads
  // peFlags as alpha, so 0xFF is opaque; the last entry shows the loop reaches the end.
  EXPECT_EQ(entries[255].peFlags, 0xFF);
  // The same contents added twice get a new number; palettes are not matched against those already
  // there.
  EXPECT_EQ(s_Render->AddPalette(entries), 1u);
  s_Render->ResetPalettes();
}

}  // namespace
