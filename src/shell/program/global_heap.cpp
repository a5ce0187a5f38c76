/*
 * Defines the global heap pointer, which starts out null.
 */
#include "shell/program/global_heap.h"

CLinearBuffer* g_GlobalHeap = nullptr;
