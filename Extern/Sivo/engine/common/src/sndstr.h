// String helpers used throughout the sound engine.
#pragma once

#include <cstdint>

// Compares without regard to the case of 'A'..'Z'; the difference of the
// first differing (mapped) bytes, 0 when equal.
int32_t SND_fn_lStriCmp(const char* a, const char* b);
char* SND_fn_lStrLwr(char* s);
// An optional '-' then decimal digits up to the first non-digit.
int32_t ParseDecimal(const char* text);
// Copies at most n bytes; a source too long is cut, reported (error 8) and
// still terminated.
void SND_fn_vStrncpy(char* destination, const char* source, uint32_t n);
