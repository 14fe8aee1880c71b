/*
 * Checks the single fields of the invoice editor and the dialog behaviour around them: layout,
 * colours, the right to correct, dates, fee types, travel legs, typed values, relayed keys and
 * wheel scrolling. The usual path is MakeEditor, then SetInvoice, then a look at the controls the
 * editor lists under their keys in m_vecEdit and m_vecStatic. SetInvoice starts over from the
 * record, whereas adding a row or changing the type rebuilds the controls and carries typed text
 * across. Controls are therefore looked up again after such a step. Expected positions are
 * computed from the editor's width and the font, not written down as pixels.
 */
#include "FieldEditorFixture.h"

#include "foundation/CCommonTool.h"
#include "invoicecapture/FieldEditorDates.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CXPGroupBox.h"
#include "uikit/Restrict_Edit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWheelEvent>

#include <cmath>
#include <set>

using standin::ScriptedAnswer;
using FieldEditor = FieldEditorFixture;

namespace {

// Goes through the editor's own reading of a control, so edits and date pickers can be compared in
// the same way.
QString Text(const QWidget* control)
{
    return CDlgBillInputModifyEdit::ControlText(control);
}

// Whether the user can change the control's value: a fixed value is shown read-only.
bool IsEditable(const QWidget* control)
{
    // A read-only edit still counts as enabled in Qt, so both flags are needed; isEnabled alone
    // would take a fixed value for an editable one.
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->isEnabled() && !edit->isReadOnly();
    // The date picker comes in here, being a spin box by descent and not a line edit.
    if (const auto* picker = qobject_cast<const QAbstractSpinBox*>(control))
        return picker->isEnabled() && !picker->isReadOnly();
    return control->isEnabled();
}

// The width in which an edit draws its text: inside its frame, less its text margins and the two
// pixels it keeps on either side.
int TextRoom(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    // Copies the edit's state, font metrics and direction into the option, which the style
    // consults below.
    option.initFrom(&edit);
    option.rect = edit.rect();
    // The style takes this width off the contents, so it has to be set by hand; an edit without a
    // frame loses nothing.
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    return contents.marginsRemoved(edit.textMargins()).width() - 2 * 2;
}

// WCAG's contrast ratio of two colours.
double Contrast(const QColor& a, const QColor& b)
{
    // Each channel is turned from its stored value into linear light before the weighted sum,
    // because equal steps in stored values are not equal steps in brightness. Black gives 0 and
    // white gives 1.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Lighter over darker, so the order of the arguments does not matter and the result is at
    // least 1. The 0.05 keeps black from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

// An invoice the user may not correct, in the room of the dialog on a 1366x768 screen: every value
// reads in the text colour and whole, a long seller name on a line of its own, and the boxes of
// each column start at one x.
TEST_F(FieldEditor, FixedValuesReadWholeInTheTextColourAndTheBoxesStandInLine)
{
    auto editor = MakeEditor();
    // Narrower than the fixture's 600, and set before SetInvoice so that the fields are laid out
    // for this width.
    editor->resize(470, 420);
    InvoiceInfo invoice = VatInvoice();
    invoice.val.push_back(ValueField("checkCode", "校验码", "12345678901234567890"));
    invoice.val.push_back(ValueField("salesName", "销售方名称销售方", "北京恒通二手车经纪有限公司"));
    invoice.val.push_back(ValueField("amountTax", "价税合计", "1234567.89"));
    editor->SetInvoice(invoice, 2, false, 2);
    // The seven shown VAT fields. invoiceType, the unshown remark and the goods list have no entry
    // here.
    ASSERT_EQ(editor->m_vecEdit.size(), 7u);

    std::set<int> lefts;
    for (const auto& [key, control] : editor->m_vecEdit) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(IsEditable(control));
        lefts.insert(control->geometry().left());
        // The billing date is a picker, not a line edit; its text is drawn by the line edit inside
        // it, which is then measured in its place.
        const auto* edit = qobject_cast<const QLineEdit*>(control);
        if (!edit)
            edit = control->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // A disabled edit draws with the Disabled colours and a read-only one with the Active
        // ones; the check must look at the group that is really on screen.
        const QPalette::ColorGroup group = edit->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QColor text = edit->palette().color(group, QPalette::Text);
        const QColor ground = edit->palette().color(group, QPalette::Base);
        // 7 to 1 is WCAG's enhanced level for text of normal size.
        EXPECT_GE(Contrast(text, ground), 7.0) << text.name().toStdString() << " on " << ground.name().toStdString();
        // Good contrast alone would let a dark grey pass; the colour must be the very one that
        // editable text has.
        EXPECT_EQ(text, QApplication::palette(edit).color(QPalette::Active, QPalette::Text));
        // The drawn width of the whole value must fit the room, or its end would be cut off in a
        // box nobody can scroll by typing.
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), TextRoom(*edit))
            << edit->text().toStdString() << " in " << edit->width();
    }
    // A set drops repeats, so seven boxes leave two values. The seller's wide box has to share the
    // left column's edge.
    EXPECT_EQ(lefts.size(), 2u) << "one left edge per column";
}

