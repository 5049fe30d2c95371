/*
 * Storage for the shared post-processing progress, zero until a writer sets it.
 */
#include "media/remux_progress.h"

double RemuxProgress = 0.0;
