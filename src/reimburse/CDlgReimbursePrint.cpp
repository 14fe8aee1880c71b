/*
 * Builds the print choice dialog, fills its list and turns the ticked boxes into the results the
 * caller reads. The constructor only creates and connects the controls; the first show runs
 * OnInitDialog, which takes the records and category counts SetInvoices left, so SetInvoices has
 * to come before it. List row n stands for m_vecInvoices[n], and both the preview and the
 * collecting of results rely on that. Selecting a row starts a fetch whose answer arrives later
 * through a signal, while m_curInvoice remembers which record was asked for. OK copies the choices
 * into the public members and accepts only if there is something to print.
 */
#include "reimburse/CDlgReimbursePrint.h"

#include "foundation/BillInvoiceRules.h"
#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "platform/MessageBox.h"
#include "reimburse/PrintChoiceRecords.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListSizing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace {

const QColor kRed(255, 0, 0);
// Column 0 holds the row's check box and column 1 the paperclip, so the fields start at 2.
constexpr int kFirstDataColumn = 2;
constexpr int kClipPicture = 1;          // grey paperclip
constexpr int kSelectedClipPicture = 2;  // white paperclip
constexpr unsigned kClipResource = 546;
constexpr unsigned kSelectedClipResource = 547;

}  // namespace

CDlgReimbursePrint::CDlgReimbursePrint(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("报销单打印界面"));
    // The frames are siblings of the controls that LayoutControls places over them. Qt stacks
    // later siblings higher, so frames created after those controls would cover them.
    m_groupChoice = new QGroupBox(this);
    m_groupList = new QGroupBox(this);
    m_checkBillTable = new QCheckBox(QStringLiteral("报销单表"), this);
    m_checkDetailTable = new QCheckBox(QStringLiteral("报销单明细表"), this);
    m_categoryBoxes[Annex] = new QCheckBox(QStringLiteral("附件"), this);
    m_categoryBoxes[Voucher] = new QCheckBox(QStringLiteral("查验凭证"), this);
    m_categoryBoxes[EInvoice] = new QCheckBox(QStringLiteral("电子发票(Pdf/Ofd)"), this);
    for (QCheckBox* box : {m_checkBillTable, m_checkDetailTable, m_categoryBoxes[Annex], m_categoryBoxes[Voucher],
                           m_categoryBoxes[EInvoice]})
        box->resize(box->sizeHint());
    // clicked fires for the user's click but not for setChecked, so the code that brings these
    // boxes into line with the rows does not set off OnCategoryBoxClicked again.
    for (const Category category : {Annex, EInvoice, Voucher}) {
        connect(m_categoryBoxes[category], &QCheckBox::clicked, this,
                [this, category] { OnCategoryBoxClicked(category); });
    }

    m_list = new CListCtrlCl(this);
    connect(m_list, &CListCtrlCl::checkChanged, this, [this](int row, bool) { OnRowCheckChanged(row); });
    connect(m_list, &CListCtrlCl::columnClicked, this, [this](int column) {
        if (column == 0)
            OnSelectAll();
    });
    connect(m_list, &CListCtrlCl::selectedItemChanged, this, [this](int row) { StartPreview(row); });

    m_pageImage = new CPageBillInputShowImage(this);
    m_fetcher = new ImageFetcher(this);
    // Discard follows OnPreviewReady, so whatever is needed from the result has to be used within
    // that call.
    connect(m_fetcher, &ImageFetcher::fetched, this, [this](quint64 request, const ImageFetcher::Result& result) {
        OnPreviewReady(request, result);
        ImageFetcher::Discard(result);
    });
    // The words of a picture that did not come ask for it again when clicked.
    connect(m_pageImage, &CImageViewerPage::againAsked, this, [this] { StartPreview(m_list->GetSelectedItem()); });

    m_buttonOk = new QPushButton(QStringLiteral("确定"), this);
    m_buttonOk->setDefault(true);
    m_buttonCancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton* button : {m_buttonOk, m_buttonCancel})
        button->resize(button->sizeHint());
    connect(m_buttonOk, &QPushButton::clicked, this, &CDlgReimbursePrint::OnBnClickedOk);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgReimbursePrint::~CDlgReimbursePrint() = default;

void CDlgReimbursePrint::SetInvoices(std::vector<InvoiceInfo> invoices, std::vector<InvoiceInfo> second)
{
    // The counts below are taken from the list WithVoucherRecords returns, not from the caller's,
    // so that they match the rows AddRow makes later.
    m_vecInvoices = printchoice::WithVoucherRecords(std::move(invoices));
    m_vecSecond = std::move(second);
    // Starting from zero keeps a second call from adding to the first one's counts.
    for (int& count : m_nCategoryCount)
        count = 0;
    for (const InvoiceInfo& record : m_vecInvoices) {
        for (const Category category : {Annex, EInvoice, Voucher})
            m_nCategoryCount[category] += InCategory(record, category) ? 1 : 0;
    }
}

