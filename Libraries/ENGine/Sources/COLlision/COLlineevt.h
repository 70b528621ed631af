// Line events of cobs (the LineEvt items of a mesh cob's edges block):
// segments that level data attaches to a cob, found and followed by the
// queries of the scripts. Segments live in the owner's local
// space; every answer of the queries is in world space.
#pragma once

#include <cstdint>

#include "Math/MATHstruct.h"
#include "Ptr32.h"

struct COL_tdst_LineEvtList;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct COL_tdst_OBB;
struct COL_tdst_Rectangle;

// Reads the line-event block at the end of a cob file into *out (null when the
// cob has none); returns the bytes it consumed, or more than `available` when
// the block runs past its end or names an unknown type (nothing is kept then).
uint32_t COL_LoadLineEvtList(Ptr32<COL_tdst_LineEvtList>* out, const char* data, uint32_t available);
// Frees the line events of a list and the list record.
void COL_FreeLineEvtList(COL_tdst_LineEvtList* list);

class COL_LineEvtSegment
{
public:
    virtual ~COL_LineEvtSegment() = default;
    virtual int32_t IsJoinedTo(const COL_LineEvtSegment* other) const;
    virtual float DistanceToPoint(const MATH_tdst_Vector* point, const MATH_tdst_Matrix* matrix) const;
    virtual float DistanceToLocalPoint(const MATH_tdst_Vector* point) const;
    virtual int32_t CrossesRectangle(const COL_tdst_Rectangle* rectangle) const;
    virtual int32_t CrossesBox(const COL_tdst_OBB* box) const;
    virtual void GetMiddle(MATH_tdst_Vector* out) const;
    virtual int32_t GetKind() const { return 1; }
    virtual int32_t GetType() const { return 1; }
    virtual uint32_t GetFlags() const { return ul_Flags; }
    virtual int32_t Equals(const COL_LineEvtSegment* other) const;
    virtual void RestoreRest() {}
    // Bytes read, or 0 when the record runs past `available`.
    virtual uint32_t Load(const char* data, uint32_t available);
    virtual void Translate(const MATH_tdst_Vector* d0, const MATH_tdst_Vector* d1);

    uint32_t ul_Flags = 0;
    MATH_tdst_Vector st_End0{};
    MATH_tdst_Vector st_End1{};
    MATH_tdst_Vector st_Normal{0.0f, 0.0f, 1.0f};
    float f_Length = 0.0f;
    uint32_t ul_Data = 0;
};

class COL_LineEvtTurnableSegment : public COL_LineEvtSegment
{
public:
    int32_t GetType() const override { return 2; }
    void RestoreRest() override;
    uint32_t Load(const char* data, uint32_t available) override;

    MATH_tdst_Vector st_RestEnd0{};
    MATH_tdst_Vector st_RestEnd1{};
    MATH_tdst_Vector st_RestNormal{};
};

struct COL_tdst_LineEvtList
{
    uint32_t ul_Count;
    Ptr32<Ptr32<COL_LineEvtSegment>> ppst_Events;
};

inline constexpr uint32_t COL_C_LineEvtResults = 10;

struct COL_tdst_LineEvtResult
{
    uint32_t ul_Flags; // bit 0: reversed
    Ptr32<OBJ_tdst_GameObject> pst_Owner;
    Ptr32<COL_LineEvtSegment> pst_Event;
};

struct COL_tdst_LineEvtQuery
{
    Ptr32<OBJ_tdst_GameObject> pst_Searcher;
    uint32_t ul_ShapeKind; // 2 sphere, 1 oriented box, 6 rectangle
    float af_Shape[15];
    uint32_t ul_NbResults;
    COL_tdst_LineEvtResult ast_Results[COL_C_LineEvtResults];
};

// Slot n (0 or 1) of the world; made on first use.
COL_tdst_LineEvtQuery* COL_LineEvtQuery_Get(WOR_tdst_World* world, uint32_t n);
// Drops every result owned by the object and forgets it as a searcher.
void COL_LineEvtQuery_ForgetObject(WOR_tdst_World* world, const OBJ_tdst_GameObject* object);
void COL_LineEvtQuery_Free(WOR_tdst_World* world);

COL_tdst_LineEvtList* COL_GetLineEvtList(const OBJ_tdst_GameObject* object);
void COL_RestoreLineEvts(COL_tdst_LineEvtList* list);
void COL_TurnTurnableLineEvts(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* matrix);
// The quarter or half turn about the pivot (local axes) that brings the face
// the matrix rests on to the bottom; 0 when it already is (no turn).
int32_t COL_GetUpFaceTurn(const MATH_tdst_Matrix* m, const MATH_tdst_Vector* pivot, MATH_tdst_Matrix* out);
void COL_TurnLineEvtsToUpFace(OBJ_tdst_GameObject* object, const MATH_tdst_Matrix* orientation,
                              const MATH_tdst_Vector* pivot);

// Searches of the current world's collision-map table; 1 when any line event matched.
int32_t COL_LineEvtQuery_FindInSphere(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* centre,
                                      float radius);
int32_t COL_LineEvtQuery_FindInLocalSphere(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* centre,
                                           float radius);
