// Program tests on the units level.  `UnitsLevelRun` runs the whole program
// on it with a recorded input script, a watch called every frame and a look
// on the last frame; `UnitsLevelKeys` starts the level inside the test and
// sets the local player's action states by hand, with the test plug-in's
// answers at hand; `CountPixelsNear` counts the pixels of a colour in a box
// of the frame read back from the device.
#pragma once

#include <cstdint>
#include <string>

#include "shell/program/game_start_fixture.h"

class CLocalPlayer;

class UnitsLevelRun : public GameStart {
 protected:
  // The program on "Units.loa" for `frames` frames of 33 ms, replaying
  // `script`; `watch` (null: none) is called every frame with its number,
  // `look` on the last frame.
  void RunUnitsLevel(const std::string& script, int frames, void (*watch)(int), void (*look)());
  // Set before `RunUnitsLevel`: from the first frame on no two sides are
  // enemies and nobody keeps a target, so that no fight (nor a mate's shot
  // across the player's path) moves a soldier or the picture behind a test
  // of the controls.  The level's squad sees the guards from its start and
  // fights them otherwise.
  bool atPeace_ = false;
};

class UnitsLevelKeys : public GameStart {
 protected:
  // The level started and one frame run; local player 0 has a soldier.
  void SetUp() override;
  // Frees the plug-in a test bound.
  void TearDown() override;
  // Every action state cleared, then `action` pressed this frame and down.
  void Press(int action);
  // Binds the test plug-in and answers its setter of one answer word
  // (event code, word index, value); null when it could not be bound.
  using AnswerSetter = void (*)(std::uint32_t code, std::int32_t index, std::int32_t value);
  AnswerSetter BindTestPlugin();
  CLocalPlayer* player_ = nullptr;
};

// Every pair of sides at peace and every unit's targets forgotten: no
// fight moves a soldier, a gun or the picture behind a test of the controls.
void MakePeace();

// The pixels of the box at (x, y), `width` by `height`, whose red, green and
// blue each lie within `tolerance` of those of `rgb` (0xRRGGBB), read back
// from the render device.
int CountPixelsNear(int x, int y, int width, int height, std::uint32_t rgb, int tolerance);
