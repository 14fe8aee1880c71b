#pragma once
// The invoice-input start page: two large buttons, 采购发票录入 and 报销发票录入, side by side
// in the middle of a painted background picture.

#include <QImage>
#include <QWidget>

class QPushButton;

class CViewBillInput : public QWidget
{
    Q_OBJECT
public:
    enum Control : int { ButtonPurchaseInput = 1150, ButtonReimburseInput = 1151 };

    // The background is the program's picture "首页发票录入页.png".
    explicit CViewBillInput(QWidget* parent = nullptr);
    // The background from that file; a missing or unreadable file leaves the page plain.
    CViewBillInput(const QString& backgroundPath, QWidget* parent);

    void OnBnClickedPurchaseInput();
    // Asks the service for the signed-in user's reimbursement bill; the answer is not used.
    void OnBnClickedReimburseInput();

    QPushButton* button(Control id) const;
    // Premultiplied once when loaded, so every painting draws the same colours.
    const QImage& background() const { return m_imgBack; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutButtons();

    QImage m_imgBack;
    QPushButton* m_btnPurchase = nullptr;
    QPushButton* m_btnReimburse = nullptr;
};
