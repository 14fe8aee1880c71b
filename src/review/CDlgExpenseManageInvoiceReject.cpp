#include "review/CDlgExpenseManageInvoiceReject.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/ProfileIni.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "review/CViewExpenseManageList.h"
#include "review/ReviewDialogTexts.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/KeyboardReturn.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/CueText.h"
#include "uikit/FontSetup.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

const QSize kStepButtonSize(24, 48);
// How far the reason edits reach back over their captions' extent.
constexpr int kReasonEditOverlap = 10;
// A reason box narrower than this many Chinese characters of its font is no use for typing in.
constexpr int kReasonBoxCharacters = 20;
// The side of the turn and zoom pictures at the display scale 1, as 发票详情 draws them.
constexpr int kToolPictureSide = 30;

// The fonts the count and the detail text ask for, where their column holds them.
QFont CountFont()
{
    return QFont(QStringLiteral("宋体"), 16);
}

QFont DetailFont()
{
    return QFont(QStringLiteral("宋体"), 11);
}

// The wanted font where every word fits the width (and its lines the height, where one is
// given); else the largest smaller pixel size at which they do, though never smaller than the
// program's own text.
QFont FontFittingWords(const QFont& wanted, const QStringList& words, int width, int height = 0)
{
    const auto fits = [&](const QFont& font) {
        const QFontMetrics metrics(font);
        if (height > 0 && metrics.height() > height) return false;
        return std::all_of(words.begin(), words.end(), [&](const QString& word) { return metrics.horizontalAdvance(word) <= width; });
    };
    QFont font = wanted;
    const int smallest = uikit::ProgramTextPixelSize();
    for (int pixels = QFontInfo(wanted).pixelSize() - 1; !fits(font) && pixels >= smallest; --pixels) font.setPixelSize(pixels);
    return font;
}

void SetTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

double ScreenScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
}

}  // namespace

