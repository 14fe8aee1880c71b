#include "reimburse/CViewExpenseTitle.h"

#include "foundation/BillStates.h"
#include "foundation/CCommonTool.h"
#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CDlgFloatingImage.h"
#include "uikit/CellHeightFont.h"
#include "uikit/FontSetup.h"
#include "uikit/ReportListSizing.h"
#include "uikit/TextScale.h"

#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

const char* const kStateImages[] = {"", "ReimCheckNoSubmit.png", "ReimCheckWait.png", "ReimCheckError.png",
                                    "ReimCheckSuccess.png"};
// The ink of a stamp's words (the state's name); the pictures carry only the seal.
const QColor kRedInk(0xd9, 0x23, 0x2e);
const QColor kGreenInk(0x14, 0xa0, 0x3c);

QString PictureFolder()
{
    return theCommonTool.GetExePath() + QStringLiteral("Images/MyReimburse/");
}

}  // namespace

CViewExpenseTitle::CViewExpenseTitle(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setMinimumHeight(MinimumStripHeight());
    LoadBackground(BackgroundPath());

    m_keys = CDlgExpenseWorkArea::InstallPaneKeys(this, [this](int key) { RelayHotKey(key); });
}

CViewExpenseTitle::~CViewExpenseTitle()
{
    // The stamp lives in the main window, which may outlive the strip by far.
    delete m_pFloatingImage.data();
}

QString CViewExpenseTitle::StateImagePath(int state)
{
    if (state < billstate::kNotSubmittedState || state > billstate::kPassedState)
        return QString();
    return PictureFolder() + QLatin1String(kStateImages[state]);
}

QString CViewExpenseTitle::BackgroundPath()
{
    return PictureFolder() + QStringLiteral("Bg.jpg");
}

void CViewExpenseTitle::LoadBackground(const QString& path)
{
    m_imgBackground = QImage(path);
    update();
}

QString CViewExpenseTitle::StateWords(int state)
{
    return billstate::StateName(state);
}

QRect CViewExpenseTitle::StampRect(const QRect& strip, int screenHeight, const QString& words)
{
    // 12 % of the screen's height, but inside the strip: reaching above it, it was drawn across
    // the toolbar's edge and below it over the tabs of the bill's pages. Words longer than a round
    // seal of that height holds make it an oval one.
    const int side = std::min(static_cast<int>(0.12 * screenHeight), strip.height());
    const int width = std::min(CDlgFloatingImage::WidthFor(side, words), strip.width());
    const int left = std::min(static_cast<int>(strip.left() + 0.65 * strip.width()), strip.left() + strip.width() - width);
    return QRect(left, strip.top() + (strip.height() - side) / 2, width, side);
}

int CViewExpenseTitle::TitleFontHeight(int stripHeight)
{
    return std::min({stripHeight - 20, kMaxTitleFontHeight, uikit::LargestTitleCellHeight(theCommonTool.GetDpiScale())});
}

int CViewExpenseTitle::MinimumStripHeight()
{
    // A title written in a cell of the program's text height draws smaller glyphs than the rows
    // of the lists under it: the cell holds the title at the lists' size at the least.
    const int listPixels = QFontInfo(uikit::ScaledListFont(theCommonTool.GetDpiScale())).pixelSize();
    int cell = uikit::ProgramTextPixelSize();
    while (cell < kMaxTitleFontHeight &&
           QFontInfo(uikit::FontByCellHeight(QStringLiteral("宋体"), cell)).pixelSize() < listPixels)
        ++cell;
    return cell + 20;
}

void CViewExpenseTitle::SetTitleText(QString text)
{
    m_strTitle = std::move(text);
    update();
}

void CViewExpenseTitle::SetStateImage(int state)
{
    m_nState = state;
    if (!m_pFloatingImage)
        m_pFloatingImage = new CDlgFloatingImage(StampHost());
    AttachStamp();
    m_bFloatingShown = true;
    PlaceFloatingImage();
    m_pFloatingImage->SetImagePath(StateImagePath(state));
    m_pFloatingImage->SetWords(StateWords(state), state == billstate::kPassedState ? kGreenInk : kRedInk);
    update();  // the title keeps clear of a stamp
}

