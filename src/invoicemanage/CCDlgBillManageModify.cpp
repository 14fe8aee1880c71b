/*
 * Shows one invoice in a dialog: its pictures in tabs, its fields, its check results and the bill
 * it belongs to. The first show and each later page turn take the same path: start the picture,
 * ask the service through QueryBill, then hand the one answer to ShowBill and BuildAnnexTabs.
 * Rectangles are computed apart from the widgets in ComputeLayout, and ApplyLayout puts them in
 * place again on a resize and whenever checks or bill text change. For that reason the checks, the
 * uncut detail text and the uncut bill name are kept in members. The face picture methods near the
 * end work on an invoice handed to them, not on the one shown.
 */
#include "invoicemanage/CCDlgBillManageModify.h"

#include "foundation/BillStates.h"
#include "invoicemanage/InvoicePictureTabs.h"
#include "invoicemanage/InvoicePictureTurn.h"
#include "invoicemanage/InvoiceWarningRelease.h"
#include "invoicemanage/StackedTextBoxes.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/InvoiceFeeType.h"
#include "foundation/UserInfo.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CPageBillManageShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/PictureFeed.h"
#include "invoiceface/CPageBillManageShowVirtualImage.h"
#include "invoiceface/GoodsSummaryText.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CGdipButton.h"
#include "uikit/CellHeightFont.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/FontSetup.h"
#include "uikit/ScreenFit.h"
#include "uikit/SpacedLines.h"
#include "uikit/TextScale.h"
#include "webservice/CWebServiceClient.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>