CDlgExpenseManageInvoiceReject::CDlgExpenseManageInvoiceReject(CViewExpenseManageList* list)
    : QDialog(list, Qt::Tool | Qt::FramelessWindowHint), m_list(list)
{
    // Shown by the list's selection without taking the focus from it while open (ShowOnTop takes
    // the keyboard only as it opens); a click still activates it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("InvoiceReviewDialog"));
    setStyleSheet(QStringLiteral("#InvoiceReviewDialog { border: 1px solid #a0a0a0; }"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    m_countLabel = new QLabel(QStringLiteral("张数"), this);
    m_countLabel->setFont(CountFont());
    SetTextColour(m_countLabel, Qt::red);
    m_detailEdit = new QPlainTextEdit(this);
    m_detailEdit->setReadOnly(true);
    m_detailEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_detailEdit->setFont(DetailFont());
    m_moreButton = new QPushButton(QStringLiteral("更多信息"), this);
    m_moreButton->setAutoDefault(false);
    m_controls[CountLabel] = m_countLabel;
    m_controls[DetailEdit] = m_detailEdit;
    m_controls[MoreInfo] = m_moreButton;

    AddImageButton(RotateLeft, 481, nullptr);
    AddImageButton(RotateRight, 482, nullptr);
    AddImageButton(ZoomIn, 529, nullptr);
    AddImageButton(ZoomOut, 530, nullptr);
    AddImageButton(Reset, 528, nullptr);
    AddImageButton(Reject, 451, "请输入驳回原因");
    AddImageButton(Pass, 450, "Enter");
    AddImageButton(PrevInvoice, 486, "PgUp");
    AddImageButton(NextInvoice, 485, "PgDn");
    AddImageButton(SaveAs, 522, nullptr);
    AddImageButton(Print, 484, nullptr);
    // 退出 stands beside 另存为 on the same flat bar, its caption written at their words' size.
    AddImageButton(Exit, 480, "ESC")->setText(QStringLiteral("退出"));
    Button(Exit)->SetNeighbourWordsSize(22);
    // One row of buttons, one size of caption: the decisions' faces carry larger words.
    CGdipButton::WriteCaptionsAlike({Button(Reject), Button(Pass), Button(PrevInvoice), Button(NextInvoice), Button(Print),
                                     Button(SaveAs), Button(Exit)});

    m_picture = new PictureFeed(*new CPageBillInputShowImage(this));
    // The dialog's picture writes an invoice's text too small to read on a laptop screen, and
    // 放大 grows it a tenth at a time: a click shows it on nearly the whole screen, as on
    // 发票详情.
    m_picture->Page().SetEnlargesOnClick(true);
    for (const auto& [control, caption, tip] : {std::tuple{PrevImage, "《", "Left"}, std::tuple{NextImage, "》", "Right"}}) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setToolTip(QString::fromLatin1(tip));
        m_controls[control] = button;
    }

    m_checkGroup = new QGroupBox(QStringLiteral("自动审核结果"), this);
    m_failureReason = new QLabel(QStringLiteral("具体失败原因"), this);
    m_failureReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_failureReason->setWordWrap(true);
    SetTextColour(m_failureReason, Qt::red);
    m_ignoreLink = new QLabel(this);
    m_ignoreLink->setTextFormat(Qt::RichText);
    m_ignoreLink->setText(QStringLiteral("<a href=\"ignore\" style=\"color:#004080;\">忽略</a>"));
    m_ignoreLink->hide();
    m_controls[CheckGroup] = m_checkGroup;
    m_controls[FailureReason] = m_failureReason;
    m_controls[IgnoreLink] = m_ignoreLink;

    m_controls[EarlierReasonLabel] = new QLabel(QStringLiteral("历史驳回原因:"), this);
    m_controls[ReasonLabel] = new QLabel(QStringLiteral("本次驳回原因:"), this);
    m_earlierReason = new QLineEdit(this);
    m_earlierReason->setReadOnly(true);
    m_earlierReason->setEnabled(false);
    m_controls[EarlierReasonLabel]->setEnabled(false);
    m_reason = new QLineEdit(this);
    uikit::SetCueText(*m_reason, QStringLiteral("输入当前驳回原因。。。"));
    m_controls[EarlierReasonEdit] = m_earlierReason;
    m_controls[ReasonEdit] = m_reason;

    CheckResultPanel::Rules rules;
    rules.rowCount = 15;
    rules.area = [](const QRect& box, int textHeight) { return box.adjusted(10, textHeight + 5, -5, -5); };
    rules.firstButtonId = kFirstResultId;
    rules.statuslessResultsTakeRoom = true;
    rules.oneResultPerRow = true;
    m_checkPanel = std::make_unique<CheckResultPanel>(this, m_checkGroup, nullptr, nullptr, std::move(rules));

    connect(m_picture, &PictureFeed::shown, this, [this](bool ok) {
        if (ok && m_nCurImage == 0)
            m_bInvoicePictureSeen = true;
        emit imageShown();
    });

    connect(Button(RotateLeft), &QAbstractButton::clicked, this, [this] { OnBnClickedRotateLeft(); });
    connect(Button(RotateRight), &QAbstractButton::clicked, this, [this] { OnBnClickedRotateRight(); });
    connect(Button(ZoomIn), &QAbstractButton::clicked, this, [this] { OnBnClickedZoomIn(); });
    connect(Button(ZoomOut), &QAbstractButton::clicked, this, [this] { OnBnClickedZoomOut(); });
    connect(Button(Reset), &QAbstractButton::clicked, this, [this] { OnBnClickedReset(); });
    connect(Button(Reject), &QAbstractButton::clicked, this, [this] { OnBnClickedReject(); });
    connect(Button(Pass), &QAbstractButton::clicked, this, [this] { OnBnClickedPass(); });
    connect(Button(PrevInvoice), &QAbstractButton::clicked, this, [this] { OnBnClickedPrevInvoice(); });
    connect(Button(NextInvoice), &QAbstractButton::clicked, this, [this] { OnBnClickedNextInvoice(); });
    connect(Button(SaveAs), &QAbstractButton::clicked, this, [this] { OnBnClickedSaveAs(); });
    connect(Button(Print), &QAbstractButton::clicked, this, [this] { OnBnClickedPrint(); });
    connect(Button(Exit), &QAbstractButton::clicked, this, [this] { OnBnClickedClose(); });
    connect(m_moreButton, &QPushButton::clicked, this, [this] { OnMoreInfo(); });
    connect(static_cast<QPushButton*>(Widget(PrevImage)), &QPushButton::clicked, this, [this] { OnBnClickedPrevImage(); });
    connect(static_cast<QPushButton*>(Widget(NextImage)), &QPushButton::clicked, this, [this] { OnBnClickedNextImage(); });
    connect(m_ignoreLink, &QLabel::linkActivated, this, [this] { OnIgnoreWarning(); });
    connect(m_reason, &QLineEdit::textChanged, this, [this] { UpdateDecisionButtons(); });

    // A focused reason box keeps its editing keys; Enter passes the invoice even there.
    m_keys = new AcceleratorKeyFilter(this);
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_Left), [this] { OnBnClickedPrevImage(); });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_Right), [this] { OnBnClickedNextImage(); });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageDown), [this] { OnBnClickedNextInvoice(); });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageUp), [this] { OnBnClickedPrevInvoice(); });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_Return), [this] { OnBnClickedPass(); });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_Escape), [this] { OnBnClickedClose(); });

    // Shown without activation, the window still takes the keyboard when the reviewer clicks it.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(WindowSize(screen ? screen->size().width() : 1280, ScreenScale()));
    move(0, 0);
    ApplyLayout();
    FillDetailText(0);
    UpdateDecisionButtons();
    SetImageButtons();
    Button(Pass)->setFocus();
}

