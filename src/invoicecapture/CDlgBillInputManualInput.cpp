/*
 * Builds a form for typing an invoice by hand from the configured kinds and fields, checks what
 * was typed and sends it off. Choosing a kind rebuilds the rows; inputs and labels are kept in two
 * lists of equal order, and later steps find an input's field through its label's text or by
 * walking the kind's fields in the same order. Confirming picks one of three routes by kind: a row
 * for the owner's upload worker, or JSON text sent at once for blockchain and for the remaining
 * kinds. A route that returns false leaves the typed text in place, and true has it emptied.
 */
#include "invoicecapture/CDlgBillInputManualInput.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "invoicecapture/CaptureController.h"
#include "invoicecapture/InvoiceTextPatterns.h"
#include "invoiceface/TypedAmount.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "shell/AccountDialogKit.h"
#include "shell/DialogServiceCall.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CGdipButton.h"
#include "uikit/ScreenFit.h"
#include "uikit/WheelPassesUnfocused.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/OrderedJsonWriter.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

using invoicetext::MatchesWhole;

// The dialog's client width before scaling.
constexpr int kClientWidth = 460;
// Only the first inputs report their text changes to the buttons, only the first stars are red.
constexpr size_t kInputsWatchedForButtons = 50;
constexpr size_t kRedStars = 21;
// Both go to the host's one poll timer after a submission: this one where the invoice goes to a
// bill, the longer one where the purchase list is refreshed.
constexpr int kPollBillMs = 2000;
constexpr int kPollPurchaseMs = 3000;

// What a money field that holds no plain number is refused with.
QString MoneyFailureText(const QString& fieldName)
{
    return fieldName + QStringLiteral("须为数字！");
}

// Told beside a money field that refused a figure finer than a cent.
const QString kCentsOnlyText = QStringLiteral("金额只能精确到分（最多两位小数）");

// Takes any text but one with a third decimal: what is not a number is refused with its name
// on 确 定, while a figure finer than a cent cannot be typed at all.
class CentsOnlyValidator : public QValidator {
public:
    using QValidator::QValidator;
    // "12.34" and "abc" are Acceptable, while "12.345" is Invalid, which makes the line edit drop
    // the change and emit inputRejected. Digits before the point are not limited, and an empty
    // text passes.
    State validate(QString& input, int&) const override
    {
        static const QRegularExpression kThirdDecimal(QStringLiteral("\\.[0-9]{3}"));
        return kThirdDecimal.match(input).hasMatch() ? Invalid : Acceptable;
    }
};

// Confirming asks this before it tests for blockchain, so a kind accepted here takes the upload
// worker's route and does not reach the JSON ones.
bool IsVerifiedType(int code)
{
    return invoicekind::IsVerifiedFromKeyFields(code) || code == invoicekind::kOtherVerifiedKind;
}

// Whether a field of the type carries the red star.
bool IsRequiredField(int typeCode, const InvFieldInfo& field)
{
    auto oneOf = [&](std::initializer_list<const char*> keys) {
        return std::any_of(keys.begin(), keys.end(), [&](const char* key) { return field.CloudName == QLatin1String(key); });
    };
    // The keys listed for these kinds are the ones SubmitVerifiedRow refuses to take empty, so a
    // change to either place needs the same change in the other, or the stars and the checks
    // disagree.
    switch (typeCode) {
    case invoicekind::kVatSpecial:
    case invoicekind::kFreightVatSpecial:
    case invoicekind::kMotorVehicleSales:
        return oneOf({"invoiceCode", "invoiceNumber", "billingDate", "totalAmount"});
    case invoicekind::kVatOrdinary:
    case invoicekind::kVatElectronicOrdinary:
    case invoicekind::kVatRoll:
    case invoicekind::kVatElectronicToll:
        return oneOf({"invoiceCode", "invoiceNumber", "billingDate", "checkCode"});
    case invoicekind::kUsedCarSales:
        return oneOf({"invoiceCode", "invoiceNumber", "billingDate", "amountTax"});
    default:
        // The remaining kinds follow the configuration, by the same test with which BuildTypedJson
        // demands a text.
        return field.nImperSort > 0;
    }
}

bool IsDateField(const InvFieldInfo& field)
{
    // Goes by the shown name, not the key. A date under another name, such as 乘车日期, gets a plain
    // line edit, so its text can be anything and BuildTypedJson tests it before using it as the
    // billing date.
    return field.FieldName == QStringLiteral("日期") || field.FieldName == QStringLiteral("开票日期");
}

