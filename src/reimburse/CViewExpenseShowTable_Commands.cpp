// The two commands of the bill form view. Submission and withdrawal belong to the bill
// workflow, printing to the bill printing; until those are built here the commands do nothing.

#include "reimburse/CViewExpenseShowTable.h"

void CViewExpenseShowTable::OnBnClickedSubmit() {}

void CViewExpenseShowTable::PrintBill() {}
