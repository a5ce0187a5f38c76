// The 3D part of the game's frame: the level's world drawn from the render
// camera into the frame, cleared to the colour of the level's sky.  Main
// thread; call between EngineInitialise and EngineShutdown.
#pragma once

#include <cstdint>

#include "scene/view/world_view.h"

// The colour a frame is cleared to when the level has no sky (a hazy blue).
inline constexpr std::uint32_t kFrameSkyColour = 0xFF8CA8C8;

// The 3D part of a frame, between the engine's frame step and the 2D
// layers: the sky's colours and sun light for its time of day, the clear (to
// the sky's fog colour, else kFrameSkyColour), BeginScene, then the view's
// pass through the environment: the queue reset, the sky's layers, the
// environment's update from the render camera (the level's instances drawn
// by zones from the zone the camera stands in, which becomes the view
// instance, each with its own lights), the trails, the lens flares, the
// transparent pass and the view's camera kept (the flare window then moves
// on); then the effects' step after the views.
// The caller ends the scene.  Answers what the world view drew.
WorldViewStats DrawLevelFrame();
// The view's pass of DrawLevelFrame alone, inside a scene the caller began
// and over a target it cleared: from the render camera as it stands, as the
// view g_CurrentView (its camera kept in the environment's slot of that view).
WorldViewStats DrawWorldView();
// Once a frame after its views were drawn: the flare window moves on.
void EndWorldViews();
// Whether the view about to be drawn looks through night-vision goggles:
// while on, the light table's night-vision light lights every instance the
// view draws and every lit item of its transparent pass.
void SetViewNightVision(bool on);
// The clear colour of the level's sky for its time of day (its sun light
// set too), else kFrameSkyColour.
std::uint32_t LevelClearColour();
// The colour the last frame was cleared to.
std::uint32_t LastFrameClearColour();
