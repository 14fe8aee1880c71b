#include "imaging/CJpegLoader.h"

#include "imaging/CDib.h"
#include "imaging/CheckBeside.h"
#include "imaging/SequentialHuffmanWalk.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stop_token>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct DecodeErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    bool damaged = false;  // rows would be made up from data the file does not hold
};

[[noreturn]] void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<DecodeErrors*>(info->err)->jump, 1);
}

// Which components the scans read so far covered. A sequential file may give each component a
// scan of its own; one that ends (or has its end marker put back) after the luminance scan is
// decoded with the other components all zero, as a grey picture, without a warning. The decoder
// reads the header up to the first scan, then calls its progress monitor at the start of every
// further scan and after every row of blocks, with the scan's components at hand.
struct ScanCoverage {
    jpeg_progress_mgr manager{};
    unsigned components = 0;  // bit i: component i was in a scan

    static void Monitor(j_common_ptr common)
    {
        reinterpret_cast<ScanCoverage*>(common->progress)->Note(*reinterpret_cast<j_decompress_ptr>(common));
    }

    void Attach(j_decompress_ptr info)
    {
        manager.progress_monitor = Monitor;
        info->progress = &manager;
    }

    void Note(const jpeg_decompress_struct& info)
    {
        for (int scanned = 0; scanned < info.comps_in_scan && scanned < MAX_COMPS_IN_SCAN; ++scanned)
            if (info.cur_comp_info[scanned])
                components |= 1u << info.cur_comp_info[scanned]->component_index;
    }

    bool EveryComponent(const jpeg_decompress_struct& info) const
    {
        return info.num_components > 0 && info.num_components < 32 && components == (1u << info.num_components) - 1;
    }
};

// Walks a JPEG's marker segments from the one after the start of image: visit(code, at, after)
// is given each marker's code, where the marker stands and where the next would stand after its
// segment, and answers where to go on (after, or past a scan's coded data), or kStopWalk. Fill
// bytes before a marker are passed over; the end of image ends the walk.
constexpr size_t kStopWalk = size_t(-1);

template <class Visit>
void WalkMarkerSegments(const uchar* data, size_t size, Visit visit)
{
    size_t next = 2;
    while (next + 4 <= size && data[next] == 0xFF) {
        const uchar code = data[next + 1];
        if (code == 0xFF) {
            ++next;
            continue;
        }
        if (code == JPEG_EOI)
            return;
        next = visit(code, next, next + 2 + ((size_t(data[next + 2]) << 8) | data[next + 3]));
        if (next == kStopWalk)
            return;
    }
}

// A libjpeg source over bytes in memory, the part every such source shares: Source gives
// Fill, which hands the decoder its next piece, and GaveOut, whether the bytes gave out (a skip
// past their end then stops where they end).
template <class Source>
struct MemorySourceBase {
    jpeg_source_mgr manager{};

    static Source& Of(j_decompress_ptr info) { return static_cast<Source&>(*reinterpret_cast<MemorySourceBase*>(info->src)); }

    static void Init(j_decompress_ptr) {}
    static void Term(j_decompress_ptr) {}

    static void Skip(j_decompress_ptr info, long count)
    {
        if (count <= 0)
            return;
        Source& source = Of(info);
        while (count > long(source.manager.bytes_in_buffer)) {
            count -= long(source.manager.bytes_in_buffer);
            source.manager.bytes_in_buffer = 0;
            Source::Fill(info);
            if (source.GaveOut())
                return;
        }
        source.manager.next_input_byte += count;
        source.manager.bytes_in_buffer -= size_t(count);
    }

    void AttachTo(j_decompress_ptr info)
    {
        manager.init_source = Init;
        manager.fill_input_buffer = Source::Fill;
        manager.skip_input_data = Skip;
        manager.resync_to_restart = jpeg_resync_to_restart;
        manager.term_source = Term;
        info->src = &manager;
    }
};

// Hands the decoder the bytes of a JPEG held in memory, in pieces that end where a marker may
// begin or sooner, so that it is known which scan row the decoder was on when the coded data
// gave out: when it asked for the end-of-image marker, or for more bytes at the end of the
// file. The arithmetic decoder, unlike the Huffman ones, takes a marker as "zeros from here on"
// without a word, so for it this is the only sign of a cut. A file without its end marker gets
// one, as libjpeg's own sources give it.
struct MemorySource : MemorySourceBase<MemorySource> {
    j_decompress_ptr info = nullptr;
    const uchar* data = nullptr;
    size_t size = 0;
    size_t next = 0;      // the first byte not yet handed over
    bool ranOut = false;  // the file ended without an end-of-image marker

