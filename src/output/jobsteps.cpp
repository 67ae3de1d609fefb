/*
 * Keeps atomic step counts and reports progress on the calling thread.
 */
#include "output/jobsteps.h"

#include <utility>

JobSteps::JobSteps(Listener listener)
    : listener(std::move(listener))
{
}

void JobSteps::addSteps(int steps)
{
    known += steps;
}

void JobSteps::advance(int steps)
{
    // Taken from the addition itself, so another thread's step cannot slip in between.
    const int done = finished += steps;
    if (listener)
        listener(done, known.load());
}
