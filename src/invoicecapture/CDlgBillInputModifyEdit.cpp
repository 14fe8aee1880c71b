#include "invoicecapture/CDlgBillInputModifyEdit.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FeeTypeChoices.h"
#include "foundation/InvoiceFeeType.h"
#include "foundation/TicketTrip.h"
#include "invoicecapture/FieldEditorDates.h"
#include "invoiceface/TypedAmount.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/AcceleratorKeyFilter.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CXPGroupBox.h"
#include "uikit/Restrict_Edit.h"
#include "uikit/WheelPassesUnfocused.h"
#include "webservice/CWebServiceClient.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include <algorithm>

namespace {


bool IsListFieldKey(const QString& key)
{
    return key == QLatin1String("flights") || key == QLatin1String("invoiceLists");
}

bool IsDateKey(const QString& key)
{
    return key == QLatin1String("billingDate") || key == QLatin1String("date");
}

// The fields of a blockchain invoice (type 21) that identify it: they stay fixed when the
// invoice may not be changed otherwise.
bool IsBlockchainIdentityKey(const QString& key)
{
    static const QStringList keys{"invoiceCode", "invoiceNumber", "salesTaxNo", "checkCode",
                                  "purchaserName", "salesName", "amountTax", "administrativeDivisionName",
                                  "amountTaxCN", "billingDate"};
    return keys.contains(key);
}

// A value the user may not change stays in the text colour, on the window's ground instead of
// the edit's white, so it reads as well as the others and still looks fixed.
void ShowEditable(QWidget* input, bool editable)
{
    if (auto* edit = qobject_cast<QLineEdit*>(input))
        edit->setReadOnly(!editable);
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(input))
        spin->setReadOnly(!editable);
    if (editable)
        return;
    QPalette palette = input->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    input->setPalette(palette);
}

// A rounded section frame with a caption band, hidden until a build places it.
CXPGroupBox* MakeSectionFrame(QWidget* parent, const QColor& frame, const QColor& band)
{
    auto* box = new CXPGroupBox(parent);
    box->SetFrameWidth(2).SetFrameColor(frame).SetTitleBold(true).SetBackColors(band, QColor(240, 240, 240));
    box->SetBoxStyle(CXPGroupBox::kWindowStyle).hide();
    return box;
}

constexpr int kLineUnits = 120;    // angleDelta of one wheel notch
constexpr int kWheelPixels = 10;   // pixels scrolled per notch
constexpr int kPageStepPixels = 5;
// A combo draws its choice a pixel inside its edit field on either side.
constexpr int kComboChoiceInset = 2;

}  // namespace

CDlgBillInputModifyEdit::CDlgBillInputModifyEdit(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content = new QWidget;
    setWidget(m_content);  // the scroll area owns it

    // The section frames lie under every row control, so they are made first.
    m_groupTravel = MakeSectionFrame(m_content, QColor(150, 150, 50), QColor(200, 200, 100));
    m_groupDetail = MakeSectionFrame(m_content, QColor(50, 150, 150), QColor(100, 200, 200));

    m_staticType = new QLabel(QStringLiteral("发票类型:"), m_content);
    m_staticFee = new QLabel(QStringLiteral("费用类型:"), m_content);
    for (QLabel* label : {m_staticType, m_staticFee})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_comboType = new QComboBox(m_content);
    m_comboFee = new QComboBox(m_content);
    // The form scrolls by the wheel: a kind or fee type passing under the pointer stays as chosen.
    uikit::PassWheelUnlessFocused(*m_comboType);
    uikit::PassWheelUnlessFocused(*m_comboFee);

    const double scale = theCommonTool.GetDpiScale();
    const QSize buttonSize(int(102 * scale), int(23 * scale));
    m_btnAddTravel = new QPushButton(QStringLiteral("添加行程"), m_content);
    m_btnAddDetail = new QPushButton(QStringLiteral("添加明细"), m_content);
    for (QPushButton* button : {m_btnAddTravel, m_btnAddDetail}) {
        button->resize(buttonSize);
        button->setAutoDefault(false);
        button->hide();
    }

    connect(m_btnAddDetail, &QPushButton::clicked, this, &CDlgBillInputModifyEdit::OnBnClickedAddDetail);
    connect(m_btnAddTravel, &QPushButton::clicked, this, &CDlgBillInputModifyEdit::OnBnClickedAddTravel);
    connect(m_comboType, &QComboBox::currentIndexChanged, this, &CDlgBillInputModifyEdit::OnCbnSelchangeInvoiceType);
    connect(m_comboFee, &QComboBox::currentIndexChanged, this, &CDlgBillInputModifyEdit::OnCbnSelchangeFeeType);

    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    connect(bar, &QAbstractSlider::actionTriggered, this, [bar](int action) {
        if (action == QAbstractSlider::SliderPageStepAdd)
            bar->setSliderPosition(bar->value() + kPageStepPixels);
        else if (action == QAbstractSlider::SliderPageStepSub)
            bar->setSliderPosition(bar->value() - kPageStepPixels);
    });

    InstallKeys();
}

