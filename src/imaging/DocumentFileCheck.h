#pragma once
// Whether an invoice document the user chose (a PDF or an OFD file) can be opened at all, before
// it is uploaded as it is: the service cannot read what no reader opens. Also why a picture file
// the user chose could not be read, in the same words.

#include "imaging/CPdfPageRenderer.h"

#include <QString>

#include <functional>
#include <stop_token>

class PdfPageChild;
namespace platform {
class ZipArchive;
}

class DocumentFileCheck {
public:
    // True for a PDF that opens, unlocked, with at least one page, every picture of whose pages
    // is whole as the viewer decodes it, whatever its encoding, size and colours, and none of
    // whose pages asks for more drawing than any page may, even drawn coarser than 300 dpi, or
    // fails to be drawn, within the page helper's deadline and memory (PdfPageChild); for an OFD package
    // (a zip) that holds "OFD.xml", no two members of one name, whose every member inflates
    // whole, its CRC matching, whose every XML member (named .xml) reads as XML to its end and
    // whose every picture (a member named as a picture, or declared as an image by the
    // document's resources, with either slash in its path) is whole as the viewer decodes it
    // (JPEG, PNG, BMP, GIF, TIFF), other members (fonts, signatures, attachments) judged by
    // nothing but their inflating, read by the page helper within its bounds; and for any file
    // not judged here.
    static bool Opens(const QString& path);

    // Why a file is refused: a PDF that does not open (no PDF, locked, no pages), a damaged
    // picture or package, a page asking for more drawing than any page may (past the helper's
    // CPU time for a page or for the whole document); a picture file of no format the program
    // reads, or a picture or page larger than any picture it draws (past the helper's memory
    // too); a file the memory was too short to read (NoMemory); a document the page
    // helper could not draw (it crashed, was killed from outside, or the machine starved it).
    // A PDF whose pages take more than the CPU time of a whole document (spent, or foretold by the
    // pages checked so far) has too many pages to check.
    // A stop requested while the helper reads the file ends the check at once, its helper killed:
    // the verdict then says nothing of the file, and the caller drops it.
    enum class Verdict { Opens, NotOpened, Damaged, TooComplex, NotAPicture, TooLarge, NotDrawn, TooManyPages, NoMemory };
    // progress, when given, hears a PDF's pages checked so far of all its pages, on the calling
    // thread: 0 once it opened, then after each page.
    using PageProgress = std::function<void(int pagesDone, int pageCount)>;
    static Verdict Judge(const QString& path, std::stop_token stop = {}, const PageProgress& progress = {});
    // The same, read by a page helper the caller keeps for all the files it checks, so that a
    // batch pays for one helper's start instead of one per file.
    static Verdict Judge(const QString& path, PdfPageChild& helper, std::stop_token stop = {}, const PageProgress& progress = {});
    // The verdict on a PDF page the page helper did not draw for this reason (Opens for a page
    // drawn).
    static Verdict DrawingVerdict(CPdfPageRenderer::Outcome why);
    // The reason a user is told for a refusal; empty for Opens. page tells a verdict on a PDF's
    // page, whose TooLarge is the page's size ("页面过大"), not a picture's ("图片过大").
    static QString RefusalText(Verdict verdict, bool page = false);
    // Whether a file of that name is judged by its pages (a PDF).
    static bool JudgedByPages(const QString& path);

    // Why a picture file (JPEG, PNG, BMP, GIF, TIFF) is not read, judged by its contents whatever
    // its name: NotOpened when it cannot be opened at all, NotAPicture, TooLarge, Damaged where
    // its data are cut or its reader refuses them, NoMemory when it opened but the memory was too
    // short to look at its data, Opens when none of these holds.
    static Verdict JudgePicture(const QString& path);
    // Why a picture file that could not be brought to size (notRead: not read or scaled) is not
    // taken: its refusal when JudgePicture refuses it; "内存不足" when the picture is whole, of a
    // size the program reads, and still could not be read, which only a lack of memory does;
    // empty when it was read and the copy could not be written.
    static QString NotScaledText(const QString& path, bool notRead);

    // tooLarge, when given, tells a package refused for a picture larger than any the viewer
    // decodes.
    static bool OfdOpens(const QString& path, bool* tooLarge = nullptr);
    // The same for the package open at fd (the page helper's: it opens no path).
    static bool OfdOpensDescriptor(int fd, bool* tooLarge = nullptr);

    // How many bytes the members of an OFD package may inflate to, all together, while it is
    // checked: reading stops with a refusal once they pass it.
    static constexpr qint64 kOfdInflateBudget = qint64(64) << 20;

private:
    static bool OfdPackageOpens(const std::function<bool(platform::ZipArchive&, QString&)>& open, bool* tooLarge);
};