namespace {

const QString& kImageTab = InvoicePictureTabs::kImageTab;
const QString& kFaceTab = InvoicePictureTabs::kFaceTab;
const QString& kVoucherTab = InvoicePictureTabs::kVoucherTab;
const QString kLineBreak = QStringLiteral("\r\n");

// These ids key both m_buttons and the rectangles of Layout::controls, which lets ApplyLayout
// match a button with its place by number. Button() takes the same ids.
enum Control {
    RotateRight = 1410,
    RotateLeft = 1411,
    Print = 1249,
    Close = 1248,
    PrevPage = 1515,
    NextPage = 1516,
    SaveAs = 1574,
    ZoomOut = 1619,
    ZoomIn = 1618,
    Reset = 1620,
    IgnoreWarning = 1684,
    TabControl = 1246,
    CheckGroup = 1247,
    DetailEdit = 1251,
    BillEdit = 1606,
    RecheckLine = 1349,
    BillLine = 1506,
};

// One picture button: its id, the number of its picture and its tip. A null tip leaves the button
// without one.
struct ButtonSpec {
    int id;
    unsigned picture;
    const char* tip;
};
// In the order of their members.
const ButtonSpec kButtons[] = {
    {RotateRight, 482, nullptr}, {RotateLeft, 481, nullptr}, {Print, 484, "Ctrl + P"},   {Close, 480, "ESC"},
    {PrevPage, 486, "PageUp"},   {NextPage, 485, "PageDown"}, {SaveAs, 522, "Ctrl + S"}, {ZoomOut, 530, nullptr},
    {ZoomIn, 529, nullptr},      {Reset, 528, nullptr},       {IgnoreWarning, 548, nullptr},
};
// The buttons that act on a picture. SetViewButtons switches them together, off while the drawn
// face is selected.
const int kViewButtons[] = {RotateRight, RotateLeft, ZoomIn, ZoomOut, Reset};

const QString kSeparator = QStringLiteral(
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -");
const QString kGoodsHeader = QStringLiteral("=========== 明细列表 ============");
const QString kGoodsRowEnd = QString(41, QLatin1Char('='));

// The separator as long as a line of the box holds: cut to fewer dashes where the whole one would
// wrap into a stray second line of dashes.
QString SeparatorFitting(const QTextEdit& box)
{
    const QFontMetricsF metrics(box.font());
    // The box's own width less its frame and its (always shown) scroll bar: the viewport takes
    // its size only once the box is shown.
    const int viewport = box.contentsRect().width() - box.verticalScrollBar()->sizeHint().width();
    // The document keeps its margin on both sides, hence twice; one pixel more is held back so
    // that a line that just fits does not wrap.
    const qreal room = viewport - 2 * box.document()->documentMargin() - 1;
    QString separator = kSeparator;
    // Dashes and blanks alternate and the string ends in a dash, so taking two characters removes
    // a blank with its dash: "- - -" becomes "- -". At least one dash stays, however narrow the
    // box.
    while (separator.size() > 1 && metrics.horizontalAdvance(separator) > room)
        separator.chop(2);
    return separator;
}

// The texts keep the service's line breaks; a text edit wants bare line feeds.
QString ForEditing(QString text)
{
    return text.replace(kLineBreak, QStringLiteral("\n"));
}

}  // namespace

CCDlgBillManageModify::CCDlgBillManageModify(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("发票详情"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    m_tab = new QTabWidget(this);
    m_tab->setTabPosition(QTabWidget::South);
    m_pageImage = new CPageBillManageShowImage;
    m_pageVirtual = new CPageBillManageShowVirtualImage;
    m_tab->addTab(m_pageImage, kImageTab);
    m_tab->addTab(m_pageVirtual, kFaceTab);
    m_pictures = std::make_unique<InvoicePictureTabs>(*m_tab, *new PictureFeed(*m_pageImage),
                                                      InvoicePictureTabs::FailedPicture::FailurePicture,
                                                      [this](const QString& caption, bool) { emit pictureShown(caption); });
    // Beside the fields a laptop's dialog shows the invoice's text small: a click shows it screen-large.
    m_pictures->EnlargeOnClick(*m_pageVirtual);
    // Connected after both fixed tabs are in, because the first addTab already changes the current
    // tab. The handler needs m_pictures, which exists by now, and the view buttons, which are made
    // further down before another tab can be selected.
    connect(m_tab, &QTabWidget::currentChanged, this, [this] { OnTcnSelchangeTab(); });

    m_groupCheck = new QGroupBox(QStringLiteral("审核状态"), this);
    m_staticReason = new QLabel(QStringLiteral("具体错误原因"), this);
    m_editDetail = new QTextEdit(this);
    m_editBill = new QTextEdit(this);
    // The texts are read figure by figure. In the dialog's 9-point 宋体 the substitute's digits and
    // letters are 7 pixels high and its strokes grey; at 10.5 points, with its strokes on whole
    // pixels, a line reads at the height of the labels beside it, and the dashed separator line
    // still fits the box on a 1920-pixel screen (at 11 points it breaks in two).
    QFont textFont(QStringLiteral("宋体"));
    textFont.setPointSizeF(10.5);
    textFont.setHintingPreference(QFont::PreferFullHinting);
    for (QTextEdit* edit : {m_editDetail, m_editBill}) {
        edit->setFont(textFont);
        edit->setReadOnly(true);
        edit->setAcceptRichText(false);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    m_staticRecheck = new QLabel(this);
    m_staticBill = new QLabel(this);

    for (const ButtonSpec& spec : kButtons) {
        auto* button = new CGdipButton(this);
        button->LoadNormalImage(spec.picture);
        if (spec.tip) button->setToolTip(QString::fromLatin1(spec.tip));
        m_buttons[spec.id] = button;
    }
    m_buttons[IgnoreWarning]->hide();
    m_buttons[Close]->setText(QStringLiteral("关闭"));
    // The faces of 打印 and 另存为 beside it carry larger words than the other dialogs' faces.
    m_buttons[Close]->SetNeighbourWordsSize(22);
    connect(m_buttons[RotateRight], &QAbstractButton::clicked, this, [this] { OnBnClickedRotateRight(); });
    connect(m_buttons[RotateLeft], &QAbstractButton::clicked, this, [this] { OnBnClickedRotateLeft(); });
    connect(m_buttons[Print], &QAbstractButton::clicked, this, [this] { OnBnClickedPrint(); });
    connect(m_buttons[Close], &QAbstractButton::clicked, this, [this] { OnBnClickedClose(); });
    connect(m_buttons[PrevPage], &QAbstractButton::clicked, this, [this] { OnBnClickedPrevPage(); });
    connect(m_buttons[NextPage], &QAbstractButton::clicked, this, [this] { OnBnClickedNextPage(); });
    connect(m_buttons[SaveAs], &QAbstractButton::clicked, this, [this] { OnBnClickedSaveAs(); });
    connect(m_buttons[ZoomOut], &QAbstractButton::clicked, this, [this] { OnBnClickedZoomOut(); });
    connect(m_buttons[ZoomIn], &QAbstractButton::clicked, this, [this] { OnBnClickedZoomIn(); });
    connect(m_buttons[Reset], &QAbstractButton::clicked, this, [this] { OnBnClickedReset(); });
    connect(m_buttons[IgnoreWarning], &QAbstractButton::clicked, this, [this] { OnBnClickedIgnoreWarning(); });

    // The results no larger than the texts under them.
    CheckResultPanel::Rules checkRules;
    checkRules.largestCaptionPixels = QFontInfo(textFont).pixelSize();
    m_checkPanel = std::make_unique<CheckResultPanel>(this, m_groupCheck, m_staticReason, m_buttons[IgnoreWarning],
                                                      checkRules);


    m_keys = new AcceleratorKeyFilter(this);
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_S), [this] { OnBnClickedSaveAs(); });
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_P), [this] { OnBnClickedPrint(); });
    // The keys call the handlers directly and so pass by the disabled state of the buttons; the
    // ends of the list are tested here instead.
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageDown), [this] {
        if (!m_vecNavInvoices.empty() && !IsLastShown()) OnBnClickedNextPage();
    });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageUp), [this] {
        if (!m_vecNavInvoices.empty() && !IsFirstShown()) OnBnClickedPrevPage();
    });
}

