#include "support/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

namespace testsupport {
namespace {

// The text without the "&" that marks a shortcut ("&&" stands for one "&").
QString Shown(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QSize TextSize(const QFontMetrics& metrics, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * int(lines.size())};
}

QString Name(const QWidget* widget)
{
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

void Check(QStringList& cut, const QWidget* widget, const QString& text, const QSize& room, const QSize& needed)
{
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return;
    cut << QStringLiteral("%1 \"%2\": room %3×%4, needs %5×%6")
               .arg(Name(widget), text)
               .arg(room.width())
               .arg(room.height())
               .arg(needed.width())
               .arg(needed.height());
}

void CheckLabel(QStringList& cut, const QLabel* label)
{
    if (label->text().isEmpty() || label->pixmap().isNull() == false)
        return;
    QString text = label->text();
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    if (label->hasSelectedText() || text.trimmed().isEmpty())
        return;
    const int margin = label->margin();
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap()) {
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        Check(cut, label, text, room.size(), QSize(0, needed.height()));
        return;
    }
    Check(cut, label, text, room.size(), TextSize(metrics, text));
}

void CheckButton(QStringList& cut, const QAbstractButton* button)
{
    const QString text = Shown(button->text());
    if (text.trimmed().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int decoration = 0;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QPushButton*>(button) == nullptr)
        return;  // tool buttons and owner-drawn buttons show pictures, not texts
    if (!option.icon.isNull())
        decoration = option.iconSize.width() + 4;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    QSize needed = TextSize(button->fontMetrics(), text);
    needed.rwidth() += decoration;
    Check(cut, button, text, room.size(), needed);
}

void CheckTabs(QStringList& cut, const QTabBar* tabs)
{
    const QFontMetrics metrics = tabs->fontMetrics();
    for (int index = 0; index < tabs->count(); ++index) {
        const QString text = Shown(tabs->tabText(index));
        if (!tabs->isTabVisible(index) || text.isEmpty())
            continue;
        const QRect rect = tabs->tabRect(index);
        // The tab's own padding, as the style lays it out.
        const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs) / 2;
        Check(cut, tabs, text, QSize(rect.width() - padding, rect.height()), TextSize(metrics, text));
    }
}

void CheckCueText(QStringList& cut, const QLineEdit* edit)
{
    if (!edit->text().isEmpty() || edit->placeholderText().isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(margins);
    // QLineEdit keeps a margin of 2 pixels left and right of its text and centres one line.
    Check(cut, edit, edit->placeholderText(), QSize(room.width() - 4, room.height()),
          TextSize(edit->fontMetrics(), edit->placeholderText()));
}

void CheckGroupTitle(QStringList& cut, const QGroupBox* box)
{
    const QString text = Shown(box->title());
    if (text.trimmed().isEmpty())
        return;
    // The title sits inside the frame, a few pixels in from either side.
    Check(cut, box, text, QSize(box->width() - 12, box->height()), TextSize(box->fontMetrics(), text));
}

void Walk(QStringList& cut, const QWidget* widget)
{
    if (!widget->isVisible())
        return;
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        CheckLabel(cut, label);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        CheckButton(cut, button);
    else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
        CheckTabs(cut, tabs);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        CheckCueText(cut, edit);
    else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        CheckGroupTitle(cut, box);
    for (const QObject* child : widget->children())
        if (const auto* childWidget = qobject_cast<const QWidget*>(child); childWidget && !childWidget->isWindow())
            Walk(cut, childWidget);
}

}  // namespace

QStringList CutTexts(const QWidget* root)
{
    QStringList cut;
    if (root)
        Walk(cut, root);
    return cut;
}

}  // namespace testsupport
