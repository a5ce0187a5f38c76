// Formats that come from data files (the localised texts) rather than from
// the program: they are handed to the C library's formatting only when they
// ask for no more than the one value the caller passes.
#pragma once

#include <cstddef>

// True when `format` holds at most one conversion, of the kind `conversion`
// ('d' or 's'; flags, a width and a precision are allowed, a length modifier
// or '*' is not), besides any number of "%%".
bool FormatTakesOneValue(const char* format, char conversion);

// `format` with `value` put in, or the text as it stands when it asks for
// anything else; `out` always ends in a terminator.
void FormatLocaleText(char* out, std::size_t capacity, const char* format, int value);
void FormatLocaleText(char* out, std::size_t capacity, const char* format, const char* value);
