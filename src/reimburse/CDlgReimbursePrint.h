#pragma once
// "报销单打印界面": before a bill is printed the user chooses what goes to the printer: the bill
// table, the detail table and which of the bill's invoices, attachments and verification
// vouchers. Five boxes across the top (the last three fill or clear a whole category), the
// bill's records with a box per row on the left, the selected record's picture on the right.
//
// The caller gives the records with SetInvoices, runs the dialog and, once it was accepted,
// reads m_bBillTable, m_bDetailTable, m_bAnnex, m_bVoucher and m_vecSelected.

#include "foundation/InvoiceInfo.h"
#include "foundation/TitleFieldInfo.h"
#include "imaging/ImageFetcher.h"

#include <QDialog>
#include <QString>

#include <vector>

class CListCtrlCl;
class CPageBillInputShowImage;
class QCheckBox;
class QGroupBox;
class QPushButton;

class CDlgReimbursePrint : public QDialog
{
    Q_OBJECT
public:
    // The record categories with a box of their own.
    enum Category { Annex, EInvoice, Voucher, CategoryCount };

    explicit CDlgReimbursePrint(QWidget* parent = nullptr);
    ~CDlgReimbursePrint() override;

    // Before the dialog runs: every record of the bill (invoices and attachments, as the bill's
    // invoice list reads them); the second list is kept and not used.
    void SetInvoices(std::vector<InvoiceInfo> invoices, std::vector<InvoiceInfo> second);

    // Results, valid after acceptance.
    bool m_bBillTable = false;
    bool m_bDetailTable = false;
    bool m_bAnnex = false;
    bool m_bVoucher = false;
    std::vector<InvoiceInfo> m_vecSelected;

    // The rows' records, vouchers included, in row order.
    const std::vector<InvoiceInfo>& Records() const { return m_vecInvoices; }
    int CategorySize(Category category) const { return m_nCategoryCount[category]; }
    // Result of the last preview fetch (0 success, -1 failure) and the picture it showed.
    int DownloadResult() const { return m_nDownloadResult; }
    const QString& PreviewPath() const { return m_strImagePath; }
    // The record whose picture is being fetched or shown.
    const InvoiceInfo& PreviewedRecord() const { return m_curInvoice; }

    // For the tests and screens that look inside.
    CListCtrlCl* List() const { return m_list; }
    QCheckBox* BillTableBox() const { return m_checkBillTable; }
    QCheckBox* DetailTableBox() const { return m_checkDetailTable; }
    QCheckBox* CategoryBox(Category category) const { return m_categoryBoxes[category]; }
    QPushButton* OkButton() const { return m_buttonOk; }
    QPushButton* CancelButton() const { return m_buttonCancel; }
    CPageBillInputShowImage* PreviewPage() const { return m_pageImage; }
    ImageFetcher* Fetcher() const { return m_fetcher; }

    void OnInitDialog();
    void OnBnClickedOk();

signals:
    // A preview picture was put on the page.
    void previewShown(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    void LayoutControls();
    void InitList();
    void AddRow(const InvoiceInfo& record);
    void AutoSizeColumns();

    // ---- choices ----
    bool InCategory(const InvoiceInfo& record, Category category) const;
    int CheckedCount(Category category) const;
    // Checks or clears one row; a change of the selected row fetches its picture again.
    void SetRowCheck(int row, bool checked);
    void OnRowCheckChanged(int row);
    // Every category box from its rows: all, some or none checked.
    void UpdateCategoryBoxes();
    void OnCategoryBoxClicked(Category category);
    void OnSelectAll();
    void UpdateHeaderCheck();

    // ---- preview ----
    void StartPreview(int row);
    void OnPreviewReady(quint64 request, const ImageFetcher::Result& result);

    std::vector<TitleFieldInfo> m_vecTitleFields;
    std::vector<InvoiceInfo> m_vecInvoices;
    std::vector<InvoiceInfo> m_vecSecond;
    int m_nCategoryCount[CategoryCount] = {0, 0, 0};
    int m_nDownloadResult = 0;
    InvoiceInfo m_curInvoice;
    QString m_strImagePath;
    bool m_initialised = false;

    QPushButton* m_buttonOk = nullptr;
    QPushButton* m_buttonCancel = nullptr;
    QGroupBox* m_groupChoice = nullptr;
    QGroupBox* m_groupList = nullptr;
    CListCtrlCl* m_list = nullptr;
    QCheckBox* m_checkBillTable = nullptr;
    QCheckBox* m_checkDetailTable = nullptr;
    QCheckBox* m_categoryBoxes[CategoryCount] = {nullptr, nullptr, nullptr};
    CPageBillInputShowImage* m_pageImage = nullptr;
    ImageFetcher* m_fetcher = nullptr;
};