TEST_F(FieldEditor, LaysTheFieldsOutInTwoColumnsWithTheirBoxesInLine)
{
    auto editor = MakeEditor();
    editor->SetInvoice(VatInvoice(), 2, true, 2);

    EXPECT_EQ(editor->GetSelInvoiceType(), QStringLiteral("增值税专用发票"));
    // invoiceType and the unshown remark get no row; the goods lines are rows of their own.
    QStringList keys;
    for (const auto& [key, control] : editor->m_vecEdit) keys << key;
    EXPECT_EQ(keys, (QStringList{"invoiceCode", "invoiceNumber", "billingDate", "totalAmount", "amountTax",
                                 "checkCode", "salesName"}));
    EXPECT_EQ(Text(Control(editor->m_vecEdit, "invoiceCode")), QStringLiteral("011001"));
    EXPECT_EQ(Text(Control(editor->m_vecEdit, "amountTax")), QString());  // not in the record

    // Ten pixels of margin on each side.
    const int width = editor->contentsRect().width() - 20;
    const int h = int(20 * theCommonTool.GetDpiScale());
    // x0 and x1 are the edges at which the captions of the two columns end, and a box normally
    // starts 10 further right and ends at the edge plus gap. With a width of 600, x0 is 100, x1 is
    // 400 and gap is 168: boxes run from 110 to 268 and from 410 to 568.
    const int x0 = int(10 + 0.15 * width);
    const int x1 = int(10 + 0.65 * width);
    const int gap = int(0.28 * width);
    // The seller's caption is wider than its column: the captions' edge of both columns moves
    // right by its overflow, and every box starts there, keeping its right edge.
    const QString caption = QStringLiteral("销售方名称销售方:");
    // The colon belongs to the caption on screen and is measured with it. int(0.15 * width) is the
    // room a caption has before anything is moved.
    const int overflow = editor->Content()->fontMetrics().horizontalAdvance(caption) - int(0.15 * width);
    // If the caption fitted, the checks below would pass without testing the shift.
    ASSERT_GT(overflow, 0);
    const QRect code = Control(editor->m_vecEdit, "invoiceCode")->geometry();
    const QRect number = Control(editor->m_vecEdit, "invoiceNumber")->geometry();
    const QRect date = Control(editor->m_vecEdit, "billingDate")->geometry();
    const QRect seller = Control(editor->m_vecEdit, "salesName")->geometry();
    // Text widths and the scaled positions are rounded separately, hence one pixel of tolerance.
    EXPECT_NEAR(code.left(), x0 + 10 + overflow, 1);
    // QRect::right() is the last pixel inside the rectangle, one less than left plus width; the +
    // 1 gives the true edge.
    EXPECT_EQ(code.right() + 1, x0 + gap);
    EXPECT_NEAR(number.left(), x1 + 10 + overflow, 1);
    EXPECT_EQ(number.right() + 1, x1 + gap);
    EXPECT_EQ(number.top(), code.top());
    // The third field opens the second row, one step of int(1.5 * h) below the first.
    EXPECT_EQ(date.top(), code.top() + int(1.5 * h));
    EXPECT_EQ(date.left(), code.left());
    // The seventh field falls into the left column. It has no value in this record, so its box
    // keeps the normal width, unlike the long name in the test above.
    EXPECT_EQ(seller.left(), code.left());
    EXPECT_EQ(seller.right(), code.right());
    EXPECT_NEAR(Control(editor->m_vecStatic, "invoiceCode")->geometry().right() + 1, x0 + overflow, 1);
    EXPECT_NEAR(Control(editor->m_vecStatic, "salesName")->geometry().right() + 1, x0 + overflow, 1);

    // Three required fields, three red stars beside their inputs.
    int stars = 0;
    for (const auto& [key, control] : editor->m_vecStatic) {
        // A star is listed among the captions with an empty key, which is how it is told from a
        // field's caption.
        if (!key.isEmpty()) continue;
        ++stars;
        EXPECT_EQ(control->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    }
    EXPECT_EQ(stars, 3);
}

TEST_F(FieldEditor, EnablesFieldsByTheCorrectionRight)
{
    auto editor = MakeEditor();
    // The record has no values at all; its inputs come from the dictionary, so each of the type's
    // fields can still be checked.
    InvoiceInfo chain;
    chain.invoiceTypeCode = invoicekind::kBlockchain;
    struct Case {
        int type;
        bool canModify;
        QStringList enabled;
    };
    // Without the right to correct, type 21 still leaves the remark and trueAmount open, while the
    // VAT invoice leaves nothing. The lists are compared in order, so they follow the dictionary.
    const std::vector<Case> cases{
        {21, true, {"invoiceCode", "invoiceNumber", "salesTaxNo", "checkCode", "billingDate", "amountTax", "remark", "trueAmount"}},
        {21, false, {"remark", "trueAmount"}},
        {1, false, {}},
    };
    for (const Case& c : cases) {
        InvoiceInfo invoice = c.type == 21 ? chain : VatInvoice();
        editor->SetInvoice(invoice, 2, c.canModify, 2);
        QStringList enabled;
        for (const auto& [key, control] : editor->m_vecEdit)
            if (IsEditable(control)) enabled << key;
        EXPECT_EQ(enabled, c.enabled) << c.type << " " << c.canModify;
        EXPECT_EQ(editor->TypeCombo()->isEnabled(), c.canModify);
    }
}

TEST_F(FieldEditor, ReadsDatesAndMakesAmountsNumeric)
{
    struct Case {
        const char* text;
        QDate date;
    };
    // Spaces around the dashes are accepted. A missing day, a zero month, an empty text and 30
    // February give a null date, written {} here; unlike the leg dates, nothing is filled in for a
    // missing part.
    for (const Case& c : {Case{"2021 - 5 - 9", QDate(2021, 5, 9)}, Case{"2021-05", {}}, Case{"2021-0-9", {}},
                          Case{"", {}}, Case{"2021-02-30", {}}})
        EXPECT_EQ(BasicFieldDate(QString::fromUtf8(c.text)), c.date) << c.text;

    auto editor = MakeEditor();
    InvoiceInfo invoice = VatInvoice();
    // Index 2 is billingDate in the fixture's record.
    invoice.val[2].strValue = QStringLiteral("2021 - 5 - 9");
    editor->SetInvoice(invoice, 2, true, 2);
    EXPECT_EQ(Text(Control(editor->m_vecEdit, "billingDate")), QStringLiteral("2021-05-09"));
    invoice.val[2].strValue = QStringLiteral("2021-05");
    editor->SetInvoice(invoice, 2, true, 2);
    auto* picker = qobject_cast<CDateTimeCtrlEX*>(Control(editor->m_vecEdit, "billingDate"));
    ASSERT_NE(picker, nullptr);
    // A date that cannot be read leaves the picker blank, and its blank text is one space, not an
    // empty string.
    EXPECT_EQ(Text(picker), QStringLiteral(" "));
    // A date picked in an empty picker shows as year-month-day.
    picker->setDate(QDate(2022, 1, 2));
    EXPECT_EQ(Text(picker), QStringLiteral("2022-01-02"));

    EXPECT_TRUE(qobject_cast<Restrict_Edit*>(Control(editor->m_vecEdit, "totalAmount"))->IsNumericOnly());
    EXPECT_TRUE(qobject_cast<Restrict_Edit*>(Control(editor->m_vecEdit, "amountTax"))->IsNumericOnly());
    // The counter-check: a code is not an amount, so its edit must not be limited to numbers.
    EXPECT_FALSE(qobject_cast<Restrict_Edit*>(Control(editor->m_vecEdit, "invoiceCode"))->IsNumericOnly());
}

TEST_F(FieldEditor, FillsTheFeeTypesFromTheServiceAndLeavesThemEmptyOnFailure)
{
    auto editor = MakeEditor();
    ASSERT_EQ(editor->FeeCombo()->count(), 3);
    EXPECT_EQ(editor->FeeCombo()->itemText(1), QStringLiteral("异地交通费"));
    const auto asked = server.requestsFor("/invoicereim/getFeeType");
    // One request per editor; a second one would mean the list is loaded twice during set-up.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text("setId"), "30");
    editor->SetInvoice(VatInvoice(), 2, true, 2);
    EXPECT_EQ(editor->FeeCombo()->currentText(), QStringLiteral("办公费"));

    // Applies to requests from here on. The first editor has its list already, so a second editor
    // is made to meet the failure.
    server.setAnswer("/invoicereim/getFeeType", ScriptedAnswer::Json(R"({"code":5,"msg":"无权限"})"));
    auto failed = MakeEditor();
    EXPECT_EQ(failed->FeeCombo()->count(), 0);
    // The invoice's own fee type is offered all the same.
    failed->SetInvoice(VatInvoice(), 2, true, 2);
    // The one entry is the record's own costType, added by SetInvoice; without it the combo could
    // not show what the invoice holds.
    EXPECT_EQ(failed->FeeCombo()->count(), 1);
    EXPECT_EQ(failed->FeeCombo()->currentText(), QStringLiteral("办公费"));
    // The failed request stays silent: no message box came up.
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(FieldEditor, ShowsTheFeeRowAndTravelLegsOnlyWhereTheyBelong)
{
    auto editor = MakeEditor();
    InvoiceInfo travel = VatInvoice();
    travel.costType = QStringLiteral("异地交通费");
    InvoiceInfo annex;
    annex.invoiceTypeCode = invoicekind::kAttachment;
    // Has the travel fee type too, so the hidden fee row in its case comes from the attachment
    // type and not from the fee.
    annex.costType = travel.costType;
    struct Case {
        InvoiceInfo invoice;
        int reimbType;
        int mode;
        bool feeRow;
        bool legs;
    };
    const std::vector<Case> cases{
        {travel, 1, 2, true, true},        // a travel bill's out-of-town transport
        {VatInvoice(), 1, 2, true, false},  // another fee type
        {travel, 2, 2, true, false},        // not a travel bill
        {travel, 2, 1, false, false},       // the purchase page
        {annex, 1, 2, false, true},         // an attachment: the legs stay, its fee row goes
    };
    for (const Case& c : cases) {
        editor->SetInvoice(c.invoice, c.reimbType, true, c.mode);
        // isVisibleTo asks whether the control would show if the editor did, so the answer does
        // not depend on the state of the window around it.
        EXPECT_EQ(editor->FeeCombo()->isVisibleTo(editor.get()), c.feeRow) << c.reimbType << c.mode;
        EXPECT_EQ(editor->FeeCaption()->isVisibleTo(editor.get()), c.feeRow);
        EXPECT_EQ(editor->TravelGroup()->isVisibleTo(editor.get()), c.legs);
        // Needs both conditions: the attachment has legs but no fee row, and so gets no button to
        // add more.
        EXPECT_EQ(editor->AddTravelButton()->isVisibleTo(editor.get()), c.legs && c.feeRow);
    }

    // Choosing the travel fee on a travel bill brings one empty leg.
    editor->SetInvoice(VatInvoice(), 1, true, 2);
    // Goes through the combo's change signal, as a user's choice would. The record has no legs, so
    // the one that appears is made by the change itself.
    editor->FeeCombo()->setCurrentIndex(editor->FeeCombo()->findText(QStringLiteral("异地交通费")));
    EXPECT_EQ(editor->FeeType(), QStringLiteral("异地交通费"));
    ASSERT_EQ(editor->m_vecTravelEdit.size(), 1u);
    EXPECT_TRUE(editor->AddTravelButton()->isVisibleTo(editor.get()));
    EXPECT_EQ(Text(Control(editor->m_vecTravelEdit[0], "from")), QString());
}

TEST_F(FieldEditor, KeepsTypedValuesThroughEveryRebuildButNotIntoTheNextInvoice)
{
    auto editor = MakeEditor();
    InvoiceInfo invoice = VatInvoice();
    invoice.costType = QStringLiteral("异地交通费");
    invoice.allopatry.resize(1);
    editor->SetInvoice(invoice, 1, true, 2);
    ASSERT_EQ(editor->m_vecTravelEdit.size(), 1u);
    // One value of each kind, a field, a goods cell and a leg, typed into the controls alone; the
    // record passed to SetInvoice still has the old texts.
    qobject_cast<QLineEdit*>(Control(editor->m_vecEdit, "invoiceCode"))->setText(QStringLiteral("999"));
    qobject_cast<QLineEdit*>(editor->m_vecDetailEdit[0][0].second)->setText(QStringLiteral("笔"));
    qobject_cast<QLineEdit*>(Control(editor->m_vecTravelEdit[0], "from"))->setText(QStringLiteral("北京"));

    // Adding a goods line must first collect what was typed, or the rebuild would bring back
    // 011001 from the record.
    editor->OnBnClickedAddDetail();
    EXPECT_EQ(Text(Control(editor->m_vecEdit, "invoiceCode")), QStringLiteral("999"));
    editor->OnBnClickedAddTravel();
    ASSERT_EQ(editor->m_vecTravelEdit.size(), 2u);
    EXPECT_EQ(Text(Control(editor->m_vecTravelEdit[0], "from")), QStringLiteral("北京"));
    // A type change keeps what both types share, the goods lines and the legs.
    SelectType(*editor, QStringLiteral("区块链发票"));
    EXPECT_EQ(Text(Control(editor->m_vecEdit, "invoiceCode")), QStringLiteral("999"));
    // The record's one goods line plus the one added above.
    EXPECT_EQ(editor->m_vecDetailEdit.size(), 2u);
    EXPECT_EQ(editor->m_vecTravelEdit.size(), 2u);
    SelectType(*editor, QStringLiteral("增值税专用发票"));
    EXPECT_EQ(Text(editor->m_vecDetailEdit[0][0].second), QStringLiteral("笔"));
    // Untouched by typing and by two type changes, so it must still be the record's own number.
    EXPECT_EQ(Text(Control(editor->m_vecEdit, "invoiceNumber")), QStringLiteral("12345678"));

    // The same editor with a fresh record: 999 and 笔 must be gone, or one invoice's corrections
    // would end up in the next.
    editor->SetInvoice(VatInvoice(), 1, true, 2);
    EXPECT_EQ(Text(Control(editor->m_vecEdit, "invoiceCode")), QStringLiteral("011001"));
    EXPECT_EQ(Text(editor->m_vecDetailEdit[0][0].second), QStringLiteral("纸"));
}

TEST_F(FieldEditor, AnUnknownTypeOrAMissingListFieldLeavesNothingOfThePreviousInvoice)
{
    auto editor = MakeEditor();
    editor->SetInvoice(VatInvoice(), 2, true, 2);
    ASSERT_FALSE(editor->m_vecDetailEdit.empty());

    InvoiceInfo unknown = VatInvoice();
    // No entry of the test dictionary has the code 99, so there are no fields to build.
    unknown.invoiceTypeCode = 99;
    editor->SetInvoice(unknown, 2, true, 2);
    EXPECT_EQ(editor->GetSelInvoiceType(), QString());
    // Although the record names 办公费, the fee choice is cleared along with the type.
    EXPECT_EQ(editor->FeeCombo()->currentIndex(), -1);
    EXPECT_TRUE(editor->m_vecEdit.empty());
    EXPECT_TRUE(editor->m_vecDetailEdit.empty());
    EXPECT_FALSE(editor->DetailGroup()->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->AddDetailButton()->isVisibleTo(editor.get()));

    InvoiceInfo noGoods = VatInvoice();
    // Takes off the goods list, the last value. The type still has such a list in the dictionary,
    // so there are no rows to show, yet the button to add one stays usable.
    noGoods.val.pop_back();
    editor->SetInvoice(noGoods, 2, true, 2);
    EXPECT_EQ(editor->m_strDetail, QString());
    EXPECT_TRUE(editor->m_vecDetailEdit.empty());
    EXPECT_TRUE(editor->AddDetailButton()->isEnabled());
}

TEST_F(FieldEditor, RelaysTheDialogsKeysOncePerPress)
{
    auto editor = MakeEditor();
    editor->SetInvoice(VatInvoice(), 2, true, 2);
    QWidget* edit = Control(editor->m_vecEdit, "invoiceCode");
    // The keys are sent to this edit, so it gets the focus first, as it would have while the user
    // types.
    editor->activateWindow();
    edit->setFocus();
    QSignalSpy relays(editor.get(), &CDlgBillInputModifyEdit::hotKeyRelay);
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false) {
        // Press and release are both sent, so a relay that answered to each of them would be
        // counted twice.
        QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), repeat);
        QApplication::sendEvent(edit, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), repeat);
        QApplication::sendEvent(edit, &up);
    };
    press(Qt::Key_S, Qt::ControlModifier);
    press(Qt::Key_Return, Qt::ControlModifier);
    press(Qt::Key_PageDown);
    press(Qt::Key_PageDown, Qt::NoModifier, true);  // held down: no more
    press(Qt::Key_PageUp);
    press(Qt::Key_Escape);
    press(Qt::Key_Return);  // Enter alone does nothing
    press(Qt::Key_Left);    // an editing key stays with the edit
    // Eight presses, five relays: the repeated PageDown, the plain Enter and the Left key add
    // none.
    ASSERT_EQ(relays.size(), 5);
    const QList<QKeyCombination> expected{
        QKeyCombination(Qt::ControlModifier, Qt::Key_S), QKeyCombination(Qt::ControlModifier, Qt::Key_Return),
        QKeyCombination(Qt::Key_PageDown), QKeyCombination(Qt::Key_PageUp), QKeyCombination(Qt::Key_Escape)};
    // Each recorded signal is a list of arguments, and the first holds the key with its modifiers.
    // The order must match the order of the presses.
    for (int i = 0; i < relays.size(); ++i)
        EXPECT_EQ(relays[i][0].value<QKeyCombination>(), expected[i]) << i;
}

