// Delayed messages: one list of copies waiting for their due time on the
// script clock. Delivered entries stay 13 s so that a rewound clock delivers
// them again.
#include "AIalloc.h"
#include "AImain.h"
#include "AIobject.h"
#include "OBJstruct.h"

#include <cstring>

// Queues script messages for later and copies them into the target's message box, which holds
// five, once the script clock reaches their due time. Posting links an entry at the tail of a
// circular list whose head, AI_gst_DelayedMessages, carries no message. Each processing pass walks
// from the oldest post and hands due entries to AI_MSGDeliver, whose result decides whether an
// entry is marked, retried or freed. Unlink frees the entry it takes out, so the walks that remove
// entries read the next pointer first.
uint64_t AI_gull_ScriptTime = 0;

namespace
{
constexpr uint64_t FullBoxPatience = 5000000;
constexpr uint64_t DeliveredKept = 13000000;

void Unlink(AI_tdst_DelayedMessage* e)
{
    e->pst_Prev->pst_Next = e->pst_Next;
    e->pst_Next->pst_Prev = e->pst_Prev;
    AI_Free(e);
}

OBJ_tdst_MessageBox* BoxOf(OBJ_tdst_GameObject* o)
{
    return (o && o->pst_Extended) ? o->pst_Extended->pst_Msg.Get() : nullptr;
}
} // namespace

// Returns 1 when the message was copied, 0 when the box is full and -1 when the target cannot take
// messages; AI_ProcessDelayedMessages retries on 0 and drops the entry on -1.
int32_t AI_MSGDeliver(OBJ_tdst_GameObject* target, const AI_tdst_Message* message)
{
    OBJ_tdst_MessageBox* box = BoxOf(target);
    if (!box || !(target->ul_StatusFlags & OBJ_C_StatusFlag_Present) ||
        !(target->ul_IdentityFlags & OBJ_C_IdentityFlag_Msg))
        return -1;
    // Comes before the room check, so the 0x4000 bit is cleared even when the box is full.
    if (target->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtendedObject)
        target->pst_Extended->uw_FlagsA &= static_cast<uint16_t>(~0x4000u);
    if (box->ul_Count >= 5)
        return 0;
    std::memcpy(box->auc_Messages + box->ul_Count * sizeof(AI_tdst_Message), message, sizeof(AI_tdst_Message));
    box->ul_Count++;
    return 1;
}

void AI_PostDelayedMessage(OBJ_tdst_GameObject* target, const AI_tdst_Message* message, float delay)
{
    if (!BoxOf(target))
        return;
    AI_tdst_DelayedMessage* e = AI_New<AI_tdst_DelayedMessage>(1);
    e->pst_Target = target;
    e->st_Message = *message;
    // The clock counts microseconds and the delay seconds: clock 2000000 and delay 1.5 give
    // 3500000. A negative delay may reach below zero, which an unsigned time cannot hold, so the
    // next line clamps it to 0.
    const double due = double(static_cast<float>(AI_gull_ScriptTime)) + double(delay) * 1000000.0;
    e->ull_Due = due > 0.0 ? static_cast<uint64_t>(due) : 0;
    e->ull_Posted = AI_gull_ScriptTime;
    AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages;
    e->pst_Next = head;
    e->pst_Prev = head->pst_Prev;
    head->pst_Prev->pst_Next = e;
    head->pst_Prev = e;
}

void AI_ProcessDelayedMessages()
{
    const uint64_t now = AI_gull_ScriptTime;
    AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages;
    for (AI_tdst_DelayedMessage *e = head->pst_Next, *next; e != head; e = next)
    {
        next = e->pst_Next;
        // A clock set back before the due time makes the entry deliverable again; set back before
        // the posting itself, the entry is removed below.
        if (e->ull_Due > now)
            e->ul_Delivered = 0;
        if (e->ull_Posted > now)
        {
            Unlink(e);
            continue;
        }
        if (now >= e->ull_Due && !e->ul_Delivered)
        {
            const int32_t done = AI_MSGDeliver(e->pst_Target, &e->st_Message);
            if (done < 0)
            {
                Unlink(e);
                continue;
            }
            if (done)
                e->ul_Delivered = 1;
            else if (now - e->ull_Due > FullBoxPatience)
            {
                Unlink(e);
                continue;
            }
        }
        // The unsigned difference cannot wrap: an entry still marked here has a due time no later
        // than now, as the mark was cleared above otherwise.
        if (e->ul_Delivered && now - e->ull_Due > DeliveredKept)
            Unlink(e);
    }
}

void AI_RemoveDelayedMessages(OBJ_tdst_GameObject* object)
{
    AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages;
    for (AI_tdst_DelayedMessage *e = head->pst_Next, *next; e != head; e = next)
    {
        next = e->pst_Next;
        if (e->pst_Target.Get() == object || e->st_Message.pst_Object.Get() == object)
            Unlink(e);
    }
}

// Counts delivered entries too, as long as they are kept for a rewind.
uint32_t AI_ul_DelayedMessageCount()
{
    uint32_t n = 0;
    for (const AI_tdst_DelayedMessage* e = AI_gst_DelayedMessages.pst_Next; e != &AI_gst_DelayedMessages;
         e = e->pst_Next)
        n++;
    return n;
}

void AI_ClearDelayedMessages()
{
    AI_tdst_DelayedMessage* head = &AI_gst_DelayedMessages;
    while (head->pst_Next != head)
        Unlink(head->pst_Next);
}