CCDlgBillManageModify::~CCDlgBillManageModify()
{
    // Pages leaving the tabs change the selected tab: that must no longer reach this half-gone
    // dialog. The pages' fetchers stop and wait for their workers as the pages go.
    m_tab->disconnect(this);
    m_pictures.reset();
}

// ---- placement, layout and texts ---------------------------------------------------------------

QRect CCDlgBillManageModify::Placement(const QSize& screen)
{
    // A screen of 1920 by 1080 gives a dialog at 96, 108 that is 1728 wide and 864 high.
    return QRect(int(screen.width() * 0.05), int(screen.height() * 0.1), int(screen.width() * 0.9),
                 int(screen.height() * 0.8));
}

QRect CCDlgBillManageModify::PlacementOn(const QScreen& screen) const
{
    // Its share of the screen grown with the desktop's text scale: Qt gives a scaled desktop's
    // program a smaller screen, on which the share kept the dialog at its unscaled size while its
    // words and check rows grew. Centred on the work area where it grew, within it.
    const QRect placed = Placement(screen.size());
    const double scale = uikit::TextScaleOn(screen);
    if (scale <= 1.0) return placed;
    const QSize size = uikit::SizeOnScreen(*this, (QSizeF(placed.size()) * scale).toSize());
    const QRect workArea = screen.availableGeometry();
    return QRect(QPoint(workArea.x() + (workArea.width() - size.width()) / 2,
                        workArea.y() + (workArea.height() - size.height()) / 2),
                 size);
}

// Works from its arguments alone and touches no widget, so ApplyLayout can call it a second time
// once the height of the check strip is known. The scale applies to buttons and the top row, while
// margins and gaps stay fixed and the panes take shares of the client area.
CCDlgBillManageModify::Layout CCDlgBillManageModify::ComputeLayout(const QSize& client, double scale, int inputType,
                                                                   int checkGroupHeight)
{
    const int bw = int(80 * scale);
    const int bh = int(25 * scale);
    const int b = int(30 * scale);
    const int l = 15;
    const int t = 15;
    const double w = client.width() - 30;
    const double h = client.height() - 30;
    const int rr = l + int(w);
    const int rb = t + int(h);

    Layout layout;
    auto& c = layout.controls;
    c[RotateRight] = QRect(l, t, b, b);
    c[RotateLeft] = QRect(l + b + 10, t, b, b);
    c[ZoomIn] = QRect(l + 2 * b + 20, t, b, b);
    c[ZoomOut] = QRect(l + 3 * b + 30, t, b, b);
    c[Reset] = QRect(l + 4 * b + 40, t, b, b);
    // The bill's name runs from the view buttons to just before the check strip. With a client
    // 1728 wide at scale 1 it starts at 255 and ends at 1014, and the strip starts at 1050.
    c[BillLine] = QRect(l + 6 * b + 60, t, int(l + 0.58 * w - (6 * b + 60)), b);
    c[TabControl] = QRect(l, t + b + 10, int(0.6 * w), int(h - b - 10));
    c[CheckGroup] = QRect(int(l + 0.61 * w), t, int(0.39 * w), int(0.35 * h));
    // A check strip that grew to hold its rows pushes the column below it down: the bill text
    // and the detail text share the room they give up.
    const int grown = std::max(0, checkGroupHeight - c[CheckGroup].height());
    c[CheckGroup].setHeight(c[CheckGroup].height() + grown);
    c[RecheckLine] = QRect(int(l + 0.62 * w), int(t + 0.351 * h) + grown, int(0.39 * w), int(0.05 * h));
    const int column = int(l + 0.61 * w);
    if (inputType == 1) {
        // Without a bill text the detail box takes the whole column down to the command row. No
        // BillEdit rectangle is entered in this case, so billTextShown must be asked before that
        // rectangle is looked up.
        c[DetailEdit] = QRect(column, int(t + 0.41 * h) + grown, int(0.39 * w), int(0.59 * h - bh) - grown);
        layout.billTextShown = false;
    } else {
        // With 60 pixels grown the share is 20: the bill text starts 60 lower and loses 20, the
        // detail text starts 40 lower and loses 40. The lower edge of the column therefore stays
        // where it was, above the command row.
        const int billShare = grown / 3;  // the texts give up room in proportion to their heights
        c[BillEdit] = QRect(column, int(t + 0.41 * h) + grown, int(0.39 * w), int(0.2 * h - 5) - billShare);
        c[DetailEdit] = QRect(column, int(t + 0.61 * h) + grown - billShare, int(0.39 * w),
                              int(0.39 * h - bh) - grown + billShare);
    }
    // The five command buttons are set from the right edge in steps of a button's width plus 10.
    // With a client 1000 wide at scale 1 this one starts at 535 while the tabs reach 597, which is
    // the case where the tabs are shortened below.
    c[SaveAs] = QRect(rr - 5 * (bw + 10), rb - bh, bw, bh);
    c[PrevPage] = QRect(rr - (4 * bw + 40), rb - bh, bw, bh);
    c[NextPage] = QRect(rr - 3 * (bw + 10), rb - bh, bw, bh);
    c[Print] = QRect(rr - (2 * bw + 20), rb - bh, bw, bh);
    c[Close] = QRect(rr - bw - 10, rb - bh, bw, bh);
    // Where the command row reaches under the tabs (a narrow window: a laptop screen, a scaled
    // desktop) the tabs end above the row instead of lying under its buttons.
    if (c[SaveAs].left() < c[TabControl].right() + 1)
        c[TabControl].setBottom(rb - bh - 10 - 1);
    return layout;
}