TEST_F(FieldEditor, WheelScrollsTenPixelsPerNotchInProportion)
{
    auto editor = MakeEditor();
    editor->SetInvoice(VatInvoice(), 2, true, 2);
    QScrollBar* bar = editor->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), 0);  // everything fits: the wheel does nothing
    const auto wheel = [&](int delta) {
        // The last QPoint is the angle, 120 for one notch and negative when turned towards the
        // user. The pixel delta before it is left empty, as with an ordinary mouse wheel.
        QWheelEvent event(QPointF(50, 50), editor->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(editor->viewport(), &event);
    };
    wheel(-120);
    EXPECT_EQ(bar->value(), 0);

    editor->resize(600, 150);
    // Set again so that the fields are laid out for the lower window and the scroll range follows.
    editor->SetInvoice(VatInvoice(), 2, true, 2);
    // Leaves room beyond the steps below; a shorter range could clamp a value and hide a wrong
    // step.
    ASSERT_GT(bar->maximum(), 40);
    wheel(-120);
    EXPECT_EQ(bar->value(), 10);
    wheel(-60);
    // Half a notch is half the way: 60 / 120 * 10 = 5, from 10 to 15. The full notch back then
    // takes 10 off and leaves 5.
    EXPECT_EQ(bar->value(), 15);
    wheel(120);
    EXPECT_EQ(bar->value(), 5);
    // The bar's own steps differ from the wheel's: a page is 5 pixels, from 5 to 10, and a single
    // step is 1.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(bar->value(), 10);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 11);
}
