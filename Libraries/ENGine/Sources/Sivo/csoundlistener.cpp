// The sound listener: where the microphone stands, how fast it moves and
// which way it faces.
#include <new>

#include "AIobject.h"
#include "DYNmain.h"
#include "DYNstruct.h"
#include "OBJstruct.h"
#include "cmusicmanager.h"

// Computes the microphone's position, speed and axes from game objects each time they are asked
// for, so no result is cached. Create starts with the first main actor as both the followed object
// and the source of the facing; SetObject and SetObjects later change just the followed objects. A
// second object switches position and speed from a plain read to a mix.
CSoundListener* CSoundListener::s_pInstance = nullptr;

void SOUND_GetObjectPosition(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    const MATH_tdst_Matrix* m = object ? OBJ_pst_GetGlobalMatrix(object) : nullptr;
    *out = m ? m->st_T : MATH_tdst_Vector{0.0f, 0.0f, 0.0f};
}

void SOUND_GetObjectSpeed(const OBJ_tdst_GameObject* object, MATH_tdst_Vector* out)
{
    *out = {0.0f, 0.0f, 0.0f};
    // The result is zeroed first, so an object failing one of these tests reports no speed.
    if (object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) && object->pst_Base &&
        object->pst_Base->pst_Dyna)
        DYN_GetSpeed(object->pst_Base->pst_Dyna, out);
}

void CSoundListener::Create()
{
    if (s_pInstance)
        return;
    s_pInstance = new (std::nothrow) CSoundListener();
    if (s_pInstance)
        s_pInstance->m_pst_First = s_pInstance->m_pst_Orientation = AI_gapst_MainActors[0];
}

void CSoundListener::Destroy()
{
    delete s_pInstance;
    s_pInstance = nullptr;
}

void CSoundListener::SetObject(OBJ_tdst_GameObject* object)
{
    m_pst_First = object;
    // Clearing the second object turns the mixing off; m_f_Factor then has no effect.
    m_pst_Second = nullptr;
}

void CSoundListener::SetObjects(OBJ_tdst_GameObject* first, OBJ_tdst_GameObject* second, float factor)
{
    m_pst_First = first;
    m_pst_Second = second;
    m_f_Factor = factor;
}

// The factor weighs a: with a.x 10, b.x 2 and factor 0.25 the result is 2 + 0.25 * 8 = 4.
void CSoundListener::LerpPosition(MATH_tdst_Vector* out, const MATH_tdst_Vector* a, const MATH_tdst_Vector* b,
                                  float factor)
{
    out->x = b->x + factor * (a->x - b->x);
    out->y = b->y + factor * (a->y - b->y);
    out->z = b->z + factor * (a->z - b->z);
}

void CSoundListener::GetPosition(MATH_tdst_Vector* out) const
{
    MATH_tdst_Vector first;
    SOUND_GetObjectPosition(m_pst_First, &first);
    if (!m_pst_Second)
    {
        *out = first;
        return;
    }
    MATH_tdst_Vector second;
    SOUND_GetObjectPosition(m_pst_Second, &second);
    LerpPosition(out, &first, &second, m_f_Factor);
}

// Two speeds are averaged half and half, whatever m_f_Factor says: 4 and 0 give 2.
void CSoundListener::GetSpeed(MATH_tdst_Vector* out) const
{
    SOUND_GetObjectSpeed(m_pst_First, out);
    if (!m_pst_Second)
        return;
    MATH_tdst_Vector second;
    SOUND_GetObjectSpeed(m_pst_Second, &second);
    out->x = 0.5f * out->x + 0.5f * second.x;
    out->y = 0.5f * out->y + 0.5f * second.y;
    out->z = 0.5f * out->z + 0.5f * second.z;
}

void CSoundListener::GetFirstOrientation(MATH_tdst_Vector* out) const
{
    // The direction of sight is minus the Y axis.
    const MATH_tdst_Matrix* m = m_pst_Orientation ? OBJ_pst_GetGlobalMatrix(m_pst_Orientation) : nullptr;
    *out = m ? MATH_tdst_Vector{-m->st_Y.x, -m->st_Y.y, -m->st_Y.z} : MATH_tdst_Vector{0.0f, 1.0f, 0.0f};
}

// Minus the X axis of the facing object, with a fixed axis as the fallback when there is no object
// or matrix.
void CSoundListener::GetSecondOrientation(MATH_tdst_Vector* out) const
{
    const MATH_tdst_Matrix* m = m_pst_Orientation ? OBJ_pst_GetGlobalMatrix(m_pst_Orientation) : nullptr;
    *out = m ? MATH_tdst_Vector{-m->st_X.x, -m->st_X.y, -m->st_X.z} : MATH_tdst_Vector{1.0f, 0.0f, 0.0f};
}
