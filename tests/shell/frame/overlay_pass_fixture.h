// Drawing tests of the 2D overlay pass on the offscreen device: the screen
// cleared to black and the states the pass sets (no depth test, no
// lighting, no fog, alpha blending, the font's blend mode), then the scene
// ended and the depth test back on.
#pragma once

void BeginOverlayPassOnBlack();
void EndOverlayPass();