void CDlgReimbursePrint::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDlgReimbursePrint::OnInitDialog()
{
    // showEvent checks the flag too, but this method is public: called before the first show, it
    // must not fill the list a second time then.
    if (m_initialised)
        return;
    m_initialised = true;
    // A category without records has nothing to fill or clear, so its box cannot be clicked.
    for (const Category category : {Annex, EInvoice, Voucher})
        m_categoryBoxes[category]->setEnabled(m_nCategoryCount[category] > 0);
    m_checkBillTable->setChecked(true);
    m_checkDetailTable->setChecked(true);

    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Centred horizontally and vertically in the free screen area. On one of 1920 by 1080
        // starting at 0,0 the dialog gets x 192, y 162, width 1536 and height 756.
        setGeometry(area.x() + static_cast<int>(0.1 * area.width()), area.y() + static_cast<int>(0.15 * area.height()),
                    static_cast<int>(0.8 * area.width()), static_cast<int>(0.7 * area.height()));
    }
    LayoutControls();
    InitList();
    m_list->SetImageMode(1);
    m_list->AddImage(kClipResource, QStringLiteral("PNG"));
    m_list->AddImage(kSelectedClipResource, QStringLiteral("PNG"));
    // Rows are added in the order of the records; another order would make a row's number point to
    // the wrong record.
    for (const InvoiceInfo& record : m_vecInvoices)
        AddRow(record);
    // Sized to the titles alone, the columns cut the kinds, dates and amounts the user picks
    // the rows by: they take the room of their texts too, and the list scrolls sideways.
    AutoSizeColumns();
    if (m_list->GetItemCount() > 0) {
        m_list->SetSelectedItem(0);
        m_list->setFocus();
    }
    // Only the box is hidden: the voucher records keep their rows and can still be ticked one by
    // one.
    if (theConfig.m_InvoiceSetups.returnVoucher == 0)
        m_categoryBoxes[Voucher]->hide();
}

void CDlgReimbursePrint::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CDlgReimbursePrint::LayoutControls()
{
    QRect r = rect().adjusted(10, 5, -10, -5);
    m_groupChoice->setGeometry(r.left(), r.top(), r.width(), m_checkBillTable->height() + 30);
    int x = r.left() + 10;
    for (QCheckBox* box : {m_checkBillTable, m_checkDetailTable, m_categoryBoxes[Annex], m_categoryBoxes[Voucher],
                           m_categoryBoxes[EInvoice]}) {
        box->move(x, r.top() + 20);
        x += box->width() + 20;
    }
    // The frame above is a box's height plus 30 and the list's starts at that height plus 40,
    // which leaves ten pixels between them when the boxes are equally high.
    r.setTop(r.top() + m_categoryBoxes[EInvoice]->height() + 20 + 20);

    // Right and bottom edges one past the last pixel, as the arithmetic below counts them.
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    m_buttonCancel->move(right - m_buttonCancel->width(), bottom - m_buttonCancel->height());
    // OK's own width stands in for that of Cancel: with both 80 wide, Cancel starts at right - 80
    // and OK at right - 170, ending ten pixels before it.
    m_buttonOk->move(right - 2 * m_buttonOk->width() - 10, bottom - m_buttonOk->height());
    r.setHeight(r.height() - (m_buttonOk->height() + 10));

    m_groupList->setGeometry(r);
    // The larger inset at the top keeps the list and picture clear of the frame's upper edge. They
    // then share the width four to six: 1000 pixels give 400 and 600.
    r.adjust(10, 20, -10, -10);
    m_list->setGeometry(r.left(), r.top(), static_cast<int>(0.4 * r.width()), r.height());
    m_pageImage->setGeometry(static_cast<int>(r.left() + 0.4 * r.width()), r.top(), static_cast<int>(0.6 * r.width()),
                             r.height());
}

void CDlgReimbursePrint::InitList()
{
    const double s = theCommonTool.GetDpiScale();
    m_list->SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kCheckBoxes | CListCtrlCl::kHeaderDragDrop |
                             CListCtrlCl::kFullRowSelect);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    uikit::ApplyScaledListSizes(*m_list, s);
    m_list->DeleteAllItems();
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(0);

    int maxOrder = 0;
    // Kept in a member because AddRow walks the same fields in the same order to find each one's
    // column.
    m_vecTitleFields = theConfig.GetVisibleTitleFields(3, maxOrder);
    m_list->InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, static_cast<int>(24 * s));
    m_list->InsertImageColumn(1, kSelectedClipPicture, static_cast<int>(24 * s));
    for (const TitleFieldInfo& entry : m_vecTitleFields) {
        if (entry.bShow != 0)
            m_list->InsertColumn(m_list->GetColumnCount(), entry.FieldNameCN, CListCtrlCl::kFormatLeft, 100);
    }
    AutoSizeColumns();
}

