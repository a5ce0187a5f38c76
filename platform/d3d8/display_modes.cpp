/*
 * Builds an adapter's mode list from a fixed size table, one format at a time: a 1920 x 1080
 * desktop gets twelve modes, 0 to 5 in 16 bits and 6 to 11 the same six sizes in 32 bits.
 */
#include "platform/d3d8/display_modes.h"

namespace d3d8 {

std::vector<D3DDISPLAYMODE> StandInDisplayModes(const D3DDISPLAYMODE& desktop) {
  static constexpr UINT kFourByThree[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 960},
                                             {1400, 1050}, {1600, 1200}, {1920, 1440}, {2048, 1536}};
  std::vector<D3DDISPLAYMODE> modes;
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    for (const auto& size : kFourByThree)
      if (size[1] <= desktop.Height || size[1] == kFourByThree[0][1])
        modes.push_back(D3DDISPLAYMODE{size[0], size[1], desktop.RefreshRate, format});
  return modes;
}

}  // namespace d3d8
