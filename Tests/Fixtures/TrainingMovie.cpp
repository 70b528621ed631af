#include "TrainingMovie.h"

#include "GaoWriter.h"
#include "TrainingBox.h"

namespace fix
{
namespace
{
// The object flag that gives an object its message box when it loads.
constexpr uint32_t kIdMessageBox = 0x8000;
} // namespace

void AddTrainingMovie(BigFileWriter& writer, UniverseWorld& world, uint32_t materialTable, uint32_t material)
{
    UniverseObject floor = TrainingColouredBox(writer, kTrainingMovieFloor, kTrainingMovieFloorCentre,
                                               kTrainingMovieFloorHalf, kTrainingMovieFloorColour);
    TrainingMakeSolid(writer, floor, kTrainingMovieFloorHalf, materialTable, material);
    for (UniverseObject& other : world.Objects)
        if (other.Key == kTrainingMovieTrigger)
            other.Object.IdentityFlags |= kIdMessageBox;
    world.Objects.push_back(floor);
}
} // namespace fix
