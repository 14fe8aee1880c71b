#pragma once
// The reimbursement form page: one bill drawn as a paper form, the travel form for a travel bill
// (type 1) and the general form for any other, with a vertical scroll bar. The hosts give it
// bills with SetBill and read back what it worked out (GetBill, BuildCostJson, GetTotalAmount)
// when they submit. The cells of a bill still being written are known by key (EditCells), from
// the layout worked out whenever the bill, the size or the scroll position changes.

#include "invoiceface/FaceFontResolver.h"
#include "reimburse/ReimbFormFigures.h"
#include "reimburse/ReimbFormLayout.h"
#include "reimburse/StaticTextFaceCanvas.h"

#include <QAbstractScrollArea>
#include <map>

class FaceCanvas;
class QLineEdit;

class CPageBillinputReimMain : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CPageBillinputReimMain(QWidget* parent = nullptr);
    ~CPageBillinputReimMain() override;

    // Takes a copy of the bill and works out its figures (see ReimbFormFigures::SetBill: blocks on
    // one request for a general bill, two for any other), then sets the scroll range and repaints.
    void SetBill(ReimbBillInfo bill);
    // The page's copy of the bill: without attachment records, with the recomputed travel
    // figures and the fields the forms fill in.
    ReimbBillInfo GetBill() const { return m_figures.Bill(); }
    QString BuildCostJson() const { return m_figures.BuildCostJson(); }
    void GetTotalAmount(double& total, QString& capitals) const { m_figures.GetTotalAmount(total, capitals); }
    // Capital numerals of an amount, as ::AmountToChMoney gives them.
    static QString AmountToChMoney(double amount);

    // Works out the form's height and sets the scroll bar's range and page from it and the
    // visible height; the page does this itself on every resize.
    void UpdateScrollRange();

    // The forms drawn into rect at the page's scroll position; both return their layout.
    ReimbFormLayout DrawGeneralForm(FaceCanvas& canvas, const QRect& rect) const;
    ReimbFormLayout DrawTravelForm(FaceCanvas& canvas, const QRect& rect) const;

    const ReimbFormFigures& Figures() const { return m_figures; }
    // The editable cells of the form as it stands, in viewport coordinates.
    const std::map<QString, FaceRect>& EditCells() const { return m_mapEditCells; }
    int ContentHeight() const { return m_nContentHeight; }
    int PageHeight() const { return m_nPageHeight; }

    static constexpr int kLineStep = 10;
    // Pixels scrolled per wheel notch (120 units of angle).
    static constexpr int kWheelNotchPixels = 10;
    // What Ctrl+Enter relays: the virtual keys of Ctrl and Enter.
    static constexpr int kRelayModifier = 17;
    static constexpr int kRelayEnter = 13;

signals:
    // Ctrl+Enter was pressed on the page; a host may submit the bill, or ignore it.
    void HotkeyRelayed(int modifier, int key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The form of the bill shown, drawn at the page's scroll position.
    ReimbFormLayout DrawForm(FaceCanvas& canvas, const QRect& rect) const;
    void RefreshEditCells();
    // Consumes Escape and Enter, relays Ctrl+Enter; true when the key went no further.
    bool FilterKey(const QKeyEvent& key);

    ReimbFormFigures m_figures;
    std::map<QString, FaceRect> m_mapEditCells;
    QString m_strEditKey;  // the cell being edited in place, empty when none
    int m_nContentHeight = 0;
    int m_nPageHeight = 0;
    mutable FaceFontResolver m_fonts;
    StaticTextCache m_texts;  // the cell texts laid out once for all repaints
    QLineEdit* m_edit = nullptr;        // the in-place editor, hidden until a cell is edited
    QLineEdit* m_focusParking = nullptr;  // out of sight; takes the focus the editor gives up
};