// A shown field owns an input; the type itself is the combo's.
bool HasInput(const InvFieldInfo& field)
{
    // BuildFieldRows and BuildTypedJson both skip fields by this test. They must go on sharing it:
    // the second counts inputs as it walks the fields, and one field skipped in only one of them
    // would shift each later text to the wrong key.
    return field.bEditShow != 0 && field.CloudName != QStringLiteral("invoiceType");
}

void ShowCheckFailure(const QString& text)
{
    platform::ShowMessage(text, platform::MsgIconError);
}

// The goods list of a blockchain invoice: one line of empty cells, whatever was typed.
OrderedJsonArray EmptyGoodsLines()
{
    OrderedJsonObject line;
    for (const char* key : {"commodityName", "specificationModel", "unit", "quantity", "unitPrice", "amount", "taxRate", "tax"})
        line.add(key, QString());
    return OrderedJsonArray().append(line);
}

}  // namespace

CDlgBillInputManualInput::CDlgBillInputManualInput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgBillInputManualInput"));
    setWindowTitle(QStringLiteral("手动录入"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    // A scale of zero or less counts as 1, so the sizes below cannot collapse. At a scale of 1.5
    // the client width is 460 * 1.5 = 690.
    const double scale = theCommonTool.GetDpiScale() > 0 ? theCommonTool.GetDpiScale() : 1.0;
    m_nClientWidth = static_cast<int>(kClientWidth * scale);

    // The type and its rows scroll where the screen is lower than the dialog (a laptop screen
    // scaled to 150 % or 200 %); the buttons stay in sight below them.
    m_body = new QWidget;
    m_buttonStrip = new QWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The stretch of 1 gives spare height to the scrolling body, while the strip keeps the fixed
    // height BuildFieldRows sets.
    layout->addWidget(new uikit::ScrollingBody(m_body, this), 1);
    layout->addWidget(m_buttonStrip);

    m_labelType = new QLabel(QStringLiteral("发票类型:"), m_body);
    m_comboType = new QComboBox(m_body);
    // The rows scroll by the wheel: a kind or date passing under the pointer stays as chosen.
    uikit::PassWheelUnlessFocused(*m_comboType);
    m_btnConfirm = AccountDialogKit::MakePictureButton(m_buttonStrip, QStringLiteral("确 定"), 479);
    m_btnClear = AccountDialogKit::MakePictureButton(m_buttonStrip, QStringLiteral("清 空"), 477);
    m_btnExit = AccountDialogKit::MakePictureButton(m_buttonStrip, QStringLiteral("退 出"), 478);
    connect(m_btnConfirm, &CGdipButton::clicked, this, &CDlgBillInputManualInput::OnBnClickedConfirm);
    connect(m_btnClear, &CGdipButton::clicked, this, &CDlgBillInputManualInput::OnBnClickedClear);
    connect(m_btnExit, &CGdipButton::clicked, this, &CDlgBillInputManualInput::OnBnClickedExit);

    // BuildFieldRows takes its row height from the type label, so the label needs its geometry
    // before the first build.
    PlaceTypeRow(0);

    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        m_comboType->addItem(type.InvoiceTypeName);
    m_comboType->setCurrentIndex(m_comboType->count() > 0 ? 0 : -1);
    m_comboType->setEnabled(true);
    // Connected only after the combo is filled: adding the first item already changes the current
    // index and would build the rows once too often. The first build is the direct call below.
    connect(m_comboType, &QComboBox::currentIndexChanged, this, [this] { BuildFieldRows(); });

    BuildFieldRows();
    UpdateButtonStates();
}

CDlgBillInputManualInput::~CDlgBillInputManualInput() = default;

const InvTypeInfo* CDlgBillInputManualInput::SelectedType() const
{
    const QString name = m_comboType->currentText();
    // Matches by the shown name, so of two kinds with one name the first is found. The pointer
    // leads into the configuration's own list and holds only while that list is unchanged. With
    // null, no rows are laid out, and confirming sends nothing and just empties the inputs.
    for (const InvTypeInfo& type : theConfig.m_vecInvType) {
        if (type.InvoiceTypeName == name)
            return &type;
    }
    return nullptr;
}

void CDlgBillInputManualInput::ClearFieldRows()
{
    // Deleting a child widget also takes it out of m_body, so nothing is deleted twice. The lists
    // must be emptied along with it, as InputText and UpdateButtonStates follow their pointers
    // without a further check.
    for (QWidget* input : m_vecInputs)
        delete input;
    for (QLabel* label : m_vecLabels)
        delete label;
    for (QLabel* star : m_vecStars)
        delete star;
    m_vecInputs.clear();
    m_vecLabels.clear();
    m_vecStars.clear();
}

void CDlgBillInputManualInput::PlaceTypeRow(int shift)
{
    const double scale = theCommonTool.GetDpiScale() > 0 ? theCommonTool.GetDpiScale() : 1.0;
    const int x0 = static_cast<int>(m_nClientWidth * 0.25) + shift;
    const int w = static_cast<int>(m_nClientWidth * 0.6);
    const int y0 = static_cast<int>(40 * scale);
    const QSize label = m_labelType->sizeHint();
    // QRect built from two points includes the second one, hence the step back by (1, 1): the
    // label comes out exactly label.width() + 10 wide. Both rectangles start from x0, so shift
    // moves the whole row without resizing it.
    m_labelType->setGeometry(QRect(QPoint(x0 - label.width(), y0), QPoint(x0 + 10, y0 + label.height()) - QPoint(1, 1)));
    m_comboType->setGeometry(QRect(QPoint(x0 + 20, y0 - 5), QPoint(x0 + w, y0 + 20) - QPoint(1, 1)));
}

void CDlgBillInputManualInput::BuildFieldRows()
{
    const double scale = theCommonTool.GetDpiScale() > 0 ? theCommonTool.GetDpiScale() : 1.0;
    const int x0 = static_cast<int>(m_nClientWidth * 0.25);
    const int w = static_cast<int>(m_nClientWidth * 0.6);
    const int h = m_labelType->height();
    // The first row lies two label heights below the top of the type row, the same step that parts
    // the rows. With a label 16 high at scale 1 the rows stand at 72, 104, 136 and so on.
    int y = static_cast<int>(2 * h + 40 * scale);

    ClearFieldRows();
    if (const InvTypeInfo* type = SelectedType()) {
        for (const InvFieldInfo& field : type->vecField) {
            if (!HasInput(field))
                continue;
            // ReadRow and MoneyFailure take the colon off this caption and look the field up by
            // what is left, so the caption must stay the field's name and a colon.
            auto* label = new QLabel(field.FieldName + u':', m_body);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setGeometry(QRect(QPoint(0, y), QPoint(x0 + 10, y + h) - QPoint(1, 1)));
            label->show();
            m_vecLabels.push_back(label);

            QWidget* input = nullptr;
            if (IsDateField(field)) {
                auto* picker = new CDateTimeCtrlEX(m_body);
                uikit::PassWheelUnlessFocused(*picker);
                // A date input starts at today, so a required date passes the test for an empty
                // text even if the user does not touch it.
                picker->SetTime(platform::Now().date());
                input = picker;
            } else {
                auto* edit = new QLineEdit(m_body);
                // Money has cents and no finer part: a third decimal is not taken, so no typed
                // figure is rounded behind the user's back.
                if (IsMoneyFieldKey(field.CloudName)) {
                    // The edit owns its validator, which goes with it when the rows are rebuilt.
                    edit->setValidator(new CentsOnlyValidator(edit));
                    // A refused key says why where it was typed, rather than vanishing.
                    connect(edit, &QLineEdit::inputRejected, edit, [edit] {
                        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), kCentsOnlyText, edit);
                    });
                }
                // Tested before the input joins the list, so date pickers made earlier count
                // towards the 50 too.
                if (m_vecInputs.size() < kInputsWatchedForButtons)
                    connect(edit, &QLineEdit::textChanged, this, &CDlgBillInputManualInput::UpdateButtonStates);
                input = edit;
            }
            // SubmitVerifiedRow hands this name on as the field's key when it has the typed texts
            // remembered.
            input->setObjectName(field.CloudName);
            // The input reaches a third of a row above and below its label. With h = 16 it runs
            // from y - 5 to y + 21, so it is 26 high and leaves 6 free before the next one, as
            // rows are 32 apart.
            input->setGeometry(QRect(QPoint(x0 + 20, y - h / 3), QPoint(x0 + w, y + h + h / 3) - QPoint(1, 1)));
            // A child added to a parent that is already on screen stays hidden until it is shown,
            // which is the case at each change of kind.
            input->show();
            m_vecInputs.push_back(input);

            if (IsRequiredField(type->InvoiceTypeIndex, field)) {
                auto* star = new QLabel(QStringLiteral("*"), m_body);
                if (m_vecStars.size() < kRedStars) {
                    QPalette palette = star->palette();
                    palette.setColor(QPalette::WindowText, Qt::red);
                    star->setPalette(palette);
                }
                star->setGeometry(QRect(QPoint(x0 + w + 10, y), QPoint(m_nClientWidth, y + h) - QPoint(1, 1)));
                star->show();
                m_vecStars.push_back(star);
            }
            y += 2 * h;
        }
    }
    // A label longer than the room left of the inputs widens the dialog: every row moves right
    // by what the longest label lacks, so each label shows whole.
    int shift = 0;
    // At a client width of 460, x0 is 115 and a label has 125 to itself. One that needs 150 gives
    // a shift of 25: labels grow to 150 from the left edge, inputs and stars move by 25, and the
    // dialog becomes 485 wide.
    for (const QLabel* label : m_vecLabels)
        shift = std::max(shift, label->sizeHint().width() - (x0 + 10));
    if (shift > 0) {
        for (QLabel* label : m_vecLabels)
            label->resize(label->width() + shift, label->height());
        for (QWidget* moved : m_vecInputs)
            moved->move(moved->pos() + QPoint(shift, 0));
        for (QLabel* star : m_vecStars)
            star->move(star->pos() + QPoint(shift, 0));
    }
    // Called for a shift of 0 too, as the kind shown before may have left the type row further
    // right.
    PlaceTypeRow(shift);
    const int clientWidth = m_nClientWidth + shift;

    // The rows end where the buttons' row begins: 2h of buttons and 3h below them.
    m_body->setFixedSize(clientWidth, y);
    m_buttonStrip->setFixedSize(clientWidth, 5 * h);
    PlaceButtons(clientWidth, h);

    // The fixed size set by the previous build would hold the dialog to its old size, so both
    // limits are lifted before it is sized again and fixed anew.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    uikit::ResizeToScreen(*this);
    setFixedSize(size());
    // Lays the body and the strip out now instead of at the next event, so the dialog is not seen
    // with the old arrangement.
    layout()->activate();
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect workArea = screen->availableGeometry();
        // Centred again at each change of kind. The offset is kept from going below 0, so a window
        // taller than the work area starts at its top edge and its title bar stays within reach.
        move(workArea.center().x() - width() / 2, workArea.top() + qMax(0, (workArea.height() - frameGeometry().height()) / 2));
    }
    update();
}

