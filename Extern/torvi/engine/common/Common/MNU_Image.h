// The image widget: a rectangle of a material's texture. The library only
// keeps what it shows; the engine binding draws it.
#pragma once

#include "MNU_State.h"
#include "MNU_Util.h"
#include "MNU_Widget.h"

class MNU_CMaterial;

class MNU_CImage : public MNU_CWidget
{
public:
    MNU_CImage() : MNU_CWidget(new MNU_CImageState) {}

    void Accept(MNU_CWidgetVisitor* pVisitor) override { pVisitor->VisitImage(this); }
    void Draw() override {}
    int GetType() const override { return MNU_WT_IMAGE; }

    MNU_CImageState* GetImageState() const { return static_cast<MNU_CImageState*>(m_pState); }

    MNU_CMaterial* m_pMaterial = nullptr;
};
