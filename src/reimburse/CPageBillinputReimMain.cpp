#include "reimburse/CPageBillinputReimMain.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/UserInfo.h"
#include "foundation/AmountToChMoney.h"
#include "invoiceface/FaceFontResolver.h"
#include "platform/MessageBox.h"
#include "reimburse/GeneralFormRenderer.h"
#include "reimburse/MeasuringFaceCanvas.h"
#include "reimburse/ReimbFormPaper.h"
#include "reimburse/StaticTextFaceCanvas.h"
#include "reimburse/TravelFormRenderer.h"
#include "reimburse/VisibleAreaFaceCanvas.h"
#include "shell/BackgroundRequests.h"
#include "uikit/CellHeightFont.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

CPageBillinputReimMain::CPageBillinputReimMain(QWidget* parent)
    : ReimbSheetPage(parent), m_serviceReads(std::make_unique<BackgroundRequests>())
{
    // A click on the paper leaves the focus where it is: the click itself ends an edit, with
    // what the editor holds at that moment.
    setFocusPolicy(Qt::NoFocus);

    m_edit = new QLineEdit(viewport());
    m_edit->hide();
    m_digitsOnly = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit);
    m_focusParking = new QLineEdit(viewport());
    m_focusParking->setGeometry(-100, -100, 50, 50);
    StopEnterAndEscapeAt(m_edit);
    StopEnterAndEscapeAt(m_focusParking);

    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            RefreshEditCells();
            viewport()->update();
        });
    // The content font, a cell of 0.7 unit, is the form's smallest.
    SetFittedTextShare(0.7);
}

CPageBillinputReimMain::~CPageBillinputReimMain()
{
    // The worker first: its completion reaches into the page.
    m_serviceReads.reset();
}

void CPageBillinputReimMain::SetBill(ReimbBillInfo bill)
{
    const int request = ++m_nBillRequest;
    m_bFiguresPending = true;
    m_mapEditCells.clear();
    viewport()->update();
    m_serviceReads->post<ReimbFormFigures::ServiceData>(
        [uid = theCurrentUser.uid, bill, orgs = m_figures.Orgs()] {
            return ReimbFormFigures::ReadServiceData(uid, bill, orgs);
        },
        this,
        [this, request, bill](ReimbFormFigures::ServiceData data) {
            // The data of a bill given before the one shown now is dropped.
            if (request != m_nBillRequest)
                return;
            m_bFiguresPending = false;
            m_figures.SetBill(bill, std::move(data));
            UpdateScrollRange();
            RefreshEditCells();
            viewport()->update();
            emit FiguresShown();
        });
}

void CPageBillinputReimMain::RetakeBill(ReimbBillInfo bill)
{
    m_figures.ReplaceBill(std::move(bill));
    UpdateScrollRange();
    RefreshEditCells();
    viewport()->update();
}

QString CPageBillinputReimMain::AmountToChMoney(double amount)
{
    return ::AmountToChMoney(amount);
}

int CPageBillinputReimMain::ContentHeightAt(int sheetWidth) const
{
    const int unit = sheetWidth / 35;
    if (m_figures.Bill().reimbursementTypeCode == kGeneralReimbursementType) {
        const int rows = std::max(6, static_cast<int>(m_figures.FeeRows().size()));
        return static_cast<int>((rows + 15) * unit * 1.3);
    }
    const BillInfo& info = m_figures.Bill().billInfo;
    const int rows = std::max({6, static_cast<int>(info.allopatry.size()), static_cast<int>(info.fee.size())});
    return (rows + 13) * static_cast<int>(unit * 1.5);
}

int CPageBillinputReimMain::DrawnFormHeightAt(int sheetWidth) const
{
    // Measured as the form is drawn across that width from the sheet's top edge.
    MeasuringFaceCanvas measuring(m_fonts);
    const FaceRect top{0, 0, sheetWidth, 0};
    const ReimbFormLayout layout = IsGeneralForm() ? GeneralFormRenderer::Draw(measuring, m_figures, top, 0)
                                                   : TravelFormRenderer::Draw(measuring, m_figures, top, 0);
    // Half a unit of white under the signature line closes the sheet.
    return layout.bottom + MakeReimbFormFrame(top, 0, 0, 0).unit / 2;
}

bool CPageBillinputReimMain::IsGeneralForm() const
{
    return !m_figures.IsTravelForm();
}

