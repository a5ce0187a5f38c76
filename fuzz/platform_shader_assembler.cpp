// Feeds arbitrary text to the shader assembler; what it assembles must be a
// token stream the device's reader takes whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8/shader_translator.h"
#include "platform/d3dx8/shader_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<DWORD> tokens, constants;
  std::string errors;
  if (!d3dx8::AssembleShaderText(reinterpret_cast<const char*>(data), size, "fuzz", &tokens, &constants, &errors)) {
    if (errors.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  d3d8::ParsedShader shader;
  std::string error;
  if (!d3d8::ParseShader(tokens.data(), tokens.size(), &shader, &error) || shader.tokenCount != tokens.size())
    __builtin_trap();
  return 0;
}