void CDlgBillInputManualInput::PlaceButtons(int clientWidth, int rowHeight)
{
    // Half a row into the strip below the rows: at its top they stood tight under the last field.
    const int y = rowHeight / 2;
    const int side = static_cast<int>(clientWidth * 0.2);
    const int bandLeft = side;
    // The three buttons, each four rows wide, share the band between the two side margins. At a
    // width of 460 and rows of 16, side is 92 and gap is (460 - 184 - 192) / 2 = 42, so they start
    // at 92, 198 and 304, and the last ends at 368, which is 92 from the right.
    const int gap = (clientWidth - 2 * side - 12 * rowHeight) / 2;
    const QSize size(4 * rowHeight, 2 * rowHeight);
    m_btnClear->setGeometry(QRect(QPoint(bandLeft, y), size));
    m_btnConfirm->setGeometry(QRect(QPoint(bandLeft + gap + 4 * rowHeight, y), size));
    m_btnExit->setGeometry(QRect(QPoint(bandLeft + 2 * gap + 8 * rowHeight, y), size));
}

void CDlgBillInputManualInput::UpdateButtonStates()
{
    // Date pickers do not count: they hold a date from the start, so counting them would enable
    // both buttons on an untouched form.
    const bool anyText = std::any_of(m_vecInputs.begin(), m_vecInputs.end(), [](QWidget* input) {
        const auto* edit = qobject_cast<QLineEdit*>(input);
        return edit && !edit->text().isEmpty();
    });
    for (CGdipButton* button : {m_btnConfirm, m_btnClear}) {
        button->SetEnabledLook(anyText);
        button->setEnabled(anyText);
    }
}

