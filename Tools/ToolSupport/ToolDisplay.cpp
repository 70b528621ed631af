/*
 * Builds the video settings by saving the default chunk, patching its window fields in place and
 * loading it back.
 */
#include "ToolDisplay.h"

#include "GameSettingsMgr.h"

namespace tools
{
void UseWindowSettings(const std::filesystem::path& folder, uint32_t width, uint32_t height)
{
    GameSettingsMgr& settings = GameSettingsMgr::Get();
    settings.ReadHardwareIni(folder.string().c_str());
    PCChunkWriter chunk;
    settings.SaveVideoData(chunk, true);
    const uint32_t window[4] = {width, height, 32, 0};
    // Bytes 2 to 17 take four little-endian values; a width of 640 (0x280) puts 0x80 in byte 2 and
    // 0x02 in byte 3.
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            chunk.m_auc_Bytes[2 + 4 * i + b] = static_cast<uint8_t>(window[i] >> (8 * b));
    PCChunkReader reader(chunk.m_auc_Bytes.data(), chunk.m_auc_Bytes.size());
    settings.LoadVideoData(reader);
}
} // namespace tools
