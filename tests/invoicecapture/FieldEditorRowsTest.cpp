/*
 * Checks the repeating rows of the field editor: goods lines, flights and travel legs. Most tests
 * hand the editor an invoice whose list is one joined text, then compare three views of it: the
 * row controls, the stored m_strDetail, and the controls joined back into text. The buttons that
 * add and delete rows are clicked for real, and a deletion shows after the event loop has turned
 * once. Leg dates depend on the current day, so their test fixes the clock, and the cell validator
 * is tried by itself, without an editor.
 */
#include "FieldEditorFixture.h"

#include "invoicecapture/DetailRowText.h"
#include "invoicecapture/FieldEditorDates.h"
#include "invoicecapture/GoodsValueValidator.h"
#include "platform/Clock.h"
#include "support/TextFit.h"
#include "uikit/CXPGroupBox.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using FieldEditorRows = FieldEditorFixture;

namespace {

QString Text(const QWidget* control)
{
    return CDlgBillInputModifyEdit::ControlText(control);
}

// Looks the button up by its key, since a row's statics mix frame, button and captions. Gives null
// if the row has none; the callers use the result at once, so the row must exist.
QPushButton* DeleteButton(const CDlgBillInputModifyEdit::KeyedControls& statics)
{
    for (const auto& [key, control] : statics)
        if (key == QLatin1String("XVQ_DelBtn"))
            return qobject_cast<QPushButton*>(control);
    return nullptr;
}

// Joins what the controls show at this moment, so a comparison with m_strDetail proves that the
// stored text and the visible rows agree.
QString RowTexts(const CDlgBillInputModifyEdit& editor)
{
    std::vector<KeyedTexts> rows;
    for (const auto& row : editor.m_vecDetailEdit)
        rows.push_back(CDlgBillInputModifyEdit::ControlTexts(row));
    return JoinDetailRows(rows);
}

// Carries nothing but the list. The dictionary gives this type the cells a and b, which is what a
// newly added row is made of.
InvoiceInfo ChainInvoice(const QString& goods)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = invoicekind::kBlockchain;
    invoice.val = {ValueField("invoiceLists", "明细", goods)};
    return invoice;
}

}  // namespace

TEST_F(FieldEditorRows, BuildsFramedRowsAndReadsThemBackUnchanged)
{
    auto editor = MakeEditor();
    const QString text = QStringLiteral("commodityName:纸&0_0&amount:10&&commodityName:笔&0_0&amount:08:30");
    // The arguments after the invoice are the reimbursement type (1 is a travel bill), the right
    // to correct, and the mode (1 is the purchase page).
    editor->SetInvoice(VatInvoice(text), 2, true, 2);
    ASSERT_EQ(editor->m_vecDetailEdit.size(), 2u);
    ASSERT_EQ(editor->m_vecDetailStatic.size(), 2u);
    const auto& statics = editor->m_vecDetailStatic[0];
    // One frame, one delete button and one caption for each of the two cells.
    ASSERT_EQ(statics.size(), 4u);
    EXPECT_EQ(statics[0].first, QStringLiteral("XVQ_groupBox"));
    EXPECT_EQ(statics[1].first, QStringLiteral("XVQ_DelBtn"));
    EXPECT_EQ(qobject_cast<QLabel*>(statics[2].second)->toolTip(), QStringLiteral("货物名称"));
    EXPECT_EQ(Text(editor->m_vecDetailEdit[1][1].second), QStringLiteral("08:30"));  // all after the first ":"
    // Two cells share one line: the frame holds one line of cells.
    const QRect frame = statics[0].second->geometry();
    // A line of cells takes int(1.5 * h), and the frame adds one such step for its own edge: with
    // a box height of 20, one line of cells gives 2 * 30 = 60.
    const int h = editor->m_vecDetailEdit[0][0].second->height();
    EXPECT_EQ(editor->m_vecDetailEdit[0][0].second->y(), editor->m_vecDetailEdit[0][1].second->y());
    EXPECT_EQ(frame.height(), 2 * int(1.5 * h));
    EXPECT_TRUE(DeleteButton(statics)->isEnabled());
    EXPECT_EQ(editor->AddDetailButton()->text(), QStringLiteral("添加货物明细"));
    EXPECT_EQ(editor->DetailGroup()->Caption(), QStringLiteral(" 货物明细 "));

    // Nothing was typed, so reading the controls back must give the very text that went in,
    // including the ":" inside 08:30.
    editor->ReadDetailRows();
    EXPECT_EQ(editor->m_strDetail, text);
}