CDlgExpenseManageInvoiceReject::~CDlgExpenseManageInvoiceReject() = default;

CGdipButton* CDlgExpenseManageInvoiceReject::AddImageButton(enum Control control, unsigned picture, const char* tip)
{
    auto* button = new CGdipButton(this);
    button->LoadNormalImage(picture);
    if (tip) button->setToolTip(QString::fromUtf8(tip));
    m_controls[control] = button;
    return button;
}

CGdipButton* CDlgExpenseManageInvoiceReject::Button(int control) const
{
    return qobject_cast<CGdipButton*>(Widget(control));
}

QWidget* CDlgExpenseManageInvoiceReject::Widget(int control) const
{
    const auto found = m_controls.find(control);
    return found == m_controls.end() ? nullptr : found->second;
}

// ---- window and layout ---------------------------------------------------------------------------

QSize CDlgExpenseManageInvoiceReject::WindowSize(int screenWidth, double scale)
{
    return QSize(int(0.7 * screenWidth), int(0.7 * screenWidth * 0.8 * 140 / 240 + (18 * scale + 20) * 2));
}

CDlgExpenseManageInvoiceReject::Layout CDlgExpenseManageInvoiceReject::ComputeLayout(const QSize& client, double scale,
                                                                                     const QSize& labelExtent,
                                                                                     int reasonBoxHeight, int reasonBoxWidth,
                                                                                     const QSize& stepButton, int checkStripWidth,
                                                                                     int checkStripHeight)
{
    Layout layout;
    auto& c = layout.controls;
    const int a = int(0.04 * client.width());
    // R, with the right and bottom edges outside it.
    int left = 5;
    int top = 5;
    int right = client.width() - 5;
    int bottom = client.height() - 5;
    const int width = right - left;
    const int column = int(0.2 * width);

    c[CountLabel] = QRect(left, top, column, a);
    c[DetailEdit] = QRect(left, top + a + 5, column, bottom - top - a - 10);
    c[DetailArea] = QRect(left, top + a, column - 5, bottom - top - a - 5);

    // The turn and zoom pictures grow with the window's share of the screen only up to the size
    // 发票详情 draws the same pictures at, which keeps to the text's scale: on a wide window (a
    // large screen, scaled or not) they stood four times as high as the words beside them.
    const int side = std::min(int(0.9 * a), int(kToolPictureSide * scale));
    const int x0 = left + column + 5;
    if (side == int(0.9 * a)) {
        c[RotateLeft] = QRect(x0, top, side, side);
        c[RotateRight] = QRect(x0 + 5 + a, top, side, side);
        c[ZoomIn] = QRect(x0 + 15 + 2 * a, top, side, side);
        c[ZoomOut] = QRect(x0 + 25 + 3 * a, top, side, side);
        c[Reset] = QRect(x0 + 35 + 4 * a, top, side, side);
    } else {
        // Held smaller, they keep 发票详情's spacing, in the middle of their row's height.
        const int toolTop = top + (a - side) / 2;
        int x = x0;
        for (const auto control : {RotateLeft, RotateRight, ZoomIn, ZoomOut, Reset}) {
            c[control] = QRect(x, toolTop, side, side);
            x += side + 10;
        }
    }

    const int h = int(18 * scale);
    const int b = int(1.4 * h);
    const int w = b * 16 / 7;
    layout.buttonHeight = b;
    const int tw = labelExtent.width();
    const int th = labelExtent.height();
    const int boxHeight = std::max(h, reasonBoxHeight);

    // The bottom band, right of the detail column: one row of buttons, 5 apart, from 驳回 to 退出,
    // and the reason boxes left of it behind a gap of 20 where they keep a useful width there.
    const int bandLeft = left + column + 10;
    using Row = std::vector<std::pair<int, int>>;  // controls and their widths, left to right
    const Row buttons = {{Reject, w}, {Pass, w}, {PrevInvoice, 80}, {NextInvoice, 80}, {Print, 80}, {SaveAs, 80}, {Exit, w}};
    int rowWidth = -5;
    for (const auto& [control, buttonWidth] : buttons) rowWidth += buttonWidth + 5;
    const bool besideTheButtons = right - rowWidth - 20 - bandLeft - tw >= reasonBoxWidth;
    // Otherwise the reason boxes lie one under the other across the band and the buttons under
    // them, in as few rows as the band's width allows, as even as they go.
    const auto wrap = [&buttons](int limit) {
        std::vector<Row> rows(1);
        int filled = -5;
        for (const auto& button : buttons) {
            if (filled >= 0 && filled + 5 + button.second > limit) {
                rows.emplace_back();
                filled = -5;
            }
            rows.back().push_back(button);
            filled += 5 + button.second;
        }
        return rows;
    };
    std::vector<Row> rows{buttons};
    if (!besideTheButtons) {
        rows = wrap(right - bandLeft);
        for (int limit = right - bandLeft - 1; limit > 0; --limit) {
            auto tighter = wrap(limit);
            if (tighter.size() > rows.size()) break;
            rows = std::move(tighter);
        }
    }
    const int stackedBand = 2 * boxHeight + 4 + 8 + int(rows.size()) * (b + 5) - 5;
    // Each row of buttons ends at the band's right edge.
    const auto placeButtons = [&c, b, right](const std::vector<Row>& lines, int rowTop) {
        for (const Row& row : lines) {
            int x = right;
            for (auto button = row.rbegin(); button != row.rend(); ++button) {
                x -= button->second;
                c[button->first] = QRect(x, rowTop, button->second, b);
                x -= 5;
            }
            rowTop += b + 5;
        }
    };

    top += a;
    bottom -= a;
    // The proportion of a VAT invoice; where the band is stacked, a client too low for it and the
    // band takes height off the picture.
    int imageHeight = int(0.75 * width * 140 / 240);
    // The check strip stands beside the picture as high as its row: results and a reason that need
    // more make the row higher, the window with it where the screen has room.
    const int rowHeight = std::max(imageHeight, checkStripHeight - a);
    if (!besideTheButtons) {
        layout.neededHeight = top + rowHeight + 10 + stackedBand + 10;
        imageHeight = std::max(stepButton.height(), std::min(rowHeight, client.height() - 10 - stackedBand - 10 - top));
    } else if (rowHeight > imageHeight) {
        const int besideBand = 10 + std::max(h + b, (b - boxHeight) / 2 + 2 * boxHeight + 4) + 5;
        layout.neededHeight = top + rowHeight + besideBand;
        imageHeight = std::max(imageHeight, std::min(rowHeight, client.height() - besideBand - top));
    }
    layout.checkStripShare = int(0.25 * width) - 10;
    const int stripWidth = std::max(layout.checkStripShare, checkStripWidth);
    const int stripWidening = stripWidth - layout.checkStripShare;
    const QRect image(x0, top, right - int(0.25 * width) - x0 - stripWidening, imageHeight);
    c[ImageArea] = image;
    top += imageHeight;
    const int stepTop = image.top() + (image.height() - stepButton.height()) / 2;
    c[PrevImage] = QRect(image.left() + 2, stepTop, stepButton.width(), stepButton.height());
    c[NextImage] = QRect(image.left() + image.width() - 2 - stepButton.width(), stepTop, stepButton.width(),
                         stepButton.height());
    // The viewer lies between them: a picture fitted to its width (a scanned invoice is wider
    // than the area) would otherwise have its edges, at a small size its words, under them.
    const int stepColumn = 2 + stepButton.width() + 2;
    c[PictureViewer] = image.adjusted(stepColumn, 0, -stepColumn, 0);
    c[CheckGroup] = QRect(image.left() + image.width() + 5, image.top() - a + 5, stripWidth, image.height() + a);

    left = bandLeft;
    top += 10;
    bottom -= 5;
    if (!besideTheButtons) {
        const int editLeft = left + tw - kReasonEditOverlap;
        const int reasonTop = top + boxHeight + 4;
        c[EarlierReasonLabel] = QRect(left, top + (boxHeight - th) / 2, tw, th);
        c[EarlierReasonEdit] = QRect(editLeft, top, right - editLeft, boxHeight);
        c[ReasonLabel] = QRect(left, reasonTop + (boxHeight - th) / 2, tw, th);
        c[ReasonEdit] = QRect(editLeft, reasonTop, right - editLeft, boxHeight);
        placeButtons(rows, reasonTop + boxHeight + 8);
        return layout;
    }

    placeButtons(rows, top + h);
    right -= rowWidth + 20;

    // The reason boxes hold a line of their text whole: as high as the box's font needs where
    // that is more than h, one under the other, each caption beside the middle of its box.
    const int editWidth = right - left - tw;
    const int earlierTop = top + (b - boxHeight) / 2;
    const int reasonTop = earlierTop + boxHeight + 4;
    c[EarlierReasonLabel] = QRect(left, earlierTop + (boxHeight - th) / 2, tw, th);
    c[EarlierReasonEdit] = QRect(left + tw - kReasonEditOverlap, earlierTop, editWidth, boxHeight);
    c[ReasonLabel] = QRect(left, reasonTop + (boxHeight - th) / 2, tw, th);
    c[ReasonEdit] = QRect(left + tw - kReasonEditOverlap, reasonTop, editWidth, boxHeight);
    return layout;
}

