#pragma once
// A print job as the print commands run it, on the GUI thread: the user chooses the printer
// (none installed: "请安装PDF相应软件驱动!"), the work prints on the runner's worker thread
// while the progress dialog runs, and the items that could not be printed are listed in one
// box afterwards ("%1 项未能打印:"). The job reaches the printer only when the work completed
// (PrintSpool): a stopped job sends nothing and says so when pages had been drawn.

#include "uikit/ProgressJobRunner.h"

#include <QString>

#include <functional>
#include <stop_token>

class CDlgProgress;
class FailureReporter;
class QPrinter;

// Runs on the worker thread: paints on the printer, polls the stop between pages, lists what
// it could not print.
using PrintWork =
    std::function<JobOutcome(QPrinter& printer, std::stop_token stop, CDlgProgress& progress, FailureReporter& failures)>;

// The work's outcome; Stopped without printing when the runner is busy, the print dialog was
// cancelled or no printer is installed.
JobOutcome RunPrintJob(const QString& documentName, ProgressJobRunner& runner, const PrintWork& work);