QString CCDlgBillManageModify::DetailText(const InvoiceInfo& invoice, const std::vector<InvTypeInfo>& dictionary)
{
    QString text;
    for (size_t i = 0; i < invoice.val.size(); ++i) {
        const InvFieldInfo& field = invoice.val[i];
        // A goods list is stored as one packed value, so it is unfolded here into a header, one
        // line per cell and a closing rule after each row. The continue also passes over the
        // separator, even where the index would call for one.
        if (IsGoodsListKey(field.CloudName)) {
            text += kGoodsHeader + kLineBreak;
            for (const GoodsRow& row : ParseGoodsRows(field.strValue, QStringLiteral(" "))) {
                for (const InvFieldInfo& cell : row)
                    text += GoodsCellDisplayName(cell.FieldName, invoice.invoiceTypeCode, dictionary) + QLatin1Char(':') +
                            cell.strValue + kLineBreak;
                text += kGoodsRowEnd + kLineBreak;
            }
            continue;
        }
        // For the invoiceType field the readable invoiceTypeText is written in place of the
        // field's own value.
        const QString& value = field.CloudName == QStringLiteral("invoiceType") ? invoice.invoiceTypeText : field.strValue;
        text += field.FieldName + QLatin1Char(':') + value + kLineBreak;
        // A separator follows the fields at index 5, 10, 15 and so on; the first test keeps index
        // 0 out, since 0 % 5 is 0 too. The uncut kSeparator must be written, because
        // ShowFittedDetail finds the separators by searching for exactly that string.
        if (i >= 1 && i % 5 == 0) text += kSeparator + kLineBreak;
    }
    if (invoice.invoiceTypeCode == invoicekind::kAttachment) {
        text += QStringLiteral("发票类型:") + invoice.invoiceTypeText + kLineBreak;
        text += QStringLiteral("附件类型:") + invoice.annexTexts[AnnexText::annexTypeText] + kLineBreak;
    }
    return text;
}

QString CCDlgBillManageModify::BillText(const std::map<QString, QString>& header, const InvoiceInfo& invoice)
{
    QString text;
    // A std::map hands out its entries sorted by key, so the header lines appear in the order of
    // their captions.
    for (const auto& [caption, value] : header) text += caption + QLatin1Char(':') + value + kLineBreak;
    text += QStringLiteral("实报金额:") + invoice.trueAmount + kLineBreak;
    text += QStringLiteral("费用类型:") + FeeTypeOf(invoice) + kLineBreak;
    text += QStringLiteral("事由:") + invoice.cause + kLineBreak;
    // What the reviewer decided on the invoice, once its bill was reviewed: a bill rejected as a
    // whole rejects each of its invoices, mostly without a reason of their own.
    if (!invoice.reimbursementStateText.isEmpty())
        text += QStringLiteral("报销状态:") + invoice.reimbursementStateText + kLineBreak;
    // Either condition is enough: a rejected invoice gets the line even with an empty reason, and
    // a reason is shown whatever the state is.
    if (invoice.reimbursementStateCode == billstate::kRejectedState || !invoice.rejectInfo.isEmpty())
        text += QStringLiteral("驳回原因:") + invoice.rejectInfo + kLineBreak;
    return text;
}

// ---- opening -------------------------------------------------------------------------------------

void CCDlgBillManageModify::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is filled at its first show, not in the constructor, so that the caller can set
    // the invoice and the mode in between. Later shows leave the contents alone.
    if (!m_initialised) OnInitDialog();
}

void CCDlgBillManageModify::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The window manager may give the dialog another size than its placement: the controls follow.
    if (m_initialised) ApplyLayout();
}

void CCDlgBillManageModify::OnInitDialog()
{
    if (m_initialised) return;
    // Set before anything else: the geometry set next can bring a resize event, which lays out
    // only an initialised dialog, and a further show event must not start the filling again.
    m_initialised = true;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(PlacementOn(*screen));
    ApplyLayout();
    ShowCheckResults(m_invoice.linkInfo);
    // The picture is requested and the face filled before the bill is asked for, so neither has to
    // wait for that answer.
    FetchInvoiceImage();
    m_pageVirtual->SetInvoiceInfo(m_invoice);

    const BillAnswer answer = QueryBill();
    BuildAnnexTabs(answer);
    m_staticRecheck->setText(m_invoice.veragainStateCode == 2 || m_invoice.veragainStateCode == 3
                                 ? QStringLiteral("重审结果:%1").arg(m_invoice.veragainStateText)
                                 : QString());
    ShowInvoiceDetail(m_invoice);
    ShowBill(answer);

    // SetPagingButtons only ever disables, so both buttons are enabled first. Without a list to
    // page through they stay enabled, and Page returns at once.
    EnableButton(m_buttons[PrevPage], true);
    EnableButton(m_buttons[NextPage], true);
    if (!m_vecNavInvoices.empty()) SetPagingButtons();
    // Comes last because building the annex tabs can move the selection. An invoice without a
    // picture path, or one whose bill query failed, opens on the drawn face.
    SelectStartingTab(m_invoice.imgPath.isEmpty() || answer.code != 0);
}

