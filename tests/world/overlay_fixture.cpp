/*
 * Runs overlay tests on a device whose calls are recorded, with one fixed camera as the current
 * one. Draws decodes the recorded quad draws, WorldLines filters that result, and StateSets reads
 * the render-state calls.
 */
#include "world/overlay_fixture.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace overlay_test {

void OverlayDeviceTest::SetUpTestSuite() {
  // The final 0 keeps a GALLIUM_DRIVER already set outside; the variable has to be in place before
  // the base set-up starts the device.
  setenv("GALLIUM_DRIVER", "softpipe", 0);
  RenderDeviceTest::SetUpTestSuite();
}

void OverlayDeviceTest::SetUp() {
  RenderDeviceTest::SetUp();
  camera_.SetProjection(90.0f, 1.0f, 20000.0f);
  camera_.SetView({0, 0, 0}, {0, 0, 0});
  camera_.UpdateFrustum();
  CCamera::SetCurrentCamera(&camera_);
}

void OverlayDeviceTest::TearDown() {
  D3D8TestRecordCalls(g_Device, false);
  // The camera is a member of the fixture, so the global pointer must not outlive it.
  CCamera::SetCurrentCamera(nullptr);
}

// Batched screen quads are split back into one fan a quad.
std::vector<Draw> OverlayDeviceTest::Draws() const { return DecodeUserDraws(QuadDraws()); }

std::vector<Draw> OverlayDeviceTest::WorldLines() const {
  std::vector<Draw> lines;
  for (const Draw& d : Draws())
    if (d.type == static_cast<std::uint64_t>(D3DPT_LINELIST) && !d.vertices.empty()) lines.push_back(d);
  return lines;
}

std::vector<std::uint64_t> OverlayDeviceTest::StateSets(D3DRENDERSTATETYPE state) const {
  std::vector<std::uint64_t> values;
  for (const D3D8Call& c : Calls("SetRenderState"))
    if (c.args[0] == static_cast<std::uint64_t>(state)) values.push_back(c.args[1]);
  return values;
}

bool Near(const DebugVertex& v, const CVector3& p, float tolerance) {
  return std::fabs(v.x - p.x) <= tolerance && std::fabs(v.y - p.y) <= tolerance && std::fabs(v.z - p.z) <= tolerance;
}

}  // namespace overlay_test
