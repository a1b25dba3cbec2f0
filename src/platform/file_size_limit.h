// The process's file size limit (ulimit -f). By default a write past it ends the program by the signal
// SIGXFSZ, before any code could tell the player or keep what was not yet saved.
#pragma once

// From now on a write past the limit fails with EFBIG like any other write error, which the match save
// and the settings store report in their usual boxes. Called first thing at start-up.
void LetWritesFailAtTheFileSizeLimit();