void CCDlgBillManageModify::ApplyLayout()
{
    const double scale = theCommonTool.GetDpiScale();
    // The first pass uses the strip's plain share of the height, and the strip is set back to it
    // before the rows are shown. A height it grew to for an earlier invoice would otherwise remain
    // and keep pushing the column down.
    Layout layout = ComputeLayout(size(), scale, m_invoice.inputType);
    // The check strip takes the height its rows need; the column under it follows.
    m_groupCheck->setGeometry(layout.controls.at(CheckGroup));
    m_checkPanel->Show(m_shownChecks, m_nMode == BillInvoiceList && m_bCanIgnoreWarning);
    if (m_groupCheck->height() > layout.controls.at(CheckGroup).height())
        layout = ComputeLayout(size(), scale, m_invoice.inputType, m_groupCheck->height());
    const auto& c = layout.controls;
    // The IgnoreWarning button has no rectangle in the layout, and at() throws for a missing key,
    // so each id is looked up with count first.
    for (const auto& [id, button] : m_buttons)
        if (c.count(id)) button->setGeometry(c.at(id));
    m_tab->setGeometry(c.at(TabControl));
    m_groupCheck->setGeometry(c.at(CheckGroup));
    m_staticRecheck->setGeometry(c.at(RecheckLine));
    m_staticBill->setGeometry(c.at(BillLine));
    m_editBill->setVisible(layout.billTextShown);
    // The separators follow the detail box's width, which stacking keeps.
    m_editDetail->setGeometry(c.at(DetailEdit));
    // The separators are fitted after the box has its width and before the boxes are stacked: a
    // wrapped separator would add lines to the text whose amount the stacking goes by.
    ShowFittedDetail();
    if (layout.billTextShown)
        StackTextBoxes(*m_editBill, c.at(BillEdit), *m_editDetail, c.at(DetailEdit));
    // The row fonts are derived from the heights of the labels, so this has to follow their
    // placement.
    StyleColouredLines();
}

void CCDlgBillManageModify::StyleColouredLines()
{
    // Starts from the label's own palette, so only the text colour changes and the other roles are
    // kept.
    auto colour = [](QLabel* label, const QColor& textColour) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, textColour);
        label->setPalette(palette);
    };
    colour(m_staticRecheck, Qt::red);
    colour(m_staticBill, Qt::blue);
    colour(m_staticReason, Qt::red);
    m_staticRecheck->setFont(uikit::FontByCellHeight(QStringLiteral("宋体"), m_staticRecheck->height()));
    ShowFittedBillName();
}

void CCDlgBillManageModify::ShowFittedBillName()
{
    // The name's room ends before the 审核状态 strip. A name too long for it at the row's face is
    // written smaller, down to the program's text size, and beyond that cut short with "…", the
    // whole name in its tip.
    const QFont planned = uikit::FontByCellHeight(QStringLiteral("宋体"), int(m_staticBill->height() * 0.8));
    const int room = m_staticBill->contentsRect().width();
    QFont font = planned;
    const int smallest = uikit::ProgramTextPixelSize();
    // Each pass measures the current font and, if the name is still too wide, sets the next
    // smaller size. From 20 pixels with a smallest size of 18 it tries 19 and then 18, and what is
    // still too wide is left to the eliding. A planned size already at or below the smallest is
    // not changed.
    for (int pixels = QFontInfo(planned).pixelSize() - 1;
         pixels >= smallest && QFontMetrics(font).horizontalAdvance(m_strBillName) > room; --pixels)
        font.setPixelSize(pixels);
    m_staticBill->setFont(font);
    const QString shown = QFontMetrics(font).elidedText(m_strBillName, Qt::ElideRight, room);
    m_staticBill->setText(shown);
    // The tip appears only when the name was cut; an empty one also removes the tip left by a
    // longer name before it.
    m_staticBill->setToolTip(shown == m_strBillName ? QString() : m_strBillName);
}

