// Random bytes as a game object file or a world file, read directly or as
// out of a speed-mode stream (editor-only fields absent), in either byte
// order. The first byte chooses: bit 0 world file, bit 1 stream form, bit 2
// big-endian; the rest follows the file's tag. Every input ends in an object
// or world that is freed again, a rejected file, or a fatal error.
#include "FuzzLoaderRun.h"

#include "BIGfiles.h"
#include "Exception.h"
#include "LOAdefs.h"
#include "LOAread.h"
#include "OBJgameobject.h"
#include "OBJload.h"
#include "WORfile.h"
#include "WORstruct.h"

#include <cstring>
#include <vector>

namespace
{
void ReadOne(bool world, std::vector<uint8_t>& file)
{
    if (world)
    {
        WOR_tdst_World* w = WOR_AllocWorld();
        w = WOR_ReadWowData(w, file.data(), static_cast<uint32_t>(file.size()));
        WOR_FreeWorld(w);
        return;
    }
    OBJ_tdst_GameObject* o = OBJ_ReadGaoData(file.data(), static_cast<uint32_t>(file.size()));
    OBJ_GameObject_Remove(o, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool world = data[0] & 1;
    const bool stream = data[0] & 2;
    std::vector<uint8_t> file(world ? ".wow" : ".gao", (world ? ".wow" : ".gao") + 4);
    file.insert(file.end(), data + 1, data + size);

    FuzzWithLoader(stream, data[0] & 4, [&] { ReadOne(world, file); });
    return 0;
}