TEST_F(FieldEditorRows, OddCellsAndFlightRows)
{
    auto editor = MakeEditor();
    // A cell without ":" is a key with an empty value; an empty cell shows nothing but keeps
    // its place, so "b" starts the second line.
    editor->SetInvoice(ChainInvoice(QStringLiteral("a&0_0&:&0_0&b:")), 2, true, 2);
    // The text splits into the cells "a", ":" and "b:". The middle one has neither key nor value
    // and gets no control, which leaves two inputs for three places; with two places to a line, b
    // lands under a.
    ASSERT_EQ(editor->m_vecDetailEdit.size(), 1u);
    ASSERT_EQ(editor->m_vecDetailEdit[0].size(), 2u);
    EXPECT_EQ(editor->m_vecDetailEdit[0][0].first, QStringLiteral("a"));
    EXPECT_EQ(Text(editor->m_vecDetailEdit[0][0].second), QString());
    EXPECT_EQ(editor->m_vecDetailEdit[0][1].second->x(), editor->m_vecDetailEdit[0][0].second->x());
    EXPECT_GT(editor->m_vecDetailEdit[0][1].second->y(), editor->m_vecDetailEdit[0][0].second->y());
    EXPECT_FALSE(DeleteButton(editor->m_vecDetailStatic[0])->isEnabled());  // the only row stays
    EXPECT_EQ(editor->AddDetailButton()->text(), QStringLiteral("添加明细"));

    // A list under the key flights: button and frame speak of 航程 here and do not take the
    // dictionary's caption 航班.
    InvoiceInfo air;
    air.invoiceTypeCode = invoicekind::kTaxiReceipt;
    air.val = {ValueField("flights", "航班", QStringLiteral("from:北京&0_0&to:上海&0_0&time:08:30"))};
    editor->SetInvoice(air, 2, true, 2);
    EXPECT_EQ(editor->AddDetailButton()->text(), QStringLiteral("添加航程"));
    EXPECT_EQ(editor->DetailGroup()->Caption(), QStringLiteral(" 航程信息 "));
    ASSERT_EQ(editor->m_vecDetailEdit[0].size(), 3u);
    // The third cell starts a second line in the first column.
    EXPECT_GT(editor->m_vecDetailEdit[0][2].second->y(), editor->m_vecDetailEdit[0][0].second->y());
    EXPECT_EQ(editor->m_vecDetailEdit[0][2].second->x(), editor->m_vecDetailEdit[0][0].second->x());
}

TEST_F(FieldEditorRows, AddsAnEmptyRowOfTheTypesCells)
{
    auto editor = MakeEditor();
    editor->SetInvoice(ChainInvoice(QStringLiteral("a:1")), 2, true, 2);
    editor->AddDetailButton()->click();
    // The old row keeps its single cell a, while the new one gets both cells of the type, each
    // with an empty value.
    EXPECT_EQ(editor->m_strDetail, QStringLiteral("a:1&&a:&0_0&b:"));
    ASSERT_EQ(editor->m_vecDetailEdit.size(), 2u);
    EXPECT_TRUE(DeleteButton(editor->m_vecDetailStatic[0])->isEnabled());

    // From no rows at all: the new row is the whole text.
    editor->SetInvoice(ChainInvoice(QString()), 2, true, 2);
    // An empty text means no rows, not one empty row; otherwise the click below would leave a
    // leading "&&" in the stored text.
    EXPECT_TRUE(editor->m_vecDetailEdit.empty());
    editor->AddDetailButton()->click();
    EXPECT_EQ(editor->m_strDetail, QStringLiteral("a:&0_0&b:"));
}