CCDlgBillManageModify::BillAnswer CCDlgBillManageModify::QueryBill()
{
    // What the query needs is copied into locals first, and the lambda captures those by value and
    // not the dialog. It therefore touches no member while it runs.
    const int bid = m_invoice.bid;
    const int mode = m_nMode;
    const std::vector<QString> annexIds =
        m_invoice.annexid.isEmpty() ? std::vector<QString>{} : theCommonTool.SplitString(QStringLiteral(","), m_invoice.annexid);
    // Paths and names run parallel to annexIds, one entry for each id. An annex that is not found
    // keeps empty strings instead of being left out, so 附件2 stays the second annex even if the
    // first has no record.
    std::vector<QString> localPaths(annexIds.size());
    std::vector<QString> localNames(annexIds.size());
    // Within a bill's list the annexes are themselves records in m_vecAllInvoices, so they are
    // resolved without asking the service. The first record with the id is taken.
    if (mode == BillInvoiceList) {
        for (size_t i = 0; i < annexIds.size(); ++i)
            for (const InvoiceInfo& record : m_vecAllInvoices)
                if (record.invId == annexIds[i].toInt()) {
                    localPaths[i] = record.imgPath;
                    localNames[i] = record.annexTexts[AnnexText::origFileName];
                    break;
                }
    }

    // Disabled until the answer is there, so that the dialog's buttons take no click while it
    // waits.
    setEnabled(false);
    BillAnswer answer = RunWithoutFreezing<BillAnswer>([bid, mode, annexIds, localPaths, localNames] {
        BillAnswer result;
        int outBid = 0;
        QString userName;
        QString msg;
        result.code = theWebClient.GetInvToReimbill(bid, outBid, result.billName, userName, result.header, msg);
        result.annexPaths = localPaths;
        result.annexNames = localNames;
        // In this mode each annex is asked for separately, and only the first path and the first
        // name of an answer are used. In modes other than these two the entries stay empty.
        if (mode == InvoiceManagementList) {
            for (size_t i = 0; i < annexIds.size(); ++i) {
                std::vector<QString> paths;
                std::vector<QString> names;
                QString annexMsg;
                theWebClient.SelAnnexReimb(annexIds[i], paths, names, annexMsg, 0);
                result.annexPaths[i] = paths.empty() ? QString() : paths.front();
                result.annexNames[i] = names.empty() ? QString() : names.front();
            }
        }
        return result;
    });
    setEnabled(true);
    return answer;
}

void CCDlgBillManageModify::ShowBill(const BillAnswer& answer)
{
    // The name and the text are cleared on a failed query as well, since after paging they would
    // otherwise still be those of the invoice shown before.
    if (answer.code == 0) {
        m_strBillName = answer.billName;
        uikit::SetSpacedPlainText(*m_editBill, ForEditing(BillText(answer.header, m_invoice)));
    } else {
        m_strBillName.clear();
        m_editBill->clear();
    }
    // The bill's lines and the invoice's share their column by what each now holds.
    if (m_initialised) ApplyLayout();
    // In an initialised dialog ApplyLayout has already done this; the call matters when the bill
    // is shown before the first layout.
    ShowFittedBillName();
}

// ---- panel and texts -----------------------------------------------------------------------------

void CCDlgBillManageModify::ShowCheckResults(std::vector<CheckInfo> checks)
{
    // Kept in a member because ApplyLayout hands the checks to the panel anew at each layout, also
    // on a plain resize.
    m_shownChecks = std::move(checks);
    ApplyLayout();
}

void CCDlgBillManageModify::ShowInvoiceDetail(InvoiceInfo invoice)
{
    // The member keeps the separators at full length. If the shortened text were kept instead, a
    // box made wider later could not get its longer separators back.
    m_strDetail = ForEditing(DetailText(invoice, theConfig.m_vecInvType));
    ShowFittedDetail();
}

void CCDlgBillManageModify::ShowFittedDetail()
{
    QString fitted = m_strDetail;
    fitted.replace(kSeparator, SeparatorFitting(*m_editDetail));
    // The box keeps its place in the text while its width leaves the separators as they are.
    if (fitted != m_editDetail->toPlainText())
        uikit::SetSpacedPlainText(*m_editDetail, fitted);
}

// ---- showing an invoice --------------------------------------------------------------------------

void CCDlgBillManageModify::FetchInvoiceImage()
{
    // An invoice entered by hand has no picture: 原始图片 shows its face drawn from its fields.
    m_pictures->FetchInvoicePicture(m_invoice.imgPath, m_invoice.angle, InvoiceFaceDrawer(m_invoice),
                                    m_invoice.annexTexts[AnnexText::origFileName]);
}

void CCDlgBillManageModify::ShowCurrentInvoice()
{
    // The checks come first: they change the height of the strip and with it the room of the texts
    // filled in below.
    ShowCheckResults(m_invoice.linkInfo);
    FetchInvoiceImage();
    m_pageVirtual->SetInvoiceInfo(m_invoice);
    m_staticRecheck->setText(m_invoice.veragainStateCode == 2 || m_invoice.veragainStateCode == 3
                                 ? QStringLiteral("重审结果:%1").arg(m_invoice.veragainStateText)
                                 : QString());
    ShowInvoiceDetail(m_invoice);
    const BillAnswer answer = QueryBill();
    ShowBill(answer);
    ApplyLayout();
    EnableButton(m_buttons[PrevPage], true);
    EnableButton(m_buttons[NextPage], true);
    SetPagingButtons();
    // The annex tabs belong to the invoice left behind, so they are rebuilt from the same answer
    // the bill text came from. The starting tab is chosen after that, when the set of tabs is
    // final.
    BuildAnnexTabs(answer);
    SelectStartingTab(m_invoice.imgPath.isEmpty());
    m_editDetail->setFocus();
}