QString CDlgBillInputManualInput::InputText(size_t index) const
{
    // An index past the last input gives an empty text, as does a widget that is neither a line
    // edit nor a picker. Dates come out in the form AcceptsDateForBill parses, so the two formats
    // must stay alike.
    if (index >= m_vecInputs.size())
        return QString();
    if (const auto* edit = qobject_cast<const QLineEdit*>(m_vecInputs[index]))
        return edit->text();
    if (const auto* picker = qobject_cast<const CDateTimeCtrlEX*>(m_vecInputs[index]))
        return picker->date().toString(QStringLiteral("yyyy-MM-dd"));
    return QString();
}

void CDlgBillInputManualInput::OnBnClickedClear()
{
    // Dates and the chosen kind stay, which suits typing several invoices in a row. Emptying a
    // watched edit also runs UpdateButtonStates through its textChanged.
    for (QWidget* input : m_vecInputs) {
        if (auto* edit = qobject_cast<QLineEdit*>(input))
            edit->clear();
    }
}

void CDlgBillInputManualInput::OnBnClickedExit()
{
    reject();
}

void CDlgBillInputManualInput::OnBnClickedConfirm()
{
    if (const InvTypeInfo* type = SelectedType()) {
        const int code = type->InvoiceTypeIndex;
        bool submitted = false;
        if (IsVerifiedType(code))
            submitted = SubmitVerifiedRow(*type);
        else if (code == invoicekind::kBlockchain)
            submitted = SubmitBlockchainInvoice(*type);
        else
            submitted = SubmitUnverifiedInvoice(*type);
        // The user refused the date question, a check failed or the request did not go through:
        // the texts stay so that they can be corrected and sent again.
        if (!submitted)
            return;
    }
    OnBnClickedClear();
}

