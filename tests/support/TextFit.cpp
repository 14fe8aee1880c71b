/*
 * Finds the texts in a window that are too large for the place they are drawn in. The walk goes
 * down the tree of visible widgets and picks a check by widget class; that check works out the
 * text as shown, the room it has and the size it needs, and hands all three to one common
 * comparison. Texts that do not fit become lines of the result, while a count of the texts judged
 * lets the caller tell a window where everything fits from one where nothing was measured.
 */
#include "support/TextFit.h"

#include "uikit/CGdiStatic.h"
#include "uikit/CGdipButton.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CImageButton.h"
#include "uikit/CImageButtonOneEx.h"
#include "uikit/CImagePngButton.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTextDocument>

namespace testsupport {
namespace {

// The smallest text a person reads without effort: the program's ordinary 9-point text.
constexpr int kLegiblePixels = 12;

// The text without the "&" that marks a shortcut ("&&" stands for one "&").
QString Shown(QString text)
{
    // The doubled mark is parked as a control character first, or the removal of single marks
    // would take it as well: "Save && &Close" becomes "Save & Close".
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

QSize TextSize(const QFontMetrics& metrics, const QString& text)
{
    // The widest line decides the width and the number of lines the height, so two lines of 40 and
    // 70 pixels in a 15-pixel font need 70×30.
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() * int(lines.size())};
}

QString Name(const QWidget* widget)
{
    // Gives the class and, when set, the object name, such as QLabel#total, so that a failure
    // message leads to the widget.
    const QString name = widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + (name.isEmpty() ? QString() : QLatin1Char('#') + name);
}

// Gathers the results of one walk; nothing resets them, so each examination starts with a new
// object.
class Examiner {
public:
    void Walk(const QWidget* widget);

    QStringList cut;
    int examined = 0;

private:
    void Check(const QWidget* widget, const QString& text, const QSize& room, const QSize& needed);
    void CheckLabel(const QLabel* label);
    void CheckButton(const QAbstractButton* button);
    void CheckPictureCaption(const CGdipButton* button);
    void CheckStatusButton(const CImageButton* button);
    void CheckOptionButton(const CImageButtonOneEx* button);
    void CheckColourButton(const CImagePngButton* button);
    void CheckGdiStatic(const CGdiStatic* control);
    void CheckTabs(const QTabBar* tabs);
    void CheckHeader(const QHeaderView* header);
    void CheckCueText(const QLineEdit* edit);
    void CheckGroupTitle(const QGroupBox* box);
};

void Examiner::Check(const QWidget* widget, const QString& text, const QSize& room, const QSize& needed)
{
    // Counted before the comparison, so texts that fit count as well.
    ++examined;
    // An exact fit passes: 80 pixels needed in a room of 80 is fine, 81 is reported, even if the
    // height is enough.
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return;
    cut << QStringLiteral("%1 \"%2\": room %3×%4, needs %5×%6")
               .arg(Name(widget), text)
               .arg(room.width())
               .arg(room.height())
               .arg(needed.width())
               .arg(needed.height());
}

void Examiner::CheckLabel(const QLabel* label)
{
    // A label showing a picture has no text to measure.
    if (label->text().isEmpty() || label->pixmap().isNull() == false)
        return;
    QString text = label->text();
    // Markup is turned into the words it shows, or the tags would be measured as text. For
    // automatic format the same Qt guess decides that the label uses itself.
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    if (label->hasSelectedText() || text.trimmed().isEmpty())
        return;
    const int margin = label->margin();
    // The label's margin counts on all four sides: contents of 100×20 with a margin of 2 leave
    // 96×16.
    const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const QFontMetrics metrics = label->fontMetrics();
    if (label->wordWrap()) {
        // The great height leaves the wrapped text free to grow downwards, so the rectangle
        // returned tells how tall it becomes at the label's width. The needed width is then passed
        // as 0, which leaves the decision to the height alone.
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
        Check(label, text, room.size(), QSize(0, needed.height()));
        return;
    }
    Check(label, text, room.size(), TextSize(metrics, text));
}

void Examiner::CheckButton(const QAbstractButton* button)
{
    const QString text = Shown(button->text());
    if (text.trimmed().isEmpty())
        return;
    // Filled by hand from the button's public state, because the style needs an option to tell
    // where the contents go.
    QStyleOptionButton option;
    option.initFrom(button);
    // The style gets the text with its shortcut marks, while the measuring below uses the text
    // without them.
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    // Check boxes and radio buttons lose room to their indicator, so each asks the style for its
    // own contents rectangle; the push button's is the starting choice.
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    int decoration = 0;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QPushButton*>(button) == nullptr)
        return;  // tool buttons show pictures, not texts
    // An icon takes its width and a gap of 4 pixels from the text: with a 16-pixel icon, a
    // 60-pixel text needs 80.
    if (!option.icon.isNull())
        decoration = option.iconSize.width() + 4;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    QSize needed = TextSize(button->fontMetrics(), text);
    needed.rwidth() += decoration;
    Check(button, text, room.size(), needed);
}

// The button shrinks its caption until it fits nine tenths of the face's width; what matters is
// whether it still fits at a legible size.
void Examiner::CheckPictureCaption(const CGdipButton* button)
{
    const QString caption = button->Caption();
    if (caption.trimmed().isEmpty())
        return;
    QFont legible = button->CaptionFont();
    // A caption shrunk to 9 pixels is measured at 12 and so reported if it fits only by being too
    // small to read; one drawn at 14 is measured at 14.
    legible.setPixelSize(std::max(legible.pixelSize(), kLegiblePixels));
    // Whole-number division rounds down, so a face 105 wide gives 94.
    const QSize room(button->width() * 9 / 10, button->height());
    Check(button, caption, room, TextSize(QFontMetrics(legible), caption));
}

void Examiner::CheckStatusButton(const CImageButton* button)
{
    if (button->text().trimmed().isEmpty())
        return;
    // The room is the caption's rectangle as the button reports it, not the whole face.
    Check(button, button->text(), button->CaptionRect().size(), TextSize(button->fontMetrics(), button->text()));
}

// A line too wide for its rectangle wraps; it is cut when the wrapped lines are taller than it.
void Examiner::CheckOptionButton(const CImageButtonOneEx* button)
{
    // Lines are judged one by one, as each has its own rectangle and font.
    for (int line = 0; line < button->LineCount(); ++line) {
        const QString text = button->LineText(line);
        if (text.trimmed().isEmpty())
            continue;
        const QRect room = button->LineRect(line);
        const QFontMetrics metrics(button->FontOf(line));
        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWrapAnywhere, text);
        // The width is capped at the room, so only the height can fail. A 180-pixel text in a
        // 100×16 rectangle wraps to two lines; at 16 pixels a line it needs 32 and is reported.
        Check(button, text, room.size(), QSize(std::min(needed.width(), room.width()), needed.height()));
    }
}