void CCDlgBillManageModify::InitAnnexTabs()
{
    BuildAnnexTabs(QueryBill());
    SelectStartingTab(m_invoice.imgPath.isEmpty());
}

void CCDlgBillManageModify::BuildAnnexTabs(const BillAnswer& answer)
{
    const std::vector<QString>& annexPaths = answer.annexPaths;
    m_pictures->ClearExtraTabs();
    // Adding pages must not run OnTcnSelchangeTab for each change of selection; SelectStartingTab
    // sets the view buttons once the tabs are built.
    const QSignalBlocker quiet(m_tab);
    // Places 0 and 1 belong to the two fixed tabs. The voucher asks for place 2, and the annexes
    // ask for 3 onwards whether or not there is a voucher.
    if (!m_invoice.voucherPath.isEmpty() && theConfig.m_InvoiceSetups.returnVoucher == 1)
        m_pictures->FetchInto(m_pictures->AddPage(kVoucherTab, 2), kVoucherTab, m_invoice.voucherPath, false, 0);
    for (size_t i = 0; i < annexPaths.size(); ++i) {
        const QString caption = QStringLiteral("附件%1").arg(i + 1);
        // The names may be fewer than the paths; a path without a name goes in with an empty one.
        m_pictures->FetchInto(m_pictures->AddPage(caption, int(i) + 3), caption, annexPaths[i], true, m_invoice.angle,
                              i < answer.annexNames.size() ? answer.annexNames[i] : QString());
    }
}

void CCDlgBillManageModify::SelectStartingTab(bool onFace)
{
    const QSignalBlocker quiet(m_tab);
    // The index follows the order in which the constructor added the tabs: 0 is the original
    // picture, 1 the drawn face.
    m_tab->setCurrentIndex(onFace ? 1 : 0);
    // With the signals blocked the tab handler does not run, so the view buttons are brought in
    // line here.
    SetViewButtons(!onFace);
}

void CCDlgBillManageModify::EnableButton(CGdipButton* button, bool enabled)
{
    // The button keeps its look apart from Qt's enabled state, so both are set together; going
    // through this method keeps a button from looking usable while it takes no clicks.
    button->setEnabled(enabled);
    button->SetEnabledLook(enabled);
}

void CCDlgBillManageModify::SetViewButtons(bool enabled)
{
    for (int id : kViewButtons) EnableButton(m_buttons[id], enabled);
}

bool CCDlgBillManageModify::IsFirstShown() const
{
    // Compared by invId, since m_invoice is a copy and not an entry of the list. An empty list
    // counts as neither first nor last.
    return !m_vecNavInvoices.empty() && m_vecNavInvoices.front().invId == m_invoice.invId;
}

bool CCDlgBillManageModify::IsLastShown() const
{
    return !m_vecNavInvoices.empty() && m_vecNavInvoices.back().invId == m_invoice.invId;
}

void CCDlgBillManageModify::SetPagingButtons()
{
    if (IsFirstShown()) EnableButton(m_buttons[PrevPage], false);
    if (IsLastShown()) EnableButton(m_buttons[NextPage], false);
}

// ---- paging, turns, zoom, tabs -------------------------------------------------------------------

void CCDlgBillManageModify::Page(int step)
{
    if (m_vecNavInvoices.empty()) return;
    int chosen = 0;
    // In a list of three with the second shown, index 1 and a step of +1 give 2, the third; from
    // there the next step gives 3 and the range test below ends the call. An invoice that is not
    // in the list leads to the first entry.
    for (size_t i = 0; i < m_vecNavInvoices.size(); ++i)
        if (m_vecNavInvoices[i].invId == m_invoice.invId) chosen = int(i) + step;
    if (chosen < 0 || chosen >= int(m_vecNavInvoices.size())) return;
    m_invoice = m_vecNavInvoices[size_t(chosen)];
    ShowCurrentInvoice();
}

void CCDlgBillManageModify::OnBnClickedPrevPage()
{
    Page(-1);
}

void CCDlgBillManageModify::OnBnClickedNextPage()
{
    Page(+1);
}

QString CCDlgBillManageModify::SelectedTabText() const
{
    return m_pictures->SelectedCaption();
}

void CCDlgBillManageModify::Rotate(bool left)
{
    // When the selected page takes the turn itself, it ends here and nothing is stored for the
    // invoice.
    if (m_pictures->TurnSelectedPage(left)) return;
    const QString inputType = m_nMode == DrawingHost ? QStringLiteral("1")
                              : m_nMode == BillInvoiceList ? QStringLiteral("2")
                                                           : QStringLiteral("0");
    // The turn is stored before anything on the screen changes. Without a returned angle the
    // picture, m_invoice and the list all stay as they are.
    const std::optional<int> turned = StoreQuarterTurn(*this, m_invoice.invId, m_invoice.angle, left, inputType);
    if (!turned) return;
    const int angle = *turned;
    m_invoice.angle = angle;
    // Paging copies entries of this list back into m_invoice, so the new angle must be written
    // here too, or the invoice would come back at its old angle.
    for (InvoiceInfo& entry : m_vecNavInvoices)
        if (entry.invId == m_invoice.invId) entry.angle = angle;
    m_pictures->TurnInvoicePicture(left, angle);
}

