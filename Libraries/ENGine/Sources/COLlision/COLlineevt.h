// Line events of cobs, as the cob reader and release see them.
#pragma once

#include <cstdint>

#include "Ptr32.h"

struct COL_tdst_LineEvtList;

// Reads the line-event block at the end of a cob file into *out (null when the
// cob has none); returns the bytes it consumed, at most `available`.
uint32_t COL_LoadLineEvtList(Ptr32<COL_tdst_LineEvtList>* out, const char* data, uint32_t available);
// Frees the line events of a list and the list record.
void COL_FreeLineEvtList(COL_tdst_LineEvtList* list);