void CDlgExpenseManageInvoiceReject::ApplyLayout()
{
    const double scale = theCommonTool.GetDpiScale();
    // The edits start 10 pixels before the labels' extent ends; the extent takes those 10 in, so
    // the captions end where their edits begin instead of lying under them.
    const QSize text = Widget(EarlierReasonLabel)->fontMetrics().size(0, QStringLiteral("历史驳回原因:"));
    const QSize labelExtent(int(text.width() * scale) + kReasonEditOverlap, int(text.height() * scale));
    const int reasonBoxWidth = kReasonBoxCharacters * m_reason->fontMetrics().horizontalAdvance(QChar(0x4E2D));
    const auto layoutAt = [&](int clientHeight) {
        return ComputeLayout(QSize(width(), clientHeight), scale, labelExtent, m_reason->sizeHint().height(), reasonBoxWidth,
                             kStepButtonSize, m_checkStripWidth, m_checkStripHeight);
    };
    // From the planned height each time: an invoice with fewer results gives the height back.
    if (m_plannedHeight <= 0) m_plannedHeight = height();
    int wanted = m_plannedHeight;
    m_layout = layoutAt(wanted);
    // A stacked bottom band or a tall check strip makes the window higher, as far as the
    // screen's free area lets it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    if (m_layout.neededHeight > wanted) {
        wanted = std::max(wanted, room.isValid() ? std::min(m_layout.neededHeight, room.height()) : m_layout.neededHeight);
        m_layout = layoutAt(wanted);
    }
    if (wanted != height()) {
        resize(width(), wanted);
        // Grown while open, it keeps its bottom on the screen.
        if (isVisible() && room.isValid() && frameGeometry().bottom() > room.bottom())
            move(x(), std::max(room.top(), y() - (frameGeometry().bottom() - room.bottom())));
    }
    for (const auto& [control, rect] : m_layout.controls) {
        if (QWidget* widget = Widget(control)) widget->setGeometry(rect);
    }
    m_picture->Page().setGeometry(m_layout.controls.at(PictureViewer));
    PlaceDetailText(m_nExpanded);
    FitColumnFonts();
}