// ---- types verified from typed fields -------------------------------------------------------

InvoiceRowInfo CDlgBillInputManualInput::ReadRow(const InvTypeInfo& type) const
{
    InvoiceRowInfo row;
    for (size_t i = 0; i < m_vecInputs.size() && i < m_vecLabels.size(); ++i) {
        // Works on a copy of the caption, so the label itself is not changed. A name that held a
        // colon of its own would lose it here and match no field.
        const QString name = m_vecLabels[i]->text().remove(u':');
        const QString text = InputText(i);
        for (const InvFieldInfo& field : type.vecField) {
            if (field.FieldName != name)
                continue;
            // The amount under amountTax is kept apart in spareText, because only used car sales
            // submit it as the total. A key not named here leaves the row as it is.
            const QString& key = field.CloudName;
            if (key == QStringLiteral("invoiceCode"))
                row.invoiceCode = text;
            else if (key == QStringLiteral("invoiceNumber"))
                row.invoiceNumber = text;
            else if (key == QStringLiteral("billingDate"))
                row.billingDate = text;
            else if (key == QStringLiteral("totalAmount"))
                row.totalAmount = text;
            else if (key == QStringLiteral("amountTax"))
                row.spareText = text;
            else if (key == QStringLiteral("checkCode"))
                row.checkCode = text;
        }
    }
    return row;
}

QString CDlgBillInputManualInput::MoneyFailure(const InvTypeInfo& type) const
{
    // Looks at each money field on the form, also those ReadRow does not take over, and stops at
    // the first bad one. An empty text is no failure here: whether an amount may be missing is for
    // the caller's own checks.
    for (size_t i = 0; i < m_vecInputs.size() && i < m_vecLabels.size(); ++i) {
        const QString name = m_vecLabels[i]->text().remove(u':');
        const QString text = InputText(i);
        for (const InvFieldInfo& field : type.vecField) {
            if (field.FieldName == name && IsMoneyFieldKey(field.CloudName) && !text.isEmpty() &&
                !IsPlainDecimalAmount(text))
                return MoneyFailureText(field.FieldName);
        }
    }
    return {};
}

