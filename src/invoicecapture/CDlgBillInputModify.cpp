/*
 * Shows one invoice for correction, with its picture, face and attachments in tabs on the left and
 * the check results above the field editor on the right. The mode, the record and the lists have
 * to be in place before the first show, because OnInitDialog reads them then. After that m_invoice
 * is the record on display, and Step replaces it with a copy from the list that WalkedList picks
 * for the mode. Both paths run ApplyCorrectionRules before they fill the editor, since it sets
 * m_bCanModify. A released warning or a stored rotation is written to m_invoice and back into the
 * lists, so paging away and returning shows the new state.
 */
#include "invoicecapture/CDlgBillInputModify.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/PictureFeed.h"
#include "invoicecapture/CDlgBillInputModifyEdit.h"
#include "invoicecapture/CorrectedInvoiceSave.h"
#include "invoicemanage/InvoicePictureTabs.h"
#include "invoicemanage/InvoicePictureTurn.h"
#include "invoicemanage/InvoiceWarningRelease.h"
#include "invoiceface/CPageBillInputShowVirtualImage.h"
#include "shell/CMainFrame.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CGdipButton.h"
#include "uikit/CellHeightFont.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/ScreenFit.h"
#include "webservice/CWebServiceClient.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

// Captions double as the tabs' identity: the picture callback and OnTcnSelchangeTab compare them
// as text, so these refer to the strings of InvoicePictureTabs instead of repeating them.
const QString& kImageTab = InvoicePictureTabs::kImageTab;
const QString& kFaceTab = InvoicePictureTabs::kFaceTab;
const QString& kVoucherTab = InvoicePictureTabs::kVoucherTab;
const QString kAddAttachmentTab = QStringLiteral("添加附件");

using C = CDlgBillInputModify;

// The two texts are decoded differently: tip as Latin-1, so it has to stay plain ASCII, and
// caption as UTF-8. A null tip or caption leaves that text unset.
struct ButtonSpec {
    int id;
    unsigned picture;
    const char* tip;
    const char* caption = nullptr;  // written on a face without words
};
// The constructor makes one button per row and files it in m_buttons under its id. An id used in
// kViewButtons, kBottomRow or the handler table needs a row here, because m_buttons[id] would
// otherwise yield a null pointer.
const ButtonSpec kButtons[] = {
    {C::PrevPage, 486, "PageUp"},      {C::NextPage, 485, "PageDown"}, {C::SaveAndVerify, 483, "Ctrl + Enter", "保存并审核"},
    {C::Cancel, 480, "ESC", "取消"},   {C::IgnoreWarning, 548, nullptr}, {C::ZoomIn, 529, nullptr},
    {C::ZoomOut, 530, nullptr},        {C::RotateRight, 482, nullptr}, {C::RotateLeft, 481, nullptr},
    {C::SaveAs, 522, "Ctrl + S"},      {C::Reset, 528, nullptr},
};
// The view group: they act on the picture of the selected tab.
const int kViewButtons[] = {C::RotateRight, C::RotateLeft, C::ZoomIn, C::ZoomOut, C::Reset};
// The bottom row from the right.
const int kBottomRow[] = {C::Cancel, C::SaveAndVerify, C::NextPage, C::PrevPage, C::SaveAs};
// Key of the field editor's rectangle in the layout map. It shares that map with the control ids,
// so no control may have the id 0.
constexpr int kEditorSlot = 0;

// Type codes whose fields are verified by the service and may not be changed freely.
bool IsVerifiedType(int code)
{
    // Type 21 is in this list, yet ApplyCorrectionRules still lets it be saved on the purchase
    // page.
    for (int verified : {1, 2, 3, 4, 10, 11, 14, 15, 21})
        if (code == verified) return true;
    return false;
}

}  // namespace

