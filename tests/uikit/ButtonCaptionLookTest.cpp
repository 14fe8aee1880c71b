// The test helper that holds a button's caption to its neighbours' must fail on the captions a
// user reads as disabled or as a picture: fainter, blurred or smaller than the ones beside it.
#include "support/ButtonCaptionLook.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

enum class Caption { Crisp, Faint, Blurred, Smaller };

// A blue face of the program's 32-pixel buttons with a white caption drawn as asked.
class DrawnButton : public QWidget {
public:
    DrawnButton(QWidget* parent, QString text, Caption caption) : QWidget(parent), m_text(std::move(text)), m_caption(caption)
    {
        resize(96, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(52, 120, 220));
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPixelSize(m_caption == Caption::Smaller ? 12 : 15);
        if (m_caption != Caption::Blurred) {
            painter.setFont(font);
            painter.setPen(m_caption == Caption::Faint ? QColor(255, 255, 255, 110) : QColor(Qt::white));
            painter.drawText(rect(), Qt::AlignCenter, m_text);
            return;
        }
        // Words drawn at half size and stretched back: what a face with words scaled up shows.
        QImage half(size() / 2, QImage::Format_ARGB32_Premultiplied);
        half.fill(Qt::transparent);
        QPainter small(&half);
        font.setPixelSize(8);
        small.setFont(font);
        small.setPen(Qt::white);
        small.drawText(half.rect(), Qt::AlignCenter, m_text);
        small.end();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), half);
    }

private:
    QString m_text;
    Caption m_caption;
};

}  // namespace

TEST(ButtonCaptionLook, FailsOnAFaintBlurredOrSmallerCaptionBesideACrispOne)
{
    QWidget window;
    window.resize(600, 60);
    const auto* reference = new DrawnButton(&window, QStringLiteral("取消"), Caption::Crisp);
    const struct {
        const char* what;
        Caption caption;
        bool alike;
    } cases[] = {
        {"crisp, other words", Caption::Crisp, true},
        {"faint", Caption::Faint, false},
        {"blurred", Caption::Blurred, false},
        {"smaller", Caption::Smaller, false},
    };
    std::vector<DrawnButton*> buttons;
    for (const auto& c : cases) {
        buttons.push_back(new DrawnButton(&window, QStringLiteral("关闭"), c.caption));
        buttons.back()->move(100 * int(buttons.size()), 0);
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto crisp = testsupport::MeasureButtonCaption(*reference);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const auto look = testsupport::MeasureButtonCaption(*buttons[i]);
        EXPECT_EQ(bool(testsupport::LooksLikeItsWorkingNeighbour(look, crisp)), cases[i].alike) << look << " beside " << crisp;
        // The check holds both ways: a crisp caption beside a faint one fails as well.
        EXPECT_EQ(bool(testsupport::LooksLikeItsWorkingNeighbour(crisp, look)), cases[i].alike);
    }
}
