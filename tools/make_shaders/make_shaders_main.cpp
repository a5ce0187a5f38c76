// make_shaders: the shader files the game loads, assembled from their text.
//
//   make_shaders <shaders.txt> <source folder> <output folder>
//
// Each name of the list (one a line, '#' comments) is a ".vso" (vertex
// shader) or ".pso" (pixel shader) file, assembled from the text of the same
// name with ".vsh" or ".psh" in the source folder into the token stream the
// device's CreateVertexShader and CreatePixelShader take.  A source that
// does not assemble stops the tool with the assembler's fault and its line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/d3dx8/shader_assembler.h"

namespace {

bool ReadText(const std::filesystem::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_shaders <shaders.txt> <source folder> <output folder>\n");
    return 2;
  }
  std::ifstream list(argv[1]);
  if (!list) {
    std::fprintf(stderr, "make_shaders: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::filesystem::path sources = argv[2], out = argv[3];
  std::error_code ignored;
  std::filesystem::create_directories(out, ignored);
  std::string name;
  int written = 0;
  while (std::getline(list, name)) {
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.empty() || name[0] == '#') continue;
    const std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
    if (extension != ".vso" && extension != ".pso") {
      std::fprintf(stderr, "make_shaders: %s is neither a \".vso\" nor a \".pso\" file\n", name.c_str());
      return 1;
    }
    const bool vertex = extension == ".vso";
    const std::filesystem::path source = sources / (name.substr(0, name.size() - 4) + (vertex ? ".vsh" : ".psh"));
    std::string text;
    if (!ReadText(source, &text)) {
      std::fprintf(stderr, "make_shaders: cannot read %s\n", source.string().c_str());
      return 1;
    }
    std::vector<DWORD> tokens;
    std::string errors;
    if (!d3dx8::AssembleShaderText(text.data(), text.size(), source.string().c_str(), &tokens, nullptr, &errors)) {
      std::fprintf(stderr, "%s\n", errors.c_str());
      return 1;
    }
    const bool isVertex = (tokens[0] & 0xFFFF0000u) == 0xFFFE0000u;
    if (isVertex != vertex) {
      std::fprintf(stderr, "make_shaders: %s is a %s shader, but %s names a %s shader\n", source.string().c_str(),
                   isVertex ? "vertex" : "pixel", name.c_str(), vertex ? "vertex" : "pixel");
      return 1;
    }
    std::ofstream file(out / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(tokens.data()), static_cast<std::streamsize>(tokens.size() * 4));
    if (!file) {
      std::fprintf(stderr, "make_shaders: cannot write %s\n", (out / name).string().c_str());
      return 1;
    }
    ++written;
  }
  std::printf("make_shaders: %d shaders in %s\n", written, out.string().c_str());
  return 0;
}