    // Where the data gave out: the scan then read and the rows of it completed.
    int endScan = -1;
    JDIMENSION endRow = 0;

    // Up to where the bytes the decoder skipped were accounted for.
    size_t skipsAccounted = 0;
    // Where each scan's coded data begin, once looked for.
    bool scansFound = false;
    std::vector<size_t> scanStarts;

    // The most a piece holds: a file the decoder refuses early is not searched through to its
    // end for the next marker.
    static constexpr size_t kMostPieceBytes = 64 * 1024;

    static boolean Fill(j_decompress_ptr info)
    {
        static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
        MemorySource& source = Of(info);
        if (source.next >= source.size) {
            if (!source.ranOut)
                source.NoteEnd();
            source.ranOut = true;
            source.manager.next_input_byte = kEndOfImage;
            source.manager.bytes_in_buffer = sizeof kEndOfImage;
            return TRUE;
        }
        const size_t from = source.next;
        if (source.size - from >= 2 && source.data[from] == 0xFF && source.data[from + 1] == JPEG_EOI)
            source.NoteEnd();
        source.next = source.PieceEnd(from, kMostPieceBytes);
        source.manager.next_input_byte = source.data + from;
        source.manager.bytes_in_buffer = source.next - from;
        return TRUE;
    }

    bool GaveOut() const { return ranOut; }

    MemorySource(const uchar* bytes, size_t length) : data(bytes), size(length) {}

    void Attach(j_decompress_ptr decompress)
    {
        info = decompress;
        AttachTo(decompress);
    }

    void NoteEnd()
    {
        endScan = info->input_scan_number;
        endRow = info->input_iMCU_row;
    }

    // Whether the bytes the decoder says it skipped, since it last said so, can all be fill. The
    // decoder counts what it skips, not where: bytes left in its bit buffer at the end of a
    // restart interval, then the bytes up to the next marker, so skipped bytes always run up to
    // a marker. They are fill only when the runs of 0x00 and 0xFF right before the markers passed
    // since then hold as many, counted as the decoder counts them. The decoder stands right
    // after the last byte it skipped, before the marker it found.
    bool SkippedOnlyFill(long skipped)
    {
        const size_t at = ranOut ? size : size_t(manager.next_input_byte - data);
        // Only coded data are skipped: those of the scan the decoder is in or has just ended.
        const size_t from = std::max(skipsAccounted, ScanDataStartBefore(at));
        long fill = 0;
        size_t run = from;  // where the present run of 0x00 and 0xFF began
        for (size_t i = from; i < at; ++i) {
            if (data[i] == 0x00 || data[i] == 0xFF)
                continue;
            if (i > run && data[i - 1] == 0xFF)  // a marker ends the run
                fill += FillCount(run, i);
            run = i + 1;
        }
        fill += FillCount(run, at);
        skipsAccounted = at;
        return skipped <= fill;
    }

    // Where the coded data of the last scan that begins before at begin (0 when none does).
    size_t ScanDataStartBefore(size_t at)
    {
        size_t start = 0;
        for (const size_t scan : ScanDataStarts())
            if (scan <= at)
                start = scan;
        return start;
    }

    // Where each scan's coded data begin, found by walking the file's marker segments once,
    // each scan's coded data running up to the first marker that is not a restart marker.
    const std::vector<size_t>& ScanDataStarts()
    {
        constexpr uchar kStartOfScan = 0xDA;
        if (!scansFound) {
            scansFound = true;
            WalkMarkerSegments(data, size, [this](uchar code, size_t, size_t after) {
                if (code != kStartOfScan || after > size)
                    return after;
                scanStarts.push_back(after);
                return PieceEnd(after);
            });
        }
        return scanStarts;
    }

    // How many of the bytes from begin to end, all 0x00 or 0xFF and followed by a marker, the
    // decoder counts when it skips them: a 0x00 one, a run of 0xFF with a 0x00 after it two,
    // the 0xFF run before the marker's code none.
    long FillCount(size_t begin, size_t end) const
    {
        long count = 0;
        for (size_t i = begin; i < end;) {
            if (data[i] == 0x00) {
                ++count;
                ++i;
                continue;
            }
            size_t after = i;
            while (after < end && data[after] == 0xFF)
                ++after;
            if (after < end)
                count += 2;
            i = after < end ? after + 1 : after;
        }
        return count;
    }