bool CDlgBillInputManualInput::SubmitVerifiedRow(const InvTypeInfo& type)
{
    const int code = type.InvoiceTypeIndex;
    InvoiceRowInfo row = ReadRow(type);
    QString failure;
    // Only the first failure is told, from the code down to the amounts. The code, number and date
    // are demanded for each kind that comes here, so its configuration must have a shown field for
    // all three keys, or no row gets through.
    if (row.invoiceCode.isEmpty())
        failure = QStringLiteral("发票代码不能为空！");
    else if (!invoicetext::IsInvoiceCode(row.invoiceCode))
        failure = QStringLiteral("发票代码为10或12位数字组成！");
    else if (row.invoiceNumber.isEmpty())
        failure = QStringLiteral("发票号码不能为空！");
    else if (!invoicetext::IsInvoiceNumber(row.invoiceNumber))
        failure = QStringLiteral("发票号码为8位数字组成！");
    else if (row.billingDate.isEmpty())
        failure = QStringLiteral("开票日期不能为空！");
    else if (!invoicetext::IsBillingDate(row.billingDate))
        failure = QStringLiteral("开票日期为'年-月-日'结构！");
    else if ((code == invoicekind::kVatSpecial || code == invoicekind::kFreightVatSpecial ||
              code == invoicekind::kMotorVehicleSales) &&
             row.totalAmount.isEmpty())
        failure = QStringLiteral("金额不能为空！");
    else if ((code == invoicekind::kVatOrdinary || code == invoicekind::kVatElectronicOrdinary ||
              code == invoicekind::kVatRoll || code == invoicekind::kVatElectronicToll) &&
             !invoicetext::IsDigits(row.checkCode, 6, 20))
        failure = QStringLiteral("校验码为6-20位数字！");
    else if (code == invoicekind::kUsedCarSales && row.spareText.isEmpty())
        failure = QStringLiteral("金额不能为空！");
    else
        failure = MoneyFailure(type);
    if (!failure.isEmpty()) {
        ShowCheckFailure(failure);
        return false;
    }
    // Asked once the checks have passed and before anything is handed over, so a no leaves nothing
    // to undo.
    if (!AcceptsDateForBill(row.billingDate))
        return false;
    // Money is kept to whole cents where it is typed, so the face, the bill and the service agree.
    for (QString* amount : {&row.totalAmount, &row.spareText}) {
        if (!amount->isEmpty())
            *amount = TypedAmountText(*amount);
    }
    // The starred amount of this type is the one the service verifies.
    if (code == invoicekind::kUsedCarSales)
        row.totalAmount = row.spareText;

    if (!m_pOwner || (m_nMode != 1 && m_nMode != 2))
        return true;  // no owner to hand over to: the inputs are emptied all the same
    // The check answers the invoice's own figures: what it changes of the typed ones is told
    // once the owner lists the invoice checked.
    std::vector<TypedInvoiceWatch::TypedField> typed;
    // The texts are read from the inputs again, so they are remembered as typed and not as
    // TypedAmountText rewrote them in the row, and fields that ReadRow left out are among them.
    for (size_t i = 0; i < m_vecInputs.size() && i < m_vecLabels.size(); ++i) {
        const QString caption = m_vecLabels[i]->text().remove(u':');
        typed.push_back({caption, m_vecInputs[i]->objectName(), InputText(i)});
    }
    // Remembered before the worker starts, so the typed figures are already there when its answer
    // is listed.
    m_pOwner->TypedInvoices().Remember(row.invoiceCode, row.invoiceNumber, std::move(typed));
    ThreadData data;
    data.nCollectionType = CaptureController::ManualEntry;
    data.nId = code;
    data.vecBillBase.push_back(row);
    m_pOwner->StartUploadWorker(std::move(data));
    // In mode 2 only the timer is set; in mode 1 RefreshPurchaseList reloads the list and sets the
    // timer itself.
    if (m_nMode == 2)
        m_pOwner->Host().SetTimer(CaptureHost::kPollTimer, kPollBillMs);
    else
        RefreshPurchaseList();
    // True says that the row was handed over, not that the invoice passed its check.
    return true;
}

// ---- invoices sent at once with their fields as JSON text -----------------------------------

