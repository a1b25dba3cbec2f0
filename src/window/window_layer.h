// Every header of the window layer includes this one. Only the window library and what builds on it (the
// program, its tests, benchmarks and tools) may read them: the layers below know no window, and their
// builds stop here if one of them tries.
#pragma once

#ifndef VELTO_WINDOW_LAYER
#error "A header of the window layer (src/window) is included from a layer below it."
#endif