    // Up to the next byte pair that may be a marker (0xFF then neither a stuffed 0, a fill 0xFF
    // nor a restart marker), at least one byte on, and at most most bytes on.
    size_t PieceEnd(size_t from, size_t most = size_t(-1)) const
    {
        const size_t stop = most < size - from ? from + most : size;
        const size_t searchEnd = std::min(stop, size - 1);  // a marker takes two bytes
        for (size_t at = from + 1; at < searchEnd; ++at) {
            const void* mark = std::memchr(data + at, 0xFF, searchEnd - at);
            if (!mark)
                return stop;
            at = size_t(static_cast<const uchar*>(mark) - data);
            const uchar code = data[at + 1];
            if (code != 0x00 && code != 0xFF && (code < JPEG_RST0 || code > JPEG_RST0 + 7))
                return at;
        }
        return stop;
    }
};

// Whether the bytes the decoder skipped in the header, right before the marker it stands
// after, are all fill. Between the header's markers the decoder counts each byte it skips, and
// stops counting at the 0xFF run that begins the marker.
bool HeaderSkipOnlyFill(const MemorySource& source, long skipped)
{
    size_t at = source.ranOut ? source.size : size_t(source.manager.next_input_byte - source.data);
    if (at > 0)
        --at;  // the marker's code
    while (at > 0 && source.data[at - 1] == 0xFF)
        --at;
    for (; skipped > 0 && at > 0; --skipped, --at)
        if (source.data[at - 1] != 0x00 && source.data[at - 1] != 0xFF)
            return false;
    return true;
}

// Every warning the decoder gives about the file's data is damage, as libjpeg's own decoder
// tells it: it made up what the file does not hold (bits beyond a segment's data, codes no table
// holds, a restart marker out of turn), met a scan script that breaks the progression, or skipped
// bytes that are not fill (0x00 or 0xFF, as some writers put before a restart or the end marker).
// Warnings about what the file declares (an unknown JFIF version or Adobe transform) are not
// about its data.
bool SaysDataMadeUp(const jpeg_decompress_struct& info, const jpeg_error_mgr& message, MemorySource& source)
{
    switch (message.msg_code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
        return false;
    case JWRN_EXTRANEOUS_DATA:
        return info.input_scan_number > 0 ? !source.SkippedOnlyFill(message.msg_parm.i[0])
                                           : !HeaderSkipOnlyFill(source, message.msg_parm.i[0]);
    default:
        return true;
    }
}

// A picture made up in part by the decoder is a failed read: the first such warning ends it.
void StopAtDamage(j_common_ptr common, int level)
{
    if (level >= 0 || common->is_decompressor == FALSE)
        return;
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    if (SaysDataMadeUp(*info, *common->err, MemorySource::Of(info))) {
        reinterpret_cast<DecodeErrors*>(common->err)->damaged = true;
        JumpOut(common);
    }
}

// Whether every component and every coefficient band was coded by some scan. A progressive
// file sends its coefficients in bands over many scans; one that ends (or has its end marker put
// back) between them is decoded with the bands not sent left zero, blurred or grey, without a
// warning. The decoder keeps, per component and coefficient, the lowest bit received so far (-1
// for none): a band's first scan counts, while the refinement of its lower bits is the scan
// script's choice (a script may leave them out, as the standard allows). A sequential file codes
// every coefficient of the components its scans cover. Asked once the rows are read and before
// jpeg_finish_decompress, which frees the table with the rest of the picture's memory (a file of
// several scans is all read by then).
bool EveryBandCoded(const jpeg_decompress_struct& info, const ScanCoverage& coverage)
{
    if (!coverage.EveryComponent(info))
        return false;
    if (!info.progressive_mode)
        return true;
    if (!info.coef_bits)
        return false;
    for (int component = 0; component < info.num_components; ++component)
        for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient)
            if (info.coef_bits[component][coefficient] < 0)
                return false;
    return true;
}

// The rows the arithmetic decoder made up from zeros once the last scan's coded data gave out.
// The arithmetic coder leaves out the zero bytes at the end of a scan, as the standard allows:
// a page with a blank bottom codes it as zeros, and its data end rows before the last. Zeros
// decoded stay what the coder saw there only when they continue a uniform area; data cut in a
// picture's busy part decode on as noise or stripes. So the rows below the row of blocks where
// the data gave out (past the first, which the upsampler blends with the row above) must be one
// colour.
struct ZeroFilledRows {
    bool uniform = true;
    bool seen = false;
    JSAMPLE colour[4] = {};

