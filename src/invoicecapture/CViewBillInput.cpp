/*
 * Paints a background picture stretched over the whole widget and keeps two push buttons centred
 * on it, sized from the font rather than in fixed pixels. The constructor loads the picture once
 * and creates the buttons. LayoutButtons runs there and again on every resize, while paintEvent
 * draws from the kept image. The reimbursement button sends one service request, with the page
 * disabled until it returns.
 */
#include "invoicecapture/CViewBillInput.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/UserInfo.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/ProgramResource.h"
#include "webservice/CWebServiceClient.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QPushButton>

namespace {

// The title band at the top of the picture is not shown.
constexpr int kFirstShownRow = 100;

// Sizes in dialog units: a quarter of the font's average character width across, an eighth of
// its height down.
QSize DialogUnits(const QFontMetrics& metrics, int across, int down)
{
    // Multiplying before dividing loses less to truncation: with a character 6 wide and 12 high,
    // 110 by 149 units give 165 by 223 pixels.
    return {across * metrics.averageCharWidth() / 4, down * metrics.height() / 8};
}

}  // namespace

CViewBillInput::CViewBillInput(QWidget* parent)
    : CViewBillInput(uikit::ResourceImagePath(QStringLiteral("首页发票录入页")), parent)
{
}

CViewBillInput::CViewBillInput(const QString& backgroundPath, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CViewBillInput"));
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("宋体"), 9));
    QImageReader reader(backgroundPath);
    const QImage loaded = reader.read();
    // A failed read returns a null image; m_imgBack then stays null, which paintEvent tests before
    // drawing.
    if (!loaded.isNull())
        m_imgBack = loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    m_btnPurchase = new QPushButton(QStringLiteral("采购发票录入"), this);
    m_btnPurchase->setObjectName(QStringLiteral("button1150"));
    m_btnReimburse = new QPushButton(QStringLiteral("报销发票录入"), this);
    m_btnReimburse->setObjectName(QStringLiteral("button1151"));
    connect(m_btnPurchase, &QAbstractButton::clicked, this, &CViewBillInput::OnBnClickedPurchaseInput);
    connect(m_btnReimburse, &QAbstractButton::clicked, this, &CViewBillInput::OnBnClickedReimburseInput);
    LayoutButtons();
}

QPushButton* CViewBillInput::button(Control id) const
{
    return id == ButtonPurchaseInput ? m_btnPurchase : id == ButtonReimburseInput ? m_btnReimburse : nullptr;
}

void CViewBillInput::OnBnClickedPurchaseInput()
{
}

void CViewBillInput::OnBnClickedReimburseInput()
{
    // Both ids are read before the request and captured by value, so the lambda does not touch the
    // globals that hold them. An empty company list gives setId 0.
    const int uid = theCurrentUser.uid;
    const int setId = theConfig.m_vecCompany.empty() ? 0 : theConfig.m_vecCompany.front().setId;
    setEnabled(false);
    RunWithoutFreezing<bool>([uid, setId] {
        ReimbBillInfo bill;
        bill.bid = -1;
        theWebClient.GetUserReim(uid, setId, &bill);
        return true;
    });
    setEnabled(true);
}

void CViewBillInput::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void CViewBillInput::LayoutButtons()
{
    const QFontMetrics metrics(font());
    const QSize purchase = DialogUnits(metrics, 110, 149);
    const QSize reimburse = DialogUnits(metrics, 106, 145);
    const int gap = DialogUnits(metrics, 20, 0).width();
    // The margins left and right are equal: buttons 165 and 159 wide with a gap of 30 in a page
    // 1000 wide give left 323, and the second button starts at 518.
    const int left = (width() - purchase.width() - gap - reimburse.width()) / 2;
    m_btnPurchase->setGeometry(left, (height() - purchase.height()) / 2, purchase.width(), purchase.height());
    m_btnReimburse->setGeometry(left + purchase.width() + gap, (height() - reimburse.height()) / 2,
                                reimburse.width(), reimburse.height());
}

void CViewBillInput::paintEvent(QPaintEvent* /*event*/)
{
    if (m_imgBack.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An image 800 high is drawn from row 100 on, 700 rows, stretched to the page without keeping
    // its proportions.
    const QRect source(0, kFirstShownRow, m_imgBack.width(), m_imgBack.height() - kFirstShownRow);
    painter.drawImage(rect(), m_imgBack, source);
}
