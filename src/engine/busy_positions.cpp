/*
 * Defines the one busy-position table shared by the search threads.
 */
#include "engine/busy_positions.h"

TBusyPositions BusyPositions;
