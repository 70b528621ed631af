// Opening and closing the data bigfile.
#pragma once

// Opens the bigfile and reads its header, FAT and stream table. Any failure is
// fatal.
void BIG_Open(const char* path);
// Frees the FAT and closes the file.
void BIG_Close();
// Creates the disk cache's stream manager on the device of "/exedir/".
void BIG_CreateDiskCache();
