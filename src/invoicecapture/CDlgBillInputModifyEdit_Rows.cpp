// The goods or flight rows and the travel legs of the field editor, and the actions that add and
// delete them. Every action reads back what was typed, changes the data and rebuilds.
#include "invoicecapture/CDlgBillInputModifyEdit.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "invoicecapture/DetailRowText.h"
#include "invoicecapture/FieldEditorDates.h"
#include "invoicecapture/GoodsValueValidator.h"
#include "platform/Clock.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CXPGroupBox.h"
#include "uikit/WheelPassesUnfocused.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Marks the row's own controls in the static lists, beside labels that carry cell keys;
// OnDeleteRow finds a row by looking through those lists for its delete button.
const QString kFrameKey = QStringLiteral("XVQ_groupBox");
const QString kDeleteKey = QStringLiteral("XVQ_DelBtn");
constexpr int kMostDetailRowsToAddTo = 12;  // the add button adds up to a 13th row
// Here the limit is the final count: the add button goes grey once eight legs are built. A record
// loaded with more still shows every one of them.
constexpr int kMostTravelLegs = 8;
constexpr int kDeleteButtonSide = 20;

// Takes right and bottom as the first pixel outside. QRect::right() gives one less: Span(10, 0,
// 310, 20) is 300 wide and its right() is 309.
QRect Span(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

}  // namespace

// The frame is a sibling of the row's controls, not their parent, so it has to be made before them
// to lie underneath. A widget added to a parent already on screen stays hidden until it is shown.
QWidget* CDlgBillInputModifyEdit::MakeFrame(const QRect& rect)
{
    auto* frame = new QGroupBox(m_content);
    frame->setGeometry(rect);
    frame->show();
    return frame;
}

// The button is also the context object of its connection, so a queued click is dropped if the
// button has been destroyed by the time it would run.
QPushButton* CDlgBillInputModifyEdit::MakeDeleteButton(const QRect& frame, bool enabled)
{
    auto* button = new QPushButton(QStringLiteral("X"), m_content);
    // Inside a dialog a push button is auto-default, and Enter could press it and delete the row.
    button->setAutoDefault(false);
    // The 1 makes up for QRect::right(): in a frame spanning 10 to 310 the button starts at 290
    // and ends flush with the frame's edge.
    button->setGeometry(frame.right() + 1 - kDeleteButtonSide, frame.top(), kDeleteButtonSide, kDeleteButtonSide);
    button->setEnabled(enabled);
    // The rebuild deletes the button, so it runs once the click is over.
    connect(
        button, &QPushButton::clicked, button, [this, button] { OnDeleteRow(button); }, Qt::QueuedConnection);
    button->show();
    return button;
}