TEST_F(FieldEditorRows, DeletesTheRowOfTheButton)
{
    struct Case {
        int row;
        const char* left;
    };
    // First, middle and last row, each with a new editor, so that a button acting on a wrong or
    // stale index shows up. Deleting row 1 of A, B, C must leave "b:A&&b:C", with no separator
    // doubled or left at an end.
    for (const Case& c : {Case{0, "b:B&&b:C"}, Case{1, "b:A&&b:C"}, Case{2, "b:A&&b:B"}}) {
        auto editor = MakeEditor();
        editor->SetInvoice(ChainInvoice(QStringLiteral("b:A&&b:B&&b:C")), 2, true, 2);
        DeleteButton(editor->m_vecDetailStatic[size_t(c.row)])->click();
        QCoreApplication::processEvents();  // the row goes once the click is over
        EXPECT_EQ(editor->m_strDetail, QString::fromUtf8(c.left)) << c.row;
        EXPECT_EQ(RowTexts(*editor), QString::fromUtf8(c.left));
    }
}

TEST_F(FieldEditorRows, RowsAndLegsHaveTheirLimits)
{
    auto editor = MakeEditor();
    // Twelve rows are one below the limit of 13: the button still works once and then goes grey.
    QStringList twelve;
    for (int i = 0; i < 12; ++i) twelve << QStringLiteral("a:%1").arg(i);
    editor->SetInvoice(ChainInvoice(twelve.join("&&")), 2, true, 2);
    EXPECT_TRUE(editor->AddDetailButton()->isEnabled());
    editor->AddDetailButton()->click();
    EXPECT_EQ(editor->m_vecDetailEdit.size(), 13u);
    EXPECT_FALSE(editor->AddDetailButton()->isEnabled());

    InvoiceInfo travel = VatInvoice();
    travel.costType = QStringLiteral("异地交通费");
    // Legs have a limit of their own, 8, so seven leave room for one more.
    travel.allopatry.resize(7);
    editor->SetInvoice(travel, 1, true, 2);
    EXPECT_TRUE(editor->AddTravelButton()->isEnabled());
    editor->AddTravelButton()->click();
    EXPECT_EQ(editor->m_vecTravelEdit.size(), 8u);
    // Controls and leg records are separate vectors and must grow together.
    EXPECT_EQ(editor->m_vecTravel.size(), 8u);
    EXPECT_FALSE(editor->AddTravelButton()->isEnabled());

    // Down to one leg: its delete button goes grey.
    travel.allopatry.resize(2);
    // Marks the second leg, so that after the first is deleted the survivor can be told by its
    // departure place. Input 1 of a leg is "from".
    travel.allopatry[1].from = QStringLiteral("上海");
    editor->SetInvoice(travel, 1, true, 2);
    DeleteButton(editor->m_vecTravelStatic[0])->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->m_vecTravelEdit.size(), 1u);
    EXPECT_EQ(Text(editor->m_vecTravelEdit[0][1].second), QStringLiteral("上海"));
    EXPECT_FALSE(DeleteButton(editor->m_vecTravelStatic[0])->isEnabled());
    EXPECT_TRUE(editor->AddTravelButton()->isEnabled());
}

