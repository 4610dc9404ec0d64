#pragma once

// Hands the heap's free pages back to the system. After a burst of work on threads that have since
// ended (a charge animation's frames), the memory they freed otherwise stays counted against the
// process until the allocator happens to reuse it.
void returnFreedMemory();