void CDlgBillInputModifyEdit::ShowWholeValueOnHover(QLineEdit& edit)
{
    const auto refresh = [&edit] {
        const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
        const int room = edit.width() - 2 * frame - 2 * 2 - 1;
        edit.setToolTip(edit.fontMetrics().horizontalAdvance(edit.text()) > room ? edit.text() : QString());
    };
    refresh();
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, refresh);
}

CDlgBillInputModifyEdit::~CDlgBillInputModifyEdit()
{
    ClearFieldRows();
}

void CDlgBillInputModifyEdit::InstallKeys()
{
    m_keys = new AcceleratorKeyFilter(this);
    const auto relay = [this](QKeyCombination key) {
        m_keys->SetAction(key, [this, key] { emit hotKeyRelay(key); });
    };
    relay(QKeyCombination(Qt::ControlModifier, Qt::Key_S));
    relay(QKeyCombination(Qt::ControlModifier, Qt::Key_Return));
    relay(QKeyCombination(Qt::NoModifier, Qt::Key_PageDown));
    relay(QKeyCombination(Qt::NoModifier, Qt::Key_PageUp));
    relay(QKeyCombination(Qt::NoModifier, Qt::Key_Escape));
    // Enter alone would press the dialog's default button.
    m_keys->SetAction(QKeyCombination(Qt::NoModifier, Qt::Key_Return), [] {});
}

void CDlgBillInputModifyEdit::OnInitDialog()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    {
        const QSignalBlocker quiet(m_comboType);
        for (const InvTypeInfo& type : theConfig.m_vecInvType)
            m_comboType->addItem(type.InvoiceTypeName);
        m_comboType->setCurrentIndex(-1);
    }
    const int setId = theConfig.m_InvoiceSetups.setId;
    setEnabled(false);
    m_vecFeeTypeNames = RunWithoutFreezing<std::vector<QString>>([setId] {
        std::vector<QString> feeTypes;
        theWebClient.GetFeeType(setId, feeTypes);
        return feeTypes;
    });
    setEnabled(true);
    const QSignalBlocker quiet(m_comboFee);
    for (const QString& name : m_vecFeeTypeNames)
        m_comboFee->addItem(name);
    m_comboFee->setCurrentIndex(-1);
}

void CDlgBillInputModifyEdit::SetInvoice(InvoiceInfo invoice, int nReimbType, bool bCanModify, int nMode)
{
    OnInitDialog();
    m_invoice = std::move(invoice);
    m_vecTravel = m_invoice.allopatry;
    m_bCanModify = bCanModify;
    m_nReimbType = nReimbType;
    m_nMode = nMode;
    // An invoice of a bill without a fee type of its own shows, and keeps on saving, the one the
    // bill files it under, as the bill's list and forms show it.
    if (m_nMode == 2 && m_invoice.invoiceTypeCode != invoicekind::kAttachment)
        m_invoice.costType = FeeTypeOf(m_invoice);
    // A trip-fee ticket that carries no trip shows the one its face names, as the travel form
    // counts it.
    if (m_vecTravel.empty() && ShowsTravelLegs())
        m_vecTravel = TripsOfInvoice(m_invoice);
    {
        // An invoice of a travel bill may take the built-in fee types of travel.
        const QSignalBlocker quiet(m_comboFee);
        m_comboFee->clear();
        for (const QString& name :
             FeeTypeChoices(m_vecFeeTypeNames, m_nMode == 2 && m_nReimbType == kTravelReimbursementType, m_invoice.costType))
            m_comboFee->addItem(name);
    }
    // A record without a list field has no rows: the previous invoice's must not stay.
    m_strDetail.clear();
    for (const InvFieldInfo& field : m_invoice.val)
        if (IsListFieldKey(field.CloudName))
            m_strDetail = field.strValue;
    m_typedBasic.clear();

    verticalScrollBar()->setValue(0);
    ClearFieldRows();
    m_btnAddTravel->hide();

    int typeIndex = -1;
    for (size_t i = 0; i < theConfig.m_vecInvType.size(); ++i)
        if (theConfig.m_vecInvType[i].InvoiceTypeIndex == m_invoice.invoiceTypeCode)
            typeIndex = int(i);
    {
        const QSignalBlocker quiet(m_comboType);
        m_comboType->setCurrentIndex(typeIndex < m_comboType->count() ? typeIndex : -1);
    }
    BuildFields();
    {
        // An unknown type clears the fee type too, so nothing of the previous invoice shows.
        const QSignalBlocker quiet(m_comboFee);
        const int feeIndex = typeIndex < 0 ? -1 : m_comboFee->findText(m_invoice.costType, Qt::MatchFixedString);
        m_comboFee->setCurrentIndex(feeIndex);
    }
    ApplyFeeRowRule(m_invoice.invoiceTypeCode);
    m_comboType->setEnabled(m_bCanModify);
    ShowWholeChoicesOnHover();
}