void CCDlgBillManageModify::OnBnClickedRotateLeft()
{
    Rotate(true);
}

void CCDlgBillManageModify::OnBnClickedRotateRight()
{
    Rotate(false);
}

void CCDlgBillManageModify::OnBnClickedZoomIn()
{
    m_pictures->ZoomIn();
}

void CCDlgBillManageModify::OnBnClickedZoomOut()
{
    m_pictures->ZoomOut();
}

void CCDlgBillManageModify::OnBnClickedReset()
{
    m_pictures->ResetView();
}

void CCDlgBillManageModify::OnTcnSelchangeTab()
{
    // The tab widget shows the chosen page and hides the others.
    SetViewButtons(SelectedTabText() != kFaceTab);
}

void CCDlgBillManageModify::OnBnClickedIgnoreWarning()
{
    // An empty result leaves the shown checks unchanged; otherwise the returned ones replace them
    // and the layout follows their height.
    if (const auto checks = ReleaseInvoiceWarning(*this, WarningReleaseOf::BillInvoice, m_invoice.invId))
        ShowCheckResults(*checks);
}

void CCDlgBillManageModify::OnBnClickedClose()
{
    reject();
}

// ---- save-as and print -------------------------------------------------------------------------

bool CCDlgBillManageModify::TakesAttachments() const
{
    // Annex ids alone are not enough: in a mode other than these two the answer is false even for
    // an invoice that has them.
    return !m_invoice.annexid.isEmpty() && (m_nMode == BillInvoiceList || m_nMode == InvoiceManagementList);
}

// ---- face pictures -------------------------------------------------------------------------------

void CCDlgBillManageModify::SetDrawInvoice(InvoiceInfo invoice)
{
    m_invDraw = std::move(invoice);
    // The rows of the previous invoice go first, so an invoice without a list ends with no rows
    // instead of keeping the old ones.
    m_vecDrawRows.clear();
    for (const InvFieldInfo& field : m_invDraw.val) {
        // Only the first invoiceLists or flights field supplies rows; the break ends the search
        // there.
        if (field.CloudName != QStringLiteral("invoiceLists") && field.CloudName != QStringLiteral("flights")) continue;
        for (GoodsRow& row : ParseGoodsRows(field.strValue, QString())) m_vecDrawRows.push_back(std::move(row));
        break;
    }
}

bool CCDlgBillManageModify::DrawInvoiceFaceToFile(const QString& path, int format, int quality, int width, int height)
{
    ImgSizeInfo size;
    size.nImgType = format;
    size.nQuality = quality;
    size.nWidth = width;
    size.nHeight = height;
    // Draws the invoice last given to SetDrawInvoice, so that must be called before. An empty
    // result from the maker is reported as false.
    return !MakeInvoiceImage(path, m_invDraw, size).isEmpty();
}

bool CCDlgBillManageModify::SaveInvoiceFaceImage(const QString& path, InvoiceInfo invoice)
{
    // Also makes this the invoice that a later DrawInvoiceFaceToFile draws.
    SetDrawInvoice(invoice);
    return !MakeInvoiceImage(path, invoice, 300).isEmpty();
}

// ---- looking inside ------------------------------------------------------------------------------

CPageBillInputShowImage* CCDlgBillManageModify::AnnexPage(const QString& caption) const
{
    return m_pictures->Page(caption);
}

int CCDlgBillManageModify::PendingPictures() const
{
    return m_pictures->Pending();
}

CGdipButton* CCDlgBillManageModify::Button(int controlId) const
{
    // Looked up with find, because operator[] would enter a null button for an unknown id and is
    // not available in a const method. An unknown id gives nullptr.
    const auto button = m_buttons.find(controlId);
    return button == m_buttons.end() ? nullptr : button->second;
}

QString CCDlgBillManageModify::DetailTextShown() const
{
    // This is the text as fitted to the box, with separators that may be shorter than those in
    // m_strDetail.
    return m_editDetail->toPlainText();
}

QString CCDlgBillManageModify::BillTextShown() const
{
    return m_editBill->toPlainText();
}

QString CCDlgBillManageModify::BillNameShown() const
{
    // The label may hold a name cut short with "…"; the whole one is in m_strBillName.
    return m_staticBill->text();
}

QString CCDlgBillManageModify::RecheckTextShown() const
{
    return m_staticRecheck->text();
}

bool CCDlgBillManageModify::BillTextVisible() const
{
    // Asks whether the box itself was hidden. isVisible would also be false for as long as the
    // dialog is not on the screen.
    return !m_editBill->isHidden();
}
