// The engine's image: its material's texture on a rotated quad of the
// display driver, scaled from the page to the screen.
#pragma once

#include "MNU_Image.h"

class MNU_CImageKesh : public MNU_CImage
{
public:
    void Draw() override;
    // Draws at this rectangle (menu units) instead of the state's.
    void SetDrawRect(float x, float y, float fWidth, float fHeight);

    // The driver's blend mode for a material's blend byte.
    static uint32_t DriverBlendMode(uint8_t ucBlend);

private:
    bool m_bDrawRect = false;
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fWidth = 0.0f;
    float m_fHeight = 0.0f;
};
