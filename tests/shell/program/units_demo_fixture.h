// Program runs of the units demo ("-d UnitsDemo.dll"): the plug-in opens
// the level with a cut-scene, which a player skips with the skip control
// (the space bar of the default key map).  `CutsceneSkip` presses it from a
// frame hook as a player does, and says when the play has begun.
#pragma once

class CutsceneSkip {
 public:
  // Called from the frame hook with the frame's number: while the cut-scene
  // runs the skip key is pressed (and let go two frames later).
  void Step(int frame);
  // The cut-scene was seen running and has ended.
  bool Over() const { return over_; }
  // The first frame after the cut-scene ended (-1 before).
  int PlayFrame() const { return playFrame_; }
  // The frame the skip key went down (-1 never).
  int PressedAt() const { return pressedAt_; }

 private:
  bool seen_ = false;
  bool over_ = false;
  int pressedAt_ = -1;
  int playFrame_ = -1;
};
