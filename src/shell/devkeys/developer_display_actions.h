// The developer key actions on what the tester sees: the scheduler's senses
// overlays, the player camera's field of view, the sun's hour, the
// interface's scale and frame stepping.  Main thread only.
#pragma once

#include <cstdint>

// The scheduler's view-cone overlay and its two side switches (the enemy
// sides' cones, the local side's); nothing without a level.
void ToggleSensesDisplay();
void ToggleEnemySensesDisplay();
void TogglePlayerSensesDisplay();

// The first player camera's field of view 5 degrees wider or narrower,
// within 10 and 120.
void WidenFieldOfView();
void NarrowFieldOfView();
inline constexpr float kFieldOfViewStep = 5.0f;
inline constexpr float kNarrowestFieldOfView = 10.0f;
inline constexpr float kWidestFieldOfView = 120.0f;

// The sky's time of day a tenth of an hour back (shorter shadows) or on
// (longer), each frame the key is held.
void ShortenShadows();
void LengthenShadows();
inline constexpr float kShadowHourStep = 0.1f;

// The free camera (the first player camera in mode 3) moved a quarter of
// its 100-unit horizontal axes forward, back, left or right, or a whole
// 100-unit view axis in or out along where it looks; nothing in another
// mode.
void ScrollFreeCameraUp();
void ScrollFreeCameraDown();
void ScrollFreeCameraLeft();
void ScrollFreeCameraRight();
void ScrollFreeCameraIn();
void ScrollFreeCameraOut();
inline constexpr float kFreeCameraAxis = 100.0f;
inline constexpr int kFreeCameraMode = 3;

// The render device's shadow level one step on (0 off, 1, 2, then 0 again;
// stencil shadows are drawn at 1 and 2); nothing while the device's mode has
// no stencil bits.
void ToggleShadows();
inline constexpr unsigned kShadowLevels = 3;

// The first player's viewport shows the movie camera the script started
// last while it shows the player's own view, else the player's own view
// again; with no movie camera started the view stays.
void ToggleCameraState();

// Wire-frame drawing of the world (bit 64 of the environment's render
// flags, and the animated objects' wire-frame word); the frame's clear
// colour stays the level's.
void ToggleWireFrame();
inline constexpr std::uint32_t kWireFrameRenderFlag = 64;
bool WireFrameOn();

// The interface's sprite sets at full scale or fitted to the screen.
void ToggleInterfaceScaling();

// Frame stepping, on the in-game screen only: off, it goes on (the world
// stops after its next frame; each resume of the game clock then runs one
// more frame); on, it goes off and a paused game resumes.
void ToggleTimeSteps();
bool FrameSteppingOn();
// Called by the in-game frame after the world's step: with stepping on, a
// world that ran this frame is paused again.
void FrameSteppingAfterWorld(bool worldRan);
void ResetFrameStepping();