// Builds all controls but shows no invoice data; that waits for OnInitDialog. The order matters:
// the buttons must exist before the click handlers are connected and before the check panel
// receives its IgnoreWarning button.
CDlgBillInputModify::CDlgBillInputModify(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("修改发票信息"));
    setFont(QFont(QStringLiteral("宋体"), 9));

    m_tab = new QTabWidget(this);
    m_tab->setTabPosition(QTabWidget::South);
    m_pageImage = new CPageBillInputShowImage;
    m_pageVirtual = new CPageBillInputShowVirtualImage;
    // ShowFace and the picture callback address these two tabs by position, picture 0 and face 1,
    // so nothing may be inserted before them.
    m_tab->addTab(m_pageImage, kImageTab);
    m_tab->addTab(m_pageVirtual, kFaceTab);
    // Without its picture the invoice is shown by its face.
    m_pictures = std::make_unique<InvoicePictureTabs>(*m_tab, *new PictureFeed(*m_pageImage),
                                                      InvoicePictureTabs::FailedPicture::Empty,
                                                      [this](const QString& caption, bool ok) {
                                                          // The switch to the face happens only while the
                                                          // picture tab is selected, so a late failure does
                                                          // not pull the user away from another tab.
                                                          if (caption == kImageTab && !ok && m_tab->currentIndex() == 0)
                                                              ShowFace(true);
                                                          emit pictureShown(caption);
                                                      });
    // Beside the fields a laptop's dialog shows the invoice's text small: a click shows it screen-large.
    m_pictures->EnlargeOnClick(*m_pageVirtual);
    // An empty page whose tab works as a button: selecting it opens the attachment dialog. It
    // stays hidden until AppendAddAttachmentTab puts it among the tabs.
    m_pageAddAttachment = new QWidget(this);
    m_pageAddAttachment->hide();
    // Connected after the first two tabs are added. Adding the first one changes the current tab,
    // and the handler needs m_pictures and the buttons, which are not all there at that point.
    connect(m_tab, &QTabWidget::currentChanged, this, [this] { OnTcnSelchangeTab(); });

    m_groupCheck = new QGroupBox(QStringLiteral("自动审核结果"), this);
    m_staticReason = new QLabel(this);
    QPalette red = m_staticReason->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_staticReason->setPalette(red);

    for (const ButtonSpec& spec : kButtons) {
        auto* button = new CGdipButton(this);
        button->LoadNormalImage(spec.picture);
        if (spec.tip) button->setToolTip(QString::fromLatin1(spec.tip));
        if (spec.caption) {
            button->setText(QString::fromUtf8(spec.caption));
            // As large as the words on the faces of 另存为, 上一页 and 下一页 in the same row.
            button->SetNeighbourWordsSize(22);
        }
        m_buttons[spec.id] = button;
    }
    auto* halfTurn = new QPushButton(QStringLiteral("顺时针180°"), this);
    halfTurn->setAutoDefault(false);
    halfTurn->hide();
    m_buttons[Rotate180] = halfTurn;
    m_buttons[IgnoreWarning]->hide();

    const std::pair<int, void (CDlgBillInputModify::*)()> handlers[] = {
        {SaveAndVerify, &CDlgBillInputModify::OnBnClickedSaveAndVerify},
        {Cancel, &CDlgBillInputModify::OnBnClickedCancel},
        {SaveAs, &CDlgBillInputModify::OnBnClickedSaveAs},
        {PrevPage, &CDlgBillInputModify::OnBnClickedPrev},
        {NextPage, &CDlgBillInputModify::OnBnClickedNext},
        {ZoomIn, &CDlgBillInputModify::OnBnClickedZoomIn},
        {ZoomOut, &CDlgBillInputModify::OnBnClickedZoomOut},
        {Reset, &CDlgBillInputModify::OnBnClickedReset},
        {RotateRight, &CDlgBillInputModify::OnBnClickedRotateRight},
        {RotateLeft, &CDlgBillInputModify::OnBnClickedRotateLeft},
        {IgnoreWarning, &CDlgBillInputModify::OnBnClickedIgnoreWarning},
    };
    // The handler is copied into the lambda by an init-capture, because a structured binding
    // cannot be captured by name before C++20. The lambda also drops the checked flag that clicked
    // carries.
    for (const auto& [id, handler] : handlers)
        connect(m_buttons[id], &QAbstractButton::clicked, this, [this, handler = handler] { (this->*handler)(); });

    m_dlgEdit = new CDlgBillInputModifyEdit(this);
    connect(m_dlgEdit, &CDlgBillInputModifyEdit::hotKeyRelay, this, &CDlgBillInputModify::OnHotKeyRelay);

    m_checkPanel = std::make_unique<CheckResultPanel>(this, m_groupCheck, m_staticReason, m_buttons[IgnoreWarning],
                                                      CheckResultPanel::Rules{});


    // The shortcuts call the handlers directly and so bypass a button's disabled state. That is
    // why the paging keys test for the ends of the list here and OnBnClickedSaveAndVerify checks
    // its own button.
    m_keys = new AcceleratorKeyFilter(this);
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_S), [this] { OnBnClickedSaveAs(); });
    m_keys->SetAction(QKeyCombination(Qt::ControlModifier, Qt::Key_Return), [this] { OnBnClickedSaveAndVerify(); });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageDown), [this] {
        if (!IsLastShown()) OnBnClickedNext();
    });
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_PageUp), [this] {
        if (!IsFirstShown()) OnBnClickedPrev();
    });
}

