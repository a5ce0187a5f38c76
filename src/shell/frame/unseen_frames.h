// The program's own offscreen runs (nobody can see their window) leave out
// the drawing of the frames they do not save: every frame's steps, its draw
// calls and their checks run as before, but the triangles of a frame are not
// rasterised unless it is the last one of the frame limit (the one a
// screenshot saves) or one SaveNextFrame asked for (called before the frame
// draws).  Off by default: a test that reads drawn frames back draws every
// frame.
#pragma once

void SkipUnseenFrames(bool skip);
// While unseen frames are skipped, a frame is drawn too when `drawn` (null:
// none) answers true as the frame before it ends: a test that reads back
// the frames of some stretch of a run (a screen, a splash) draws that
// stretch and skips the rest.
void DrawFramesWhile(bool (*drawn)());
// True when the frame being made is drawn (always but in a run that skips
// the unseen ones while no display shows its window).
bool FrameIsDrawn();
