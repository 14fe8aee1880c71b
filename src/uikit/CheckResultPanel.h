#pragma once
// The check-result panel of the invoice screens: one coloured status button per check result,
// flowing in rows inside a group box, a red reason line along the box's bottom row and, for a
// warning a screen lets the user accept, the ignore button left of the reason.
//
// The host screen owns the group box, the reason line and the ignore button; the panel owns
// the status buttons it makes. Screens differ in the row count, the margins inside the box, the
// ids of the buttons, whether results without a status take room, which results the reason is
// read from and when the ignore button may show: all of these are parameters.

#include "foundation/InvoiceInfo.h"
#include "uikit/CImageButton.h"

#include <QFont>
#include <QPointer>
#include <QRect>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QFontMetrics;
class QLabel;
class QWidget;

class CheckResultPanel {
public:
    // The panel area inside the group box's rectangle; textHeight is the height of "中" in the
    // host's font.
    using AreaRule = std::function<QRect(const QRect& box, int textHeight)>;

    struct Rules {
        int rowCount = 7;
        AreaRule area = FixedMargins();
        int firstButtonId = 53200;            // a button's id is this plus the result's index
        bool statuslessResultsTakeRoom = false;  // codes without a status still advance the flow
        bool oneResultPerRow = false;            // each result that takes room starts a row of its own
        // The largest caption in pixels (0: as large as the planned rows make it); rows are then
        // no higher than such a caption needs, so a tall box does not write its results larger
        // than the dialog's text beside it.
        int largestCaptionPixels = 0;
    };

    // 25 pixels on the left, textHeight + 5 at the top, 5 on the right and at the bottom.
    static AreaRule FixedMargins();
    // 2.5 % of the box's width left and right, 2.5 % of its height + textHeight at the top and
    // 2.5 % of its height at the bottom.
    static AreaRule ProportionalMargins();

    // Status of a result's button (0 passed, 1 failed, 2 not checked, 3 warning); -1 for none.
    static int StatusOfCode(int code);

    struct Reason {
        QString text;
        bool warning = false;
    };
    // The first failure (code 2) wins and is no warning; before it, each warning (code 6) takes
    // the text, the last one winning. Empty text when there is neither.
    static Reason ReasonOf(const std::vector<CheckInfo>& checks);

    CheckResultPanel(QWidget* host, QWidget* groupBox, QLabel* reasonLine, QAbstractButton* ignoreButton,
                     Rules rules);
    ~CheckResultPanel();
    Q_DISABLE_COPY(CheckResultPanel)

    // Rebuilds the buttons from checks, sets the reason from reasonSource and shows the ignore
    // button when that reason is a warning and ignoreAllowed. The rows are the area's share of the
    // row count, but never lower than the captions' words at the program's text size and the
    // reason line's font need: where the box's height does not hold them, the box grows
    // downwards (its host moves what lies under it).
    void Show(const std::vector<CheckInfo>& checks, const std::vector<CheckInfo>& reasonSource, bool ignoreAllowed);
    void Show(const std::vector<CheckInfo>& checks, bool ignoreAllowed) { Show(checks, checks, ignoreAllowed); }

    // The rules' largest caption, for a host whose words beside the box are sized only once it is
    // laid out (0: as large as the planned rows make it); taken by the next Show.
    void SetLargestCaptionPixels(int pixels) { m_rules.largestCaptionPixels = std::max(0, pixels); }

    const std::vector<std::unique_ptr<CImageButton>>& Buttons() const { return m_buttons; }
    // Area and row height of the last Show.
    QRect Area() const { return m_area; }
    int RowHeight() const { return m_rowHeight; }
    // Rows the results of the last Show began.
    int RowsUsed() const { return m_rowsUsed; }
    // The width of the widest result of the last Show, icon and caption.
    int WidestResult() const { return m_widestResult; }
    // The font of the last Show's captions: the face the rows' height gives, or the program's
    // text size where that would read smaller.
    QFont CaptionFont() const { return m_captionFont; }
    // The captions' font for rows of that height on a device of that pixel ratio.
    static QFont CaptionFontFor(int rowHeight, qreal deviceRatio);

private:
    void ClearButtons();
    // The rules' area inside a box of that rectangle, kept off the lines of its frame.
    QRect AreaInside(const QRect& box, int textHeight) const;
    // Places the results that take room in rows of the area, closer together when compact;
    // returns the rows they take.
    int Flow(const std::vector<CheckInfo>& checks, const QRect& area, int rowHeight, bool compact,
             const QFontMetrics& metrics, std::vector<QRect>& places);

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_groupBox;
    QPointer<QLabel> m_reasonLine;
    QPointer<QAbstractButton> m_ignoreButton;
    Rules m_rules;
    std::vector<std::unique_ptr<CImageButton>> m_buttons;
    QRect m_area;
    int m_rowHeight = 0;
    int m_rowsUsed = 0;
    int m_widestResult = 0;
    QFont m_captionFont;
    QRect m_plannedBox;  // the box as its host placed it
    QRect m_grownBox;    // as the last Show grew it; null when it kept its height
};