TEST_F(FieldEditorRows, LegDatesAndTheirTextsRoundTrip)
{
    // Stands before the editor is made and lasts to the end of the test; 2026-03-04 below is this
    // clock's day.
    platform::TestClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
    struct Case {
        const char* text;
        const char* shown;
    };
    // Month and day are padded; a lone year gives 1990-01-01; a month or day of zero counts as 1;
    // an empty text or a day that does not exist, such as 30 February, shows today.
    const std::vector<Case> cases{{"2021-5-9", "2021-05-09"},
                                  {"2021", "1990-01-01"},
                                  {"2021-00-00", "2021-01-01"},
                                  {"", "2026-03-04"},
                                  {"2021-02-30", "2026-03-04"}};
    auto editor = MakeEditor();
    InvoiceInfo travel = VatInvoice();
    travel.costType = QStringLiteral("异地交通费");
    for (const Case& c : cases) {
        TravelAllopatry leg;
        leg.leaveDate = QString::fromUtf8(c.text);
        leg.arriveDate = QStringLiteral("2021-06-01");
        leg.vehicle = QStringLiteral("火车");
        travel.allopatry = {leg};
        editor->SetInvoice(travel, 1, true, 2);
        ASSERT_EQ(editor->m_vecTravelEdit.size(), 1u);
        const auto& inputs = editor->m_vecTravelEdit[0];
        QStringList keys;
        for (const auto& [key, control] : inputs) keys << key;
        EXPECT_EQ(keys, (QStringList{"leaveDate", "from", "arriveDate", "to", "vehicle"}));
        EXPECT_EQ(Text(inputs[0].second), QString::fromUtf8(c.shown)) << c.text;
    }
    // A later action reads the shown dates back as text.
    editor->OnBnClickedAddTravel();
    ASSERT_EQ(editor->m_vecTravel.size(), 2u);
    // The leg is the one from the last case, whose text was 2021-02-30. Reading back stores the
    // date that was shown, not the text that came in.
    EXPECT_EQ(editor->m_vecTravel[0].leaveDate, QStringLiteral("2026-03-04"));
    EXPECT_EQ(editor->m_vecTravel[0].vehicle, QStringLiteral("火车"));
    // Input 2 is the arrival date; a new leg starts with today.
    EXPECT_EQ(Text(editor->m_vecTravelEdit[1][2].second), QStringLiteral("2026-03-04"));
    // An empty text gives a null date here, so the fall back to today seen above is not this
    // function's doing.
    EXPECT_EQ(TravelLegDate(QString()), QDate());
}

TEST(GoodsValues, SeparatorsCannotBeTypedIntoACell)
{
    GoodsValueValidator validator;
    struct Case {
        const char* text;
        QValidator::State state;
        const char* fixed;
    };
    // A whole separator inside the text is refused outright. A tail that could become one with
    // what is joined after it is Intermediate and is cut by fixup: "R&" before "&&" would read
    // "R&&&", and "R&0_0" before "&0_0&" would split right after R. "&0_" completes nothing and
    // stays.
    for (const Case& c : {Case{"a&b", QValidator::Acceptable, "a&b"}, Case{"a&&b", QValidator::Invalid, ""},
                          Case{"x&0_0&y", QValidator::Invalid, ""}, Case{"R&", QValidator::Intermediate, "R"},
                          Case{"R&0_0", QValidator::Intermediate, "R"}, Case{"&0_", QValidator::Acceptable, "&0_"}}) {
        QString text = QString::fromUtf8(c.text);
        int pos = 0;
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text;
        if (c.state == QValidator::Invalid) continue;
        validator.fixup(text);
        EXPECT_EQ(text, QString::fromUtf8(c.fixed)) << c.text;
        // What the edit keeps joins into a text that splits back into the same cell.
        const std::vector<KeyedTexts> rows{{{"k", text}, {"m", text}}, {{"k", text}}};
        EXPECT_EQ(SplitDetailRows(JoinDetailRows(rows)), rows) << c.text;
    }
}

TEST_F(FieldEditorRows, ALongListNameReadsWholeOnItsFrameAndButton)
{
    // The dictionary names the goods list as the VAT invoice's face does.
    theConfig.m_vecInvType.front().vecField.back().FieldName = QStringLiteral("货物或应税劳务明细");
    auto editor = MakeEditor();
    editor->SetInvoice(VatInvoice(), 2, true, 2);
    EXPECT_EQ(editor->AddDetailButton()->text(), QStringLiteral("添加货物或应税劳务明细"));
    const QStringList cut = testsupport::CutTexts(editor.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    // The frame's bold title lies on its title band, inside the frame.
    const CXPGroupBox* frame = editor->DetailGroup();
    // Measured in the title's own bold font, which runs wider than the normal one; the extra 4
    // pixels keep the caption off the frame's edge.
    const int titleWidth = QFontMetrics(frame->TitleFont()).horizontalAdvance(frame->Caption());
    EXPECT_LE(titleWidth + 4, frame->width());
}
