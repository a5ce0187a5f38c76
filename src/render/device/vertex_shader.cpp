/*
 * Turns vertex shader files into device handles and keeps them in an indexed list. A load finds
 * the file through the search folders, takes its tokens ready-made or assembles them, and hands
 * them to the device together with a vertex declaration. The list's standard set goes in first and
 * the dot-3 light variants directly after it, so a variant is found by its offset from the first
 * one. Drawing code then selects a shader through the render object, while streams and constants
 * go straight to the device.
 */
#include "render/device/vertex_shader.h"

#include "foundation/files/file_locator.h"
#include "foundation/files/load_file.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/debug_output.h"
#include "foundation/system/message_box.h"
#include "platform/d3dx8/d3dx8.h"
#include "render/device/render.h"
#include "render/device/shader_file.h"

CVertexShaderList* g_VertexShaders = nullptr;

// Each declaration ties vertex bytes to shader input registers, so register numbers must match
// those the shader file reads. Offsets follow from element order: here position at 0, colour at
// 12, texture coordinates at 16, which makes a 24-byte vertex.
const DWORD kSkyDeclaration[] = {
    D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR), D3DVSD_REG(7, D3DVSDT_FLOAT2),
    D3DVSD_END()};

// One 36-byte stream. Register 5 is a colour here but a float vector in kDot3Declaration, so a
// shader written for one declaration cannot be paired with the other.
const DWORD kPlainDeclaration[] = {D3DVSD_STREAM(0),
                                   D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(3, D3DVSDT_FLOAT3),
                                   D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                   D3DVSD_REG(7, D3DVSDT_FLOAT2),
                                   D3DVSD_END()};

