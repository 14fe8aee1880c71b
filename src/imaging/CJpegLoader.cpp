#include "imaging/CJpegLoader.h"

#include "imaging/CDib.h"

#include <QFile>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>

namespace {

struct DecodeErrors {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    bool rowsStarted = false;  // jpeg_start_decompress returned: the rows are being read
    bool damaged = false;      // the data end early or are corrupt: no row may be made up
};

[[noreturn]] void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<DecodeErrors*>(info->err)->jump, 1);
}

// libjpeg only warns when the data end early or break off, and makes the missing rows up in
// grey: a picture whose rows were not all in the file is a failed read. The data end early when
// the decoder needs bits beyond a marker (a cut file, also one with an end marker put back) or
// when the file ends before the rows start (a progressive file reads every scan first). A file
// that lacks only its end marker holds every row and is read.
void StopAtMissingRows(j_common_ptr common, int level)
{
    if (level >= 0)
        return;
    auto* errors = reinterpret_cast<DecodeErrors*>(common->err);
    const int code = common->err->msg_code;
    const bool endedBeforeRows = code == JWRN_JPEG_EOF && !errors->rowsStarted;
    if (endedBeforeRows || code == JWRN_HIT_MARKER || code == JWRN_HUFF_BAD_CODE) {
        errors->damaged = true;
        JumpOut(common);
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Coefficient buffers of a progressive file take two bytes a sample: twice the largest picture.
constexpr long kMaxDecoderMemory = long(2 * CDib::kMaxBufferBytes);

// Where the decoder reads from: a file, or bytes in memory.
struct DecodeSource {
    std::FILE* file = nullptr;
    const uchar* data = nullptr;
    size_t size = 0;
    bool keepGrey = false;  // grey data as 8-bit grey instead of equal blue, green and red
};

// Reads every row of a file whose channels have no blue-green-red form here (CMYK, YCCK) into
// a scratch row, so that damaged data are told from data merely not taken. The row lives in the
// decoder's own pool: the decoder may leave this frame by longjmp.
void ReadEveryRow(jpeg_decompress_struct& info)
{
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * JDIMENSION(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        if (jpeg_read_scanlines(&info, row, 1) != 1)
            return;
}

// No object with a destructor may live in this frame: the decoder leaves it by longjmp.
bool Decode(jpeg_decompress_struct& info, DecodeErrors& errors, const DecodeSource& source, CDib& image)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kMaxDecoderMemory;
    if (source.file)
        jpeg_stdio_src(&info, source.file);
    else
        jpeg_mem_src(&info, source.data, static_cast<unsigned long>(source.size));
    jpeg_read_header(&info, TRUE);
    // Other channel counts (CMYK, YCCK) have no faithful blue-green-red form here; their data are
    // still read through, to tell a damaged file.
    if (info.num_components != 1 && info.num_components != 3) {
        if (info.num_components == 4 && jpeg_start_decompress(&info)) {
            errors.rowsStarted = true;
            ReadEveryRow(info);
        }
        return false;
    }
    const bool grey = source.keepGrey && info.num_components == 1;
    info.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    if (!image.Create(int(info.image_width), int(info.image_height), grey ? 8 : 24, CJpegLoader::kDpi))
        return false;
    jpeg_start_decompress(&info);
    errors.rowsStarted = true;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.GetRow(int(info.output_scanline));
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&info);
    return true;
}

CJpegLoader::Verdict DecodeFrom(const DecodeSource& source, CDib& image)
{
    jpeg_decompress_struct info{};
    DecodeErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.emit_message = StopAtMissingRows;
    const bool decoded = Decode(info, errors, source, image);
    jpeg_destroy_decompress(&info);
    if (!decoded)
        image.Free();
    return decoded ? CJpegLoader::Verdict::Decoded
                   : errors.damaged ? CJpegLoader::Verdict::Damaged : CJpegLoader::Verdict::NotTaken;
}

}  // namespace

int CJpegLoader::Load(CDib& image, const QString& path, int option)
{
    Q_UNUSED(option);
    image.Free();
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(QFile::encodeName(path).constData(), "rb"));
    if (!file)
        return 0;
    DecodeSource source;
    source.file = file.get();
    return DecodeFrom(source, image) == Verdict::Decoded ? 1 : 0;
}

CJpegLoader::Verdict CJpegLoader::DecodeInMemory(CDib& image, const uchar* data, size_t size)
{
    image.Free();
    DecodeSource source;
    source.data = data;
    source.size = size;
    source.keepGrey = true;
    return DecodeFrom(source, image);
}
