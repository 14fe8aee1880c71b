/*
 * Shows three large options and two buttons, and returns the user's decision in the public result
 * fields. The options and the skip button end in Choose, which stores the results and accepts;
 * cancel rejects without touching them. Before the modal loop starts, exec sizes the window, lays
 * out the children and fills in the option texts. That order matters, because fonts and text
 * rectangles are computed from the sizes set in the step before.
 */
#include "uikit/CDlgCopyFile.h"

#include "uikit/CImageButtonOneEx.h"
#include "uikit/CellHeightFont.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {
const QString kSongTi = QStringLiteral("宋体");
const QColor kBlue(0, 0, 200);
const QColor kBlack(0, 0, 0);

QFont SongFont(int cellHeight, int weight)
{
    return uikit::FontByCellHeight(kSongTi, cellHeight, weight);
}
}  // namespace

CDlgCopyFile::CDlgCopyFile(QWidget* parent)
    : QDialog(parent)
    , m_heading(new QLabel(QStringLiteral("此位置已经包含同名文件"), this))
    , m_prompt(new QLabel(QStringLiteral("请单击要保留的文件"), this))
    , m_replaceOption(new CImageButtonOneEx(this))
    , m_skipOption(new CImageButtonOneEx(this))
    , m_newNameOption(new CImageButtonOneEx(this))
    , m_applyToAll(new QCheckBox(QStringLiteral("为之后所有冲突执行此操作"), this))
    , m_skipButton(new QPushButton(QStringLiteral("跳 过"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("取 消"), this))
{
    setWindowTitle(QStringLiteral("复制文件"));
    setStyleSheet(QStringLiteral("CDlgCopyFile { background: white; }"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    m_replaceOption->SetIconIndex(0);
    m_skipOption->SetIconIndex(1);
    m_newNameOption->SetIconIndex(2);
    m_skipButton->setDefault(true);
    // Otherwise the cancel button would take over the default role from the skip button on getting
    // the focus.
    m_cancelButton->setAutoDefault(false);

    connect(m_replaceOption, &QAbstractButton::clicked, this, [this] { Choose(ChoiceReplace); });
    connect(m_skipOption, &QAbstractButton::clicked, this, [this] { Choose(ChoiceSkip); });
    connect(m_newNameOption, &QAbstractButton::clicked, this, [this] { Choose(ChoiceNewName); });
    connect(m_skipButton, &QPushButton::clicked, this, [this] { Choose(ChoiceSkip); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgCopyFile::~CDlgCopyFile() = default;

void CDlgCopyFile::Choose(int choice)
{
    // Read for every choice, so the check box counts for the large options as well as for the skip
    // button.
    m_bApplyToAll = m_applyToAll->checkState() != Qt::Unchecked;
    m_nChoice = choice;
    accept();
}

int CDlgCopyFile::exec()
{
    PlaceOnScreen();
    // Called directly because Qt holds back the resize event of a hidden window until it is shown,
    // while FillOptionLines needs the final option sizes now.
    LayOut();
    FillOptionLines();
    // Enter or space right after opening therefore means skip.
    m_skipButton->setFocus();
    return QDialog::exec();
}

void CDlgCopyFile::PlaceOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the fallback area gives a window of 307 x 491 at (358, 138).
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(area.x() + static_cast<int>(area.width() * 0.35), area.y() + static_cast<int>(area.height() * 0.18),
                static_cast<int>(area.width() * 0.3), static_cast<int>(area.height() * 0.64));
}

int CDlgCopyFile::ContentHeight() const
{
    // The client height less 5 % at top and bottom; the fonts are sized from it.
    return static_cast<int>(height() * 0.9);
}

void CDlgCopyFile::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOut();
}

// Cuts a header band and a footer band off r and divides the rest among the options. Each band is
// a tenth of what is left at that point, so the order of the steps affects the sizes. For a height
// of 491, r starts with 477, the header takes 47, the footer band 43, and 387 remain.
void CDlgCopyFile::LayOut()
{
    const int w = width();
    const int h = height();
    QRect r(0, 0, w, h);
    r.adjust(static_cast<int>(0.05 * w), static_cast<int>(0.015 * h), -static_cast<int>(0.05 * w),
             -static_cast<int>(0.015 * h));

    const int header = static_cast<int>(r.height() * 0.1);
    m_heading->setGeometry(r.left(), r.top(), r.width(), header * 2 / 3);
    // Takes the remainder by subtraction so that rounding loses no pixel: a header of 47 splits
    // into 31 and 16.
    m_prompt->setGeometry(r.left(), r.top() + header * 2 / 3, r.width(), header - header * 2 / 3);
    r.setTop(r.top() + header);

    const int footerBand = static_cast<int>(r.height() * 0.1);
    // Four tenths of the band stay empty above the buttons: a band of 43 leaves a gap of 17 and
    // buttons 26 high.
    const int footerHeight = footerBand - static_cast<int>(footerBand * 0.4);
    // QRect's bottom() and right() name the last pixel inside, hence the + 1 to get the outer
    // edge.
    const int footerTop = r.bottom() + 1 - footerHeight;
    m_cancelButton->setGeometry(r.right() + 1 - 3 * footerHeight, footerTop, 3 * footerHeight, footerHeight);
    // Two button widths of 3 heights each plus a small gap: at height 26 this is 158 pixels, of
    // which the buttons use 156.
    const int skipLeft = r.right() + 1 - static_cast<int>(6.1 * footerHeight);
    m_skipButton->setGeometry(skipLeft, footerTop, 3 * footerHeight, footerHeight);
    m_applyToAll->setGeometry(r.left(), footerTop, skipLeft - r.left(), footerHeight);
    r.setBottom(r.bottom() - footerBand);

    // The options share twelve units as 4, 5 and 3; up to 11 pixels of rounding remain unused
    // below them.
    const int u = r.height() / 12;
    auto place = [&](CImageButtonOneEx* option, int top, int bottom) {
        const QRect area(r.left(), r.top() + top, r.width(), bottom - top);
        // The 8 taken off the bottom cancels the 8 added by the callers, so each option ends on
        // its unit boundary and the next starts 10 pixels lower. With u = 32 they span 10 to 128,
        // 138 to 288 and 298 to 384.
        option->setGeometry(area.adjusted(10, 10, -10, -8));
    };
    place(m_replaceOption, 0, 4 * u + 8);
    place(m_skipOption, 4 * u, 9 * u + 8);
    place(m_newNameOption, 9 * u, 12 * u + 8);

    const int hc = ContentHeight();
    // For a window 491 high, hc is 441, which gives 11 here and 22 for the heading.
    const int labelHeight = static_cast<int>(hc * 0.1 / 3 * 0.75);
    m_heading->setFont(SongFont(static_cast<int>(hc * 0.1 * 2 / 3 * 0.75), 500));
    m_prompt->setFont(SongFont(labelHeight, 400));
    m_applyToAll->setFont(SongFont(labelHeight, 400));
    QPalette blue = m_heading->palette();
    blue.setColor(QPalette::WindowText, kBlue);
    m_heading->setPalette(blue);
}

// Places the lines in fractions of each option's own height, with coordinates relative to that
// option. Neighbouring lines use the same expression for their common edge, so rounding leaves
// neither gap nor overlap.
void CDlgCopyFile::FillOptionLines()
{
    const int hc = ContentHeight();
    const LineFont titleFont{static_cast<int>(hc * 0.1 * 2 / 3 * 0.75), 700, kSongTi, 0};
    const LineFont nameFont{static_cast<int>(hc * 0.1 / 3 * 0.75), 600, kSongTi, 0};
    const LineFont textFont{nameFont.height, 400, kSongTi, 0};
    // Rectangles given by their edges, right and bottom exclusive.
    auto edges = [](double left, int top, int right, int bottom) {
        // The left edge is truncated once for position and width alike: 0.05 of 257 starts at 12
        // and leaves a width of 245.
        return QRect(static_cast<int>(left), top, right - static_cast<int>(left), bottom - top);
    };

    int wb = m_replaceOption->width();
    int hb = m_replaceOption->height();
    m_replaceOption->AddTextLine(QStringLiteral("复制和替换"), kBlue, titleFont, edges(0, hb / 8, wb, 3 * hb / 8));
    m_replaceOption->AddTextLine(QStringLiteral("使用正在复制文件替换目标文件:"), kBlue, textFont,
                                 edges(0, 3 * hb / 8, wb, 4 * hb / 8));
    m_replaceOption->AddTextLine(m_strFileName, kBlack, nameFont, edges(0.05 * wb, 5 * hb / 8, wb, 7 * hb / 8));

    wb = m_skipOption->width();
    hb = m_skipOption->height();
    m_skipOption->AddTextLine(QStringLiteral("不要复制"), kBlue, titleFont, edges(0, hb / 9, wb, 3 * hb / 9));
    m_skipOption->AddTextLine(QStringLiteral("不会更改文件。将此文件保留在目标文件夹中:"), kBlue, textFont,
                              edges(0, 3 * hb / 9, wb, 4 * hb / 9));
    m_skipOption->AddTextLine(m_strFileName, kBlack, nameFont, edges(0.05 * wb, 5 * hb / 9, wb, 6 * hb / 9));
    m_skipOption->AddTextLine(m_strFilePath, kBlack, textFont, edges(0.05 * wb, 6 * hb / 9, wb, 8 * hb / 9));

    wb = m_newNameOption->width();
    hb = m_newNameOption->height();
    m_newNameOption->AddTextLine(QStringLiteral("复制,但保留两个文件"), kBlue, titleFont, edges(0, 0, wb, 2 * hb / 4));
    // Only the last part of the path is shown: "out/a (1).txt" appears as "a (1).txt".
    m_newNameOption->AddTextLine(
        QStringLiteral("正在复制的文件将重命名为:\"%1\"").arg(QFileInfo(m_strReName).fileName()), kBlue, textFont,
        edges(0, 2 * hb / 4, wb, hb));
}