void CDlgReimbursePrint::AutoSizeColumns()
{
    uikit::FitColumnsToTextAndTitle(*m_list, 1);
}

void CDlgReimbursePrint::AddRow(const InvoiceInfo& record)
{
    const int row = m_list->InsertItem(m_list->GetItemCount(), QString());
    if (row < 0)
        return;
    // A clip marks a record that counts in the bill and carries an annexid; records of the Annex
    // category do not count in the bill and so get none.
    if (!record.annexid.isEmpty() && CountsInBill(record))
        m_list->SetItemImage(row, 1, kClipPicture, kSelectedClipPicture);
    int column = kFirstDataColumn;
    for (const TitleFieldInfo& entry : m_vecTitleFields) {
        if (entry.bShow == 0)
            continue;
        // Hidden fields were skipped above without advancing column, as InitList gave them none:
        // with bShow 1, 0, 1 the shown fields land in columns 2 and 3.
        const QString& key = entry.FieldNameEN;
        m_list->SetItemText(row, column, printchoice::CellText(record, key, row));
        if (key == QStringLiteral("examineState") && record.examineStateCode == 1)
            m_list->SetItemTextColor(row, column, kRed);
        // A rejected record turns its whole row red, while the examine state above colours just
        // its own cell.
        if (key == QStringLiteral("reimbursementState") && record.reimbursementStateCode == billstate::kRejectedState)
            m_list->SetRowTextColor(row, kRed);
        ++column;
    }
}

void CDlgReimbursePrint::OnBnClickedOk()
{
    // A partly checked box counts as chosen: with two of five attachments ticked m_bAnnex is true,
    // and m_vecSelected tells which two.
    auto chosen = [](const QCheckBox* box) { return box->checkState() != Qt::Unchecked; };
    m_bBillTable = chosen(m_checkBillTable);
    m_bDetailTable = chosen(m_checkDetailTable);
    m_bAnnex = chosen(m_categoryBoxes[Annex]);
    m_bVoucher = chosen(m_categoryBoxes[Voucher]);
    // After a refused OK the dialog stays open and this runs again, so an earlier selection must
    // not remain.
    m_vecSelected.clear();
    const int rows = std::min(m_list->GetItemCount(), static_cast<int>(m_vecInvoices.size()));
    for (int row = 0; row < rows; ++row) {
        if (m_list->GetCheck(row))
            m_vecSelected.push_back(m_vecInvoices[static_cast<size_t>(row)]);
    }
    // Either table is enough without any row, and one ticked row is enough without a table.
    // Otherwise the message shows and the dialog stays open.
    if (m_bBillTable || m_bDetailTable || !m_vecSelected.empty()) {
        accept();
        return;
    }
    platform::ShowMessage(QStringLiteral("请选择打印内容!"), platform::MsgIconError);
}

// QDialog's accept and reject both end here, so one Cancel covers OK, the cancel button and
// closing the window.
void CDlgReimbursePrint::done(int result)
{
    // Nothing fetched reaches the dialog once it is closed.
    m_fetcher->Cancel();
    QDialog::done(result);
}

// ---- preview ----

void CDlgReimbursePrint::StartPreview(int row)
{
    // A row without a record, such as -1, leaves the current preview as it is.
    if (row < 0 || row >= static_cast<int>(m_vecInvoices.size()))
        return;
    // A copy is kept because the answer comes later, when OnPreviewReady needs the record's
    // imgPath again.
    m_curInvoice = m_vecInvoices[static_cast<size_t>(row)];
    // An invoice entered by hand has no picture: its face is drawn from its fields instead.
    m_fetcher->Request(m_curInvoice.imgPath, ImageFetcher::NameRule::CutOfdPair, InvoiceFaceDrawer(m_curInvoice));
}

void CDlgReimbursePrint::OnPreviewReady(quint64, const ImageFetcher::Result& result)
{
    m_nDownloadResult = result.ok ? 0 : -1;
    m_strImagePath = result.path;
    m_pageImage->ShowFetched(result, m_curInvoice.imgPath, 0);
    // Sent after a failed fetch as well; DownloadResult is already set by then and tells the two
    // apart.
    emit previewShown(m_strImagePath);
}