double CPageBillinputReimMain::TopShare() const
{
    return IsGeneralForm() ? GeneralFormRenderer::kTopShare : TravelFormRenderer::kTopShare;
}

int CPageBillinputReimMain::ContentHeightOf(int sheetWidth, int sheetHeight) const
{
    Q_UNUSED(sheetHeight);
    return ContentHeightAt(sheetWidth);
}

void CPageBillinputReimMain::UpdateScrollRange()
{
    m_nContentHeight = ContentHeightOf(SheetRect().width(), ShownWhole() ? 0 : SheetRect().height());
    m_nPageHeight = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, m_nPageHeight));
    bar->setRange(0, std::max(0, SheetContentHeight() - m_nPageHeight));
    NoteWholeSheetSize();
}

int CPageBillinputReimMain::FormUnit() const
{
    // The unit the form is drawn in: a 35th of the sheet inside its side margins.
    return MakeReimbFormFrame(FaceRect::fromQRect(SheetRect()), 0, 0, 0).unit;
}

int CPageBillinputReimMain::SheetContentHeight() const
{
    return ShownWhole() ? static_cast<int>(std::ceil(m_nContentHeight / 0.9)) : m_nContentHeight;
}

ReimbFormLayout CPageBillinputReimMain::DrawGeneralForm(FaceCanvas& canvas, const QRect& rect) const
{
    return GeneralFormRenderer::Draw(canvas, m_figures, FaceRect::fromQRect(rect), verticalScrollBar()->value());
}

ReimbFormLayout CPageBillinputReimMain::DrawTravelForm(FaceCanvas& canvas, const QRect& rect) const
{
    return TravelFormRenderer::Draw(canvas, m_figures, FaceRect::fromQRect(rect), verticalScrollBar()->value());
}

ReimbFormLayout CPageBillinputReimMain::DrawForm(FaceCanvas& canvas, const QRect& rect) const
{
    return m_figures.IsTravelForm() ? DrawTravelForm(canvas, rect) : DrawGeneralForm(canvas, rect);
}

void CPageBillinputReimMain::RefreshEditCells()
{
    if (m_bFiguresPending)
        return;
    MeasuringFaceCanvas measuring(m_fonts);
    m_mapEditCells = DrawForm(measuring, SheetRect()).editCells;
}

void CPageBillinputReimMain::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.setClipRect(event->rect());
    // The viewport paints every pixel itself: where the vertical bar has gone, the room kept
    // for it beside the sheet shows the sheet's white, not what the bar left there.
    painter.fillRect(event->rect(), Qt::white);
    if (m_bFiguresPending)
        return;
    StaticTextFaceCanvas canvas(painter, m_fonts, m_texts);
    VisibleAreaFaceCanvas visible(canvas, event->rect());
    DrawForm(visible, SheetRect());
}

void CPageBillinputReimMain::resizeEvent(QResizeEvent* event)
{
    ReimbSheetPage::resizeEvent(event);
    UpdateScrollRange();
    RefreshEditCells();
}

void CPageBillinputReimMain::SheetWidthChanged()
{
    UpdateScrollRange();
    RefreshEditCells();
    // An open editor follows its cell to the new size.
    if (!m_edit->isHidden() && !m_strEditKey.isEmpty()) {
        if (const auto cell = m_mapEditCells.find(m_strEditKey); cell != m_mapEditCells.end())
            m_edit->setGeometry(cell->second.toQRect());
    }
    viewport()->update();
}

void CPageBillinputReimMain::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(event->position().toPoint());
    QAbstractScrollArea::mousePressEvent(event);
}

void CPageBillinputReimMain::OnLButtonDown(QPoint point)
{
    if (m_bEditorBusy)
        return;
    if (!m_strEditKey.isEmpty()) {
        const auto current = m_mapEditCells.find(m_strEditKey);
        if (current != m_mapEditCells.end() && current->second.containsStrictly(point))
            return;
    }
    CommitAndCloseEditor();

    for (const auto& [key, cell] : m_mapEditCells) {
        if (cell.containsStrictly(point) && ReimbFormCellSaver::IsEditableKey(key)) {
            PlaceEditor(key, cell);
            break;
        }
    }
}

void CPageBillinputReimMain::CommitAndCloseEditor()
{
    const QString text = m_edit->text();
    m_edit->setValidator(nullptr);
    CommitEdit(text, ReimbFormCellSaver::Ending::Click);
    m_strEditKey.clear();
    HideEditor();
    viewport()->update();
}