CDlgBillInputModify::~CDlgBillInputModify()
{
    // Pages leaving the tabs change the selected tab: that must no longer reach this half-gone
    // dialog. The pages' fetchers stop and wait for their workers as the pages go.
    m_tab->disconnect(this);
    m_pictures.reset();
}

// ---- placement and layout ------------------------------------------------------------------------

QRect CDlgBillInputModify::Placement(const QRect& available)
{
    // The margins are 5% at the sides and 10% above and below, cut to whole pixels. An area of
    // 1366 x 768 at the origin gives left 68, top 76, width 1229 and height 614.
    return QRect(available.left() + int(available.width() * 0.05), available.top() + int(available.height() * 0.1),
                 int(available.width() * 0.9), int(available.height() * 0.8));
}

// Calculates rectangles without touching a widget, so it can be asked again with another check
// group height. With a 1020 x 620 client and scale 1 the inner area is 1000 x 600 from (10, 10):
// the right column starts at x 620 and is 390 wide, the check group is 210 high, and the editor
// starts at y 226 with height 353.
std::map<int, QRect> CDlgBillInputModify::ComputeLayout(const QSize& client, double scale, int checkGroupHeight)
{
    const QRect r = QRect(QPoint(0, 0), client).adjusted(10, 10, -10, -10);
    const int bw = int(80 * scale);
    const int bh = int(25 * scale);
    const int vb = int(30 * scale);

    std::map<int, QRect> c;
    int x = r.left();
    for (int id : kViewButtons) {
        c[id] = QRect(x, r.top(), vb, vb);
        x += vb + 10;
    }
    const int rightColumn = r.left() + int(0.61 * r.width());
    const int rightWidth = int(0.39 * r.width());
    c[CheckGroup] = QRect(rightColumn, r.top(), rightWidth, int(0.35 * r.height()));
    // A check strip that grew to hold its rows pushes the field editor under it down.
    const int grown = std::max(0, checkGroupHeight - c[CheckGroup].height());
    // Whatever the group gains is added to the editor's top and taken from its height, so the
    // editor's lower edge stays put. If 210 is the share and 260 is needed, the editor moves from
    // y 226 to 276 and shrinks from 353 to 303. A smaller height than the share changes nothing.
    c[CheckGroup].setHeight(c[CheckGroup].height() + grown);
    int right = r.left() + r.width();
    for (int id : kBottomRow) {
        c[id] = QRect(right - bw, r.top() + r.height() - bh, bw, bh);
        right -= bw + 10;
    }
    // Where the bottom row reaches under the tabs (a narrow window: a laptop screen, a scaled
    // desktop) the tabs end above the row instead of lying under its buttons.
    const int tabWidth = int(0.6 * r.width());
    // After the loop right lies one gap beyond the last button, so adding 10 gives that button's
    // left edge. In the 1000 wide example the row starts at x 570 and the tabs reach to 610, so
    // the tab height drops by 35, from 560 to 525.
    const int rowLeft = right + 10;
    const int tabHeight = r.height() - vb - 10 - (rowLeft < r.left() + tabWidth ? bh + 10 : 0);
    c[TabControl] = QRect(r.left(), r.top() + vb + 10, tabWidth, tabHeight);
    c[kEditorSlot] = QRect(rightColumn, r.top() + int(0.36 * r.height()) + grown, rightWidth,
                           int(0.63 * r.height() - bh) - grown);
    return c;
}