// Appends one entry per row to m_vecDetailStatic and m_vecDetailEdit without clearing them, so
// both have to be empty before a build. The group box and the add button are fitted last, once the
// height of the rows is known.
int CDlgBillInputModifyEdit::BuildDetailRows(const QString& text, const InvFieldInfo& listField, int y)
{
    const Geometry geometry = ComputeGeometry();
    const int clientWidth = geometry.clientWidth;
    // Too narrow for two cells a line: a cell a line, its caption whole and its box lined up
    // with the fields' boxes, reaching to the row's right edge.
    bool oneColumn = geometry.oneColumn;
    const int h = Line(1);
    // The rows leave room on the right for the scroll bar that may show once they are built; one
    // field a line, the form already ends beside it.
    const QRect outer(0, y, geometry.oneColumn ? geometry.paneRight : int(clientWidth - 0.025 * clientWidth), 0);
    y += 20;
    const int rowLeft = outer.left() + 10;
    const int rowRight = outer.left() + outer.width() - 10;

    const std::vector<KeyedTexts> rows = SplitDetailRows(text);
    const size_t rowCount = rows.size();
    // The captions take the room the longest of them needs, between 15 and 30 per cent of the
    // row, so that "货物或应税劳务名称" shows whole beside a narrower edit.
    int captionRoom = 0;
    for (const InvFieldDetail& detail : listField.vecDetail)
        captionRoom = std::max(captionRoom, CaptionWidth(detail.FieldName) + 4);
    // A caption wider than the share two cells a line leave it ("货物或应税劳务、服务名称" in a
    // narrow editor) takes a cell a line as well, so it shows whole.
    if (captionRoom > 0.3 * ((rowRight - 5) - (rowLeft + 5)))
        oneColumn = true;
    for (const KeyedTexts& row : rows) {
        const int frameTop = y;
        // Six lines is a provisional height, corrected after the cells are placed. The delete
        // button depends only on the frame's top and right edge, so it can be placed now.
        QWidget* frame = MakeFrame(Span(rowLeft, y, rowRight, y + Line(6)));
        // A single remaining row cannot be deleted.
        QPushButton* remove = MakeDeleteButton(frame->geometry(), rowCount != 1);
        KeyedControls statics{{kFrameKey, frame}, {kDeleteKey, remove}};
        KeyedControls edits;
        const double innerLeft = rowLeft + 5;
        const double innerWidth = (rowRight - 5) - innerLeft;
        // With two cells a line only the lower bound acts, as a wider caption has already forced
        // one column. Example: captionRoom 120 in an innerWidth of 500 gives 0.24, so from
        // innerLeft the first caption covers 0 to 120 and its box 130 to 225, the second caption
        // 250 to 370 and its box 380 to 475.
        const double captionShare = std::clamp(captionRoom / innerWidth, 0.15, oneColumn ? 0.7 : 0.3);
        const double boxEnd = oneColumn ? 1.0 : 0.45;
        for (size_t j = 0; j < row.size(); ++j) {
            const auto& [key, value] = row[j];
            if (key.isEmpty() && value.isEmpty())
                continue;  // an empty cell shows nothing but keeps the places after it
            const double column = oneColumn ? 0.0 : 0.5 * double(j % 2);
            if (oneColumn || j % 2 == 0)
                y += Line(1.5);
            QString caption;
            // A key the list field does not describe leaves the caption empty, but the cell still
            // gets its edit and is read back with the others.
            for (const InvFieldDetail& detail : listField.vecDetail)
                if (detail.CloudName == key)
                    caption = detail.FieldName;
            if (oneColumn) {
                QLabel* label = MakeLabel(caption, Qt::AlignRight | Qt::AlignVCenter);
                auto* edit = new QLineEdit(value, m_content);
                edit->setValidator(new GoodsValueValidator(edit));
                // The returned y is the box's, which lies lower than the one passed in when the
                // caption took a line of its own. Keeping it makes the next cell start below the
                // box.
                y = PlaceInColumn(*label, *edit, int(innerLeft), int(innerLeft + innerWidth), y, geometry);
                statics.emplace_back(key, label);
                // Shows the beginning of a value longer than the box instead of its end.
                edit->setCursorPosition(0);
                ShowWholeValueOnHover(*edit);
                edit->show();
                edits.emplace_back(key, edit);
                continue;
            }
            QLabel* label = MakeLabel(QString(), Qt::AlignRight | Qt::AlignVCenter);
            label->setGeometry(Span(int(innerLeft + column * innerWidth), y,
                                    int(innerLeft + (column + captionShare) * innerWidth), y + h));
            // Needs the label's final width, so the text is set after the geometry; the tip keeps
            // the whole caption.
            label->setText(label->fontMetrics().elidedText(caption, Qt::ElideRight, label->width()));
            label->setToolTip(caption);
            statics.emplace_back(key, label);

            auto* edit = new QLineEdit(value, m_content);
            edit->setValidator(new GoodsValueValidator(edit));
            edit->setGeometry(Span(int(innerLeft + (column + captionShare) * innerWidth + 10), y,
                                   int(innerLeft + (column + boxEnd) * innerWidth), y + h));
            edit->setCursorPosition(0);
            ShowWholeValueOnHover(*edit);
            edit->show();
            edits.emplace_back(key, edit);
        }
        y += Line(1.5);
        // With h at 20, a row of four filled cells in two columns takes two steps of 30 and a
        // closing one of 30, so the frame shrinks from the provisional 120 to 90.
        frame->setGeometry(Span(rowLeft, frameTop, rowRight, y));
        // Both lists grow together, so one index means the same row in each; OnDeleteRow relies on
        // this.
        m_vecDetailStatic.push_back(std::move(statics));
        m_vecDetailEdit.push_back(std::move(edits));
    }

    const bool flights = listField.CloudName == QLatin1String("flights");
    m_btnAddDetail->setText(QStringLiteral("添加%1").arg(flights ? QStringLiteral("航程") : listField.FieldName));
    // The button keeps its place; a long field name widens it so the caption reads whole.
    m_btnAddDetail->resize(std::max(m_btnAddDetail->width(), m_btnAddDetail->sizeHint().width()), m_btnAddDetail->height());
    m_btnAddDetail->move(rowLeft, y + int(0.1 * m_btnAddDetail->height()));
    // The row frames are newer siblings and would otherwise be stacked above the button.
    m_btnAddDetail->raise();
    m_btnAddDetail->setEnabled(rowCount <= kMostDetailRowsToAddTo);
    // Of the one and a half button heights, a tenth lies above the button and about four tenths
    // below: a button 30 high sits at y + 3 and leaves 12 free under it.
    y += int(1.5 * m_btnAddDetail->height());
    m_groupDetail->setGeometry(Span(outer.left(), outer.top(), outer.left() + outer.width(), y));
    m_groupDetail->SetTitle(flights ? QStringLiteral("航程信息") : listField.FieldName);
    return y;
}