CDlgBillInputManualInput::TypedJson CDlgBillInputManualInput::BuildTypedJson(const InvTypeInfo& type, bool blockchain) const
{
    // A result with a message is unfinished: val is still empty and other members may be unset, so
    // callers test message before they use the rest.
    TypedJson result;
    if (!blockchain)
        result.faceAmount = QStringLiteral("0");
    OrderedJsonObject val;
    val.add("invoiceType", QString::number(type.InvoiceTypeIndex));
    size_t k = 0;
    // These let the field with the exact name win wherever it stands. With 80 under amountTax and
    // 75 in 票面金额, the face amount is 75 in either order: a later exact name overwrites, and an
    // earlier one blocks the other branch.
    bool faceNamed = false;
    bool dateNamed = false;
    for (const InvFieldInfo& field : type.vecField) {
        if (!HasInput(field))
            continue;
        // The count moves on for each field that has an input, before any check can leave the loop
        // body, and so stays level with the order in which BuildFieldRows made the inputs.
        const QString text = InputText(k++);
        // The tests for format apply only to required fields; an optional code or number goes into
        // the JSON as typed.
        if (field.nImperSort > 0) {
            QString failure;
            if (text.isEmpty())
                failure = QStringLiteral("带 * 为必填项, 请确保必填项填写完整! ");
            else if (field.CloudName == QStringLiteral("invoiceCode") && !invoicetext::IsInvoiceCode(text))
                failure = QStringLiteral("发票代码为10或12位数字组成！");
            else if (field.CloudName == QStringLiteral("invoiceNumber") && !invoicetext::IsInvoiceNumber(text))
                failure = QStringLiteral("发票号码为8位数字组成！");
            else if (field.CloudName == QStringLiteral("checkCode") && blockchain && !MatchesWhole(text, "[A-Za-z0-9]{5}"))
                failure = QStringLiteral("校验码为5位数字！");
            else if (field.CloudName == QStringLiteral("checkCode") && !blockchain && !invoicetext::IsDigits(text, 6, 20))
                failure = QStringLiteral("校验码为6-20位数字！");
            if (!failure.isEmpty()) {
                result.message = failure;
                return result;
            }
        }
        // An optional amount left empty is not treated as money, so it is neither refused nor
        // rewritten.
        const bool money = IsMoneyFieldKey(field.CloudName) && !text.isEmpty();
        if (money && !IsPlainDecimalAmount(text)) {
            result.message = MoneyFailureText(field.FieldName);
            return result;
        }
        // Money is kept to whole cents where it is typed, so the face, the bill and the service agree.
        const QString kept = money ? TypedAmountText(text) : text;
        const std::string key = field.CloudName.toStdString();
        if (blockchain && field.CloudName == QStringLiteral("invoiceLists"))
            val.add(key, EmptyGoodsLines());
        else
            val.add(key, kept);

        // This chain goes mostly by the shown name, while the JSON above goes by the key. Renaming
        // a field in the configuration therefore leaves the JSON as it was but can leave one of
        // these members empty.
        if (field.FieldName == QStringLiteral("发票代码"))
            result.invoiceCode = text;
        else if (field.FieldName == QStringLiteral("发票号码"))
            result.invoiceNumber = text;
        else if (field.FieldName == QStringLiteral("销方税号"))
            result.salesTaxNo = text;
        else if (field.FieldName == QStringLiteral("票面金额")) {
            result.faceAmount = kept;
            faceNamed = true;
        }
        // A kind whose face total goes by another name (面额, 票价, 金额) reimburses that total: a
        // bill would count it nothing otherwise.
        else if (!blockchain && !faceNamed && field.CloudName == QStringLiteral("amountTax") && !kept.isEmpty())
            result.faceAmount = kept;
        else if (field.FieldName == QStringLiteral("校验码"))
            result.checkCode = text;
        else if (field.FieldName == QStringLiteral("开票日期")) {
            result.billingDate = text;
            dateNamed = true;
        }
        // A kind whose billing date goes by another name (乘车日期) is dated by it where it reads
        // as a date: its trip and the bill's days go by it.
        else if (!dateNamed && field.CloudName == QStringLiteral("billingDate") &&
                 invoicetext::IsBillingDate(text))
            result.billingDate = text;
    }
    result.val = val.toQString();
    return result;
}

bool CDlgBillInputManualInput::AcceptsDateForBill(const QString& billingDate) const
{
    const QString billDate = m_pOwner ? m_pOwner->Host().BillDate() : QString();
    const QDate invoiceDay = QDate::fromString(billingDate, QStringLiteral("yyyy-MM-dd"));
    const QDate billDay = QDate::fromString(billDate, QStringLiteral("yyyy-MM-dd"));
    // Asks only if both dates can be read and the invoice is at least a day later than the bill.
    // With no owner, no bill date or an unreadable date the answer is yes without a question, and
    // the same day passes too.
    if (!invoiceDay.isValid() || !billDay.isValid() || invoiceDay <= billDay)
        return true;
    const QString question = QStringLiteral("发票的开票日期%1晚于报销单的报销日期%2，仍要录入这张发票吗？")
                                 .arg(billingDate, billDate);
    return platform::ShowMessage(question, platform::MsgYesNo | platform::MsgIconQuestion) == platform::AnswerYes;
}

