// The driver's device and entry points over the Direct3D stand-in, offscreen.
#include "DriverFixture.h"

// Mesa's GL driver keeps allocations until the process ends, some from
// modules it has already unloaded; leak checks would only report those.
extern "C" const char* __asan_default_options()
{
    // AddressSanitizer's runtime calls this by name at start-up; a build without it has no caller.
    return "detect_leaks=0";
}

TEST_F(DriverTest, TableHoldsTheEntryPoints)
{
    const DISP_tdst_DriverTable& t = g_st_Display.st_Driver;
    // Most entries are compared by address. The unused slot, reattach, texture manager and
    // alternative texture entries are called instead and must answer 0, even for null pointers.
    EXPECT_EQ(t.pfnl_Unused0(), 0);
    EXPECT_EQ(t.pfnl_Init, &Xbox_l_Init);
    EXPECT_EQ(t.pfnl_Close, &Xbox_l_Close);
    EXPECT_EQ(t.pfnl_Reattach(nullptr, nullptr), 0);
    EXPECT_EQ(t.pfnl_Clear, &Xbox_l_Clear);
    EXPECT_EQ(t.pfnl_DrawRectangle, &Xbox_l_DrawRectangle);
    EXPECT_EQ(t.pfnv_Flip, &Xbox_v_Flip);
    EXPECT_EQ(t.pfnl_SetWorldMatrix, &Xbox_l_SetWorldMatrix);
    EXPECT_EQ(t.pfnv_SetCamera, &Xbox_v_SetCamera);
    EXPECT_EQ(t.pfnl_DrawElement, &Xbox_l_DrawElement);
    EXPECT_EQ(t.pfnl_Request, &Xbox_l_Request);
    EXPECT_EQ(t.pfnv_SetRenderState, &Xbox_v_SetRenderState);
    EXPECT_EQ(t.pfnl_DrawSprites, &Xbox_l_DrawSprites);
    EXPECT_EQ(t.pfnl_TextureManagerInit(nullptr, 500, 150), 0);
    EXPECT_EQ(t.pfnl_LoadTexture, &Xbox_l_LoadTexture);
    EXPECT_EQ(t.pfnl_LoadTextureAlternative(nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(t.pfnl_LoadPalette, &Xbox_l_LoadPalette);
    EXPECT_EQ(t.pfnl_SetTexturePalette, &Xbox_l_SetTexturePalette);
    EXPECT_EQ(t.pfnl_UnloadTexture, &Xbox_l_UnloadTexture);
    EXPECT_EQ(t.pfnl_UnloadPalette, &Xbox_l_UnloadPalette);
    EXPECT_EQ(t.pfnv_SetRenderTarget, &Xbox_v_SetRenderTarget);
    // The second world matrix slot shares the function of the first.
    EXPECT_EQ(t.pfnl_SetWorldMatrix2, &Xbox_l_SetWorldMatrix);
}

TEST_F(DriverTest, CreationLogsTheDeviceAndDerivesTheCapabilityWord)
{
    const std::string log = Log();
    const size_t at = log.find("Device successfully created\n\n  Device information\n  " + std::string(50, '-') + "\n");
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("  Current mode           : 32x24 [D3DFMT_A8R8G8B8] (windowed)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("  MaxVertexShaderConst   : 192\n"), std::string::npos);
    EXPECT_NE(log.find("  D3DFMT_A8R8G8B8: Yes\n"), std::string::npos);
    // Just the label is checked for DXT5, since the answer depends on the machine.
    EXPECT_NE(log.find("  D3DFMT_DXT5    : "), std::string::npos);

    // The stand-in: shaders 1.x, 192 constants (50 bones), 8 textures, any
    // size, stretch from textures, 4 streams, table fog, occlusion queries.
    D3DCAPS9 caps;
    m_device->GetDeviceCaps(&caps);
    // The bone count sits from bit 3 up: 50 << 3 is 0x190, and its six bits end at bit 8, below
    // the P8 flag in bit 9. Without P8 the word comes to 0x80ED97, with it to 0x80EF97.
    uint32_t expected = 0x7u | 50u << 3 | 1u << 10 | 1u << 11 | 1u << 13 | 1u << 14 | 1u << 15 | 1u << 23;
    IDirect3D9* d3d = nullptr;
    // GetDirect3D adds a reference, which the Release below gives back. Support for P8 textures
    // varies, so the test asks for it instead of fixing bit 9.
    m_device->GetDirect3D(&d3d);
    if (SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8)))
        expected |= 1u << 9;
    d3d->Release();
    EXPECT_EQ(PCRender::Get().GetCapabilities(), expected);
    // Only bit 23 reaches the settings.
    EXPECT_EQ(GameSettingsMgr::Get().GetCapabilityBits(), c_ul_CapFullscreenGamma | c_ul_CapPixelFog | 1u << 23);
}

TEST(DriverOcclusion, ExcludedAdapters)
{
    // Several cases sit on either side of a limit, so an off-by-one shows: 0x24F is excluded and
    // 0x250 is not, likewise 0x5964 and 0x5965, or 0x496F and 0x4970. No device is needed, hence
    // TEST and not TEST_F.
    const struct
    {
        uint32_t ul_Vendor, ul_Device;
        bool b_Excluded;
    } cases[] = {{0x10DE, 0x24F, true},  {0x10DE, 0x250, false}, {0x1002, 0x5941, true}, {0x1002, 0x5964, true},
                 {0x1002, 0x5965, false}, {0x1002, 0x5147, false}, {0x1002, 0x516D, true}, {0x1002, 0x4242, true},
                 {0x1002, 0x496F, true},  {0x1002, 0x4970, false}, {0x8086, 0x0001, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PCRender_OcclusionExcluded(c.ul_Vendor, c.ul_Device), c.b_Excluded)
            << std::hex << c.ul_Vendor << " " << c.ul_Device;
}

TEST_F(DriverTest, ClearSwapsRedAndBlueAndClearsDepthToOne)
{
    // Bit 0 of the first argument clears the colour and bit 1 the depth. In the colour, 0x22 and
    // 0x44 change places while alpha 0x11 and green 0x33 stay.
    EXPECT_EQ(Xbox_l_Clear(3, 0x11223344u), D3D_OK);
    const std::vector<D3DCOLOR> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 32u * 24u);
    EXPECT_EQ(pixels[0], 0x11443322u);
    EXPECT_EQ(pixels[32 * 24 - 1], 0x11443322u);

    // Depth 1.0: with LESS a quad at 0.999 passes and one at 1.0 does not.
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Depth writes are off so that both quads are tested against the cleared value and not against
    // each other.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    Quad(0, 0, 16, 24, 1.0f, 0xFFFF0000u);
    Quad(16, 0, 32, 24, 0.999f, 0xFF00FF00u);
    std::vector<D3DCOLOR> after = ReadBack();
    // Row 5, column 4 lies in the left quad, which was rejected, so the clear colour is still
    // there; column 20 lies in the right one.
    EXPECT_EQ(after[5 * 32 + 4], 0x11443322u);
    EXPECT_EQ(after[5 * 32 + 20], 0xFF00FF00u);

    // Only the colour: the depth written before stays.
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    // ALWAYS with writes on puts 0.25 in the whole depth buffer. The quad at 0.5 then fails LESS,
    // so pixel 100 stays black; had the colour clear touched the depth, it would be white.
    Quad(0, 0, 32, 24, 0.25f, 0xFF0000FFu);
    Xbox_l_Clear(1, 0xFF000000u);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    Quad(0, 0, 32, 24, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(ReadBack()[100], 0xFF000000u);
    // Now just the depth is cleared, back to 1.0, and the same quad at 0.5 passes.
    Xbox_l_Clear(2, 0);
    Quad(0, 0, 32, 24, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(ReadBack()[100], 0xFFFFFFFFu);
}

TEST_F(DriverTest, ScreenshotsAreBmpFilesOfWhatWasShown)
{
    Xbox_l_Clear(3, 0xFF204080u); // engine order: red 0x80, green 0x40, blue 0x20
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    Quad(8, 4, 24, 12, 0.5f, 0xFF10C0F0u);
    // Read before the flip, since the back buffer need not keep its contents once it has been
    // presented.
    const std::vector<D3DCOLOR> drawn = ReadBack();
    Xbox_v_Flip();
    PCRender::Get().SaveBackBufferToFile();
    const std::string bmp = ReadWhole(m_dir / "Screenshot0000.BMP");
    // 54 bytes are the two BMP headers, 14 and 40; the fields read below lie inside them.
    ASSERT_GE(bmp.size(), 54u) << Log();
    ASSERT_EQ(bmp.substr(0, 2), "BM");
    // Copied with memcpy because offsets such as 10 and 18 are not aligned for a 32-bit read. The
    // file is little-endian, and so must the host be.
    auto u32 = [&bmp](size_t at) {
        uint32_t v;
        std::memcpy(&v, bmp.data() + at, 4);
        return v;
    };
    const uint32_t offset = u32(10), w = u32(18), h = u32(22);
    const uint16_t bpp = static_cast<uint16_t>(static_cast<uint8_t>(bmp[28]) | static_cast<uint8_t>(bmp[29]) << 8);
    ASSERT_EQ(w, 32u);
    ASSERT_EQ(h, 24u);
    ASSERT_EQ(bpp, 24);
    // BMP rows are padded to a multiple of 4 bytes. Here 32 * 3 = 96 needs no padding, so the
    // pixels take 96 * 24 = 2304 bytes.
    const uint32_t stride = (w * 3 + 3) & ~3u;
    ASSERT_GE(bmp.size(), offset + stride * h);
    int mismatches = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
        {
            // Rows are stored bottom up and pixels as blue, green, red. The top row, y = 0,
            // therefore starts 23 * 96 = 2208 bytes into the pixel data.
            const uint8_t* p = reinterpret_cast<const uint8_t*>(bmp.data()) + offset + (h - 1 - y) * stride + x * 3;
            const uint32_t rgb = static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
            // The file has no alpha, so it is masked off the drawn pixel. Counting gives one
            // failure instead of up to 768.
            mismatches += rgb != (drawn[y * w + x] & 0xFFFFFFu);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(drawn[0] & 0xFFFFFFu, 0x804020u);
    // Row 8, column 16 is inside the quad, which spans columns 8 to 23 and rows 4 to 11.
    EXPECT_EQ(drawn[8 * 32 + 16], 0xFF10C0F0u);

    // The second picture takes the next number. The loop then fills 0002 to 0999 with empty files,
    // so no four-digit name below 1000 is left.
    PCRender::Get().SaveBackBufferToFile();
    EXPECT_TRUE(std::filesystem::exists(m_dir / "Screenshot0001.BMP"));
    for (int i = 2; i < 1000; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "Screenshot%04d.BMP", i);
        std::ofstream(m_dir / name) << "";
    }
    PCRender::Get().SaveBackBufferToFile();
    // With the numbers used up, a further save must neither go on to 1000 nor overwrite the last
    // file, which is still empty.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "Screenshot1000.BMP"));
    EXPECT_EQ(std::filesystem::file_size(m_dir / "Screenshot0999.BMP"), 0u);
}

TEST_F(DriverTest, RequestsAnswerTheirIdsAndWarnAboutTheRest)
{
    g_s_Debug.clear();
    host::SetDebugOutputHook(CaptureDebug);
    // Known and unknown ids both return 0, so the warning text is what tells them apart: these
    // four must write nothing.
    for (uint32_t id : {22u, 31u, 32u, 35u})
        EXPECT_EQ(Xbox_l_Request(id, 0), 0);
    EXPECT_EQ(g_s_Debug, "");
    for (uint32_t id : {12u, 18u, 27u, 34u, 37u, 0xABCDEF01u})
        EXPECT_EQ(Xbox_l_Request(id, 0), 0);
    // The hook is removed before the checks, so that output from later calls is not collected.
    host::SetDebugOutputHook(nullptr);
    const std::string added = g_s_Debug;
    EXPECT_NE(added.find("\nWARNING: Xbox_l_Request(): Unsupported request id (0x0000000c)\n"), std::string::npos);
    EXPECT_NE(added.find("\nWARNING: Xbox_l_Request(): Unsupported request id (0xabcdef01)\n"), std::string::npos);
    size_t count = 0;
    // One warning is expected for each of the six ids; the search resumes one character past the
    // last hit.
    for (size_t at = added.find("WARNING"); at != std::string::npos; at = added.find("WARNING", at + 1))
        ++count;
    EXPECT_EQ(count, 6u);

    // Fog: the colour goes to the device with red and blue exchanged, only
    // when the record, the capability and the option all say so.
    DISP_tdst_Fog fog{};
    // The record travels as an address in the integer argument of the request. The fog colour is
    // set to 0 before each request, so a value left from earlier cannot pass for a new one.
    fog.uc_Kind = 1;
    fog.ul_Colour = 0x00112233u;
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0);
    GameSettingsMgr::Get().SetEffectSwitch(8, true);
    EXPECT_EQ(Xbox_l_Request(1, reinterpret_cast<uintptr_t>(&fog)), 0);
    DWORD colour = 0;
    m_device->GetRenderState(D3DRS_FOGCOLOR, &colour);
    EXPECT_EQ(colour, 0x00332211u);
    m_device->SetRenderState(D3DRS_FOGCOLOR, 0);
    // Just the option changes between the two requests; the record and the capability stay as they
    // were, and the colour must remain 0.
    GameSettingsMgr::Get().SetEffectSwitch(8, false);
    Xbox_l_Request(1, reinterpret_cast<uintptr_t>(&fog));
    m_device->GetRenderState(D3DRS_FOGCOLOR, &colour);
    EXPECT_EQ(colour, 0u);
}

TEST_F(DriverTest, GammaRampFromBrightness)
{
    PCRender& r = PCRender::Get();
    D3DGAMMARAMP ramp;
    // At brightness 0 entry i is i * 255: 25500 for 100 and 65025 for 255. At 1 it is scaled by
    // exp(0.5), about 1.6487: entry 100 becomes 42042, and entry 255 would be 107208, so it is
    // held at 65535. Above 1 and not-a-number count as 1, below 0 counts as 0.
    const struct
    {
        float f_Brightness;
        WORD uw_Entry255, uw_Entry100;
    } cases[] = {{1.0f, 65535, static_cast<WORD>(100 * 255 * std::exp(0.5))},
                 {0.0f, 65025, 25500},
                 {1.5f, 65535, static_cast<WORD>(100 * 255 * std::exp(0.5))},
                 {-2.0f, 65025, 25500},
                 {std::nanf(""), 65535, static_cast<WORD>(100 * 255 * std::exp(0.5))}};
    for (const auto& c : cases)
    {
        r.SetGammaRamp(c.f_Brightness);
        m_device->GetGammaRamp(0, &ramp);
        EXPECT_EQ(ramp.red[255], c.uw_Entry255) << c.f_Brightness;
        EXPECT_EQ(ramp.green[100], c.uw_Entry100) << c.f_Brightness;
        EXPECT_EQ(ramp.blue[0], 0);
    }
    // Without the full-screen gamma capability the ramp is left alone.
    GameSettingsMgr::Get().SetHardwareCaps(0);
    r.SetGammaRamp(0.0f);
    m_device->GetGammaRamp(0, &ramp);
    EXPECT_EQ(ramp.red[255], 65535);
}

TEST_F(DriverTest, DisplayModeResetKeepsManagedResourcesAndLostDeviceWaitsForReset)
{
    // Managed textures survive a device reset, so this one may stay alive across it, and its first
    // pixel must read back unchanged.
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(managed->LockRect(0, &lr, nullptr, 0), D3D_OK);
    static_cast<D3DCOLOR*>(lr.pBits)[0] = 0xCAFEBABEu;
    managed->UnlockRect(0);

    GameSettingsMgr& s = GameSettingsMgr::Get();
    PCRender& r = PCRender::Get();
    EXPECT_EQ(r.ApplyDisplayMode(), 0); // nothing changed
    // A new size is just stored in the settings; ApplyDisplayMode carries it to the device by a
    // reset. m_device stays valid, as a reset keeps the same object.
    s.SetScreenSize(40, 30);
    EXPECT_EQ(r.ApplyDisplayMode(), D3D_OK);
    EXPECT_EQ(r.GetScreenWidth(), 40u);
    EXPECT_EQ(r.GetRememberedViewport().Height, 30u);
    EXPECT_NE(Log().find("\nDevice reset succeeded\n\n"), std::string::npos);
    Xbox_l_Clear(1, 0xFF0000FFu);
    EXPECT_EQ(ReadBack().size(), 40u * 30u);
    ASSERT_EQ(managed->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<D3DCOLOR*>(lr.pBits)[0], 0xCAFEBABEu);
    managed->UnlockRect(0);
    managed->Release();

    // A default-pool object the driver does not know of makes the reset fail:
    // reported, the device stays lost, and a flip tries again.
    IDirect3DTexture9* stray = nullptr;
    ASSERT_EQ(m_device->CreateTexture(2, 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &stray,
                                      nullptr),
              D3D_OK);
    s.SetScreenSize(48, 32);
    r.ApplyDisplayMode();
    EXPECT_NE(Log().find("[D3DError] PCRender::ResetDevice() - Call to IDirect3DDevice9::Reset() failed "
                         "[D3DERR_INVALIDCALL]\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Releasing the texture removes what blocked the reset. The flip then brings the device back
    // at 48 wide, the size the failed attempt was meant to set.
    stray->Release();
    Xbox_v_Flip();
    EXPECT_EQ(m_device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(r.GetScreenWidth(), 48u);
    EXPECT_FALSE(r.HandleLostDevice()); // nothing to reset now
    EXPECT_EQ(Xbox_l_Clear(3, 0xFF00FF00u), D3D_OK);
    // Index 1535 is the last pixel of 48 x 32; the previous 40 x 30 picture had just 1200.
    EXPECT_EQ(ReadBack()[48 * 32 - 1], 0xFF00FF00u);
}

TEST(DriverCamera, ProjectionAndViewport)
{
    VIEW_tdst_Camera c{};
    c.f_NearPlane = 0.1f;
    c.f_FarPlane = 100.0f;
    c.f_FieldOfView = 1.2f;
    c.f_CameraAspect = 1.0f;
    c.f_ViewportWidth = 1.0f;
    c.f_ViewportHeight = 1.0f;
    DISP_tdst_Viewport d{};
    d.l_AspectMode = 1;
    d.f_PixelAspect = 1.0f;
    d.f_AspectFactor = 0.5f;
    D3DVIEWPORT9 vp;
    MATH_tdst_Matrix m;
    PCGraphics_CameraProjection(d, &c, 800, 600, &vp, &m);
    // The scale is the cotangent of half the field of view: 1.2 / 2 = 0.6 gives about 1.4617.
    // Vertically it is divided by 600 / 800 = 0.75, about 1.949, with the sign turned.
    const float t = 1.0f / std::tan(0.6f);
    EXPECT_FLOAT_EQ(m.st_X.x, t);
    EXPECT_FLOAT_EQ(m.st_Y.y, -t / 0.75f);
    // This is (far + near) / (far - near) for the planes 0.1 and 100.
    EXPECT_FLOAT_EQ(m.st_Z.z, 100.1f / 99.9f);
    EXPECT_EQ(m.f_ScaleZ, 1.0f);
    EXPECT_EQ(m.st_T.z, -0.05f);
    EXPECT_EQ(m.f_W, 0.0f);
    EXPECT_EQ(m.st_T.x, 0.0f);
    EXPECT_EQ(vp.X, 0u);
    EXPECT_EQ(vp.Width, 800u);
    EXPECT_EQ(vp.Height, 600u);

    // Aspect modes 0 and 7 take the display's fixed ratio: a band of 400 rows.
    for (int32_t mode : {0, 7})
    {
        d.l_AspectMode = mode;
        // The call writes the band's position back into the camera, so it is zeroed before each
        // run. The band is 800 * 0.5 = 400 rows high, centred at (600 - 400) / 2 = 100.
        c.l_ViewportX = c.l_ViewportY = 0;
        PCGraphics_CameraProjection(d, &c, 800, 600, &vp, &m);
        EXPECT_EQ(vp.Height, 400u) << mode;
        EXPECT_EQ(vp.Y, 100u) << mode;
        EXPECT_EQ(c.l_ViewportY, 100) << mode;
        EXPECT_FLOAT_EQ(m.st_Y.y, -t / 0.5f) << mode;
    }
    // Fit by height and shrink: the width is held to the screen.
    d.ul_Flags = VIEW_C_FitHeight | VIEW_C_FitShrink;
    c.l_ViewportX = c.l_ViewportY = 0;
    PCGraphics_CameraProjection(d, &c, 800, 600, &vp, &m);
    EXPECT_EQ(vp.Width, 800u);
    EXPECT_EQ(vp.Height, 400u);
    EXPECT_FLOAT_EQ(m.st_X.x, t * 0.5f);
    EXPECT_FLOAT_EQ(m.st_Y.y, -t);
}
