#pragma once

// Progress of the post-processing of the current part (remux or MP3 writing), in [0, 1].
// Written by CAviWriter::Remux and CMp3Writer::Convert; read by the run's progress timer.
extern double RemuxProgress;
