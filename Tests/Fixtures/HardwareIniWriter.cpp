#include "HardwareIniWriter.h"

#include <fstream>
#include <stdexcept>

namespace fix
{
std::string HardwareIniText()
{
    // 32-bit and 16-bit modes of the stand-in's mode list; the texture formats
    // it creates; 192 shader constants; any texture size; four streams;
    // table fog; gamma ramps; presenting without waiting for the retrace;
    // shadow scaling; the glow mask that colour diffusion reads.
    return "[VIDEO]\r\n"
           "Resolutions=800,600,32,1024,768,32,1280,800,32,800,600,16,1024,768,16\r\n"
           "AdapterFormats=D3DFMT_X8R8G8B8,D3DFMT_R5G6B5\r\n"
           "[D3DFMT_X8R8G8B8]\r\n"
           "TextureFormats=D3DFMT_A8R8G8B8,D3DFMT_X8R8G8B8,D3DFMT_R5G6B5,D3DFMT_X1R5G5B5,D3DFMT_A1R5G5B5,"
           "D3DFMT_DXT1,D3DFMT_DXT3,D3DFMT_DXT5\r\n"
           "RenderTargets=D3DFMT_A8R8G8B8,D3DFMT_R5G6B5\r\n"
           "BufferDepths=D3DFMT_D24S8,D3DFMT_D24X8,D3DFMT_D16\r\n"
           "[D3DFMT_R5G6B5]\r\n"
           "TextureFormats=D3DFMT_A8R8G8B8,D3DFMT_R5G6B5,D3DFMT_A1R5G5B5,D3DFMT_DXT1\r\n"
           "RenderTargets=D3DFMT_R5G6B5\r\n"
           "BufferDepths=D3DFMT_D16\r\n"
           "[CAPS]\r\n"
           "MaxVertexShaderConst=192\r\n"
           "NonPow2Textures=1\r\n"
           "CanStretchRect=1\r\n"
           "StreamsCount=4\r\n"
           "PixelFog=1\r\n"
           "FogRange=1\r\n"
           "VertexFog=1\r\n"
           "ZBias=1\r\n"
           "FullscreenGamma=1\r\n"
           "AllowDisableVSync=1\r\n"
           "ShadowScaling=1\r\n"
           "ColorDiffusion=1\r\n";
}

void WriteHardwareIni(const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / "Hardware.INI", std::ios::binary);
    out << HardwareIniText();
    if (!out)
        throw std::runtime_error("cannot write " + (folder / "Hardware.INI").string());
}
} // namespace fix