void CPageBillinputReimMain::OnEnKillfocusEdit()
{
    const QString text = m_edit->text();
    CommitEdit(text, ReimbFormCellSaver::Ending::FocusLoss);
    m_strEditKey.clear();
    RetakeBill(m_figures.Bill());
    HideEditor();
}

void CPageBillinputReimMain::PlaceEditor(QString key, FaceRect cell)
{
    m_strEditKey = key;
    const ReimbBillInfo& bill = m_figures.Bill();
    ReimbBillInfo emptied = ReimbFormCellSaver::WithBlankFieldEmptied(bill, key);
    if (emptied.subsidy != bill.subsidy || emptied.otherInfo != bill.otherInfo)
        RetakeBill(std::move(emptied));
    // The other information is written in the form's own face, sized to its cell; every other
    // cell in the form's content font, the size the form writes it at (the page's own font is
    // the program's, smaller than the form on a large pane).
    QFont editorFont = key == QStringLiteral("其他信息")
                           ? uikit::FontByCellHeight(QStringLiteral("宋体"), static_cast<int>(0.8 * cell.height()))
                           : FaceFontResolver().resolve(ReimbContentFont(FormUnit()));
    // The form's rows are lower than a line of the page's font in our fonts: the editor's lines
    // shrink to the room inside its frame, or the tops and bottoms of the glyphs are cut.
    const int frame = m_edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, m_edit);
    const int room = std::max(1, static_cast<int>(cell.height()) - 2 * frame - 2);
    if (QFontMetrics(editorFont).height() > room) {
        editorFont = uikit::FontByCellHeight(editorFont.family(), room, editorFont.weight());
        while (QFontMetrics(editorFont).height() > room && editorFont.pixelSize() > 1)
            editorFont.setPixelSize(editorFont.pixelSize() - 1);
    }
    m_edit->setFont(editorFont);
    m_strEditorStartText = ReimbFormCellSaver::EditorText(m_figures.Bill(), key);
    m_edit->setText(m_strEditorStartText);
    m_edit->setGeometry(cell.toQRect());
    // What is typed replaces the value: a caret left inside "3.0" would make "3.04" of a typed 4.
    m_edit->selectAll();
    if (key == QStringLiteral("账号"))
        m_edit->setValidator(m_digitsOnly);
    m_edit->show();
    m_edit->setFocus(Qt::MouseFocusReason);
}

void CPageBillinputReimMain::CommitEdit(const QString& text, ReimbFormCellSaver::Ending ending)
{
    if (m_strEditKey.isEmpty())
        return;
    // The failure box takes the focus from the editor; that is no second end of the edit.
    QScopedValueRollback busy(m_bEditorBusy, true);
    ReimbBillInfo bill = m_figures.Bill();
    const ReimbFormCellSaver::Outcome outcome = ReimbFormCellSaver::Save(
        bill, m_figures.SubsidyPerDay(), m_strEditKey, text, m_strEditorStartText, ending);
    if (!outcome.sent)
        return;
    // Typed subsidy figures stay in the copy whatever the answer; a text only once saved.
    RetakeBill(std::move(bill));
    if (!outcome.saved()) {
        platform::ShowMessage(AnswerFailureText(outcome.code, QString()), platform::MsgIconError);
        return;
    }
    HideEditor();
    if (m_onEditSaved)
        m_onEditSaved();
}

void CPageBillinputReimMain::HideEditor()
{
    QScopedValueRollback busy(m_bEditorBusy, true);
    if (m_edit->hasFocus())
        m_focusParking->setFocus(Qt::OtherFocusReason);
    m_edit->hide();
    m_edit->setValidator(nullptr);
}

bool CPageBillinputReimMain::eventFilter(QObject* watched, QEvent* event)
{
    // Enter ends an edit as a click on the paper does; the page's filter then keeps the key.
    if (watched == m_edit && event->type() == QEvent::KeyPress && !m_bEditorBusy && !m_edit->isHidden()) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            CommitAndCloseEditor();
    }
    if (watched == m_edit && event->type() == QEvent::FocusOut && !m_bEditorBusy && !m_edit->isHidden() &&
        static_cast<const QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        OnEnKillfocusEdit();
    return ReimbSheetPage::eventFilter(watched, event);
}
