#pragma once
// The field editor of the invoice correction dialog: the invoice type and fee type at the top,
// then one label and input per field the type's dictionary entry shows, in two columns, then the
// goods or flight rows and, for an out-of-town transport fee on a travel bill, the travel legs.
// It scrolls vertically when the rows do not fit.
//
// The editor saves nothing: the correction dialog's save reads its control lists, the fee type of
// its copy of the record and the selected type name. Keys that belong to the dialog (Ctrl+S,
// Ctrl+Enter, PgUp, PgDn, Esc) are handed on through hotKeyRelay(); Enter alone does nothing.

#include "foundation/InvoiceInfo.h"
#include "foundation/ModifyFieldRow.h"
#include "invoicecapture/KeyedText.h"

#include <QKeyCombination>
#include <QPointer>
#include <QScrollArea>

#include <map>
#include <utility>
#include <vector>

class AcceleratorKeyFilter;
class CXPGroupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgBillInputModifyEdit : public QScrollArea {
    Q_OBJECT
public:
    // A control of a row with the key it stands for (the field's or cell's key; "XVQ_groupBox"
    // for a row frame, "XVQ_DelBtn" for a delete button, "" for a required-field star).
    using KeyedControl = std::pair<QString, QWidget*>;
    using KeyedControls = std::vector<KeyedControl>;

    explicit CDlgBillInputModifyEdit(QWidget* parent = nullptr);
    ~CDlgBillInputModifyEdit() override;

    // Fills the type combo from the dictionary and the fee combo from the service (a failed
    // request leaves it empty). Runs once; SetInvoice runs it when the owner did not.
    void OnInitDialog();

    // Loads a record and builds its rows. bCanModify: the type and the fields may be changed;
    // nReimbType 1 is a travel bill; nMode 1 the purchase page, 2 a bill's invoice list.
    void SetInvoice(InvoiceInfo invoice, int nReimbType, bool bCanModify, int nMode);
    // The selected type's name; empty when none is selected.
    QString GetSelInvoiceType() const;
    // The fee type as chosen in the editor.
    const QString& FeeType() const { return m_invoice.costType; }

    // The text the save takes from a control: an edit's text, a picker's "yyyy-MM-dd" date, or
    // " " for a basic date picker shown empty.
    static QString ControlText(const QWidget* control);
    // The texts of a list of controls, by key.
    static KeyedTexts ControlTexts(const KeyedControls& controls);

    // ---- building the rows ---------------------------------------------------------------------
    void BuildFields();
    // The goods or flight rows of the text for the list field, from y; returns the next free y.
    int BuildDetailRows(const QString& text, const InvFieldInfo& listField, int y);
    // One travel leg from y; returns the next free y.
    int BuildTravelRow(const ModifyFieldRow& leg, int y);
    void ReadDetailRows();
    void ReadTravelRows();

    // ---- the user's actions ----------------------------------------------------------------------
    void OnBnClickedAddDetail();
    void OnBnClickedAddTravel();
    // The delete button of a goods or flight row or of a travel leg.
    void OnDeleteRow(QWidget* button);
    void OnCbnSelchangeInvoiceType();
    void OnCbnSelchangeFeeType();

    // Read by the correction dialog's save.
    KeyedControls m_vecStatic;                   // labels of the basic fields, stars
    KeyedControls m_vecEdit;                     // inputs of the basic fields
    std::vector<KeyedControls> m_vecDetailStatic;  // per row: frame, delete button, labels
    std::vector<KeyedControls> m_vecDetailEdit;    // per row: one edit per cell
    std::vector<KeyedControls> m_vecTravelStatic;  // per leg: frame, delete button, labels
    std::vector<KeyedControls> m_vecTravelEdit;    // per leg: leaveDate, from, arriveDate, to, vehicle
    QString m_strDetail;                           // the goods-line text as edited
    std::vector<TravelAllopatry> m_vecTravel;      // the legs as edited