void CDlgBillInputModifyEdit::ShowWholeChoicesOnHover()
{
    for (QComboBox* combo : {m_comboType, m_comboFee}) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() -
                         kComboChoiceInset;
        const QString text = combo->currentText();
        combo->setToolTip(combo->fontMetrics().horizontalAdvance(text) > room ? text : QString());
    }
}

QString CDlgBillInputModifyEdit::GetSelInvoiceType() const
{
    return m_comboType->currentIndex() < 0 ? QString() : m_comboType->currentText();
}

QString CDlgBillInputModifyEdit::ControlText(const QWidget* control)
{
    if (const auto* picker = qobject_cast<const CDateTimeCtrlEX*>(control))
        return picker->IsShownEmpty() ? QStringLiteral(" ") : picker->date().toString(QStringLiteral("yyyy-MM-dd"));
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return {};
}

KeyedTexts CDlgBillInputModifyEdit::ControlTexts(const KeyedControls& controls)
{
    KeyedTexts texts;
    texts.reserve(controls.size());
    for (const auto& [key, control] : controls)
        texts.emplace_back(key, ControlText(control));
    return texts;
}

CDlgBillInputModifyEdit::Geometry CDlgBillInputModifyEdit::ComputeGeometry() const
{
    Geometry geometry;
    const QSize client = contentsRect().size();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // An editor too narrow for two columns of captions and boxes (a laptop screen, a scaled
    // desktop) gives each field a line of its own. Its form is then as wide as the pane beside
    // the vertical scroll bar, never wider, so every caption, star, arrow and delete button shows
    // without scrolling sideways.
    geometry.oneColumn = MinimumLayoutWidth() + 20 > client.width();
    geometry.clientWidth = geometry.oneColumn ? std::max(0, client.width() - scrollBar) : client.width();
    geometry.left = 10;
    geometry.top = 10;
    geometry.width = geometry.clientWidth - 20;
    geometry.scale = theCommonTool.GetDpiScale();
    geometry.lineHeight = int(20 * geometry.scale);
    geometry.gap = int(0.28 * geometry.width);
    if (!geometry.oneColumn) {
        // Every box of the first column starts at one x: a caption wider than its column moves
        // the captions' edge of both columns, not its own box alone.
        geometry.labelOverflow = std::max(0, WidestFieldCaption() - int(0.15 * geometry.width));
        const double x0 = geometry.left + 0.15 * geometry.width + geometry.labelOverflow;
        geometry.captionEdge = int(x0);
        geometry.boxLeft = int(x0 + 10);
        return geometry;
    }
    // One field a line: the captions end at the widest of them as far as that leaves every box
    // its least width (a wider caption takes the line above its box), the boxes run from there
    // to where a required field's star still shows, the combos, which carry no star, to the pane's
    // edge.
    geometry.paneRight = geometry.clientWidth - 1;
    const int starRoom = 5 + CaptionWidth(QStringLiteral("*")) + 4;
    geometry.boxRight = geometry.paneRight - starRoom;
    const int typeCaption = std::max(CaptionWidth(m_staticType->text()), CaptionWidth(m_staticFee->text()));
    const int widest = std::max(typeCaption, WidestFieldCaption());
    geometry.captionEdge =
        std::max(geometry.left, std::min(geometry.left + widest, geometry.boxRight - 10 - LeastBoxWidth()));
    // The type's combo holds the chosen kind whole where that moves the edge no further left
    // than its own caption needs; a longer name reads whole in the combo's tip.
    const int typeEdge =
        geometry.paneRight - 10 - (m_comboType->fontMetrics().horizontalAdvance(GetSelInvoiceType()) + ComboChrome());
    if (typeEdge >= geometry.left + typeCaption)
        geometry.captionEdge = std::min(geometry.captionEdge, typeEdge);
    geometry.boxLeft = geometry.captionEdge + 10;
    return geometry;
}

