#include "uikit/CheckResultPanel.h"

#include "uikit/CellHeightFont.h"

#include <QAbstractButton>
#include <QApplication>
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

void CheckResultPanel::Show(const std::vector<CheckInfo>& checks, const std::vector<CheckInfo>& reasonSource,
                            bool ignoreAllowed)
{
    ClearButtons();
    if (!m_host || !m_groupBox) return;

    const QRect box = m_groupBox->geometry();  // the box is a child of the host
    const int textHeight = QFontMetrics(m_host->font()).height();
    const QRect area = m_rules.area(box, textHeight);
    const int rowHeight = area.height() / std::max(1, m_rules.rowCount);
    m_area = area;
    m_rowHeight = rowHeight;

    const int fontHeight = int(rowHeight / 2.0);
    const QFont font = uikit::FontByCellHeight(QStringLiteral("黑体"), fontHeight);
    const QFontMetrics metrics(font);
    const int iconSize = int(rowHeight * 4.0 / 5.0);
    const int textOffset = int(iconSize * 0.2);
    const QColor background = m_host->palette().color(QPalette::Button);

    int x = area.left();
    int row = 0;
    m_rowsUsed = 0;
    for (size_t i = 0; i < checks.size(); ++i) {
        const CheckInfo& check = checks[i];
        const int status = StatusOfCode(check.code);
        if (status < 0 && !(m_rules.statuslessResultsTakeRoom && check.code != 0)) continue;
        const int width = 2 * iconSize + metrics.horizontalAdvance(check.name);
        if (m_rules.oneResultPerRow) {
            row = m_rowsUsed++;
            x = area.left();
        } else if (area.left() + area.width() - x < width) {
            // Also at the left edge: a button wider than the area leaves its row empty.
            ++row;
            x = area.left();
        }
        if (status >= 0) {
            const QRect rect(x, area.top() + row * rowHeight, width, rowHeight);
            auto button = std::make_unique<CImageButton>(iconSize);
            button->Create(check.name, rect, m_host, m_rules.firstButtonId + int(i), status, fontHeight, textOffset);
            button->SetBkColor(background);
            button->setToolTip(check.msg);
            m_buttons.push_back(std::move(button));
        }
        x += width;
    }
    if (!m_rules.oneResultPerRow) m_rowsUsed = x > area.left() ? row + 1 : row;

    const Reason reason = ReasonOf(reasonSource);
    if (m_reasonLine) {
        m_reasonLine->setGeometry(area.left(), area.top() + area.height() - rowHeight, area.width(), rowHeight);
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
                                          area.top() + area.height() - rowHeight,
                                          area.width() - formerWidth - 5, rowHeight);
        } else {
            m_ignoreButton->hide();
        }
    }
    m_host->update(area.adjusted(-25, -25, 5, 5));
}
