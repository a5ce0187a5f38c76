// Character classes of the game's text files, the same whatever the C
// library's locale.
#pragma once

// Space, tab and the line ends: what separates the words of a text file.
inline bool IsTextBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A letter in lower case (A to Z only); any other character as it is.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
