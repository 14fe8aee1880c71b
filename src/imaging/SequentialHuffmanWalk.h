#pragma once
// Whether a sequential Huffman-coded JPEG (baseline or extended, 8 bits a sample) needs the last
// coded byte of each of its entropy-coded segments (a scan's coded data, or a restart interval of
// it). The coder pads only a segment's last byte, so a segment whose blocks are all decoded before
// that byte holds coded data the decoder never uses: a byte put in or lost inside the scan leaves
// such bytes and a garbled picture, and libjpeg says nothing of them.
//
// The segments are walked here with the file's own Huffman tables, code by code, without making
// coefficients: the same codes libjpeg reads in the same order (its loop over a block's
// coefficients, a run past the block's end included), so where the walk goes through cleanly
// libjpeg's decode ends each segment on the same bit. It costs a fraction of a decode by libjpeg,
// which keeps the bits it fetched ahead to itself. Whatever the walk does not follow plainly (a
// code no table holds, a segment that runs short, restart markers out of turn, a table or frame it
// does not know) it leaves undecided, for a slower judge that asks libjpeg itself.

#include <QtGlobal>

#include <cstddef>
#include <stop_token>
#include <vector>

class SequentialHuffmanWalk {
public:
    enum class Verdict {
        EveryLastByteNeeded,  // each segment's blocks needed the segment's last coded byte
        CodedDataUnused,      // some segment's blocks were all decoded before its last coded byte
        Undecided,            // not a file this walk follows plainly, or stopped
    };

    // data: the whole file. Where a segment ends in bytes of 0x00 and 0xFF before its marker, the
    // last byte before them is its last coded byte (those bytes may be fill); a segment of nothing
    // else is left undecided.
    static Verdict Walk(const uchar* data, size_t size, std::stop_token stop = {});

    // Walk, and where it found every segment's blocks ending on the segment's very last coded
    // byte (no byte of 0x00 after it left over), blanked is given the file with each segment's
    // coded data replaced by blocks of zeros coded with the scan's own tables: a decoder reads the
    // blanked file as the whole file in all but the coded data, which the walk found sound (each
    // code in its table, no segment short, the restart markers in turn), at a fraction of the work.
    // Left empty otherwise, and where the copy would be far larger than the file.
    static Verdict WalkAndBlank(const uchar* data, size_t size, std::vector<uchar>& blanked, std::stop_token stop = {});
};