// Gives the check group its plain share of the height. A caller has to follow with
// ShowCheckResults, which lets the group grow to its rows and moves the editor below it.
void CDlgBillInputModify::ApplyLayout()
{
    const auto layout = ComputeLayout(size(), theCommonTool.GetDpiScale());
    for (const auto& [id, rect] : layout) {
        if (id == kEditorSlot)
            m_dlgEdit->setGeometry(rect);
        else if (id == TabControl)
            m_tab->setGeometry(rect);
        else if (id == CheckGroup)
            m_groupCheck->setGeometry(rect);
        else
            m_buttons[id]->setGeometry(rect);
    }
}

void CDlgBillInputModify::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Set-up waits for the first show so that the caller can fill the members after construction.
    // Later shows keep the state as it is.
    if (!m_initialised) OnInitDialog();
}

void CDlgBillInputModify::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Before set-up the fields are not final; OnInitDialog does the layout itself.
    if (!m_initialised) return;
    ApplyLayout();
    ShowCheckResults(m_invoice.linkInfo);
}

// ---- opening ---------------------------------------------------------------------------------------

bool CDlgBillInputModify::CanModify(const InvoiceInfo& invoice)
{
    if (!IsVerifiedType(invoice.invoiceTypeCode)) return true;
    for (const CheckInfo& check : invoice.linkInfo)
        if (check.code == 2 && (check.name == QStringLiteral("OCR识别") || check.name == QStringLiteral("红章检测") ||
                                check.name == QStringLiteral("自动查验")))
            return true;
    // Reached for a verified type when none of the three named checks has code 2. A type 1 invoice
    // whose OCR识别 has code 2 may be changed; if that check has another code and the other two do
    // not have 2 either, state 3 decides.
    return invoice.examineStateCode == 3;
}

void CDlgBillInputModify::ApplyCorrectionRules()
{
    m_bCanModify = CanModify(m_invoice) ? 1 : 0;
    // Saving is barred only on the purchase page, for a verified type other than 21 that CanModify
    // refuses. In other modes the button stays enabled and m_bCanModify is passed on to the editor
    // and to the save.
    const bool saveAllowed = m_nMode != PurchasePage || m_bCanModify != 0 || m_invoice.invoiceTypeCode == 21;
    EnableButton(m_buttons[SaveAndVerify], saveAllowed);
}

void CDlgBillInputModify::OnInitDialog()
{
    if (m_initialised) return;
    // Set before the geometry changes, so a resize event caused by setGeometry below is already
    // handled by resizeEvent.
    m_initialised = true;
    m_staticReason->clear();
    ApplyCorrectionRules();
    if (const QScreen* shown = screen()) {
        QRect placed = Placement(shown->availableGeometry());
        // A small screen in the program's pixels (a laptop, a scaled desktop) leaves the fractions
        // less room than a 1366 x 768 screen gives: the dialog takes up to that much, as far as
        // the work area holds it, in the middle of it.
        const QSize wanted = placed.size().expandedTo(Placement(QRect(0, 0, 1366, 768)).size());
        // expandedTo takes the larger value of each dimension separately. A 1280 x 720 work area
        // gives 1152 x 576 by the fractions, so 1229 x 614 is asked for.
        const QSize size = uikit::SizeOnScreen(*this, wanted);
        if (size != placed.size()) {
            placed.setSize(size);
            placed.moveCenter(shown->availableGeometry().center());
        }
        setGeometry(placed);
    }
    ApplyLayout();
    m_dlgEdit->SetInvoice(m_invoice, m_nReimbType, m_bCanModify != 0, m_nMode);
    ShowCheckResults(m_invoice.linkInfo);
    // While the service still checks the invoice its picture is not asked for.
    ShowInvoice(m_invoice.examineStateCode != 4);
    m_dlgEdit->show();
}