    // A row the decoder gave out; rows of other files, and those above the data's end, pass.
    void Note(const jpeg_decompress_struct& info, const MemorySource& source, JDIMENSION row, const JSAMPLE* samples)
    {
        if (!info.arith_code || source.endScan <= 0 || source.endScan != info.input_scan_number || !uniform)
            return;
#if JPEG_LIB_VERSION >= 70
        const JDIMENSION rowsPerBlockRow = JDIMENSION(info.max_v_samp_factor * info.min_DCT_v_scaled_size);
#else
        const JDIMENSION rowsPerBlockRow = JDIMENSION(info.max_v_samp_factor * info.min_DCT_scaled_size);
#endif
        if (row <= (source.endRow + 1) * rowsPerBlockRow)
            return;
        const int channels = qBound(1, info.output_components, 4);
        if (!seen) {
            std::copy(samples, samples + channels, colour);
            seen = true;
        }
        for (JDIMENSION x = 0; x < info.output_width && uniform; ++x)
            uniform = std::equal(colour, colour + channels, samples + size_t(x) * size_t(channels));
    }
};

// Whether the rows were all decoded from the file's data, once the decoder is through;
// bandsCoded is what EveryBandCoded said before the end.
bool EveryRowFromTheData(const jpeg_decompress_struct& info, const MemorySource& source, const ZeroFilledRows& zeroFilled,
                         bool bandsCoded)
{
    // The last scan's coded data gave out before its last row of blocks: the arithmetic decoder
    // decoded the rest from zeros. That is a cut when the file ends there, or when the rows so
    // decoded are not the uniform area the coder leaves out. (Earlier scans of a progressive
    // file may end early the same way: the scans after them are there.)
    if (info.arith_code && source.endScan > 0 && source.endScan == info.input_scan_number
        && source.endRow + 1 < info.total_iMCU_rows && (source.ranOut || !zeroFilled.uniform))
        return false;
    return bandsCoded;
}

// Coefficient buffers of a progressive file take two bytes a sample: twice the largest picture.
constexpr long kMaxDecoderMemory = long(2 * CDib::kMaxBufferBytes);

// One read of JPEG bytes: the decoder's error manager, its source, and what the read so far
// tells of the file's scans and of the rows decoded from zeros. Lives outside the frames the
// decoder leaves by longjmp.
struct Reading {
    DecodeErrors errors;
    MemorySource source;
    ScanCoverage coverage;
    ZeroFilledRows zeroFilled;
    // Huffman-coded sequential data: each segment's coded data stand alone.
    bool sequentialHuffman = false;
    // Called once a quarter of the picture's rows are decoded (it throws nothing).
    std::function<void()> quarterDecoded;

    Reading(const uchar* data, size_t size) : source(data, size) {}
};

// Reads the next row into row; false when the decoder gave none.
bool ReadRow(jpeg_decompress_struct& info, Reading& reading, JSAMPROW row)
{
    const JDIMENSION at = info.output_scanline;
    if (jpeg_read_scanlines(&info, &row, 1) != 1)
        return false;
    reading.zeroFilled.Note(info, reading.source, at, row);
    return true;
}

// Reads every row into a scratch row and keeps none: for a check of the data, and for a file
// whose channels have no blue-green-red form here (CMYK, YCCK), so that damaged data are told
// from data merely not taken. The row lives in the decoder's own pool: the decoder may leave
// this frame by longjmp.
void ReadEveryRow(jpeg_decompress_struct& info, Reading& reading)
{
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        if (!ReadRow(info, reading, row[0]))
            return;
}

// Starts the decoder on the source and reads the header. The caller's frame holds the jump the
// decoder leaves by.
void ReadHeader(jpeg_decompress_struct& info, Reading& reading)
{
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    reading.source.Attach(&info);
    reading.coverage.Attach(&info);
    jpeg_read_header(&info, TRUE);
    reading.coverage.Note(info);  // the header ends at the first scan's start
    reading.sequentialHuffman = !info.arith_code && !info.progressive_mode;
}

// Finishes a decoder whose rows were all read; whether every row came from the file's data.
bool FinishFromTheData(jpeg_decompress_struct& info, Reading& reading)
{
    const bool bandsCoded = EveryBandCoded(info, reading.coverage);
    jpeg_finish_decompress(&info);
    reading.errors.damaged = !EveryRowFromTheData(info, reading.source, reading.zeroFilled, bandsCoded);
    return !reading.errors.damaged;
}