void Examiner::CheckColourButton(const CImagePngButton* button)
{
    const QString caption = button->ShownCaption();
    if (caption.trimmed().isEmpty())
        return;
    Check(button, caption, button->size(), TextSize(button->fontMetrics(), caption));
}

void Examiner::CheckGdiStatic(const CGdiStatic* control)
{
    for (int index = 0; index < CGdiStatic::kTextCount; ++index) {
        const QString text = control->ShownText(index);
        if (text.trimmed().isEmpty())
            continue;
        // In a control 200 wide, a text starting at 150 has 50 pixels of room, so glyphs 60 wide
        // are reported although they are narrower than the control.
        const QRect glyphs = control->TextRect(index);
        // The room is what lies right of and below where the text starts.
        const QSize room(control->width() - glyphs.left(), control->height() - glyphs.top());
        Check(control, text, room, glyphs.size());
    }
}

void Examiner::CheckTabs(const QTabBar* tabs)
{
    const QFontMetrics metrics = tabs->fontMetrics();
    for (int index = 0; index < tabs->count(); ++index) {
        const QString text = Shown(tabs->tabText(index));
        // A hidden tab has no place on the bar and is passed over.
        if (!tabs->isTabVisible(index) || text.isEmpty())
            continue;
        const QRect rect = tabs->tabRect(index);
        // The tab's own padding, as the style lays it out.
        const int padding = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs) / 2;
        // Half of the style's horizontal space is taken off: a tab 90 wide with a space of 24
        // leaves 78 for its text.
        Check(tabs, text, QSize(rect.width() - padding, rect.height()), TextSize(metrics, text));
    }
}