// Advances m_nCurY past the whole section. The group box is sized last, from the remembered top to
// the cursor, because the height of a leg differs between one and two columns.
void CDlgBillInputModifyEdit::BuildTravelSection()
{
    const Geometry geometry = ComputeGeometry();
    const int clientWidth = geometry.clientWidth;
    const int top = m_nCurY;
    const int outerRight = geometry.oneColumn ? geometry.paneRight : int(clientWidth - 0.025 * clientWidth);
    m_nCurY += 20;
    const std::vector<TravelAllopatry> legs = m_vecTravel;
    for (const TravelAllopatry& leg : legs)
        m_nCurY = BuildTravelRow(ModifyFieldRow{leg.leaveDate, leg.from, leg.arriveDate, leg.to, leg.vehicle}, m_nCurY);
    m_btnAddTravel->move(10, m_nCurY + int(0.1 * m_btnAddTravel->height()));
    m_btnAddTravel->raise();
    m_btnAddTravel->setEnabled(m_vecTravelEdit.size() < size_t(kMostTravelLegs));
    m_nCurY += int(1.5 * m_btnAddTravel->height());
    m_groupTravel->setGeometry(Span(0, top, outerRight, m_nCurY));
    m_groupTravel->SetTitle(QStringLiteral("行程"));
    m_groupTravel->show();
    m_btnAddTravel->show();
}