// The decoded picture's rows, in the image's own layout, made before the decode writes them and
// handed to the image once every row is in. They are not cleared first (the decode writes every
// pixel, the image clears the padding it takes over): clearing a photo's buffer costs a tenth of
// its decode. Lives outside the frames the decoder leaves by longjmp.
class DecodedRows {
public:
    bool Make(int width, int height, int bitsPerPixel)
    {
        m_rowBytes = CDib::PaddedRowBytes(width, bitsPerPixel);
        if (width <= 0 || height <= 0 || m_rowBytes <= 0 || qint64(height) * m_rowBytes > CDib::kMaxBufferBytes)
            return false;
        m_pixels.reset(new (std::nothrow) uchar[size_t(qint64(height) * m_rowBytes)]);
        m_width = width;
        m_height = height;
        m_bitsPerPixel = bitsPerPixel;
        return m_pixels != nullptr;
    }

    uchar* Row(JDIMENSION row) { return m_pixels.get() + qint64(row) * m_rowBytes; }

    bool HandTo(CDib& image)
    {
        return m_pixels && image.Adopt(m_width, m_height, m_bitsPerPixel, CJpegLoader::kDpi, m_pixels.release(), nullptr) != 0;
    }

private:
    std::unique_ptr<uchar[]> m_pixels;
    qint64 m_rowBytes = 0;
    int m_width = 0;
    int m_height = 0;
    int m_bitsPerPixel = 0;
};

// No object with a destructor may live in this frame: the decoder leaves it by longjmp.
bool Decode(jpeg_decompress_struct& info, Reading& reading, bool keepGrey, DecodedRows& rows)
{
    if (setjmp(reading.errors.jump))
        return false;
    ReadHeader(info, reading);
    // Other channel counts (CMYK, YCCK) have no faithful blue-green-red form here; their data are
    // still read through, to tell a damaged file.
    if (info.num_components != 1 && info.num_components != 3) {
        if (info.num_components == 4 && jpeg_start_decompress(&info)) {
            ReadEveryRow(info, reading);
            FinishFromTheData(info, reading);
        }
        return false;
    }
    const bool grey = keepGrey && info.num_components == 1;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    if (!rows.Make(int(info.image_width), int(info.image_height), grey ? 8 : 24))
        return false;
    jpeg_start_decompress(&info);
    const JDIMENSION quarter = info.output_height / 4;
    while (info.output_scanline < info.output_height) {
        if (info.output_scanline == quarter && reading.quarterDecoded)
            reading.quarterDecoded();
        if (!ReadRow(info, reading, rows.Row(info.output_scanline)))
            return false;
    }
    return FinishFromTheData(info, reading);
}

// A check needs every coded block read, not the picture: in a Huffman-coded file whose
// picture is coded in one go, the blocks of every row but the last are decoded and dropped
// (no inverse transform, upsampling or colour conversion), with the same warnings on damaged
// data as a read of the rows. The last row is read, which ends the scan as a read does (a skip
// to the very end would leave its blocks unread). Other files are read row by row: a
// progressive file is read whole when decompression starts, and the arithmetic decoder's rows
// are looked at.
void DecodeBlocksOfAllButLastRow(jpeg_decompress_struct& info)
{
    if (!info.arith_code && !info.progressive_mode && info.output_height > 1)
        jpeg_skip_scanlines(&info, info.output_height - 1);
}

// Reads every coded block at an eighth of the size and keeps no row: the entropy-coded data are
// all read, so a cut or broken file is told as surely as by a whole decode, at a fraction of the
// work. No object with a destructor may live in this frame: the decoder leaves it by longjmp.
bool CheckRows(jpeg_decompress_struct& info, Reading& reading)
{
    if (setjmp(reading.errors.jump))
        return false;
    ReadHeader(info, reading);
    const bool taken = info.num_components == 1 || info.num_components == 3;
    info.scale_num = 1;
    info.scale_denom = 8;
    if (!jpeg_start_decompress(&info))
        return false;
    DecodeBlocksOfAllButLastRow(info);
    ReadEveryRow(info, reading);
    if (info.output_scanline < info.output_height)
        return false;
    return FinishFromTheData(info, reading) && taken;
}

// The Huffman decoders fetch coded data ahead into a bit buffer of up to eight bytes, and
// drop what is left in it when a segment (a scan's coded data, or a restart interval) ends:
// coded data left unused there leave no word. Every segment of a sequential file as written
// ends in a byte whose bits the decoder needs (the coder pads only its last byte), so without
// that byte the decoder runs short and says so, once a segment. A progressive file's scans build
// on one another (a refinement scan reads bits for coefficients an earlier scan left nonzero), so
// a shortened scan upsets the count of the scans after it: those files are judged by the
// decoder's own words alone. A probe decode of the data with the last
// coded byte of every segment taken out, and the fill after it (zeros would be read as coded
// bits), counts those words: a segment without one had coded data the decoder never used.
struct ShortSegments {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    int count = 0;