void CDlgExpenseManageInvoiceReject::FitColumnFonts()
{
    // A narrow detail column (a laptop screen, a scaled desktop) writes the count and the detail
    // text smaller rather than cut the count or split a caption or a date across two lines.
    const QSize count = m_layout.controls.at(CountLabel).size();
    m_countLabel->setFont(FontFittingWords(CountFont(), {m_countLabel->text()}, count.width(), count.height()));
    // Every caption of the text whole on a line of its own, its value under it where both do not
    // fit; the invoice's kind, which reads as its caption, whole on its line too (its "发票" stood
    // alone under the rest).
    QStringList words = QStringList{QStringLiteral("开票日期:"), QStringLiteral("0000-00-00")} + DetailCaptions(m_detailText);
    if (!m_invoice.invoiceTypeText.isEmpty())
        words << m_invoice.invoiceTypeText;
    m_detailEdit->setFont(FontFittingWords(DetailFont(), words, DetailLineWidth()));
    ShowDetailText();
}

int CDlgExpenseManageInvoiceReject::DetailLineWidth() const
{
    const int scrollBar = m_detailEdit->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_detailEdit->verticalScrollBar());
    const int margin = int(std::ceil(m_detailEdit->document()->documentMargin()));
    return m_layout.controls.at(DetailArea).width() - 2 * m_detailEdit->frameWidth() - scrollBar - 2 * margin;
}

