/*
 * Counts living holds in one unsynchronised int, so overlapping holds add up.
 */
#include "shell/SessionEndHold.h"

int& SessionEndHold::Count()
{
    static int held = 0;
    return held;
}

SessionEndHold::SessionEndHold()
{
    ++Count();
}

SessionEndHold::~SessionEndHold()
{
    --Count();
}

bool SessionEndHold::Held()
{
    return Count() > 0;
}
