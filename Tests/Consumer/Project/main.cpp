#include <cstdio>

#include "PCHD.h"

int main()
{
    // The check value of the CRC-32, without its final inversion.
    std::printf("crc %08X\n", PCHD_Crc32("123456789", 9));
    return 0;
}
