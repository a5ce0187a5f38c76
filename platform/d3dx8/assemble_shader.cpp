// D3DXAssembleShader and D3DXAssembleShaderFromFile over the assembler, with
// the buffers they hand out.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx8/d3dx8.h"
#include "platform/d3dx8/shader_assembler.h"
#include "platform/win32/win_stdio.h"

namespace d3dx8 {
namespace {

// Holds its own copy of the bytes, so the vectors it was built from may go. It starts with one
// reference, which belongs to the receiver, and deletes itself at the last Release, so it must be
// created with new.
class Buffer final : public ID3DXBuffer {
 public:
  explicit Buffer(const void* data, std::size_t bytes)
      : bytes_(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + bytes) {}
  HRESULT QueryInterface(REFIID, void** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    // The count is copied out first because refs_ no longer exists once the object has deleted
    // itself.
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  void* GetBufferPointer() override { return bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  std::vector<std::uint8_t> bytes_;
  ULONG refs_ = 1;
};

// Sets only the outputs that apply: the fault text on failure, the tokens and any declaration on
// success. The rest are left as they were, so both callers null every output beforehand.
HRESULT Assemble(const char* text, std::size_t length, const char* name, LPD3DXBUFFER* constants,
                 LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* errors) {
  std::vector<DWORD> tokens, declaration;
  std::string fault;
  if (!AssembleShaderText(text, length, name, &tokens, &declaration, &fault)) {
    // The extra byte takes in the terminating zero, so the buffer reads as a C string: a fault of
    // 20 characters gives 21 bytes.
    if (errors) *errors = new Buffer(fault.c_str(), fault.size() + 1);
    return D3DXERR_INVALIDDATA;
  }
  if (compiledShader) *compiledShader = new Buffer(tokens.data(), tokens.size() * sizeof(DWORD));
  if (constants && !declaration.empty())
    *constants = new Buffer(declaration.data(), declaration.size() * sizeof(DWORD));
  return D3D_OK;
}

}  // namespace
}  // namespace d3dx8

HRESULT D3DXAssembleShader(const void* source, UINT length, DWORD, LPD3DXBUFFER* constants,
                           LPD3DXBUFFER* compiledShader, LPD3DXBUFFER* errors) {
  // Done before any argument check, so that every return, early ones included, leaves each output
  // either null or a buffer the caller must release.
  for (LPD3DXBUFFER* out : {constants, compiledShader, errors})
    if (out) *out = nullptr;
  if (!source) return D3DERR_INVALIDCALL;
  // Text from memory has no file name, so fault messages get an empty one.
  return d3dx8::Assemble(static_cast<const char*>(source), length, "", constants, compiledShader, errors);
}

HRESULT D3DXAssembleShaderFromFile(const char* file, DWORD, LPD3DXBUFFER* constants, LPD3DXBUFFER* compiledShader,
                                   LPD3DXBUFFER* errors) {
  for (LPD3DXBUFFER* out : {constants, compiledShader, errors})
    if (out) *out = nullptr;
  if (!file) return D3DERR_INVALIDCALL;
  std::FILE* f = WinFopen(file, "rb");
  if (!f) return D3DERR_NOTFOUND;
  std::string text;
  // Appends chunks until fread returns nothing, so the file's size need not be known beforehand.
  char chunk[16384];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  return d3dx8::Assemble(text.data(), text.size(), file, constants, compiledShader, errors);
}