    static void Note(j_common_ptr common, int level)
    {
        if (level < 0 && common->err->msg_code == JWRN_HIT_MARKER)
            ++reinterpret_cast<ShortSegments*>(common->err)->count;
    }
    [[noreturn]] static void Exit(j_common_ptr common) { std::longjmp(reinterpret_cast<ShortSegments*>(common->err)->jump, 1); }
};

// The file's bytes with ranges cut out, handed to the decoder a piece at a time without a copy:
// each piece ends where a cut begins, and at most kPieceBytes on, so that the decoder comes back
// for more often enough to be stopped. A stop makes the next request for bytes fail the decode,
// the way libjpeg lets a source end one. Past the file's end it gives an end-of-image marker, as
// libjpeg's own sources do.
struct CutSource : MemorySourceBase<CutSource> {
    static constexpr size_t kPieceBytes = 256 * 1024;

    const uchar* data;
    size_t size;
    const std::vector<std::pair<size_t, size_t>>& cuts;  // [begin, end), in order
    std::stop_token stop;
    size_t next = 0;
    size_t nextCut = 0;

    CutSource(const uchar* bytes, size_t length, const std::vector<std::pair<size_t, size_t>>& ranges, std::stop_token token)
        : data(bytes), size(length), cuts(ranges), stop(std::move(token))
    {
    }

    static boolean Fill(j_decompress_ptr info)
    {
        static const JOCTET kEndOfImage[] = {0xFF, JPEG_EOI};
        CutSource& source = Of(info);
        if (source.stop.stop_requested())
            ERREXIT(info, JERR_INPUT_EOF);
        while (source.nextCut < source.cuts.size() && source.next >= source.cuts[source.nextCut].first) {
            source.next = std::max(source.next, source.cuts[source.nextCut].second);
            ++source.nextCut;
        }
        if (source.next >= source.size) {
            source.manager.next_input_byte = kEndOfImage;
            source.manager.bytes_in_buffer = sizeof kEndOfImage;
            return TRUE;
        }
        size_t end = std::min(source.size, source.next + kPieceBytes);
        if (source.nextCut < source.cuts.size())
            end = std::min(end, source.cuts[source.nextCut].first);
        source.manager.next_input_byte = source.data + source.next;
        source.manager.bytes_in_buffer = end - source.next;
        source.next = end;
        return TRUE;
    }

    // Past the file's end it gives an end-of-image marker again and again, which a skip takes.
    static bool GaveOut() { return false; }

    void Attach(j_decompress_ptr info) { AttachTo(info); }
};

// Reads the probe through at an eighth of the size. No object with a destructor may live in
// this frame: the decoder leaves it by longjmp.
bool ReadProbe(jpeg_decompress_struct& info, ShortSegments& errors, CutSource& source)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    source.Attach(&info);
    jpeg_read_header(&info, TRUE);
    info.scale_num = 1;
    info.scale_denom = 8;
    if (!jpeg_start_decompress(&info))
        return false;
    DecodeBlocksOfAllButLastRow(info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            return false;
    jpeg_finish_decompress(&info);
    return true;
}

// Whether libjpeg, decoding the data with the last coded byte of every segment cut out, runs
// short in each; false also when stopped before it was through.
bool EveryCodedByteUsedByLibjpeg(const uchar* data, size_t size, std::stop_token stop)
{
    MemorySource walk(data, size);
    std::vector<std::pair<size_t, size_t>> cuts;  // a segment's last coded byte and the fill after it
    for (const size_t start : walk.ScanDataStarts()) {
        const size_t end = walk.PieceEnd(start);
        size_t begin = start;
        for (size_t at = start; at <= end; ++at) {
            if (at < end) {
                const void* mark = std::memchr(data + at, 0xFF, end - at);
                at = mark ? size_t(static_cast<const uchar*>(mark) - data) : end;
            }
            const bool restart = at + 1 < end && data[at] == 0xFF && data[at + 1] >= JPEG_RST0 && data[at + 1] <= JPEG_RST0 + 7;
            if (!restart && at != end)
                continue;
            size_t last = at;
            while (last > begin && (data[last - 1] == 0x00 || data[last - 1] == 0xFF))
                --last;
            if (last > begin)
                cuts.push_back({last - 1, at});
            begin = at + 2;
            ++at;
        }
    }
    if (cuts.empty())
        return true;
    jpeg_decompress_struct info{};
    ShortSegments errors;
    CutSource source(data, size, cuts, stop);
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ShortSegments::Exit;
    errors.manager.emit_message = ShortSegments::Note;
    const bool through = ReadProbe(info, errors, source);
    jpeg_destroy_decompress(&info);
    return (through || !stop.stop_requested()) && errors.count >= int(cuts.size());
}

