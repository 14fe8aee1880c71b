/*
 * Defines the one counter that all ReverifyCountScope objects share.
 */
#include "shell/ReverifyCount.h"

std::atomic<int> theReverifyCount{0};
