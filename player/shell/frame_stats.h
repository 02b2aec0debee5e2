#pragma once
// The show's own count of the frames it presented, for side-by-side measurements: when
// CFXPLAYER_STATS names a file, the program writes there at its end
//   frames <count>
//   milliseconds <from the first frame to the last>
// and nothing else changes.

// Called once for every frame that reached the screen.
void note_frame_presented();
