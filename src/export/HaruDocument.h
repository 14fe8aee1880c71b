#pragma once
// One PDF document of the exports, written with libharu: pages that each show one picture as
// large as fits with its proportions kept, and the placeholder page that stands for a picture
// that cannot be shown.
// Every libharu result is tested; a refused call leaves the document usable for the next page.
// Not shared between threads: give each its own document.

#include "export/PdfPageSize.h"
#include "foundation/OutputFile.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

#include <hpdf.h>

class HaruDocument
{
public:
    // libharu writes the offsets of a file past 2 GiB wrongly, which damages the pictures in
    // it: the pictures of one document stay below this many bytes.
    static constexpr qint64 kLargestPictureBytes = 2'000'000'000;

    explicit HaruDocument(qint64 largestPictureBytes = kLargestPictureBytes);
    ~HaruDocument();
    Q_DISABLE_COPY(HaruDocument)

    // False when libharu could not create the document; nothing can be added then.
    bool IsValid() const { return m_doc != nullptr; }
    int PageCount() const { return m_pageCount; }

    // Who checks that JPEG bytes decode whole before they are embedded as they are.
    enum class JpegCheck {
        Here,     // AddPicturePage does
        Done,     // the caller did, with IsWholeJpeg, and the bytes passed
    };
    // False for JPEG data that do not decode whole as the viewer decodes them; true for any
    // other bytes. Thread-safe: pages can be checked on other cores while earlier ones are added.
    static bool IsWholeJpeg(const QByteArray& pictureBytes);

    // Adds a page of the given size with the picture drawn as large as fits, centred and with
    // its proportions kept, a quarter turn clockwise when the size asks for one. JPEG bytes are
    // embedded as they are and PNG goes through libharu's own loader (one of 16 bits a sample
    // first made one of 8, as libharu embeds those only half); any other picture Qt reads, or
    // one of those two that libharu refuses, is embedded as a JPEG of quality 80. False, and no
    // page, when no reader accepts the bytes, JPEG bytes do not decode whole as the viewer
    // decodes them, libharu refuses the page, or the picture would take the document's pictures
    // past their limit (IsFull then answers true).
    bool AddPicturePage(const QByteArray& pictureBytes, const PdfPageSize& size, JpegCheck check = JpegCheck::Here);
    // True once a picture was refused for the limit of the document's pictures.
    bool IsFull() const { return m_full; }

    // Adds the fixed portrait page with the caption centred on its middle line in "SimSun"
    // (GB-EUC-H): 128 points, or smaller so that it keeps 36 points from both sides.
    // False when libharu refuses the page or the font.
    bool AddPlaceholderPage(const QString& caption);

    // The document's bytes; empty when libharu cannot write it.
    QByteArray Bytes();
    // Writes the document to path as OutputFile writes a file (an existing file is replaced;
    // with KeepExisting, a name chosen as free, whatever took it since stays and the save
    // fails). libharu writes straight into the file, so the document is never held a second
    // time in memory. False, the reason in reason and the old file untouched, when it cannot be
    // written whole (a write cut short by a full disk or a size limit included, and a last piece
    // lost when libharu closes the file, found by the document's end missing).
    bool SaveTo(const QString& path, QString* reason = nullptr,
                OutputFile::AtTarget atTarget = OutputFile::AtTarget::Replace);

private:
    // Hands the whole document to take in pieces; false with the reason when libharu cannot
    // write it, or as soon as take answers false (take gives its own reason then).
    bool WriteSaved(const std::function<bool(const char* data, qint64 size)>& take, QString* reason = nullptr);
    // Lets libharu write the document into the open file through the file's descriptor path;
    // nullopt when libharu cannot open that path (no /proc), else whether the whole document
    // landed, the reason given when not.
    std::optional<bool> SaveThrough(OutputFile& file, QString* reason);
    HPDF_Image LoadPicture(const QByteArray& pictureBytes, JpegCheck check);
    HPDF_Image LoadAsJpeg(const QByteArray& pictureBytes);
    // Whether a picture that embeds this many bytes still fits; marks the document full if not.
    bool Fits(qint64 embeddedBytes);
    // A page of the given size; null when libharu refuses it.
    HPDF_Page AddSizedPage(double width, double height);
    HPDF_Font CaptionFont();

    HPDF_Doc m_doc = nullptr;
    bool m_chineseFontsRegistered = false;
    int m_pageCount = 0;
    qint64 m_largestPictureBytes;
    qint64 m_pictureBytes = 0;   // embedded so far
    qint64 m_loadedBytes = 0;    // by the last picture loaded
    bool m_full = false;
    bool m_refusedForSize = false;  // the last picture, for the limit
};

// The caption of the placeholder page for a picture's service path: its ServerFileEnding
// followed by "不能转换为PDF" ("jpg不能转换为PDF").
QString PlaceholderCaption(const QString& picturePath);