int CDlgBillInputModifyEdit::ComboChrome() const
{
    QStyleOptionComboBox option;
    option.initFrom(m_comboType);
    option.rect = QRect(0, 0, 200, m_comboType->height());
    return 200 - style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, m_comboType).width() +
           kComboChoiceInset;
}

int CDlgBillInputModifyEdit::LeastBoxWidth() const
{
    return std::max(CaptionWidth(QStringLiteral("汉").repeated(7)) + (200 - TextRoomOfEdit(200)),
                    CaptionWidth(QStringLiteral("汉").repeated(4)) + ComboChrome());
}

int CDlgBillInputModifyEdit::MinimumLayoutWidth() const
{
    // A combo shows seven characters beside its button, or the whole chosen kind where its name
    // is longer ("航空运输电子客票行程单"); a field's box four (a longer value and a date picker
    // that needs more take a line of their own).
    const int chrome = ComboChrome();
    const QString typeName = GetSelInvoiceType();
    const double combo = std::max(CaptionWidth(QStringLiteral("汉").repeated(7)),
                                  m_comboType->fontMetrics().horizontalAdvance(typeName)) + chrome;
    const double box = CaptionWidth(QStringLiteral("汉").repeated(4)) + (200 - TextRoomOfEdit(200));
    // The type row: its captions right of the form's edge, its combos that wide.
    const int typeCaption = std::max(CaptionWidth(m_staticType->text()), CaptionWidth(m_staticFee->text()));
    double width = std::max((typeCaption - 10) / 0.15, (combo + 10) / 0.28);
    // The fields: a caption wider than its column's share moves the boxes right and narrows them.
    for (const InvFieldInfo* field : BasicFieldsOfSelectedType())
        width = std::max(width, (box + 10 + CaptionWidth(field->FieldName + QLatin1Char(':'))) / 0.43);
    return int(width) + 2;
}

int CDlgBillInputModifyEdit::PlaceInColumn(QLabel& caption, QWidget& box, int captionLeft, int right, int y,
                                           const Geometry& geometry) const
{
    const int h = geometry.lineHeight;
    const int width = CaptionWidth(caption.text());
    if (captionLeft + width <= geometry.captionEdge) {
        caption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption.setWordWrap(false);
        caption.setGeometry(geometry.captionEdge - width, y, width, h);
    } else {
        // Whole on the line above the box, folded where it is wider than that line too.
        const int room = std::max(1, right - captionLeft);
        caption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        caption.setWordWrap(width > room);
        const int height = width > room ? std::max(h, caption.heightForWidth(room)) : h;
        caption.setGeometry(captionLeft, y, std::min(width, room), height);
        y += height + Line(0.1);
    }
    box.setGeometry(geometry.boxLeft, y, std::max(1, right - geometry.boxLeft), h);
    return y;
}

std::vector<const InvFieldInfo*> CDlgBillInputModifyEdit::BasicFieldsOfSelectedType() const
{
    std::vector<const InvFieldInfo*> basics;
    const QString typeName = GetSelInvoiceType();
    for (const InvTypeInfo& type : theConfig.m_vecInvType) {
        if (typeName.isEmpty() || type.InvoiceTypeName != typeName)
            continue;
        for (const InvFieldInfo& field : type.vecField)
            if (field.bEditShow != 0 && field.CloudName != QLatin1String("invoiceType") && !IsListFieldKey(field.CloudName))
                basics.push_back(&field);
    }
    return basics;
}

int CDlgBillInputModifyEdit::WidestFieldCaption() const
{
    int widest = 0;
    for (const InvFieldInfo* field : BasicFieldsOfSelectedType())
        widest = std::max(widest, CaptionWidth(field->FieldName + QLatin1Char(':')));
    return widest;
}

