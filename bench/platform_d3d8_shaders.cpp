// Frames of 10,000 small textured quads (fans of two triangles) drawn through
// a vertex shader and a pixel shader of the device (the tokens of a shader
// that passes the position, colour and coordinates on, and one that
// modulates the texture by the colour), and through one plain GLSL program of
// the same two stages in the same context, on the offscreen video driver.
// Each frame ends with a read-back, so that the drawing is finished inside
// the timed frame.  The ratio of the two frame rates is printed (goal: the
// device at least 0.8 of the plain program).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_device.h"
#include "rate_ratio_reporter.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/d3dx8/shader_assembler.h"
#include "platform/win32/window.h"

namespace {

constexpr int kQuads = 10000;
constexpr UINT kWidth = 640, kHeight = 480;

struct Vertex {
  float x, y, z;
  DWORD colour;
  float u, v;
};

std::vector<DWORD> Assemble(const char* text) {
  std::vector<DWORD> tokens;
  std::string errors;
  if (!d3dx8::AssembleShaderText(text, std::char_traits<char>::length(text), "bench", &tokens, nullptr, &errors))
    std::fprintf(stderr, "%s\n", errors.c_str());
  return tokens;
}

struct Scene : BenchDevice {
  DWORD vertexShader = 0, pixelShader = 0;
  std::vector<Vertex> vertices;

  bool Open() {
    if (!BenchDevice::Open("ShaderBench", kWidth, kHeight)) return false;
    const DWORD declaration[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(5, D3DVSDT_D3DCOLOR),
                                 D3DVSD_REG(7, D3DVSDT_FLOAT2), D3DVSD_END()};
    const std::vector<DWORD> vs = Assemble("vs.1.1\nmov oPos, v0\nmov oD0, v5\nmov oT0.xy, v7\n");
    const std::vector<DWORD> ps = Assemble("ps.1.1\ntex t0\nmul r0, t0, v0\n");
    if (vs.empty() || ps.empty() || device->CreateVertexShader(declaration, vs.data(), &vertexShader, 0) != D3D_OK ||
        device->CreatePixelShader(ps.data(), &pixelShader) != D3D_OK)
      return false;
    std::srand(7);
    const float sx = 2.0f / kWidth, sy = 2.0f / kHeight;
    for (int q = 0; q < kQuads; ++q) {
      const float x = static_cast<float>(std::rand() % (kWidth - 8)) * sx - 1.0f;
      const float y = static_cast<float>(std::rand() % (kHeight - 8)) * sy - 1.0f;
      const DWORD c = 0xFF000000u | static_cast<DWORD>(std::rand() & 0xFFFFFF);
      vertices.push_back({x, y, 0.5f, c, 0, 0});
      vertices.push_back({x + 8 * sx, y, 0.5f, c, 1, 0});
      vertices.push_back({x + 8 * sx, y + 8 * sy, 0.5f, c, 1, 1});
      vertices.push_back({x, y + 8 * sy, 0.5f, c, 0, 1});
    }
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, texture);
    return true;
  }
  void Close() {
    if (device) {
      device->SetPixelShader(0);
      device->SetVertexShader(D3DFVF_XYZ);
      if (vertexShader) device->DeleteVertexShader(vertexShader);
      if (pixelShader) device->DeletePixelShader(pixelShader);
    }
    vertexShader = pixelShader = 0;
    BenchDevice::Close();
  }
};

Scene g_scene;

void FrameThroughDevice() {
  g_scene.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  g_scene.device->SetVertexShader(g_scene.vertexShader);
  g_scene.device->SetPixelShader(g_scene.pixelShader);
  for (int q = 0; q < kQuads; ++q)
    g_scene.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, &g_scene.vertices[static_cast<std::size_t>(q) * 4],
                                    sizeof(Vertex));
  benchmark::DoNotOptimize(D3D8TestReadPixel(g_scene.device, 1, 1));
}

void FrameThroughGl() {
  g_scene.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  D3D8BenchDrawShadedQuadsDirect(g_scene.device, g_scene.texture, g_scene.vertices.data(), kQuads);
  benchmark::DoNotOptimize(D3D8TestReadPixel(g_scene.device, 1, 1));
}

void BM_ShadedQuadsThroughDevice(benchmark::State& state) {
  for (auto _ : state) FrameThroughDevice();
}

void BM_ShadedQuadsThroughPlainGl(benchmark::State& state) {
  for (auto _ : state) FrameThroughGl();
}

BENCHMARK(BM_ShadedQuadsThroughPlainGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_ShadedQuadsThroughDevice)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!g_scene.Open()) {
    std::fprintf(stderr, "no device or shaders for the benchmark\n");
    g_scene.Close();
    return 1;
  }
  bench::RateRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_scene.Close();
  reporter.PrintRatio("10,000 shaded quads a frame", "BM_ShadedQuadsThroughDevice", "device",
                      "BM_ShadedQuadsThroughPlainGl", "plain GLSL program", "device/program", "goal >= 0.8");
  return 0;
}