// The inputs are entered as leaveDate, from, arriveDate, to, vehicle, and the order of the place()
// calls below sets that order. The delete button looks at m_vecTravel, so the legs must be
// complete before the first row is built.
int CDlgBillInputModifyEdit::BuildTravelRow(const ModifyFieldRow& leg, int y)
{
    const Geometry geometry = ComputeGeometry();
    const int clientWidth = geometry.clientWidth;
    const double scale = theCommonTool.GetDpiScale();
    const int h = Line(1);
    const int left = 10;
    const int narrowedWidth = clientWidth - 20;
    const int right =
        geometry.oneColumn ? geometry.paneRight - 10 : int(left + narrowedWidth - 0.025 * narrowedWidth);
    const int width = right - left;
    // x0 and x1 are where the captions end and the inputs begin, 10 further on. Example: a client
    // width of 420 gives right 400 and width 390, so x0 is 68.5 and x1 263.5, and the boxes run
    // from 78 to 185 and from 273 to 380.
    const double x0 = left + 0.15 * width;
    const double x1 = left + 0.65 * width;
    const int inputWidth = int(0.3 * width);

    const int top = y;
    QWidget* frame = MakeFrame(Span(left, y, right, y + Line(6)));
    QPushButton* remove = MakeDeleteButton(frame->geometry(), m_vecTravel.size() != 1);
    KeyedControls statics{{kFrameKey, frame}, {kDeleteKey, remove}};
    KeyedControls inputs;
    y += Line(1.5);

    // Moves y itself when each field has its own line, except before the first input, for which
    // the step above has already been made. In two columns it leaves y alone and nextLine() does
    // the stepping.
    const auto place = [&](double x, const QString& caption, const QString& key, QWidget* input) {
        if (geometry.oneColumn) {
            // A line each, lined up with the fields above.
            if (!inputs.empty())
                y += Line(1.5);
            QLabel* label = MakeLabel(caption, Qt::AlignRight | Qt::AlignVCenter);
            y = PlaceInColumn(*label, *input, left + 5, right - 5, y, geometry);
            statics.emplace_back(key, label);
            input->show();
            inputs.emplace_back(key, input);
            return;
        }
        const int captionWidth = int(CaptionWidth(caption) * scale);
        QLabel* label = MakeLabel(caption, Qt::AlignRight | Qt::AlignVCenter);
        label->setGeometry(Span(int(x) - captionWidth, y, int(x), y + h));
        statics.emplace_back(key, label);
        input->setGeometry(Span(int(x + 10), y, int(x + inputWidth), y + h));
        input->show();
        inputs.emplace_back(key, input);
    };
    const auto picker = [&](const QString& text) {
        auto* date = new CDateTimeCtrlEX(m_content);
        uikit::PassWheelUnlessFocused(*date);
        date->SetFormat(QStringLiteral("yyyy-MM-dd"));
        const QDate parsed = TravelLegDate(text);
        // A text that yields no valid date, or one outside the picker's range, shows today
        // instead, and reading the row back then stores today in the leg.
        const bool usable = parsed.isValid() && parsed >= date->minimumDate() && parsed <= date->maximumDate();
        date->SetTime(usable ? parsed : platform::Now().date());
        return date;
    };
    const auto edit = [&](const QString& text) {
        auto* line = new QLineEdit(text, m_content);
        line->setCursorPosition(0);
        return line;
    };

    place(x0, QStringLiteral("出发日期:"), QStringLiteral("leaveDate"), picker(leg.leaveDate));
    place(x1, QStringLiteral("出发地:"), QStringLiteral("from"), edit(leg.from));
    // Does nothing in one column, where place() already steps down; otherwise the lines would be
    // spaced twice.
    const auto nextLine = [&] {
        if (!geometry.oneColumn)
            y += Line(1.5);
    };
    nextLine();
    place(x0, QStringLiteral("到达日期:"), QStringLiteral("arriveDate"), picker(leg.arriveDate));
    place(x1, QStringLiteral("到达地:"), QStringLiteral("to"), edit(leg.to));
    nextLine();
    place(x0, QStringLiteral("交通工具:"), QStringLiteral("vehicle"), edit(leg.vehicle));

    m_vecTravelStatic.push_back(std::move(statics));
    m_vecTravelEdit.push_back(std::move(inputs));
    m_btnAddTravel->setEnabled(m_vecTravelEdit.size() < size_t(kMostTravelLegs));
    if (geometry.oneColumn) {
        y += Line(1.5);
        frame->setGeometry(Span(left, top, right, y));
        return y;
    }
    // The three lines start at 1.5, 3 and 4.5 line heights and the last box ends at 5.5, so the
    // provisional six lines fit as they are.
    return top + Line(6);
}

// Replaces m_strDetail with what the edits hold now, so it has to run while they still exist,
// before a rebuild removes them.
void CDlgBillInputModifyEdit::ReadDetailRows()
{
    std::vector<KeyedTexts> rows;
    for (const KeyedControls& row : m_vecDetailEdit)
        rows.push_back(ControlTexts(row));
    m_strDetail = JoinDetailRows(rows);
}

