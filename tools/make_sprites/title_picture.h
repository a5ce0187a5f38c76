// The game's title picture: its name in the demo font's letters over a dusk
// sky, a low sun and a city's skyline with lit windows.  The launch dialog
// shows it as its banner (make_sprites writes it as "Launch.bmp") and the
// front end's logo panels carry it as their texture (make_objects' "title"
// pattern).  The same size always gives the same pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The name drawn large, and the line drawn small above it.
inline constexpr const char* kTitleName = "HALBERD";
inline constexpr const char* kTitleMaker = "VANTOR";

// Paints the picture (0xFFRRGGBB, rows top first) from the glyph list's text
// (see ReadGlyphList).  False with a message in error for a glyph list that
// does not read or lacks a letter of the name, or a picture smaller than
// 64 x 32.
bool PaintTitlePicture(const std::string& glyphs, int width, int height, std::vector<std::uint32_t>* pixels,
                       std::string* error);