int32_t COL_LineEvtQuery_FindInBox(uint32_t n, OBJ_tdst_GameObject* searcher, const COL_tdst_OBB* box);
int32_t COL_LineEvtQuery_FindInLocalBox(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* a,
                                        const MATH_tdst_Vector* b);
int32_t COL_LineEvtQuery_FindInRectangle(uint32_t n, OBJ_tdst_GameObject* searcher, const COL_tdst_Rectangle* rect);
// Their steps: the slot cleared with the searcher and the shape stored; per
// object, the shape brought into its axes and the lists of its active cobs
// searched; per list, every line event inside the shape made a result (10 at
// most, the rest dropped). 1 when any line event passed.
void COL_LineEvtQuery_ResetSphere(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* searcher,
                                  const MATH_tdst_Vector* centre, float radius);
void COL_LineEvtQuery_ResetBox(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* searcher, const COL_tdst_OBB* box);
void COL_LineEvtQuery_ResetRectangle(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* searcher,
                                     const COL_tdst_Rectangle* rect);
int32_t COL_ObjectLineEvts_FindInSphere(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* object,
                                        const MATH_tdst_Vector* centre, float radius);
int32_t COL_ObjectLineEvts_FindInBox(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* object, const COL_tdst_OBB* box);
int32_t COL_ObjectLineEvts_FindInRectangle(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* object,
                                           const COL_tdst_Rectangle* rect);
int32_t COL_LineEvtList_FindInSphere(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner,
                                     const COL_tdst_LineEvtList* list, const MATH_tdst_Vector* centre, float radius);
int32_t COL_LineEvtList_FindInBox(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner,
                                  const COL_tdst_LineEvtList* list, const COL_tdst_OBB* box);
int32_t COL_LineEvtList_FindInRectangle(COL_tdst_LineEvtQuery* slot, OBJ_tdst_GameObject* owner,
                                        const COL_tdst_LineEvtList* list, const COL_tdst_Rectangle* rect);
// A rectangle of width w along the searcher's sight and height h, from local point p.
int32_t COL_LineEvtQuery_FindInFront(uint32_t n, OBJ_tdst_GameObject* searcher, const MATH_tdst_Vector* p, float width,
                                     float height);

// Result operations; an index past the count gives 0, null or -1.
int32_t COL_LineEvtQuery_GetCount(const COL_tdst_LineEvtQuery* slot);
uint32_t COL_LineEvtQuery_GetData(const COL_tdst_LineEvtQuery* slot, uint32_t i);
float COL_LineEvtQuery_GetLength(const COL_tdst_LineEvtQuery* slot, uint32_t i);
int32_t COL_LineEvtQuery_GetVector(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* out);
int32_t COL_LineEvtQuery_GetNormal(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* out);
int32_t COL_LineEvtQuery_GetNearestPoint(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* out);
int32_t COL_LineEvtQuery_GetNearestPointTo(const COL_tdst_LineEvtQuery* slot, uint32_t i, const MATH_tdst_Vector* point,
                                           MATH_tdst_Vector* out);
int32_t COL_LineEvtQuery_FindNearest(const COL_tdst_LineEvtQuery* slot, const MATH_tdst_Vector* point, int32_t kind,
                                     uint32_t mask);
void COL_LineEvtQuery_OrientLike(COL_tdst_LineEvtQuery* slot, uint32_t i, uint32_t j);
void COL_LineEvtQuery_OrientAlong(COL_tdst_LineEvtQuery* slot, uint32_t i, const MATH_tdst_Vector* direction);
int32_t COL_LineEvtQuery_IntersectLocalSphere(const COL_tdst_LineEvtQuery* slot, const MATH_tdst_Vector* centre,
                                              float radius, int32_t kind, uint32_t mask, int32_t* indices,
                                              MATH_tdst_Vector* points, int32_t capacity);
int32_t COL_LineEvtQuery_GetKind(const COL_tdst_LineEvtQuery* slot, uint32_t i);
uint32_t COL_LineEvtQuery_GetFlags(const COL_tdst_LineEvtQuery* slot, uint32_t i);
OBJ_tdst_GameObject* COL_LineEvtQuery_GetObject(const COL_tdst_LineEvtQuery* slot, uint32_t i);
int32_t COL_LineEvtQuery_GetEnd(const COL_tdst_LineEvtQuery* slot, uint32_t i, uint32_t e, MATH_tdst_Vector* out);
int32_t COL_LineEvtQuery_GetEnds(const COL_tdst_LineEvtQuery* slot, uint32_t i, MATH_tdst_Vector* start,
                                 MATH_tdst_Vector* tail);
int32_t COL_LineEvtQuery_FindConnected(COL_tdst_LineEvtQuery* slot, uint32_t i, int32_t kind, uint32_t mask,
                                       int32_t mode);
// Among the results joined to result i, the one whose direction best follows the given one.
int32_t COL_LineEvtQuery_FindConnectedAlong(COL_tdst_LineEvtQuery* slot, uint32_t i, int32_t kind, uint32_t mask,
                                            const MATH_tdst_Vector* direction, int32_t mode);
int32_t COL_LineEvtQuery_IntersectSphere(const COL_tdst_LineEvtQuery* slot, const MATH_tdst_Vector* centre,
                                         float radius, int32_t kind, uint32_t mask, int32_t* indices,
                                         MATH_tdst_Vector* points, int32_t capacity);
