// What the host's scripted runs and the movies ask of the frame clock.
#pragma once

// Set while a movie plays: the movie shows on the wall clock, so the frames
// then take the time they measure, whatever the fixed step says (stepped,
// the cheap frames of a movie would race the clock past it).
void PCClock_SetMeasuredFrames(bool measured);
// Called at the end of every tick (null: nothing): a scripted run looks at
// the frame clock there, so that a screenshot timed t is of the first frame
// at t.
void PCClock_SetTickObserver(void (*ticked)());
