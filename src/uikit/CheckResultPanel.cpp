#include "uikit/CheckResultPanel.h"

#include "uikit/CellHeightFont.h"
#include "uikit/FontSetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>
#include <QWidget>

CheckResultPanel::AreaRule CheckResultPanel::FixedMargins()
{
    return [](const QRect& box, int textHeight) { return box.adjusted(25, textHeight + 5, -5, -5); };
}

CheckResultPanel::AreaRule CheckResultPanel::ProportionalMargins()
{
    return [](const QRect& box, int textHeight) {
        const int side = int(box.width() * 0.025);
        const int edge = int(box.height() * 0.025);
        return box.adjusted(side, edge + textHeight, -side, -edge);
    };
}

int CheckResultPanel::StatusOfCode(int code)
{
    switch (code) {
    case 1:
    case 5:
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    case 6:
        return 3;
    default:
        return -1;
    }
}

CheckResultPanel::Reason CheckResultPanel::ReasonOf(const std::vector<CheckInfo>& checks)
{
    Reason reason;
    for (const CheckInfo& check : checks) {
        if (check.code == 2) return {check.msg, false};
        if (check.code == 6) reason = {check.msg, true};
    }
    return reason;
}

CheckResultPanel::CheckResultPanel(QWidget* host, QWidget* groupBox, QLabel* reasonLine, QAbstractButton* ignoreButton,
                                   Rules rules)
    : m_host(host), m_groupBox(groupBox), m_reasonLine(reasonLine), m_ignoreButton(ignoreButton),
      m_rules(std::move(rules))
{
}

CheckResultPanel::~CheckResultPanel() = default;

void CheckResultPanel::ClearButtons()
{
    m_buttons.clear();
}

int CheckResultPanel::Flow(const std::vector<CheckInfo>& checks, const QRect& area, int rowHeight, bool compact,
                           const QFontMetrics& metrics, std::vector<QRect>& places)
{
    const int iconSize = int(rowHeight * 4.0 / 5.0);
    int x = area.left();
    int row = 0;
    m_rowsUsed = 0;
    m_widestResult = 0;
    for (size_t i = 0; i < checks.size(); ++i) {
        const CheckInfo& check = checks[i];
        const int status = StatusOfCode(check.code);
        places[i] = QRect();
        if (status < 0 && !(m_rules.statuslessResultsTakeRoom && check.code != 0)) continue;
        // Rows raised to the readable height (a small screen in the program's pixels) keep their
        // buttons closer: half an icon between a caption and the next icon instead of a whole one.
        const int spacing = compact ? iconSize / 2 + int(iconSize * 0.2) : iconSize;
        const int width = iconSize + spacing + metrics.horizontalAdvance(check.name);
        m_widestResult = std::max(m_widestResult, width);
        if (m_rules.oneResultPerRow) {
            row = m_rowsUsed++;
            x = area.left();
        } else if (area.left() + area.width() - x < width) {
            // Also at the left edge: a button wider than the area leaves its row empty.
            ++row;
            x = area.left();
        }
        places[i] = QRect(x, area.top() + row * rowHeight, width, rowHeight);
        x += width;
    }
    if (!m_rules.oneResultPerRow) m_rowsUsed = x > area.left() ? row + 1 : row;
    return m_rowsUsed;
}

QRect CheckResultPanel::AreaInside(const QRect& box, int textHeight) const
{
    QRect area = m_rules.area(box, textHeight);
    // The box's frame, where its style draws one: a group box's contents begin on the frame's
    // top line (under its title) and keep inside its other lines. A rule that reaches over the
    // lines stops short of them, the top line and a pixel of air above the first row, so no
    // row's background is painted over the frame.
    const QMargins frame = m_groupBox->contentsMargins();
    if (frame.isNull()) return area;
    return area.intersected(box.marginsRemoved(frame).adjusted(0, 2, 0, 0));
}

QFont CheckResultPanel::CaptionFontFor(int rowHeight, qreal deviceRatio)
{
    const QFont planned = uikit::FontByCellHeight(QStringLiteral("黑体"), int(rowHeight / 2.0));
    const int readable = std::max(uikit::ProgramTextPixelSize(), uikit::SmallestCrispHeiSize(deviceRatio));
    if (QFontInfo(planned).pixelSize() >= readable) return planned;
    return uikit::CrispHeiFont(readable, deviceRatio);
}

