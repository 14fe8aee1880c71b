#pragma once
// The bill query list of "报销单审核": the bill query list of "我的报销单" as the review page's query
// layout shows it (all bills of the month chosen in the review navigator, the same five filter
// fields, a double click asking the navigator for that bill). It takes none of the command keys
// of the bill pages: only Ctrl+N and Ctrl+O stop here.

#include "reimburse/CViewExpenseReimbDetail.h"

class CViewExpenseManageReimbDetail : public CViewExpenseReimbDetail
{
    Q_OBJECT
public:
    explicit CViewExpenseManageReimbDetail(QWidget* parent = nullptr) : CViewExpenseReimbDetail(parent) {}
};
