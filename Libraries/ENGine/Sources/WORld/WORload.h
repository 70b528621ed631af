// What the bigfile reader asks of the world module when it opens.
#pragma once

// Reads the world-list index file (key 0x0D0A899F) of the open bigfile.
void WOR_LoadWorldListIndex();
