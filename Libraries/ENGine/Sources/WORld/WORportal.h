// Load portals: gates that stream a world list in as the main actor nears
// them and switch to it when the actor passes through.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct OBJ_tdst_GameObject;

struct WOR_tdst_Portal
{
    MATH_tdst_Vector st_Origin;
    MATH_tdst_Vector st_Centre;
    MATH_tdst_Vector st_Normal;
    float f_RadiusSqr;
    Ptr32<Ptr32<OBJ_tdst_GameObject>> ppst_Targets;
    uint32_t ul_NbTargets;
    Ptr32<OBJ_tdst_GameObject> pst_Object;
    MATH_tdst_Matrix st_InvMatrix;
    MATH_tdst_Vector st_BoxMin;
    MATH_tdst_Vector st_BoxMax;
    uint32_t ul_WolKey;
    uint32_t ul_WorldKey;
    uint32_t ul_RemovalMayYield;
};
static_assert(sizeof(WOR_tdst_Portal) == 156);

// The portal whose sphere held the main actor at the last check.
extern WOR_tdst_Portal* WOR_gpst_ApproachedPortal;

// Message sent to a portal's targets on crossing (parameter: the list key).
inline constexpr int32_t WOR_C_PortalMsgType = 2;
inline constexpr int32_t WOR_C_PortalMsgId = 206;

// Index of the object's portal in its world; adding twice changes nothing.
uint32_t WOR_AddPortal(OBJ_tdst_GameObject* object, uint32_t worldKey, uint32_t wolKey,
                       OBJ_tdst_GameObject* const* targets, uint32_t nbTargets, uint32_t removalMayYield);
void WOR_RemovePortal(OBJ_tdst_GameObject* object);
void WOR_FreePortal(WOR_tdst_Portal* portal);
bool WOR_PortalInRange(const WOR_tdst_Portal* portal, const OBJ_tdst_GameObject* actor, float* distSqr);
bool WOR_PortalCrossed(const WOR_tdst_Portal* portal, const OBJ_tdst_GameObject* actor);
void WOR_PortalNotify(const WOR_tdst_Portal* portal);
// The main actor's check, once a frame.
void WOR_CheckLoadZones(OBJ_tdst_GameObject* actor);
