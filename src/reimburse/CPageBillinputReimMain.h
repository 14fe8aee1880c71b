#pragma once
// The reimbursement form page: one bill drawn as a paper form, the travel form for a travel bill
// (type 1) and the general form for any other, with a vertical scroll bar. The hosts give it
// bills with SetBill and read back what it worked out (GetBill, BuildCostJson, GetTotalAmount)
// when they submit. The cells of a bill still being written are known by key (EditCells), from
// the layout worked out whenever the bill, the size or the scroll position changes. A click on
// one of them lays an editor over it; the typed text is saved to the service when the user
// clicks elsewhere on the page or the editor loses the focus.

#include "invoiceface/FaceFontResolver.h"
#include "reimburse/ReimbFormCellSaver.h"
#include "reimburse/ReimbFormFigures.h"
#include "reimburse/ReimbFormLayout.h"
#include "reimburse/ReimbSheetPage.h"
#include "reimburse/StaticTextFaceCanvas.h"

#include <functional>
#include <map>
#include <memory>

class BackgroundRequests;
class FaceCanvas;
class QLineEdit;
class QValidator;

class CPageBillinputReimMain : public ReimbSheetPage
{
    Q_OBJECT
public:
    explicit CPageBillinputReimMain(QWidget* parent = nullptr);
    ~CPageBillinputReimMain() override;

    // Takes a copy of the bill and works out its figures, then sets the scroll range and repaints.
    // The service's data for the figures (one request for a general bill, two for any other) is
    // read on the page's worker; SetBill returns at once, and the page shows an empty sheet, never
    // the bill shown before, until the figures are in (FiguresShown). The data read for a bill
    // given before the latest one is dropped.
    void SetBill(ReimbBillInfo bill);
    // True from SetBill until its figures are in: the copy and figures below are still the ones
    // of the bill shown before.
    bool FiguresPending() const { return m_bFiguresPending; }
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
    // The form's height, to its last line, drawn across a sheet that wide, as worked out from the
    // bill's lines (rows of the general form, trips and fees of the travel form).
    int ContentHeightAt(int sheetWidth) const;
    // The form's height as drawn across a sheet that wide, from its title to a little under its
    // signature line.
    int DrawnFormHeightAt(int sheetWidth) const;
    // The share of the sheet's height its form leaves white above it.
    double TopShare() const;

    // The forms drawn into rect at the page's scroll position; both return their layout.
    ReimbFormLayout DrawGeneralForm(FaceCanvas& canvas, const QRect& rect) const;
    ReimbFormLayout DrawTravelForm(FaceCanvas& canvas, const QRect& rect) const;

    // Called after every in-place edit the service saved; without one nothing is refreshed.
    void SetSavedEditCallback(std::function<void()> callback) { m_onEditSaved = std::move(callback); }
    // The key of the cell being edited, empty when none.
    const QString& EditKey() const { return m_strEditKey; }

    const ReimbFormFigures& Figures() const { return m_figures; }
    // The editable cells of the form as it stands, in viewport coordinates.
    const std::map<QString, FaceRect>& EditCells() const { return m_mapEditCells; }
    int ContentHeight() const { return m_nContentHeight; }
    int PageHeight() const { return m_nPageHeight; }
    // Shown whole, the page is high enough for the tenth it leaves above the form as well.
    int SheetContentHeight() const override;

signals:
    // The figures of the bill given last are in and drawn.
    void FiguresShown();

protected:
    // The scroll range's height of a sheet of that size (sheetHeight 0: the sheet shown whole,
    // without the white above the form): ContentHeightAt.
    virtual int ContentHeightOf(int sheetWidth, int sheetHeight) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void SheetWidthChanged() override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The unit the form's cells and texts are drawn in at the sheet's width now.
    int FormUnit() const;
    // The bill is drawn on the general form (else on the travel form).
    bool IsGeneralForm() const;
    // A left click at a point of the viewport: saves the cell being edited unless the click is
    // inside it, then opens the cell under the point.
    void OnLButtonDown(QPoint point);
    // The editor lost the focus: saves its cell, shows the bill copy again and closes.
    void OnEnKillfocusEdit();
    // Ends an edit as a click on the paper or Enter does: saves the open cell, then closes it.
    void CommitAndCloseEditor();
    // Takes its own copies: emptying a blank redraws the form, which replaces the cells it came from.
    void PlaceEditor(QString key, FaceRect cell);
    // Saves the editor's text for the current cell; a refusal is shown, a save calls the host.
    void CommitEdit(const QString& text, ReimbFormCellSaver::Ending ending);
    // Hides the editor without its focus loss counting as the end of an edit.
    void HideEditor();
    // Takes the changed bill copy in again without asking the service.
    void RetakeBill(ReimbBillInfo bill);
    // The form of the bill shown, drawn at the page's scroll position.
    ReimbFormLayout DrawForm(FaceCanvas& canvas, const QRect& rect) const;
    void RefreshEditCells();

    ReimbFormFigures m_figures;
    int m_nBillRequest = 0;         // counts SetBill calls: only the latest one's data is taken
    bool m_bFiguresPending = false;  // the latest bill's data is being read: nothing is drawn
    std::map<QString, FaceRect> m_mapEditCells;
    QString m_strEditKey;  // the cell being edited in place, empty when none
    int m_nContentHeight = 0;
    int m_nPageHeight = 0;
    mutable FaceFontResolver m_fonts;
    StaticTextCache m_texts;  // the cell texts laid out once for all repaints
    QLineEdit* m_edit = nullptr;        // the in-place editor, hidden until a cell is edited
    QLineEdit* m_focusParking = nullptr;  // out of sight; takes the focus the editor gives up
    QValidator* m_digitsOnly = nullptr;   // the account cell's typing rule
    QString m_strEditorStartText;  // what the editor was given for the current cell
    bool m_bEditorBusy = false;    // a save or a close is under way: focus changes end no edit
    std::function<void()> m_onEditSaved;
    std::unique_ptr<BackgroundRequests> m_serviceReads;  // reads the service's data for the figures
};