// Whether the decoder needed the last coded byte of every segment of Huffman-coded data; false
// also when stopped before it was through. The walk of the codes answers at a fraction of a
// decode; what it leaves undecided, libjpeg's decode of the cut data answers.
bool EveryCodedByteUsed(const uchar* data, size_t size, std::stop_token stop)
{
    switch (SequentialHuffmanWalk::Walk(data, size, stop)) {
    case SequentialHuffmanWalk::Verdict::EveryLastByteNeeded: return true;
    case SequentialHuffmanWalk::Verdict::CodedDataUnused: return false;
    case SequentialHuffmanWalk::Verdict::Undecided: break;
    }
    return !stop.stop_requested() && EveryCodedByteUsedByLibjpeg(data, size, stop);
}

// The picture's pixels when the first frame header, found by walking the marker segments before
// the first scan, declares Huffman-coded sequential data (baseline, extended or lossless): the
// files whose verdict needs the probe, known before the decoder has read a byte.
std::optional<quint64> SequentialHuffmanPixels(const uchar* data, size_t size)
{
    constexpr uchar kStartOfImage = 0xD8;
    constexpr uchar kStartOfScan = 0xDA;
    if (size < 4 || data[0] != 0xFF || data[1] != kStartOfImage)
        return std::nullopt;
    std::optional<quint64> pixels;
    WalkMarkerSegments(data, size, [&](uchar code, size_t at, size_t after) {
        if (code == kStartOfScan)
            return kStopWalk;
        // Frame headers are 0xC0 to 0xCF, less the table and reserved markers among them.
        if (code < 0xC0 || code > 0xCF || code == 0xC4 || code == 0xC8 || code == 0xCC)
            return after;
        if ((code == 0xC0 || code == 0xC1 || code == 0xC3) && at + 9 <= size)
            pixels = ((quint64(data[at + 7]) << 8) | data[at + 8]) * ((quint64(data[at + 5]) << 8) | data[at + 6]);
        return kStopWalk;
    });
    return pixels;
}

// The probe of a sequential Huffman file. The walk of its codes runs on another core while the
// real decode runs, so that a load costs the decode alone on a machine with a core to spare. It
// starts once the decode is a quarter through (the walk takes about a quarter of a decode): a
// file the decode refuses before then, damaged early, costs neither the walk nor a thread. What
// the walk leaves undecided, libjpeg's decode of the cut data answers, on the caller's thread once
// the decode has taken the file: a damaged file the decode refuses (a marker in its coded data)
// costs the probe no second decode. The probe reads the caller's bytes (read only, alive until the
// probe is stopped or answered). It is stopped as soon as the decode has refused the file. Small
// files, or no thread to be had, are probed after the decode on the caller's thread. A probe that
// fails (no memory) refuses the file.
class ProbeBeside {
public:
    // known: the probe's answer where it is known already; none is run then.
    ProbeBeside(const uchar* data, size_t size, std::optional<bool> known = std::nullopt) : m_data(data), m_size(size), m_known(known)
    {
        if (known)
            return;
        // A picture too large to decode is refused at once: no probe is waited for then.
        const std::optional<quint64> pixels = SequentialHuffmanPixels(data, size);
        m_besideWanted = size >= kBesideFromBytes && pixels && *pixels * 3 <= quint64(CDib::kMaxBufferBytes);
    }
    ProbeBeside(const ProbeBeside&) = delete;
    ProbeBeside& operator=(const ProbeBeside&) = delete;

    // Whether the decoder needed the last coded byte of every segment.
    bool AllCodedBytesUsed()
    {
        if (m_known)
            return *m_known;
        if (m_beside) {
            const bool walkedThrough = m_beside->Answer();
            if (m_walked != SequentialHuffmanWalk::Verdict::Undecided)
                return walkedThrough;
            return imaging::CheckBeside::RunCaught(
                [this](std::stop_token stop) { return EveryCodedByteUsedByLibjpeg(m_data, m_size, stop); }, {}, What());
        }
        return imaging::CheckBeside::RunCaught([this](std::stop_token stop) { return EveryCodedByteUsed(m_data, m_size, stop); },
                                               {}, What());
    }

    // Starts the walk beside the decode, where it is wanted and not started yet. Where it cannot
    // start (no thread or no memory to be had), the probe runs when its answer is asked for.
    void StartBeside() noexcept
    {
        if (!m_besideWanted || m_beside)
            return;
        try {
            // The thread writes m_walked before it ends; it is read after the thread was joined.
            m_beside.emplace(
                [this](std::stop_token stop) {
                    m_walked = SequentialHuffmanWalk::Walk(m_data, m_size, stop);
                    return m_walked == SequentialHuffmanWalk::Verdict::EveryLastByteNeeded;
                },
                What());
        } catch (...) {
            m_beside.reset();
        }
    }

