#pragma once
// The walk of a sequential Huffman JPEG's codes as it was first written, kept as the plain
// reference the program's faster walk (SequentialHuffmanWalk) is held to: one table lookup for
// each code, the window refilled before each code, the blanked copy written code by code. Its
// verdicts and blanked copies are the ones the program's walk must give, byte for byte.

#include "imaging/SequentialHuffmanWalk.h"

#include <QtGlobal>

#include <cstddef>
#include <stop_token>
#include <vector>

class OneCodeAtATimeWalk {
public:
    using Verdict = SequentialHuffmanWalk::Verdict;

    static Verdict Walk(const uchar* data, size_t size, std::stop_token stop = {});
    static Verdict WalkAndBlank(const uchar* data, size_t size, std::vector<uchar>& blanked, std::stop_token stop = {});
};