// Picture, face, paging buttons and tabs of m_invoice.
void CDlgBillInputModify::ShowInvoice(bool loadPicture)
{
    if (loadPicture) FetchInvoiceImage();
    m_pageVirtual->SetInvoiceInfo(m_invoice);
    SetPagingButtons();
    ReloadAttachmentTabs();
}

void CDlgBillInputModify::FetchInvoiceImage()
{
    m_pictures->FetchInvoicePicture(m_invoice.imgPath, m_invoice.angle, {}, m_invoice.annexTexts[AnnexText::origFileName]);
}

// ---- tabs ------------------------------------------------------------------------------------------

void CDlgBillInputModify::ReloadAttachmentTabs()
{
    // Removing and adding tabs can change the current one. Unblocked, that would run
    // OnTcnSelchangeTab in the middle of the rebuild and could open the attachment dialog unasked.
    const QSignalBlocker quiet(m_tab);
    m_pictures->ClearExtraTabs();
    BuildAttachmentTabs();
    AppendAddAttachmentTab();
    SelectStartingTab();
}

std::vector<CDlgBillInputModify::AttachmentFile> CDlgBillInputModify::AttachmentFiles(const std::vector<QString>& ids) const
{
    const auto fileOf = [](const InvoiceInfo& record) {
        return AttachmentFile{record.imgPath, record.annexTexts[AnnexText::origFileName]};
    };
    // The purchase page asks the service for each attachment; the other modes search
    // m_vecInvoices. Either way the result has one entry per id in the same order, empty where no
    // record was found, because BuildAttachmentTabs reads files[i] next to ids[i].
    if (m_nMode == PurchasePage) {
        auto* self = const_cast<CDlgBillInputModify*>(this);
        // Events are still processed during the wait, so the dialog is disabled to keep clicks and
        // keys from changing the invoice meanwhile. The method is const, hence the cast.
        self->setEnabled(false);
        // The worker gets copies of ids and fileOf and touches no member of the dialog.
        std::vector<AttachmentFile> files = RunWithoutFreezing<std::vector<AttachmentFile>>([ids, fileOf] {
            std::vector<AttachmentFile> found;
            for (const QString& id : ids) {
                std::vector<InvoiceInfo> records;
                QString msg;
                theWebClient.GetInvoicePurById(id, &records, &msg);
                found.push_back(records.empty() ? AttachmentFile{} : fileOf(records.front()));
            }
            return found;
        });
        self->setEnabled(true);
        return files;
    }
    std::vector<AttachmentFile> files;
    for (const QString& id : ids) {
        AttachmentFile file;
        for (const InvoiceInfo& record : m_vecInvoices)
            if (record.invId == id.toInt()) {
                file = fileOf(record);
                break;
            }
        files.push_back(file);
    }
    return files;
}

