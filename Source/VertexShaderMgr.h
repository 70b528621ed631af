// The vs_1_1 shaders the driver draws with: written as assembly text from
// fragments chosen by the key of PCVertexShaderState, assembled once per key
// and kept until a reset; and the fixed water shader.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "d3d9.h"

class VertexShaderMgr
{
public:
    // Remembers the device and builds the water shader.
    static void Init(IDirect3DDevice9* device);
    // Makes the manager at its place in the program's start.
    static void Make();
    static void Set(uint32_t key, uint32_t word);
    static void CreateWaterShader();
    static void Release();

    // The assembly text of a key, and of the water shader.
    static std::string WriteText(uint32_t key);
    static std::string WriteWaterText();
    static size_t GetCachedCount();
    static bool HasWaterShader();

private:
    struct Entry
    {
        uint32_t ul_Key;
        uint32_t ul_Word;
        IDirect3DVertexShader9* pst_Shader;
    };
    static VertexShaderMgr& Instance();
    IDirect3DVertexShader9* Assemble(const std::string& text, const char* method);

    IDirect3DDevice9* m_pst_Device = nullptr;
    std::map<uint32_t, Entry> m_st_Shaders;
    IDirect3DVertexShader9* m_pst_Water = nullptr;
    bool m_b_WaterCreated = false;
};