// Stream 1 carries the per-vertex tangent frame.
const DWORD kDot3Declaration[] = {D3DVSD_STREAM(0),
                                  D3DVSD_REG(0, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(1, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                                  D3DVSD_REG(3, D3DVSDT_FLOAT2),
                                  D3DVSD_STREAM(1),
                                  D3DVSD_REG(4, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(5, D3DVSDT_FLOAT3),
                                  D3DVSD_REG(6, D3DVSDT_FLOAT3),
                                  D3DVSD_END()};

// The device pointer is taken once, here. A null render object leaves it null too, which is why
// the loaders test only m_Device before they use m_Render.
CVertexShader::CVertexShader(CRender* render)
    : m_Render(render), m_Device(render != nullptr ? render->GetDevice() : nullptr), m_Handle(0) {}

int CVertexShader::Load(const char* name, const DWORD* declaration) {
  const char* path = LocateFile(name, 0);
  if (path == nullptr) {
    InfoBox("Unable to load vertex shader source");
    return 0;
  }
  char* data = nullptr;
  std::uint32_t size = 0;
  if (!LoadFile(path, &data, &size, nullptr, MEMCAT_GAME)) return 0;
  // The file has been found and read by now even when there is no device, so a missing or
  // unreadable file fails the same way on every machine.
  if (m_Device != nullptr && m_Render->SupportsVertexShader(1, 0, 16)) {
    // A damaged file is kept out of the device as one it refuses would be.
    if (!ShaderTokensEndInFile(data, size)) {
      DebugTrace("Vertex shader \"%s\" is damaged: its tokens do not end inside the file\n", path);
      FreeLoadedFile(data);
      return 1;
    }
    DWORD handle = 0;
    if (SUCCEEDED(m_Device->CreateVertexShader(declaration, reinterpret_cast<const DWORD*>(data), &handle, 0)))
      m_Handle = handle;
  }
  FreeLoadedFile(data);
  return 1;
}

int CVertexShader::LoadSource(const char* name, const DWORD* declaration) {
  const char* path = LocateFile(name, 0);
  if (path == nullptr) {
    InfoBox("Unable to load vertex shader source");
    return 0;
  }
  // Unlike Load, this stops before the file is opened, so without shader support only a file that
  // cannot be found is reported as a failure.
  if (m_Device == nullptr || !m_Render->SupportsVertexShader(1, 0, 16)) return 1;
  LPD3DXBUFFER assembled = nullptr;
  if (FAILED(D3DXAssembleShaderFromFile(path, 0, nullptr, &assembled, nullptr)) || assembled == nullptr) return 0;
  DWORD handle = 0;
  if (SUCCEEDED(m_Device->CreateVertexShader(
          declaration, static_cast<const DWORD*>(assembled->GetBufferPointer()), &handle, 0)))
    m_Handle = handle;
  assembled->Release();
  return 1;
}

void CVertexShader::Release() {
  if (m_Handle != 0 && m_Device != nullptr) m_Device->DeleteVertexShader(m_Handle);
  // Clearing the handle makes a second Release do nothing.
  m_Handle = 0;
}

// Both go through the render object so that it knows the vertex format in use
// (the 2D adjustments apply only to pre-transformed screen vertices).
void CVertexShader::Apply() {
  if (m_Render != nullptr) m_Render->SetVertexFormat(m_Handle);
}

void CVertexShader::ApplyFixedFormat() {
  if (m_Render != nullptr) m_Render->SetVertexFormat(kFvfMesh);
}

void CVertexShader::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  // The stride must equal the size the declaration gives that stream; for kDot3Declaration that is
  // 36 bytes in stream 0 and 36 in stream 1.
  if (m_Device != nullptr) m_Device->SetStreamSource(stream, buffer, stride);
}

void CVertexShader::SetConstant(DWORD firstRegister, const void* data, DWORD count) {
  // The count is in registers of four floats, so data must hold 4 * count floats.
  if (m_Device != nullptr) m_Device->SetVertexShaderConstant(firstRegister, data, count);
}

CVertexShaderList::CVertexShaderList(CRender* render, int capacity) : m_Render(render), m_Slots(capacity) {}

int CVertexShaderList::AddLoaded(const char* name, const DWORD* declaration, bool source) {
  return m_Slots.Add(m_Render, [&](CVertexShader& shader) {
    return source ? shader.LoadSource(name, declaration) : shader.Load(name, declaration);
  });
}

int CVertexShaderList::Add(const char* name, const DWORD* declaration) { return AddLoaded(name, declaration, false); }

int CVertexShaderList::AddFromSource(const char* name, const DWORD* declaration) {
  return AddLoaded(name, declaration, true);
}

CVertexShader* CVertexShaderList::GetShader(int i) const {
  const int count = m_Slots.Count();
  // Also keeps the modulo below from dividing by zero.
  if (count == 0) return nullptr;
  int slot = i % count;
  // The remainder of a negative index is negative in C++: with 10 shaders, -1 gives -1 and becomes
  // 9, while 12 gives 2.
  if (slot < 0) slot += count;
  return m_Slots.At(slot);
}

int CVertexShaderList::LoadStandard() {
  static const struct {
    const char* name;
    const DWORD* declaration;
  } kStandard[] = {
      {"vsSky.vso", kSkyDeclaration},           {"vsTest.vso", kPlainDeclaration},
      {"vsDot3.vso", kDot3Declaration},         {"vsDot3Reflect_d.vso", kDot3Declaration},
      {"vsPerterb.vso", kPlainDeclaration},     {"vsPerterbFade.vso", kPlainDeclaration},
      {"vsPerterbFade_d.vso", kPlainDeclaration},
  };
  // A failure returns before any variant is tried, and the shaders added so far stay in the list.
  for (const auto& s : kStandard)
    if (Add(s.name, s.declaration) < 0) return 0;

  // The dot-3 light variants: d directional, p point, s spot, up to three lights.
  static const char* const kVariants[31] = {
      "vsDot3.vso",     "vsDot3_d.vso",   "vsDot3_dd.vso",  "vsDot3_ds.vso",  "vsDot3_dp.vso",  "vsDot3_ddd.vso",
      "vsDot3_dds.vso", "vsDot3_ddp.vso", "vsDot3_dss.vso", "vsDot3_dsp.vso", "vsDot3_dpp.vso", "vsDot3_p.vso",
      "vsDot3_pd.vso",  "vsDot3_ps.vso",  "vsDot3_pp.vso",  "vsDot3_pdd.vso", "vsDot3_pds.vso", "vsDot3_pdp.vso",
      "vsDot3_pss.vso", "vsDot3_psp.vso", "vsDot3_ppp.vso", "vsDot3_s.vso",   "vsDot3_sd.vso",  "vsDot3_ss.vso",
      "vsDot3_sp.vso",  "vsDot3_sdd.vso", "vsDot3_sds.vso", "vsDot3_sdp.vso", "vsDot3_sss.vso", "vsDot3_ssp.vso",
      "vsDot3_spp.vso"};
  m_Dot3Base = -1;
  m_Dot3Count = 0;
  for (int i = 0; i < 31; ++i) {
    const int index = Add(kVariants[i], kDot3Declaration);
    // Stopping, rather than skipping the failed file, keeps the loaded variants in one unbroken
    // run, so that base plus offset still names the right one.
    if (index < 0) break;
    if (i == 0) m_Dot3Base = index;
    ++m_Dot3Count;
  }
  return 1;
}

CVertexShader* CVertexShaderList::GetDot3Variant(int offset) const {
  // The range check has to come before GetShader, which wraps. With the base at 7, five variants
  // loaded and 12 shaders in the list, offset 5 would ask for index 12 and get slot 0, the sky
  // shader.
  if (m_Dot3Base < 0 || offset < 0 || offset >= m_Dot3Count) return nullptr;
  return GetShader(m_Dot3Base + offset);
}
