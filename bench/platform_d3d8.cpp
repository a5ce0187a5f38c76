// Frames of 10,000 small textured quads (format 0x144, fans of two
// triangles) drawn through the device and through plain OpenGL in the same
// context, on the offscreen video driver.  Each frame ends with a read-back,
// so that the drawing is finished inside the timed frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_device.h"
#include "rate_ratio_reporter.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/window.h"

namespace {

// Compares two ways of drawing one shared scene. Open makes the quads and sets the device state
// once; both benchmark cases then clear, draw and read back that scene, one with a device call per
// quad and one with a single helper call for the whole array. The frames use the global scene
// without checking it, so main opens it first. The reporter keeps the rates, so the ratio can be
// printed after the scene is closed.
constexpr int kQuads = 10000;
constexpr UINT kWidth = 640, kHeight = 480;

struct ScreenVertex {
  float x, y, z, rhw;
  DWORD colour;
  float u, v;
};

struct Scene : BenchDevice {
  std::vector<ScreenVertex> vertices;

  bool Open() {
    if (!BenchDevice::Open("Bench", kWidth, kHeight)) return false;
    std::srand(7);
    for (int q = 0; q < kQuads; ++q) {
      // Taking 8 off each range keeps the whole quad on the target: x is at most 631, so the right
      // edge is at most 639 of 640, and y + 8 ends at 479 of 480 in the same way.
      float x = static_cast<float>(std::rand() % (kWidth - 8)), y = static_cast<float>(std::rand() % (kHeight - 8));
      DWORD c = 0xFF000000u | static_cast<DWORD>(std::rand() & 0xFFFFFF);
      vertices.push_back({x, y, 0.5f, 1, c, 0, 0});
      vertices.push_back({x + 8, y, 0.5f, 1, c, 1, 0});
      vertices.push_back({x + 8, y + 8, 0.5f, 1, c, 1, 1});
      vertices.push_back({x, y + 8, 0.5f, 1, c, 0, 1});
    }
    // The format must list what ScreenVertex holds, in its order: four floats of transformed
    // position, a colour and one pair of coordinates, 28 bytes in all.
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    return true;
  }
};

Scene g_scene;

void FrameThroughDevice() {
  g_scene.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  for (int q = 0; q < kQuads; ++q)
    g_scene.device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, &g_scene.vertices[q * 4], sizeof(ScreenVertex));
  benchmark::DoNotOptimize(D3D8TestReadPixel(g_scene.device, 1, 1));
}

void FrameThroughGl() {
  g_scene.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
  D3D8BenchDrawQuadsDirect(g_scene.device, g_scene.texture, g_scene.vertices.data(), kQuads);
  benchmark::DoNotOptimize(D3D8TestReadPixel(g_scene.device, 1, 1));
}

void BM_QuadsThroughDevice(benchmark::State& state) {
  for (auto _ : state) FrameThroughDevice();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_QuadsThroughPlainGl(benchmark::State& state) {
  for (auto _ : state) FrameThroughGl();
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The options are added to the run name after a slash, so PrintRatio finds the run by the plain
// name as a prefix.
BENCHMARK(BM_QuadsThroughPlainGl)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_QuadsThroughDevice)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!g_scene.Open()) {
    std::fprintf(stderr, "no device for the benchmark\n");
    g_scene.Close();
    return 1;
  }
  bench::RateRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  g_scene.Close();
  reporter.PrintRatio("10,000 quads a frame", "BM_QuadsThroughDevice", "device", "BM_QuadsThroughPlainGl",
                      "plain OpenGL", "device/OpenGL", "goal >= 0.8");
  return 0;
}
