#pragma once
// The print command both bill pages share: the print choice over the bill's rows, then the
// bill's tables and the ticked rows on the printer the user chooses, under a progress dialog.
// GUI thread.

#include "foundation/InvoiceInfo.h"

#include <vector>

class CParvaneSysAgentDoc;
class QWidget;

// all: every row of the bill (the choice lists them); shown: the rows the page shows. Returns
// false when the choice was cancelled.
bool RunBillPrintCommand(QWidget* parent, CParvaneSysAgentDoc& document, int bid, std::vector<InvoiceInfo> all,
                         std::vector<InvoiceInfo> shown);