// Edits and legs are paired by position alone. Changing m_vecTravel first would shift the pairs:
// with the first of three legs erased, its edits would overwrite the former second leg.
void CDlgBillInputModifyEdit::ReadTravelRows()
{
    for (size_t i = 0; i < m_vecTravelEdit.size() && i < m_vecTravel.size(); ++i) {
        TravelAllopatry& leg = m_vecTravel[i];
        for (const auto& [key, text] : ControlTexts(m_vecTravelEdit[i])) {
            if (key == QLatin1String("leaveDate"))
                leg.leaveDate = text;
            else if (key == QLatin1String("from"))
                leg.from = text;
            else if (key == QLatin1String("arriveDate"))
                leg.arriveDate = text;
            else if (key == QLatin1String("to"))
                leg.to = text;
            else if (key == QLatin1String("vehicle"))
                leg.vehicle = text;
        }
    }
}

// Gives the keys in dictionary order, which becomes the cell order of a new row. Fields without
// details add nothing, and an unknown type name gives an empty list.
std::vector<QString> CDlgBillInputModifyEdit::NewRowCellKeys() const
{
    std::vector<QString> keys;
    const QString typeName = GetSelInvoiceType();
    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        if (type.InvoiceTypeName == typeName)
            for (const InvFieldInfo& field : type.vecField)
                for (const InvFieldDetail& detail : field.vecDetail)
                    keys.push_back(detail.CloudName);
    return keys;
}

void CDlgBillInputModifyEdit::OnBnClickedAddDetail()
{
    if (GetSelInvoiceType().isEmpty())
        return;
    // Typed cells must be read back before the new row is appended, since the rebuild makes the
    // edits afresh from the stored text.
    RememberTyped();
    const QString row = EmptyDetailRow(NewRowCellKeys());
    // "&&" separates rows, so it is left out when there is no row yet; a leading one would stand
    // for an extra row.
    m_strDetail = m_strDetail.isEmpty() ? row : m_strDetail + QStringLiteral("&&") + row;
    Rebuild();
}

void CDlgBillInputModifyEdit::OnBnClickedAddTravel()
{
    RememberTyped();
    // The number of legs is not checked here; the limit is kept by disabling the button.
    m_vecTravel.emplace_back();
    Rebuild();
}

// Finds the row by the identity of its button, first among the detail rows, then among the legs. A
// button found in neither list deletes nothing.
void CDlgBillInputModifyEdit::OnDeleteRow(QWidget* button)
{
    RememberTyped();
    const auto holds = [button](const KeyedControls& controls) {
        return std::any_of(controls.begin(), controls.end(), [button](const KeyedControl& c) { return c.second == button; });
    };
    for (size_t i = 0; i < m_vecDetailStatic.size(); ++i) {
        if (!holds(m_vecDetailStatic[i]))
            continue;
        // Repeats the rule of the disabled button, so the last row stays even if a click gets
        // here.
        if (m_vecDetailEdit.size() > 1) {
            std::vector<KeyedTexts> rows;
            for (size_t r = 0; r < m_vecDetailEdit.size(); ++r)
                if (r != i)
                    rows.push_back(ControlTexts(m_vecDetailEdit[r]));
            // The text is joined anew from the edits of the other rows, which keeps what was typed
            // in them.
            m_strDetail = JoinDetailRows(rows);
            Rebuild();
        }
        // The rebuild has replaced the lists being searched, so the loop must not go on.
        return;
    }
    for (size_t i = 0; i < m_vecTravelStatic.size(); ++i) {
        if (!holds(m_vecTravelStatic[i]))
            continue;
        if (i < m_vecTravel.size() && m_vecTravel.size() > 1) {
            // The index fits because RememberTyped() and the build keep controls and legs in the
            // same order; the erase comes after the reading back for that reason.
            m_vecTravel.erase(m_vecTravel.begin() + std::ptrdiff_t(i));
            Rebuild();
        }
        return;
    }
}