    // ---- for the dialog and tests that look inside -----------------------------------------------
    QComboBox* TypeCombo() const { return m_comboType; }
    QComboBox* FeeCombo() const { return m_comboFee; }
    QLabel* FeeCaption() const { return m_staticFee; }
    QPushButton* AddTravelButton() const { return m_btnAddTravel; }
    QPushButton* AddDetailButton() const { return m_btnAddDetail; }
    CXPGroupBox* TravelGroup() const { return m_groupTravel; }
    CXPGroupBox* DetailGroup() const { return m_groupDetail; }
    QWidget* Content() const { return m_content; }
    // The layout cursor after the last build.
    int CurrentY() const { return m_nCurY; }

signals:
    // A key of the correction dialog pressed in the editor: Ctrl+S, Ctrl+Enter, PgUp, PgDn, Esc.
    void hotKeyRelay(QKeyCombination key);

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Geometry {
        int left = 0;
        int top = 0;
        int width = 0;       // of the layout rectangle (the client area less 10 on every side)
        int clientWidth = 0;
        double scale = 1.0;
        int lineHeight = 0;  // h
        int gap = 0;         // width allowance of an input
        int labelOverflow = 0;  // how far the widest caption reaches past its column's 0.15 W
        bool oneColumn = false;  // each field on a line of its own: too narrow for two columns
        int captionEdge = 0;     // where the captions of the first column end
        int boxLeft = 0;         // where the boxes of the first column start
        int boxRight = 0;        // where the boxes end when oneColumn (a star's room before paneRight)
        int paneRight = 0;       // when oneColumn, the right edge of the pane beside the scroll bar
    };
    Geometry ComputeGeometry() const;
    // The narrowest layout rectangle in which the selected type's captions show whole and every
    // box keeps a readable width in two columns.
    int MinimumLayoutWidth() const;
    // The narrowest box of a field on a line of its own: seven characters of a value, or four of
    // a choice beside its button.
    int LeastBoxWidth() const;
    // Places a caption and its box on the first column's lines from y: the caption ends at the
    // captions' edge and the box runs from the boxes' edge to right. A caption that does not fit
    // between captionLeft and the edge takes a line of its own above its box. Returns the box's y.
    int PlaceInColumn(QLabel& caption, QWidget& box, int captionLeft, int right, int y, const Geometry& geometry) const;
    // What a combo's frame and button take of its width.
    int ComboChrome() const;
    std::vector<const InvFieldInfo*> BasicFieldsOfSelectedType() const;
    int WidestFieldCaption() const;
    // Whether the fee type's row shows for an invoice of that type here.
    bool FeeRowShown(int typeCode) const;
    // The dictionary's code of a type name; -1 for none.
    static int TypeCodeOf(const QString& typeName);
    int Line(double lines) const;  // lines × h, truncated

    // Places one field in the given column (0 or 1) and returns the column of the next one.
    int BuildBasicField(const InvFieldInfo& field, int column, const Geometry& geometry);
    // Shows a placed field's box as editable or fixed, its whole value in its tip and, for a
    // required field, the star after inputRight. Enters the box, and the star, in the lists.
    void ShowBasicInput(const InvFieldInfo& field, QWidget* input, int inputRight, const Geometry& geometry);
    QString BasicValue(const InvFieldInfo& field) const;
    int TextRoomOfEdit(int boxWidth) const;
    void BuildTravelSection();
    void PlaceTypeRow(const Geometry& geometry);
    QWidget* MakeBasicInput(const QString& key, const QString& value);
    bool IsBasicInputEditable(const QString& key) const;
    void ApplyFeeRowRule(int typeCode);
    bool ShowsTravelLegs() const;
    void ClearFieldRows();
    void Rebuild();
    void RememberTyped();
    void FinishBuild();
    QLabel* MakeLabel(const QString& caption, Qt::Alignment alignment);
    // A value wider than its box shows whole in the box's tip, as it stands after each change.
    static void ShowWholeValueOnHover(QLineEdit& edit);
    // The type's and the fee type's choice whole in their tips where their boxes cut it.
    void ShowWholeChoicesOnHover();
    QPushButton* MakeDeleteButton(const QRect& frame, bool enabled);
    QWidget* MakeFrame(const QRect& rect);
    int CaptionWidth(const QString& caption) const;
    std::vector<QString> NewRowCellKeys() const;
    void InstallKeys();

    QWidget* m_content = nullptr;  // the scrolled area that holds every control
    QLabel* m_staticType = nullptr;
    QComboBox* m_comboType = nullptr;
    QLabel* m_staticFee = nullptr;
    QComboBox* m_comboFee = nullptr;
    QPushButton* m_btnAddTravel = nullptr;
    QPushButton* m_btnAddDetail = nullptr;
    CXPGroupBox* m_groupTravel = nullptr;
    CXPGroupBox* m_groupDetail = nullptr;
    AcceleratorKeyFilter* m_keys = nullptr;

    int m_nMode = 1;
    int m_nCurY = 0;
    bool m_bCanModify = false;
    int m_nReimbType = 2;
    std::vector<QString> m_vecFeeTypeNames;  // the settings set's fee types, as the service listed them
    InvoiceInfo m_invoice;
    bool m_bInitialised = false;
    bool m_bHasListField = false;           // the last build showed goods or flight rows
    std::map<QString, QString> m_typedBasic;  // typed basic texts kept through rebuilds, by key
    int m_wheelRemainder = 0;
};