// Every column a person can widen to is judged, also one scrolled out of sight; a column the
// list hides (no width) is not shown at all.
void Examiner::CheckHeader(const QHeaderView* header)
{
    // Titles of other headers come from the model, so without one there is nothing to ask.
    if (header->orientation() != Qt::Horizontal || header->model() == nullptr)
        return;
    // The program's own header keeps its titles and title font itself, so they are read from it,
    // with a margin of 1; another header is measured with its model's titles, its widget font and
    // the style's margin.
    const auto* drawn = qobject_cast<const CHeaderCtrlCl*>(header);
    const int margin = drawn ? 1 : header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics(drawn ? drawn->TitleFont() : header->font());
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) <= 0)
            continue;
        // In image mode a column that has an image is not judged by its title.
        if (drawn && drawn->m_imageMode && drawn->HasColumnImage(logical))
            continue;
        const QString text = drawn ? drawn->m_titles.value(logical)
                                   : header->model()->headerData(logical, Qt::Horizontal).toString();
        if (text.trimmed().isEmpty())
            continue;
        // The margin counts on both sides: a section of 60 with a margin of 4 leaves 52.
        const QSize room(header->sectionSize(logical) - 2 * margin, header->height());
        Check(header, text, room, TextSize(metrics, text));
    }
}

void Examiner::CheckCueText(const QLineEdit* edit)
{
    // The cue shows only while the field is empty, so a filled field is not judged by it.
    if (!edit->text().isEmpty() || edit->placeholderText().isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    // Set before the style is asked for the contents, since the frame's width narrows them; a
    // field without a frame loses nothing.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(margins);
    // QLineEdit keeps a margin of 2 pixels left and right of its text and centres one line.
    Check(edit, edit->placeholderText(), QSize(room.width() - 4, room.height()),
          TextSize(edit->fontMetrics(), edit->placeholderText()));
}

void Examiner::CheckGroupTitle(const QGroupBox* box)
{
    // A box 200 wide must hold its title in 188 pixels.
    const QString text = Shown(box->title());
    if (text.trimmed().isEmpty())
        return;
    // The title sits inside the frame, a few pixels in from either side.
    Check(box, text, QSize(box->width() - 12, box->height()), TextSize(box->fontMetrics(), text));
}

void Examiner::Walk(const QWidget* widget)
{
    // A hidden widget ends the branch, as nothing below it is on screen either.
    if (!widget->isVisible())
        return;
    // The first match wins, so a button class with a check of its own must be tried before
    // QAbstractButton, which would also match one derived from it.
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        CheckLabel(label);
    else if (const auto* picture = qobject_cast<const CGdipButton*>(widget))
        CheckPictureCaption(picture);
    else if (const auto* status = qobject_cast<const CImageButton*>(widget))
        CheckStatusButton(status);
    else if (const auto* option = qobject_cast<const CImageButtonOneEx*>(widget))
        CheckOptionButton(option);
    else if (const auto* colour = qobject_cast<const CImagePngButton*>(widget))
        CheckColourButton(colour);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        CheckButton(button);
    else if (const auto* gdiStatic = qobject_cast<const CGdiStatic*>(widget))
        CheckGdiStatic(gdiStatic);
    else if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
        CheckTabs(tabs);
    else if (const auto* header = qobject_cast<const QHeaderView*>(widget))
        CheckHeader(header);
    else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        CheckCueText(edit);
    else if (const auto* box = qobject_cast<const QGroupBox*>(widget))
        CheckGroupTitle(box);
    // Children are walked whatever their parent was. A child that is a window of its own, such as
    // a dialog, is left out and needs its own call with it as the root.
    for (const QObject* child : widget->children())
        if (const auto* childWidget = qobject_cast<const QWidget*>(child); childWidget && !childWidget->isWindow())
            Walk(childWidget);
}

}  // namespace

// An empty list means that texts were measured and all of them fit. The cases in which nothing
// could be measured therefore return a sentence saying so, and a test expecting an empty list
// fails on them instead of passing unnoticed.
QStringList CutTexts(const QWidget* root)
{
    if (root == nullptr)
        return {QStringLiteral("no window to look at")};
    if (!root->isVisible())
        return {QStringLiteral("%1 is not shown: nothing was looked at").arg(Name(root))};
    Examiner examiner;
    examiner.Walk(root);
    if (examiner.examined == 0)
        return {QStringLiteral("%1 shows no text to look at").arg(Name(root))};
    return examiner.cut;
}

}  // namespace testsupport