bool CDlgBillInputManualInput::RunDirectRequest(const std::function<int(QString&)>& request)
{
    // Both JSON routes send through here and take false as not sent: they then set no timer and
    // keep the inputs.
    return CallShowingFailure(*this, request);
}

bool CDlgBillInputManualInput::SubmitBlockchainInvoice(const InvTypeInfo& type)
{
    // The flag asks for the blockchain rules: a check code of five characters, a goods list of one
    // empty line, and a face amount that stays empty, not "0", if no field gives it.
    const TypedJson typed = BuildTypedJson(type, true);
    if (!typed.message.isEmpty()) {
        ShowCheckFailure(typed.message);
        return false;
    }
    if (!AcceptsDateForBill(typed.billingDate))
        return false;
    // The purchase page has no bill: its blockchain invoices go with bill id 0.
    const int bid = m_pOwner ? m_pOwner->Host().BillId().value_or(0) : 0;
    // The texts and the bill id are captured by value, so the request works on its own copies and
    // not on the form. The one face amount fills two of the call's arguments.
    const bool sent = RunDirectRequest([typed, bid](QString& msg) {
        return theWebClient.VerBlockchainInvoicePur(0, bid, CaptureController::ManualEntry, typed.invoiceCode,
                                                    typed.invoiceNumber, typed.salesTaxNo, typed.faceAmount,
                                                    typed.checkCode, invoicekind::kBlockchain, typed.faceAmount, QString(),
                                                    QString(), typed.val, true, msg);
    });
    if (!sent)
        return false;
    if (m_pOwner)
        m_pOwner->Host().SetTimer(CaptureHost::kPollTimer, kPollBillMs);
    return true;
}

bool CDlgBillInputManualInput::SubmitUnverifiedInvoice(const InvTypeInfo& type)
{
    const TypedJson typed = BuildTypedJson(type, false);
    if (!typed.message.isEmpty()) {
        ShowCheckFailure(typed.message);
        return false;
    }
    if (!AcceptsDateForBill(typed.billingDate))
        return false;
    // Copied into locals with the kind's code, so the request reads neither the signed-in user nor
    // the configuration while it runs.
    const int uid = theCurrentUser.uid;
    const int code = type.InvoiceTypeIndex;
    // Mode 1 sends to the purchase list without a bill. Any other mode goes on to the bill call
    // below, with bill id 0 if there is no owner or no bill.
    if (m_nMode == 1) {
        const bool sent = RunDirectRequest([typed, uid, code](QString& msg) {
            return theWebClient.OtherInvoicePur(uid, 0, code, CaptureController::ManualEntry, typed.billingDate,
                                                typed.faceAmount, typed.val, msg);
        });
        if (!sent)
            return false;
        RefreshPurchaseList();
        return true;
    }
    const int bid = m_pOwner ? m_pOwner->Host().BillId().value_or(0) : 0;
    const bool sent = RunDirectRequest([typed, uid, code, bid](QString& msg) {
        return theWebClient.OtherInvoiceReimb(bid, uid, 0, code, CaptureController::ManualEntry, typed.billingDate,
                                              typed.faceAmount, typed.val, typed.faceAmount, QString(), msg);
    });
    if (!sent)
        return false;
    // Reached only after the request went through, so a failed one does not start the polling.
    if (m_pOwner)
        m_pOwner->Host().SetTimer(CaptureHost::kPollTimer, kPollBillMs);
    return true;
}

void CDlgBillInputManualInput::RefreshPurchaseList()
{
    if (!m_pOwner)
        return;
    // Called only once an invoice was handed over or sent. The steps are joined into one request
    // to the host, and the timer set after it is the same one the bill routes use, at the longer
    // interval.
    CaptureHost& host = m_pOwner->Host();
    host.RefreshList(ListRefreshStep::ClearFilterTexts | ListRefreshStep::ReloadFirstPage |
                     ListRefreshStep::SelectFirstFilters);
    host.SetTimer(CaptureHost::kPollTimer, kPollPurchaseMs);
}
