// Feeds arbitrary words to the device's shader token reader, as a vertex
// declaration and as a shader; a stream it takes is translated into its GLSL
// stage (with the texture kinds, projections and fog of every draw).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/d3d8/shader_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<DWORD> tokens(size / 4);
  if (!tokens.empty()) std::memcpy(tokens.data(), data, tokens.size() * 4);
  d3d8::VertexDeclaration declaration;
  std::string error;
  if (!d3d8::ParseDeclaration(tokens.data(), tokens.size(), &declaration, &error)) {
    // Every input register as one stream of four floats.
    for (int r = 0; r < 16; ++r) declaration.inputs[static_cast<std::size_t>(r)] = {true, 0, 16 * r, D3DVSDT_FLOAT4};
  }
  d3d8::ParsedShader shader;
  if (!d3d8::ParseShader(tokens.data(), tokens.size(), &shader, &error)) return 0;
  if (shader.tokenCount > tokens.size()) __builtin_trap();  // read past what it was given
  const std::uint8_t choice = size > 0 ? data[size - 1] : 0;
  if (shader.pixel) {
    d3d8::PixelStageKey key;
    for (int n = 0; n < d3d8::kPixelShaderStages; ++n) {
      key.cube[static_cast<std::size_t>(n)] = (choice >> n) & 1;
      key.projectedBy[static_cast<std::size_t>(n)] = (choice >> n) & 2 ? 3 : 0;
    }
    key.fog = choice % 5;
    d3d8::PixelStageSource(shader, key);
    d3d8::PixelShaderStagesRead(shader);
  } else {
    d3d8::VertexStageKey key;
    key.fog = choice % 3;
    d3d8::VertexStageSource(shader, declaration, key);
  }
  d3d8::ShaderDefinitions(shader);
  return 0;
}