int CDlgBillInputModifyEdit::Line(double lines) const
{
    return int(lines * int(20 * theCommonTool.GetDpiScale()));
}

int CDlgBillInputModifyEdit::CaptionWidth(const QString& caption) const
{
    return m_content->fontMetrics().horizontalAdvance(caption);
}

void CDlgBillInputModifyEdit::PlaceTypeRow(const Geometry& geometry)
{
    if (geometry.oneColumn) {
        // The type and the fee type a line each, their combos lined up with the fields' boxes
        // and reaching to the pane's edge; a kind's name they cut reads whole in the tip.
        m_nCurY = PlaceInColumn(*m_staticType, *m_comboType, geometry.left, geometry.paneRight, m_nCurY, geometry);
        if (FeeRowShown(TypeCodeOf(GetSelInvoiceType()))) {
            m_nCurY += Line(1.5);
            m_nCurY = PlaceInColumn(*m_staticFee, *m_comboFee, geometry.left, geometry.paneRight, m_nCurY, geometry);
        }
        return;
    }
    const double x0 = geometry.left + 0.15 * geometry.width;
    const double x1 = geometry.left + 0.65 * geometry.width;
    const int captionWidth = int(CaptionWidth(m_staticType->text()) * geometry.scale);
    const int y = m_nCurY;
    const int h = geometry.lineHeight;
    m_staticType->setGeometry(QRect(QPoint(int(x0) - captionWidth, y), QSize(captionWidth, h)));
    m_staticFee->setGeometry(QRect(QPoint(int(x1) - captionWidth, y), QSize(captionWidth, h)));
    m_comboType->setGeometry(int(x0) + 10, y, geometry.gap - 10, h);
    m_comboFee->setGeometry(int(x1) + 10, y, geometry.gap - 10, h);
}

void CDlgBillInputModifyEdit::BuildFields()
{
    const Geometry geometry = ComputeGeometry();
    m_nCurY = geometry.top;
    PlaceTypeRow(geometry);
    m_btnAddTravel->hide();
    ClearFieldRows();
    m_bHasListField = false;

    const QString typeName = GetSelInvoiceType();
    bool built = false;
    for (const InvTypeInfo& type : theConfig.m_vecInvType) {
        if (typeName.isEmpty() || type.InvoiceTypeName != typeName)
            continue;
        built = true;
        const InvFieldInfo* listField = nullptr;
        std::vector<const InvFieldInfo*> basics;
        for (const InvFieldInfo& field : type.vecField) {
            if (field.bEditShow == 0 || field.CloudName == QLatin1String("invoiceType"))
                continue;
            if (IsListFieldKey(field.CloudName)) {
                listField = &field;
                continue;
            }
            basics.push_back(&field);
        }
        int column = 0;
        for (const InvFieldInfo* field : basics)
            column = BuildBasicField(*field, column, geometry);
        m_nCurY += Line(1.5);
        if (listField) {
            m_nCurY = BuildDetailRows(m_strDetail, *listField, m_nCurY);
            m_btnAddDetail->show();
            m_groupDetail->show();
            m_bHasListField = true;
        } else {
            m_btnAddDetail->hide();
            m_groupDetail->hide();
        }
        m_nCurY += 10;
        if (ShowsTravelLegs())
            BuildTravelSection();
        else
            m_groupTravel->hide();
    }
    if (!built) {
        // No type: no rows, and no frames or buttons of the invoice shown before.
        m_btnAddDetail->hide();
        m_groupDetail->hide();
        m_groupTravel->hide();
    }
    FinishBuild();
}

void CDlgBillInputModifyEdit::FinishBuild()
{
    ShowWholeChoicesOnHover();
    // The form is never wider than the editor: two columns where they fit, one field a line
    // within the pane where they do not; the right edge of two columns lies under the vertical
    // scroll bar, as their rows leave room for it.
    const Geometry geometry = ComputeGeometry();
    const int contentHeight = m_nCurY + 2 * m_btnAddTravel->height();
    m_content->resize(geometry.clientWidth, std::max(contentHeight, viewport()->height()));
    m_content->update();
}

QString CDlgBillInputModifyEdit::BasicValue(const InvFieldInfo& field) const
{
    QString value;
    for (const InvFieldInfo& own : m_invoice.val)
        if (own.FieldName == field.FieldName)
            value = own.strValue;
    if (const auto typed = m_typedBasic.find(field.CloudName); typed != m_typedBasic.end())
        value = typed->second;
    return value;
}

