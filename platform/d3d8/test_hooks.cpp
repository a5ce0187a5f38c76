// Test-only controls of the Direct3D 8 stand-in.
#include "platform/d3d8/d3d8_test_hooks.h"

#include "platform/d3d8/device_impl.h"

// Puts the device in the lost state. D3D8TestAllowReset completes the sequence by moving it from
// lost to ready for Reset.
void D3D8TestLoseDevice(IDirect3DDevice8* device) {
  d3d8::AsDevice(device)->BeforeUse();
  d3d8::AsDevice(device)->cooperative_ = D3DERR_DEVICELOST;
}

// Acts only on a device that is lost; in any other state it changes nothing, so a stray call
// cannot make a working device ask for a Reset.
void D3D8TestAllowReset(IDirect3DDevice8* device) {
  d3d8::Device* d = d3d8::AsDevice(device);
  if (d->cooperative_ == D3DERR_DEVICELOST) d->cooperative_ = D3DERR_DEVICENOTRESET;
}

void D3D8TestRecordCalls(IDirect3DDevice8* device, bool on) {
  d3d8::Device* d = d3d8::AsDevice(device);
  d->BeforeUse();
  d->recording_ = on;
  // Switching recording on starts an empty log. Switching it off keeps the log, so a test can stop
  // recording and then inspect what was gathered.
  if (on) d->calls_.clear();
}

// Returns a reference to the device's own log, not a copy: restarting the recording empties it,
// and it must not be used after the device is gone.
const std::vector<D3D8Call>& D3D8TestCalls(IDirect3DDevice8* device) {
  d3d8::AsDevice(device)->BeforeUse();
  return d3d8::AsDevice(device)->calls_;
}

// Filters the log by exact method name into copies, kept in recorded order, which stay valid when
// the log is cleared.
std::vector<D3D8Call> D3D8TestCallsNamed(IDirect3DDevice8* device, const std::string& method) {
  std::vector<D3D8Call> out;
  for (const D3D8Call& c : D3D8TestCalls(device))
    if (c.method == method) out.push_back(c);
  return out;
}

D3DCOLOR D3D8TestReadPixel(IDirect3DDevice8* device, int x, int y) { return d3d8::AsDevice(device)->ReadPixel(x, y); }

std::vector<D3DCOLOR> D3D8TestReadPixels(IDirect3DDevice8* device, int x, int y, int width, int height) {
  // A width or height of zero or less gives an empty vector instead of a huge unsigned size.
  // Widening `width` first makes the product a std::size_t.
  std::vector<D3DCOLOR> pixels(width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0);
  if (pixels.empty() || !d3d8::AsDevice(device)->ReadPixels(x, y, width, height, pixels.data())) return {};
  return pixels;
}

// Fills the caller's vector, so repeated reads can reuse its storage; an empty vector afterwards
// means an empty rectangle or a failed read.
void D3D8TestReadPixels(IDirect3DDevice8* device, int x, int y, int width, int height,
                        std::vector<D3DCOLOR>* pixels) {
  pixels->resize(width > 0 && height > 0 ? static_cast<std::size_t>(width) * height : 0);
  if (pixels->empty() || !d3d8::AsDevice(device)->ReadPixels(x, y, width, height, pixels->data())) pixels->clear();
}

D3DCOLOR D3D8TestReadWindowPixel(IDirect3DDevice8* device, int x, int y) {
  return d3d8::AsDevice(device)->ReadWindowPixel(x, y);
}

int D3D8TestDefaultPoolCount(IDirect3DDevice8* device) { return d3d8::AsDevice(device)->DefaultPoolCount(); }

namespace d3d8 {
// One set of limits for the whole process, not one per device; D3D8TestSetShaderCaps replaces all
// of it at once.
ShaderCaps g_ShaderCaps;
}  // namespace d3d8

void D3D8TestSetShaderCaps(DWORD vertexShaderVersion, DWORD vertexConstants, DWORD pixelShaderVersion) {
  d3d8::g_ShaderCaps = {vertexShaderVersion, vertexConstants, pixelShaderVersion};
}

// Asks OpenGL itself which units the bound program samples. The context must be current first,
// because the glGet calls read whichever context is current.
bool D3D8TestProgramSamples(IDirect3DDevice8* device, int unit) {
  d3d8::AsDevice(device)->MakeCurrent();
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  // Program 0 means that no program is bound, so there are no sampler uniforms to look through.
  if (program == 0) return false;
  const auto p = static_cast<GLuint>(program);
  GLint count = 0;
  glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[64];
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(p, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
    if (type != GL_SAMPLER_2D && type != GL_SAMPLER_CUBE) continue;
    // A sampler uniform's value is the texture unit it reads; -1 as the starting value can match
    // no real unit.
    GLint value = -1;
    glGetUniformiv(p, glGetUniformLocation(p, name), &value);
    if (value == unit) return true;
  }
  return false;
}

void D3D8TestProgramCounts(IDirect3DDevice8* device, std::size_t* stages, std::size_t* programs) {
  d3d8::Device* d = d3d8::AsDevice(device);
  if (stages) *stages = d->CompiledStageCount();
  if (programs) *programs = d->LinkedProgramCount();
}
