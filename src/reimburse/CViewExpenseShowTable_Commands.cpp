// The print command of the bill form view; printing of bills is built with the bill printing.

#include "reimburse/CViewExpenseShowTable.h"

void CViewExpenseShowTable::PrintBill() {}