int CDlgBillInputModifyEdit::TextRoomOfEdit(int boxWidth) const
{
    // An edit draws its text inside its frame and two pixels of margin on either side, and keeps
    // one pixel for the caret.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    return boxWidth - 2 * frame - 2 * 2 - 1;
}

int CDlgBillInputModifyEdit::BuildBasicField(const InvFieldInfo& field, int column, const Geometry& geometry)
{
    const int h = geometry.lineHeight;
    const QString value = BasicValue(field);
    QWidget* input = MakeBasicInput(field.CloudName, value);
    const QString caption = field.FieldName + QLatin1Char(':');
    if (geometry.oneColumn) {
        m_nCurY += Line(1.5);
        QLabel* label = MakeLabel(caption, Qt::AlignRight | Qt::AlignVCenter);
        m_nCurY = PlaceInColumn(*label, *input, geometry.left, geometry.boxRight, m_nCurY, geometry);
        m_vecStatic.emplace_back(field.CloudName, label);
        ShowBasicInput(field, input, geometry.boxRight, geometry);
        return 0;
    }
    // A value longer than its box takes a line of its own, its box reaching to the right edge
    // of the second column, so that it reads whole.
    const int narrowWidth = geometry.gap - geometry.labelOverflow - 10;
    // A picker shown empty is measured as showing a date: the date chosen must read whole.
    const auto* picker = qobject_cast<QAbstractSpinBox*>(input);
    const int pickerWidth = picker ? input->sizeHint().width() +
                                         std::max(0, CaptionWidth(QStringLiteral("0000-00-00")) - CaptionWidth(picker->text()))
                                   : 0;
    const bool wide = picker ? pickerWidth > narrowWidth : CaptionWidth(value) > TextRoomOfEdit(narrowWidth);
    if (wide)
        column = 0;
    if (column == 0)
        m_nCurY += Line(1.5);
    const double columnLeft = geometry.left + (column == 0 ? 0.15 : 0.65) * geometry.width;
    const double x = columnLeft + geometry.labelOverflow;
    const int captionWidth = CaptionWidth(caption);

    QLabel* label = MakeLabel(caption, Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(QRect(QPoint(int(x - captionWidth * geometry.scale), m_nCurY), QPoint(int(x), m_nCurY + h))
                           .adjusted(0, 0, -1, -1));
    m_vecStatic.emplace_back(field.CloudName, label);

    const int inputLeft = int(x + 10);
    const double rightColumnLeft = geometry.left + 0.65 * geometry.width;
    const int inputRight = int((wide ? rightColumnLeft : columnLeft) + geometry.gap);
    input->setGeometry(inputLeft, m_nCurY, inputRight - inputLeft, h);
    ShowBasicInput(field, input, inputRight, geometry);
    return wide || column == 1 ? 0 : 1;
}

void CDlgBillInputModifyEdit::ShowBasicInput(const InvFieldInfo& field, QWidget* input, int inputRight,
                                             const Geometry& geometry)
{
    ShowEditable(input, IsBasicInputEditable(field.CloudName));
    if (auto* edit = qobject_cast<QLineEdit*>(input))
        ShowWholeValueOnHover(*edit);
    input->show();
    m_vecEdit.emplace_back(field.CloudName, input);

    if (field.nImperSort > 0) {
        QLabel* star = MakeLabel(QStringLiteral("*"), Qt::AlignLeft | Qt::AlignVCenter);
        QPalette palette = star->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        star->setPalette(palette);
        star->setGeometry(inputRight + 5, input->y(), CaptionWidth(QStringLiteral("*")) + 4, geometry.lineHeight);
        m_vecStatic.emplace_back(QString(), star);
    }
}

QWidget* CDlgBillInputModifyEdit::MakeBasicInput(const QString& key, const QString& value)
{
    if (IsDateKey(key)) {
        auto* picker = new CDateTimeCtrlEX(m_content);
        uikit::PassWheelUnlessFocused(*picker);
        picker->SetFormat(QStringLiteral("yyyy-MM-dd"));
        const QDate date = BasicFieldDate(value);
        if (date.isValid() && date >= picker->minimumDate() && date <= picker->maximumDate())
            picker->SetTime(date);
        else
            picker->SetFormat(QStringLiteral(" "));
        return picker;
    }
    auto* edit = new Restrict_Edit(m_content);
    edit->SetNumericOnly(IsMoneyFieldKey(key) ? 1 : 0);
    edit->setText(value);
    edit->setCursorPosition(0);
    return edit;
}

bool CDlgBillInputModifyEdit::IsBasicInputEditable(const QString& key) const
{
    if (m_bCanModify)
        return true;
    if (m_invoice.invoiceTypeCode == invoicekind::kBlockchain)
        return !IsBlockchainIdentityKey(key);
    return false;
}

bool CDlgBillInputModifyEdit::ShowsTravelLegs() const
{
    return m_nReimbType == kTravelReimbursementType && m_invoice.costType == kTripFeeType;
}

bool CDlgBillInputModifyEdit::FeeRowShown(int typeCode) const
{
    return !(m_nMode == 1 || typeCode == invoicekind::kAttachment);
}

int CDlgBillInputModifyEdit::TypeCodeOf(const QString& typeName)
{
    for (const InvTypeInfo& type : theConfig.m_vecInvType)
        if (!typeName.isEmpty() && type.InvoiceTypeName == typeName)
            return type.InvoiceTypeIndex;
    return -1;
}

void CDlgBillInputModifyEdit::ApplyFeeRowRule(int typeCode)
{
    if (!FeeRowShown(typeCode)) {
        m_staticFee->hide();
        m_comboFee->hide();
        m_btnAddTravel->hide();
        return;
    }
    m_staticFee->show();
    m_comboFee->show();
    m_btnAddTravel->setVisible(ShowsTravelLegs());
}

QLabel* CDlgBillInputModifyEdit::MakeLabel(const QString& caption, Qt::Alignment alignment)
{
    auto* label = new QLabel(caption, m_content);
    label->setAlignment(alignment);
    label->show();
    return label;
}

void CDlgBillInputModifyEdit::ClearFieldRows()
{
    const auto clear = [](KeyedControls& controls) {
        for (auto& [key, control] : controls)
            delete control;
        controls.clear();
    };
    clear(m_vecEdit);
    clear(m_vecStatic);
    for (auto* lists : {&m_vecTravelStatic, &m_vecTravelEdit, &m_vecDetailStatic, &m_vecDetailEdit}) {
        for (KeyedControls& row : *lists)
            clear(row);
        lists->clear();
    }
}

void CDlgBillInputModifyEdit::RememberTyped()
{
    for (const auto& [key, text] : ControlTexts(m_vecEdit))
        m_typedBasic.try_emplace(key, QString()).first->second = text;
    if (m_bHasListField)
        ReadDetailRows();
    ReadTravelRows();
}

void CDlgBillInputModifyEdit::Rebuild()
{
    verticalScrollBar()->setValue(0);
    BuildFields();
}

void CDlgBillInputModifyEdit::OnCbnSelchangeInvoiceType()
{
    RememberTyped();
    Rebuild();
    if (m_nMode != 2)
        return;
    const QString typeName = GetSelInvoiceType();
    const auto type = std::find_if(theConfig.m_vecInvType.begin(), theConfig.m_vecInvType.end(),
                                   [&](const InvTypeInfo& entry) { return entry.InvoiceTypeName == typeName; });
    if (type == theConfig.m_vecInvType.end() || type->InvoiceTypeIndex <= 0)
        return;
    ApplyFeeRowRule(type->InvoiceTypeIndex);
}

void CDlgBillInputModifyEdit::OnCbnSelchangeFeeType()
{
    RememberTyped();
    m_invoice.costType = m_comboFee->currentText();
    // A ticket given the trip fee starts on the trip its face names, so its stations and day need
    // no typing again.
    m_vecTravel.assign(1, m_invoice.allopatry.empty() ? TripOfTicket(m_invoice) : TravelAllopatry{});
    Rebuild();
}

void CDlgBillInputModifyEdit::wheelEvent(QWheelEvent* event)
{
    event->accept();
    QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() <= bar->minimum())
        return;
    // In proportion: 10 pixels per notch of 120, finer wheels and touchpads by their share.
    m_wheelRemainder += event->angleDelta().y();
    const int pixels = m_wheelRemainder * kWheelPixels / kLineUnits;
    m_wheelRemainder -= pixels * kLineUnits / kWheelPixels;
    bar->setValue(bar->value() - pixels);
}
