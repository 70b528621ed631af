// The soft directory: where the engine's own ini file and modules live.
#pragma once

// Kept bounded to 255 characters.
void SND_fn_vSetSoftDirectory(const char* path);
const char* SND_fn_szGetSoftDirectory();