void CDlgBillInputModify::BuildAttachmentTabs()
{
    // The voucher tab needs both a path and the setting returnVoucher equal to 1.
    if (!m_invoice.voucherPath.isEmpty() && theConfig.m_InvoiceSetups.returnVoucher == 1)
        m_pictures->FetchInto(m_pictures->AddPage(kVoucherTab, 2), kVoucherTab, m_invoice.voucherPath, false, 0);
    if (m_invoice.annexid.isEmpty()) return;
    const std::vector<QString> ids = theCommonTool.SplitString(QStringLiteral(","), m_invoice.annexid);
    const std::vector<AttachmentFile> files = AttachmentFiles(ids);
    for (size_t i = 0; i < ids.size(); ++i) {
        // A stored angle is looked up only in BillInvoiceList mode; otherwise, or when no record
        // matches, the attachment opens at 0.
        int angle = 0;
        if (m_nMode == BillInvoiceList)
            for (const InvoiceInfo& record : m_vecInvoices)
                if (record.invId == ids[i].toInt()) {
                    angle = record.angle;
                    break;
                }
        // Captions count from 1 in the order of annexid: "12,15" gives 附件1 for 12 and 附件2 for 15,
        // with page numbers 3 and 4. An id without a record still gets its tab, so the numbering
        // does not shift.
        const QString caption = QStringLiteral("附件%1").arg(i + 1);
        m_pictures->FetchInto(m_pictures->AddPage(caption, int(i) + 3), caption, files[i].serverPath, true, angle,
                              files[i].addedAs);
    }
}

void CDlgBillInputModify::AppendAddAttachmentTab()
{
    // An attachment record has no attachments of its own.
    if (m_invoice.invoiceTypeCode == invoicekind::kAttachment) return;
    m_tab->addTab(m_pageAddAttachment, kAddAttachmentTab);
}

void CDlgBillInputModify::SelectStartingTab()
{
    // An invoice without a picture path starts on its face.
    ShowFace(m_invoice.imgPath.isEmpty());
}

void CDlgBillInputModify::ShowFace(bool face)
{
    // With the signal blocked OnTcnSelchangeTab does not run, so the view buttons are set here by
    // hand. Inside ReloadAttachmentTabs this blocker nests, and on leaving restores the blocked
    // state it found.
    const QSignalBlocker quiet(m_tab);
    m_tab->setCurrentIndex(face ? 1 : 0);
    SetViewButtons(!face);
}

void CDlgBillInputModify::OnTcnSelchangeTab()
{
    const QString caption = SelectedTabText();
    // Returns without touching the view buttons, as this tab has no picture of its own. The dialog
    // is the timer's context object, so the call is dropped if the dialog is destroyed first.
    if (caption == kAddAttachmentTab) {
        // Opened once the tab change has finished, as a posted message would.
        QTimer::singleShot(0, this, [this] { OnAddAttachment(); });
        return;
    }
    SetViewButtons(caption != kFaceTab);
}

QString CDlgBillInputModify::SelectedTabText() const
{
    return m_pictures->SelectedCaption();
}

// ---- buttons ---------------------------------------------------------------------------------------

void CDlgBillInputModify::EnableButton(QAbstractButton* button, bool enabled)
{
    button->setEnabled(enabled);
    // A CGdipButton needs its look switched as well as its enabled state; for a plain button the
    // cast gives null and setEnabled is enough.
    if (auto* picture = qobject_cast<CGdipButton*>(button)) picture->SetEnabledLook(enabled);
}

void CDlgBillInputModify::SetViewButtons(bool enabled)
{
    for (int id : kViewButtons) EnableButton(m_buttons[id], enabled);
}

const std::vector<InvoiceInfo>& CDlgBillInputModify::WalkedList() const
{
    // The list that paging follows. In BillInvoiceList mode it differs from m_vecInvoices, which
    // there serves to look up attachment records.
    return m_nMode == BillInvoiceList ? m_vecListInvoices : m_vecInvoices;
}

bool CDlgBillInputModify::IsFirstShown() const
{
    const auto& list = WalkedList();
    // Records are matched by invId. An empty list counts as both first and last, so the paging
    // keys do nothing.
    return list.empty() || list.front().invId == m_invoice.invId;
}

bool CDlgBillInputModify::IsLastShown() const
{
    const auto& list = WalkedList();
    return list.empty() || list.back().invId == m_invoice.invId;
}

void CDlgBillInputModify::SetPagingButtons()
{
    const auto& list = WalkedList();
    // Unlike IsFirstShown and IsLastShown, an empty list leaves both buttons enabled here; Step
    // then returns at once.
    EnableButton(m_buttons[PrevPage], !(!list.empty() && list.front().invId == m_invoice.invId));
    EnableButton(m_buttons[NextPage], !(!list.empty() && list.back().invId == m_invoice.invId));
}