void CDlgExpenseManageInvoiceReject::ShowDetailText()
{
    const QString shown = CaptionsWholeText(m_detailText, QFontMetrics(m_detailEdit->font()), DetailLineWidth())
                              .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Laid out again at the same width, the box keeps where it was scrolled to.
    if (shown != m_detailEdit->toPlainText())
        m_detailEdit->setPlainText(shown);
}

void CDlgExpenseManageInvoiceReject::CentreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void CDlgExpenseManageInvoiceReject::showEvent(QShowEvent* event)
{
    CentreOnScreen();
    QDialog::showEvent(event);
}

void CDlgExpenseManageInvoiceReject::closeEvent(QCloseEvent* event)
{
    event->ignore();
    OnBnClickedClose();
}

void CDlgExpenseManageInvoiceReject::reject()
{
    OnBnClickedClose();
}

bool CDlgExpenseManageInvoiceReject::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && !isActiveWindow()) activateWindow();
    return QDialog::eventFilter(watched, event);
}

void CDlgExpenseManageInvoiceReject::mousePressEvent(QMouseEvent* event)
{
    if (!isActiveWindow()) activateWindow();
    // The window has no caption: it is moved by dragging its body.
    if (m_dragMove.press(*event)) {
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CDlgExpenseManageInvoiceReject::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragMove.move(*event))
        QDialog::mouseMoveEvent(event);
}

void CDlgExpenseManageInvoiceReject::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragMove.release(*event))
        QDialog::mouseReleaseEvent(event);
}

// ---- how the list drives the dialog ------------------------------------------------------------

void CDlgExpenseManageInvoiceReject::BeginBrowseReview()
{
    m_nReviewMode = kBrowseReview;
    m_bChanged = false;
}

void CDlgExpenseManageInvoiceReject::ShowOnTop()
{
    const bool opening = !isVisible();
    if (opening) show();
    raise();
    // The keys its tips name (Enter, PgDn, PgUp, Esc) work from the moment it opens, without a
    // click into it first; later selections in the list leave the keyboard where the user put it.
    if (opening) {
        activateWindow();
        Button(Pass)->setFocus(Qt::OtherFocusReason);
    }
}

void CDlgExpenseManageInvoiceReject::HideDialog()
{
    // A hidden dialog takes no picture any more.
    m_picture->Cancel();
    // The desktop may activate no window when this one goes: the keyboard it had goes back to
    // the list, whose cursor stands on the invoice shown last.
    const bool hadKeyboard = isActiveWindow();
    hide();
    if (hadKeyboard)
        KeyboardReturn::GiveTo(m_list->List(), true);
}

void CDlgExpenseManageInvoiceReject::SetTopmost(bool)
{
    // As a tool window of the main window it stays above that window and no other program's.
}

void CDlgExpenseManageInvoiceReject::ShowInvoice(const InvoiceInfo& record, int number, int count,
                                                 const std::vector<InvoiceInfo>& allRecords)
{
    m_nCurImage = 0;
    m_invoice = record;

    const std::vector<InvoiceInfo>& rows = m_list->Records();
    int position = -1;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].invId == record.invId) {
            position = int(i);
            break;
        }
    }
    EnableButton(PrevInvoice, position > 0);
    EnableButton(NextInvoice, position < int(rows.size()) - 1);

    m_vecImages = {m_invoice};
    if (!m_invoice.annexid.isEmpty()) {
        for (const QString& id : theCommonTool.SplitString(QStringLiteral(","), m_invoice.annexid)) {
            const int annexId = ProfileIni::LeadingInt(id);
            for (const InvoiceInfo& candidate : allRecords) {
                if (candidate.invId == annexId) {
                    m_vecImages.push_back(candidate);
                    break;
                }
            }
        }
    }

    m_earlierReason->setText(m_invoice.rejectInfoOld);
    m_reason->setText(m_invoice.rejectInfo);
    m_countLabel->setText(QStringLiteral("第%1张,共%2张").arg(number).arg(count));
    FitColumnFonts();

    m_bInvoicePictureSeen = false;
    FetchImage(0, false);
    BuildCheckResultPanel(m_invoice.linkInfo);
    FillDetailText(m_nExpanded);
    UpdateDecisionButtons();
    SetImageButtons();
}

