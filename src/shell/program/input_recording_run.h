// The "--record FILE" run option: the input a person gives (keys, text, the
// mouse, the focus; see platform/win32/input_recording.h) written to FILE as
// an input script, each event at the frame of the input script's count whose
// input it is, so that "--input FILE" with the same "--frame-ms" plays the
// run again.  The frame hook of input_script_run.cpp keeps the count.
#pragma once

#include <cstdint>
#include <string>

// Opens (truncates) the file and starts writing; false with a message when it
// cannot be written.
bool StartInputRecording(const char* path, std::string* error);
// The frame the input read from now on belongs to.
void SetInputRecordingFrame(std::uint32_t frame);
// Whether a recording is being written.
bool InputRecording();
// Writes what is left and closes the file.
void StopInputRecording();