// ---- check results ---------------------------------------------------------------------------------

void CDlgBillInputModify::ShowCheckResults(const std::vector<CheckInfo>& checks)
{
    const double scale = theCommonTool.GetDpiScale();
    // Puts the group back to its plain share before the panel fills it. Otherwise the height it
    // grew to for an earlier invoice would still be there when the editor's place is computed from
    // it below.
    m_groupCheck->setGeometry(ComputeLayout(size(), scale).at(CheckGroup));
    m_checkPanel->Show(checks, m_nMode == PurchasePage);
    // The reason reads in the captions' font: the rows' share, never below the program's text.
    m_staticReason->setFont(m_checkPanel->CaptionFont());
    // The strip took the height its rows need; the field editor starts under it.
    m_dlgEdit->setGeometry(ComputeLayout(size(), scale, m_groupCheck->height()).at(kEditorSlot));
}

void CDlgBillInputModify::OnBnClickedIgnoreWarning()
{
    if (m_nMode != PurchasePage) return;
    // The id is kept so that the records below are matched to the invoice the warning was released
    // for.
    const int invId = m_invoice.invId;
    const std::optional<std::vector<CheckInfo>> checks =
        ReleaseInvoiceWarning(*this, WarningReleaseOf::PurchaseInvoice, invId);
    if (!checks) return;
    ShowCheckResults(*checks);
    // This local lambda hides QDialog::accept within the method: the calls below update records
    // and do not close the dialog.
    auto accept = [&checks](InvoiceInfo& record) {
        record.linkInfo = *checks;
        record.examineStateCode = 2;
        record.examineStateText = QStringLiteral("查验成功");
    };
    accept(m_invoice);
    // On the purchase page paging walks m_vecInvoices, so updating that list is enough to keep the
    // warning from returning.
    for (InvoiceInfo& record : m_vecInvoices)
        if (record.invId == invId) accept(record);
}

// ---- saving ----------------------------------------------------------------------------------------

void CDlgBillInputModify::OnBnClickedSaveAndVerify()
{
    // Ctrl+Enter and Enter arrive here without a click, so the disabled button is what enforces
    // the saving rule for them.
    if (!m_buttons[SaveAndVerify]->isEnabled()) return;
    CorrectedInvoiceSave save(*m_dlgEdit, {m_nMode, m_nBillId, m_nReimbType, m_bCanModify}, m_invoice);
    // The dialog closes only after a successful run; otherwise it stays open on the same invoice.
    if (save.Run()) accept();
}

void CDlgBillInputModify::OnBnClickedCancel()
{
    reject();
}

void CDlgBillInputModify::keyPressEvent(QKeyEvent* event)
{
    // Enter presses "保存并审核", the dialog's default button; Esc closes as QDialog does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Repeats from a held key are swallowed, so one press starts one save. The keypad flag is
        // masked out above, which lets the Enter key of the number pad work too.
        if (!event->isAutoRepeat()) OnBnClickedSaveAndVerify();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Carries out keys the field editor passes on, with the same actions and end-of-list tests as
// m_keys. Escape is handled here in addition and cancels the dialog.
void CDlgBillInputModify::OnHotKeyRelay(QKeyCombination key)
{
    if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_S))
        OnBnClickedSaveAs();
    else if (key == QKeyCombination(Qt::ControlModifier, Qt::Key_Return))
        OnBnClickedSaveAndVerify();
    else if (key == QKeyCombination(Qt::NoModifier, Qt::Key_Escape))
        OnBnClickedCancel();
    else if (key == QKeyCombination(Qt::NoModifier, Qt::Key_PageDown)) {
        if (!IsLastShown()) OnBnClickedNext();
    } else if (key == QKeyCombination(Qt::NoModifier, Qt::Key_PageUp)) {
        if (!IsFirstShown()) OnBnClickedPrev();
    }
}