// ---- images --------------------------------------------------------------------------------------

CPageBillInputShowImage* CDlgExpenseManageInvoiceReject::Viewer() const
{
    // The feed feeds the viewer the dialog made for it.
    return static_cast<CPageBillInputShowImage*>(&m_picture->Page());
}

void CDlgExpenseManageInvoiceReject::FetchImage(int index, bool stepped)
{
    // A picture that cannot be had shows the failure picture after a step, else nothing.
    // The invoice itself (first picture) entered by hand has no picture: its face is drawn from
    // its fields instead.
    const InvoiceInfo& record = m_vecImages[size_t(index)];
    m_picture->Fetch(record.imgPath, ImageFetcher::NameRule::CutOfdPair, record.angle,
                     stepped ? PictureFeed::Failed::FailurePicture : PictureFeed::Failed::Empty,
                     index == 0 ? InvoiceFaceDrawer(record) : ImageFetcher::Drawer(),
                     record.annexTexts[AnnexText::origFileName]);
}

void CDlgExpenseManageInvoiceReject::StepImage(int step)
{
    const int index = m_nCurImage + step;
    if (index < 0 || index >= int(m_vecImages.size())) return;
    m_nCurImage = index;
    FetchImage(index, true);
    SetImageButtons();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPrevImage()
{
    StepImage(-1);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedNextImage()
{
    StepImage(+1);
}

void CDlgExpenseManageInvoiceReject::EnableButton(enum Control control, bool enabled)
{
    QWidget* widget = Widget(control);
    widget->setEnabled(enabled);
    if (auto* button = qobject_cast<CGdipButton*>(widget)) button->SetEnabledLook(enabled);
    widget->update();
}

void CDlgExpenseManageInvoiceReject::SetImageButtons()
{
    const int last = int(m_vecImages.size()) - 1;
    EnableButton(PrevImage, m_nCurImage > 0);
    EnableButton(NextImage, m_nCurImage < last);
    // A turn is stored for the invoice; an attachment shown must not turn it.
    EnableButton(RotateLeft, m_nCurImage == 0);
    EnableButton(RotateRight, m_nCurImage == 0);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedZoomIn()
{
    m_picture->ZoomIn();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedZoomOut()
{
    m_picture->ZoomOut();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedReset()
{
    m_picture->ResetView();
}

// ---- invoices ------------------------------------------------------------------------------------

void CDlgExpenseManageInvoiceReject::StepInvoice(int step)
{
    int row = -1;
    ListRecord(&row);
    const int target = row + step;
    if (row < 0 || target < 0 || target >= int(m_list->Records().size())) return;
    // The list shows the invoice of the row it selects.
    CListCtrlCl* rows = m_list->List();
    rows->SetSelectedItem(target);
    rows->setCurrentIndex(rows->model()->index(target, 0));
    rows->EnsureVisible(target);
    rows->setFocus();
}

void CDlgExpenseManageInvoiceReject::OnBnClickedPrevInvoice()
{
    StepInvoice(-1);
}

void CDlgExpenseManageInvoiceReject::OnBnClickedNextInvoice()
{
    StepInvoice(+1);
}

InvoiceInfo* CDlgExpenseManageInvoiceReject::ListRecord(int* row) const
{
    std::vector<InvoiceInfo>& records = m_list->Records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].invId == m_invoice.invId) {
            if (row) *row = int(i);
            return &records[i];
        }
    }
    if (row) *row = -1;
    return nullptr;
}

void CDlgExpenseManageInvoiceReject::OnBnClickedClose()
{
    HideDialog();
    m_list->ReviewDialogClosed();
    if (m_bChanged) m_list->RefreshNavigator();
}
