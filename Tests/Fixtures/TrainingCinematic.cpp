#include "TrainingCinematic.h"

#include "EventTrackWriter.h"
#include "GaoWriter.h"

namespace fix
{
namespace
{
constexpr uint32_t kCinematicEvents = 0x0E02C010;
// A track that waits for the path to start it and stops at its end, so
// that the path sees its end; its keys move the path's translation.
constexpr uint16_t kStopAtEnd = 0x0004;
constexpr uint16_t kTranslationKey = 0x0080;
constexpr uint32_t kKeySize = 1024;

EventListFile CinematicEvents()
{
    EventTrackFile track;
    track.Flags = kStopAtEnd;
    track.KeySize = kKeySize;
    const auto frames = static_cast<uint16_t>(kTrainingCinematicLeg * 60.0f);
    for (const std::array<float, 3>& w : kTrainingCinematicWaypoints)
        track.Events.push_back({frames, kTranslationKey, true, KeyPoints({{w[0], w[1], w[2]}})});
    return {false, 0, {track}};
}

bool HasPath(const std::vector<TrainingScript>& scripts)
{
    for (const TrainingScript& s : scripts)
        if (s.ObjectKey == kTrainingCinematicPath && s.Volume)
            return true;
    return false;
}
} // namespace

void AddTrainingCinematic(BigFileWriter& writer, UniverseWorld& world)
{
    for (UniverseObject& o : world.Objects)
    {
        if (o.Key != kTrainingCinematicPath)
            continue;
        writer.AddFile(kCinematicEvents, WriteEventList(CinematicEvents()));
        o.Object.IdentityFlags |= kGaoIdExtended | kGaoIdEventTracks;
        o.Object.Extended.EventTrackKey = kCinematicEvents;
    }
}

size_t TrainingCinematicFileCount(const std::vector<TrainingScript>& scripts)
{
    return HasPath(scripts) ? 1 : 0;
}
} // namespace fix
