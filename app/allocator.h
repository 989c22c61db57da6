#pragma once

// The program runs a few threads (the reading engine, the picture writer,
// Qt's network thread) that allocate little but now and then a lot at once (a
// picture of several MiB). With glibc each of them would get a malloc arena
// of its own that keeps its high-water mark for ever; a program left running
// for months is better served by one shared arena. Call before any thread
// starts. Does nothing where the C library has no such knob.
void shareOneMallocArena();
