#pragma once
// The PDF and image exports of a job, each run by its worker on the runner's worker thread
// while the progress dialog runs; the worker also writes what it made, and what it wrote is
// reported and opened on the GUI thread once it has returned. GUI thread.

#include "uikit/ProgressJobRunner.h"

#include <QString>
#include <QStringList>

class CParvaneSysAgentDoc;
class FailureReporter;
class HaruDocument;
struct ExportJob;
struct PerInvoiceTally;

// What the worker of the one-file PDF export did with the document once its pages were made.
struct PdfFileSave
{
    bool hadPages = false;  // false: nothing was written
    bool written = false;
    QString reason;         // why the file could not be written
};

// The work of the runner for each worker. The document renders PDF pages; the other
// references receive what the worker made. The PDF worker saves the document at the job's
// m_strExportPdfPath when it has pages, also after a cancel, so a large file is written and
// synced off the GUI thread.
ProgressJobRunner::Work ExportPdfThreadProc(const ExportJob& job, CParvaneSysAgentDoc& document, HaruDocument& pdf,
                                            FailureReporter& failures, PdfFileSave& save, PerInvoiceTally& tally);
ProgressJobRunner::Work ExportPdfFilesThreadProc(const ExportJob& job, CParvaneSysAgentDoc& document,
                                                 FailureReporter& failures, QStringList& written,
                                                 PerInvoiceTally& tally);
ProgressJobRunner::Work ExportImagesThreadProc(const ExportJob& job, CParvaneSysAgentDoc& document,
                                               FailureReporter& failures, QString& first, PerInvoiceTally& tally);

// One PDF file at the job's m_strExportPdfPath, written by the worker once its pages are made
// (after a cancel with the pages so far) over a temporary name, and opened when the job asks. A run
// without pages writes nothing and keeps an older file of that name; a file that cannot be written
// shows "导出文件写入失败: %1", keeps an older file and counts as Stopped. tally receives how many
// invoices gave a page and why the others gave none.
JobOutcome CreateExportPdf(const ExportJob& job, CParvaneSysAgentDoc& document, ProgressJobRunner& runner,
                           FailureReporter& failures, PerInvoiceTally& tally);
// One PDF file per invoice beside the job's m_strPdfExportPath; when the job asks, every
// invoice and attachment file written is opened. tally receives how many invoices gave a file
// and why the others gave none.
JobOutcome CreateExportPdfFiles(const ExportJob& job, CParvaneSysAgentDoc& document, ProgressJobRunner& runner,
                                FailureReporter& failures, PerInvoiceTally& tally);
// One image file per invoice beside the job's m_strImageExportPath; when the job asks and the
// run completed, the first invoice's voucher picture (or its picture) is opened. tally as above.
JobOutcome CreateExportImages(const ExportJob& job, CParvaneSysAgentDoc& document, ProgressJobRunner& runner,
                              FailureReporter& failures, PerInvoiceTally& tally);