    // The decode refused the file: the probe's verdict is not wanted.
    void Stop()
    {
        if (m_beside)
            m_beside->Stop();
    }

private:
    // Below this a thread's start costs about as much as the probe it would spare.
    static constexpr size_t kBesideFromBytes = 64 * 1024;
    static QString What() { return QStringLiteral("The JPEG check for coded data left unused"); }

    const uchar* m_data;
    size_t m_size;
    std::optional<bool> m_known;
    bool m_besideWanted = false;  // a file large enough to walk beside the decode
    // The walk's verdict; a walk that failed (threw) refuses the file.
    SequentialHuffmanWalk::Verdict m_walked = SequentialHuffmanWalk::Verdict::CodedDataUnused;
    std::optional<imaging::CheckBeside> m_beside;  // last: stopped and joined before the members it uses go
};

// Runs one pass of the decoder over the bytes and gives its verdict. run reads the file through
// with the decoder and the reading made here, and says whether it was whole.
template <class Run>
CJpegLoader::Verdict RunDecoder(const uchar* data, size_t size, Run run, std::optional<bool> everyCodedByteUsed = std::nullopt)
{
    ProbeBeside probe(data, size, everyCodedByteUsed);
    jpeg_decompress_struct info{};
    Reading reading(data, size);
    reading.quarterDecoded = [&probe] { probe.StartBeside(); };
    info.err = jpeg_std_error(&reading.errors.manager);
    reading.errors.manager.error_exit = JumpOut;
    reading.errors.manager.emit_message = StopAtDamage;
    bool whole = run(info, reading);
    if (!whole)
        probe.Stop();
    // A file that ended before its picture was through holds no whole picture for anyone.
    bool damaged = reading.errors.damaged || (!whole && reading.source.ranOut);
    jpeg_destroy_decompress(&info);
    if (whole && reading.sequentialHuffman && !probe.AllCodedBytesUsed()) {
        whole = false;
        damaged = true;
    }
    return whole ? CJpegLoader::Verdict::Decoded
                 : damaged ? CJpegLoader::Verdict::Damaged : CJpegLoader::Verdict::NotTaken;
}

CJpegLoader::Verdict DecodeFrom(const uchar* data, size_t size, bool keepGrey, CDib& image)
{
    DecodedRows rows;
    CJpegLoader::Verdict verdict
        = RunDecoder(data, size, [&](auto& info, auto& reading) { return Decode(info, reading, keepGrey, rows); });
    if (verdict == CJpegLoader::Verdict::Decoded && !rows.HandTo(image))
        verdict = CJpegLoader::Verdict::NotTaken;
    if (verdict != CJpegLoader::Verdict::Decoded)
        image.Free();
    return verdict;
}

}  // namespace

int CJpegLoader::Load(CDib& image, const QString& path, int option)
{
    Q_UNUSED(option);
    image.Free();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return 0;
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return 0;
    return DecodeFrom(bytes, size_t(file.size()), false, image) == Verdict::Decoded ? 1 : 0;
}

CJpegLoader::Verdict CJpegLoader::DecodeInMemory(CDib& image, const uchar* data, size_t size)
{
    image.Free();
    return DecodeFrom(data, size, true, image);
}

CJpegLoader::Verdict CJpegLoader::CheckInMemory(const uchar* data, size_t size)
{
    // A sequential Huffman file is walked code by code first. Where the walk found every segment
    // sound and ending on its last byte, libjpeg reads the file with the coded data blanked: its
    // verdict on everything else (headers, tables, markers, scans) is the one it gives the whole
    // file, at a fraction of the decode. Otherwise the file itself is read as a decode reads it.
    std::vector<uchar> blanked;
    switch (SequentialHuffmanWalk::WalkAndBlank(data, size, blanked)) {
    case SequentialHuffmanWalk::Verdict::EveryLastByteNeeded:
        return blanked.empty() ? RunDecoder(data, size, CheckRows, true) : RunDecoder(blanked.data(), blanked.size(), CheckRows, true);
    case SequentialHuffmanWalk::Verdict::CodedDataUnused:
        return RunDecoder(data, size, CheckRows, false);
    case SequentialHuffmanWalk::Verdict::Undecided:
        break;
    }
    return RunDecoder(data, size, CheckRows);
}