void CheckResultPanel::Show(const std::vector<CheckInfo>& checks, const std::vector<CheckInfo>& reasonSource,
                            bool ignoreAllowed)
{
    ClearButtons();
    if (!m_host || !m_groupBox) return;

    const int textHeight = QFontMetrics(m_host->font()).height();
    const qreal ratio = m_host->devicePixelRatioF();
    const bool hasReasonLine = m_reasonLine != nullptr;

    // The rows of the box's planned height where their words read at the program's text size at
    // least; where they do not fit, the box grows downwards until they do.
    QRect box = m_groupBox->geometry();  // the box is a child of the host
    // A box this panel grew and its host left as it was starts again from its planned height,
    // so fewer rows give the room back.
    if (!m_grownBox.isNull() && box == m_grownBox) box = m_plannedBox;
    m_plannedBox = box;
    // The row height comes from the planned box; growing adds rows of that height.
    QRect area = AreaInside(box, textHeight);
    int plannedRow = area.height() / std::max(1, m_rules.rowCount);
    if (m_rules.largestCaptionPixels > 0)
        plannedRow = std::min(plannedRow, 2 * QFontMetrics(uikit::CrispHeiFont(m_rules.largestCaptionPixels, ratio)).height());
    const QFont font = CaptionFontFor(plannedRow, ratio);
    const int lineHeight = QFontMetrics(font).height();
    const int rowHeight = std::max(plannedRow, lineHeight + 2);
    const int reasonHeight = hasReasonLine ? std::max(rowHeight, QFontMetrics(m_reasonLine->font()).height()) : 0;
    std::vector<QRect> places(checks.size());
    const int rows = Flow(checks, area, rowHeight, rowHeight > plannedRow, QFontMetrics(font), places);
    // Margins in proportion to the box grow with it: a few rounds settle them.
    for (int round = 0; round < 4 && rows * rowHeight + reasonHeight > area.height(); ++round) {
        box.setHeight(box.height() + rows * rowHeight + reasonHeight - area.height());
        area = AreaInside(box, textHeight);
    }
    if (box != m_plannedBox) Flow(checks, area, rowHeight, rowHeight > plannedRow, QFontMetrics(font), places);
    m_grownBox = box != m_plannedBox ? box : QRect();
    if (box != m_groupBox->geometry()) m_groupBox->setGeometry(box);
    m_area = area;
    m_rowHeight = rowHeight;
    m_captionFont = font;

    const int iconSize = int(rowHeight * 4.0 / 5.0);
    const int textOffset = int(iconSize * 0.2);
    // The results stand on the box's own ground, whatever shade its style paints inside the frame:
    // filled with the host's button grey, each showed a box of its own caption's width.
    const QColor background = Qt::transparent;
    for (size_t i = 0; i < checks.size(); ++i) {
        const CheckInfo& check = checks[i];
        const int status = StatusOfCode(check.code);
        if (status < 0) continue;
        auto button = std::make_unique<CImageButton>(iconSize);
        button->Create(check.name, places[i], m_host, m_rules.firstButtonId + int(i), status,
                       QFontMetrics(font).height(), textOffset);
        button->setFont(font);
        button->SetBkColor(background);
        button->setToolTip(check.msg);
        m_buttons.push_back(std::move(button));
    }

    const Reason reason = ReasonOf(reasonSource);
    if (m_reasonLine) {
        m_reasonLine->setGeometry(area.left(), area.top() + area.height() - reasonHeight, area.width(), reasonHeight);
        m_reasonLine->setText(reason.text);
    }
    if (m_ignoreButton) {
        if (reason.warning && ignoreAllowed) {
            const int formerWidth = m_ignoreButton->width();
            const double buttonHeight = rowHeight * 0.8;
            const int buttonWidth = int(buttonHeight * 80 / 35);
            m_ignoreButton->setGeometry(area.left(), int(area.top() + area.height() - rowHeight * 0.9), buttonWidth,
                                        int(buttonHeight));
            m_ignoreButton->show();
            if (m_reasonLine)
                m_reasonLine->setGeometry(int(area.left() + buttonHeight * 80 / 35 + 5),
                                          area.top() + area.height() - reasonHeight,
                                          area.width() - formerWidth - 5, reasonHeight);
        } else {
            m_ignoreButton->hide();
        }
    }
    m_host->update(box.adjusted(-25, -25, 5, 5));
}