void CViewExpenseTitle::ShowFloatingImage(bool show)
{
    if (!m_pFloatingImage)
        return;
    m_bFloatingShown = show;
    PlaceFloatingImage();
}

QWidget* CViewExpenseTitle::StampHost()
{
    return window();
}

void CViewExpenseTitle::AttachStamp()
{
    if (!m_pFloatingImage)
        return;
    QWidget* host = StampHost();
    if (m_pFloatingImage->parentWidget() != host)
        m_pFloatingImage->setParent(host);  // hidden until placed again
    for (const QPointer<QWidget>& watched : m_watchedAncestors) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watchedAncestors.clear();
    if (host == this)
        return;
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_watchedAncestors.emplace_back(ancestor);
        if (ancestor == host)
            break;
    }
}

void CViewExpenseTitle::PlaceFloatingImage()
{
    if (!m_pFloatingImage)
        return;
    QWidget* host = m_pFloatingImage->parentWidget();
    // A strip taken out of its page (its panes go once control is back in the loop) has no
    // place on the host any more.
    if (host != this && (!host || !host->isAncestorOf(this))) {
        m_pFloatingImage->hide();
        return;
    }
    const QRect strip(host == this ? QPoint(0, 0) : mapTo(host, QPoint(0, 0)), size());
    const QScreen* shown = screen();
    m_pFloatingImage->setGeometry(StampPlace(strip, shown ? shown->geometry().height() : 0));
    const bool visible = m_bFloatingShown && isVisible();
    if (visible) {
        m_pFloatingImage->show();
        m_pFloatingImage->raise();
    } else {
        m_pFloatingImage->hide();
    }
}

QRect CViewExpenseTitle::StampPlace(const QRect& strip, int screenHeight) const
{
    return StampRect(strip, screenHeight, StateWords(m_nState));
}

bool CViewExpenseTitle::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        AttachStamp();
        PlaceFloatingImage();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        PlaceFloatingImage();
        break;
    default:
        break;
    }
    return handled;
}

bool CViewExpenseTitle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        PlaceFloatingImage();
    else if (event->type() == QEvent::ParentChange)
        QMetaObject::invokeMethod(this, [this] { AttachStamp(); PlaceFloatingImage(); }, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void CViewExpenseTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (m_strTitle.isEmpty()) {
        if (m_imgBackground.isNull())
            return;
        // Stretched across the width; the top rows at their own height.
        const int rows = std::min(height(), m_imgBackground.height());
        painter.drawImage(QRect(0, 0, width(), rows), m_imgBackground, QRect(0, 0, m_imgBackground.width(), rows));
        return;
    }
    const int fontHeight = TitleFontHeight(height());
    if (fontHeight <= 0)
        return;
    painter.setFont(uikit::FontByCellHeight(QStringLiteral("宋体"), fontHeight));
    painter.setPen(Qt::black);
    painter.setBackground(Qt::white);
    painter.setBackgroundMode(Qt::OpaqueMode);
    QRect area = rect().adjusted(10, 10, -10, -10);
    QString shown = m_strTitle;
    // A title that would run under the state stamp keeps to the part left of it and ends in
    // "…" where it is longer still: the stamp's ink over the words makes both unreadable.
    if (!StateImagePath(m_nState).isEmpty()) {
        const int stampLeft = StampRect(rect(), 0, StateWords(m_nState)).left();
        const int width = painter.fontMetrics().horizontalAdvance(m_strTitle);
        if (area.center().x() + (width + 1) / 2 > stampLeft - 10) {
            area.setRight(stampLeft - 10);
            shown = painter.fontMetrics().elidedText(m_strTitle, Qt::ElideRight, area.width());
        }
    }
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
}

void CViewExpenseTitle::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CViewExpenseTitle::RelayHotKey(int key)
{
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* area = qobject_cast<CDlgExpenseWorkArea*>(ancestor)) {
            area->RelayHotKey(key);
            return;
        }
    }
}
