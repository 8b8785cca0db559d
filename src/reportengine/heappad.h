// Keeps memory freed at the top of glibc's heap while a report is laid out or written.
#pragma once

// While one lives, memory freed at the heap's top stays with the process for the next page
// instead of going back to the system and being faulted in again: page after page, that
// churn cost a third of a long PDF run on a two-core server. Scopes nest; the outermost
// one puts glibc's default back. Setting the pad also turns off glibc's dynamic mmap
// threshold for the rest of the process (blocks of 128 KiB or more are then always mapped),
// which measured no slower for the module's work. Nothing on other C libraries.
class HeapPad
{
public:
    HeapPad();
    ~HeapPad();
    HeapPad(const HeapPad &) = delete;
    HeapPad &operator=(const HeapPad &) = delete;
};