// QDialog's accept and reject both end in done, so the fetches are cancelled whether the dialog
// was saved or dismissed.
void CDlgBillInputModify::done(int result)
{
    // No picture arrives for a closed dialog.
    m_pictures->CancelFetches();
    QDialog::done(result);
}

// ---- previous and next -----------------------------------------------------------------------------

void CDlgBillInputModify::Step(int step)
{
    const auto& list = WalkedList();
    if (list.empty()) return;
    // Stays -1 when the shown invoice is not in the list; either direction then leads to the first
    // record.
    int current = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].invId == m_invoice.invId) current = int(i);
    const int target = current < 0 ? 0 : current + step;
    // Stepping past an end is ignored: in a list of three, current 2 and step +1 give target 3,
    // and the shown invoice stays.
    if (current >= 0 && (target < 0 || target >= int(list.size()))) return;
    m_invoice = list[size_t(target)];
    m_staticReason->update();
    // Must come before SetInvoice, which would otherwise get the m_bCanModify of the invoice just
    // left.
    ApplyCorrectionRules();
    ShowCheckResults(m_invoice.linkInfo);
    m_dlgEdit->SetInvoice(m_invoice, m_nReimbType, m_bCanModify != 0, m_nMode);
    ShowInvoice(true);
}

void CDlgBillInputModify::OnBnClickedPrev()
{
    Step(-1);
}

void CDlgBillInputModify::OnBnClickedNext()
{
    Step(+1);
}

// ---- view group ------------------------------------------------------------------------------------

void CDlgBillInputModify::Rotate(bool left)
{
    // True means the turn was dealt with on the selected page, and the invoice's own angle is left
    // alone. The rest applies to the invoice picture.
    if (m_pictures->TurnSelectedPage(left)) return;
    const QString inputType = m_nMode == PurchasePage ? QStringLiteral("1") : QStringLiteral("2");
    const std::optional<int> turned = StoreQuarterTurn(*this, m_invoice.invId, m_invoice.angle, left, inputType);
    // Without a stored angle neither the records nor the picture change, so the display does not
    // run ahead of what was saved.
    if (!turned) return;
    const int angle = *turned;
    m_invoice.angle = angle;
    // The lists keep the stored angle, so walking back shows the picture as turned.
    for (auto* list : {&m_vecInvoices, &m_vecListInvoices})
        for (InvoiceInfo& record : *list)
            if (record.invId == m_invoice.invId) record.angle = angle;
    m_pictures->TurnInvoicePicture(left, angle);
}

void CDlgBillInputModify::OnBnClickedRotateRight()
{
    Rotate(false);
}

void CDlgBillInputModify::OnBnClickedRotateLeft()
{
    Rotate(true);
}

void CDlgBillInputModify::OnBnClickedZoomIn()
{
    m_pictures->ZoomIn();
}

void CDlgBillInputModify::OnBnClickedZoomOut()
{
    m_pictures->ZoomOut();
}

void CDlgBillInputModify::OnBnClickedReset()
{
    m_pictures->ResetView();
}

// ---- looking inside --------------------------------------------------------------------------------

CPageBillInputShowImage* CDlgBillInputModify::AnnexPage(const QString& caption) const
{
    return m_pictures->Page(caption);
}

int CDlgBillInputModify::PendingPictures() const
{
    return m_pictures->Pending();
}

QAbstractButton* CDlgBillInputModify::Button(int controlId) const
{
    const auto button = m_buttons.find(controlId);
    // Uses find because the method is const and operator[] would add a null entry for an unknown
    // id. Callers get null for such an id.
    return button == m_buttons.end() ? nullptr : button->second;
}

QString CDlgBillInputModify::ReasonShown() const
{
    return m_staticReason->text();
}

CParvaneSysAgentDoc* CDlgBillInputModify::Document() const
{
    // A document that was set takes precedence; otherwise the first main frame among the top-level
    // windows supplies its own. Without either the result is null, which a caller has to check.
    if (m_pDocument) return m_pDocument;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* frame = qobject_cast<CMainFrame*>(window)) return frame->document();
    return nullptr;
}
