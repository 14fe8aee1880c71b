#pragma once
// The one road by which the picture and PDF exports get an invoice's files from the service:
// each download lands in a new file of the private temporary work folder (a failed one leaves
// nothing there, so no earlier file can stand in for it), a PDF gives its first page as a JPEG
// and is removed (drawn by one page helper process for the whole job, within its bounds), and an
// invoice without a picture is drawn from its fields. Runs on the
// export's worker thread; the export's stop ends a download under way at once, and then nothing
// stands in for what it did not fetch (no face for a stopped scan).

#include "export/ExportWorkFile.h"

#include "foundation/InvoiceInfo.h"
#include "imaging/PdfPageChild.h"

#include <QString>

#include <stop_token>
#include <vector>

class CParvaneSysAgentDoc;

// What a PDF page the page helper did not draw is called in a list of failures: a page past its
// time, a picture too large, a helper that failed; otherwise for a document that is damaged or
// has no page.
QString PdfPageRefusalText(CPdfPageRenderer::Outcome why, const QString& otherwise);

class ExportFileFetcher
{
public:
    // The document renders the PDF pages; stop is the export's.
    explicit ExportFileFetcher(CParvaneSysAgentDoc& document, std::stop_token stop = {});

    // Whether the export was stopped: a file missing since is no failure to report.
    bool Stopped() const { return m_stop.stop_requested(); }
    const std::stop_token& Stop() const { return m_stop; }

    // Capture kinds of which the service keeps a picture: scanner, image file, mobile, mini
    // program. Invoices of other kinds are always drawn from their fields.
    static bool HasStoredPicture(int collectionTypeCode);
    // Whether a service path names a PDF or a JPEG: its last three characters, any case.
    static bool IsPdfPath(const QString& serverPath);
    static bool IsJpgPath(const QString& serverPath);
    // The name an invoice's or attachment's path is asked for: the part after the first
    // ".ofd," of an OFD pair, else the whole path. Vouchers are asked for by their whole path.
    static QString FetchName(const QString& serverPath);

    // The stored file downloaded as it is (unscrambled unless it travels plain); no file when
    // the service gave none.
    ExportWorkFile Download(const QString& fetchName, bool unscramble = true) const;
    // The picture of a stored file: a PDF's first page as a JPEG at 300 dpi, any other file as
    // downloaded. No file when the download failed or the PDF has no page that renders; failure,
    // when given, then says which ("下载失败", or why the page was not drawn).
    ExportWorkFile FetchPicture(const QString& fetchName, QString* failure = nullptr) const;
    // The invoice drawn from its fields, a JPEG at 300 dpi; no file when it cannot be written or
    // the export was stopped.
    ExportWorkFile DrawFace(const InvoiceInfo& invoice) const;
    // The picture of an invoice's page: its stored picture when the service delivers one that
    // decodes whole as the viewer decodes it, else its face.
    ExportWorkFile ReadablePicture(const InvoiceInfo& invoice) const;
    // The picture printed for an invoice: ReadablePicture for a capture kind with a stored
    // picture, else the face without asking the service.
    ExportWorkFile InvoicePicture(const InvoiceInfo& invoice) const;
    // The service paths of the invoice's attachments, in the service's order. When the service
    // refuses the list, its message is shown (error box, the worker waits for it), the list is
    // empty and refused, when given, is set.
    std::vector<QString> AttachmentPaths(const InvoiceInfo& invoice, bool* refused = nullptr) const;

private:
    QString NewWorkPath(const QString& extension) const;

    CParvaneSysAgentDoc& m_document;
    QString m_folder;
    std::stop_token m_stop;
    // The job's page helper, started as its first PDF downloads and kept for the rest of its pages.
    mutable PdfPageChild m_pages;
};
