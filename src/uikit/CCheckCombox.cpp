/*
 * Keeps one check state per item in the item data and derives the closed field's text from it. A
 * mouse press or the space bar in the open list reaches the event filter, which toggles the row
 * through SetCheck and then emits the signal. SetCheck marks the cached caption stale and asks for
 * a repaint; the next paint or caption query rebuilds it. The current index is independent of the
 * checks: while one is set, the field shows that item instead of the caption.
 */
#include "uikit/CCheckCombox.h"

#include "uikit/CheckComboItemDelegate.h"
#include "foundation/CCommonTool.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace {
const QString kAll = QStringLiteral("全部");
}

CCheckCombox::CCheckCombox(QWidget* parent)
    : QComboBox(parent)
    , m_delegate(new CheckComboItemDelegate(this))
{
    // Without a placeholder the first added item would become the current one and the closed
    // field would show it instead of the caption.
    setPlaceholderText(QStringLiteral(" "));
    setItemDelegate(m_delegate);
    // Installed after the popup's own filters, so these run first.
    view()->installEventFilter(this);
    // Mouse events arrive at the viewport and keys at the view itself, so both are watched.
    view()->viewport()->installEventFilter(this);
}

int CCheckCombox::AddString(const QString& text)
{
    addItem(text);
    const int index = count() - 1;
    // An unchecked item adds nothing to the caption, so the cached one stays valid here.
    setItemData(index, qlonglong(0), Qt::UserRole);
    return index;
}

void CCheckCombox::ResetContent()
{
    clear();
    m_captionValid = false;
    update();
}

qintptr CCheckCombox::GetCheck(int index) const
{
    // The -1 is nonzero too, so a caller that only tests for != 0 must pass a valid index.
    if (index < 0 || index >= count())
        return -1;
    return static_cast<qintptr>(itemData(index, Qt::UserRole).toLongLong());
}

// Neither emits itemToggled nor touches m_clickedIndex, so an owner can adjust other items from
// its itemToggled handler without setting off another round.
int CCheckCombox::SetCheck(int index, bool check)
{
    if (index < 0 || index >= count())
        return -1;
    setItemData(index, qlonglong(check ? 1 : 0), Qt::UserRole);
    m_captionValid = false;
    update();
    return 0;
}

void CCheckCombox::CheckAll(bool check)
{
    for (int index = 0; index < count(); ++index)
        SetCheck(index, check);
}

QString CCheckCombox::GetWindowText() const
{
    if (!m_captionValid) {
        QStringList checked;
        for (int index = 0; index < count(); ++index)
            if (GetCheck(index) != 0)
                checked.append(itemText(index));
        // Checked items "A" and "C" give "A, C"; no checked item gives an empty caption.
        m_caption = checked.join(QStringLiteral(", "));
        if (m_caption.contains(kAll))
            m_caption = kAll;
        m_captionValid = true;
    }
    return m_caption;
}

int CCheckCombox::ItemHeight() const
{
    return CheckComboItemDelegate::EntryHeight(font());
}

// With entries 24 pixels high, 500 / 24 shows up to 20 rows. The inner max prevents a division by
// zero, the outer one keeps at least one row.
void CCheckCombox::showPopup()
{
    // About 500 pixels of list, at least 180 (scaled) wide.
    setMaxVisibleItems(std::max(1, 500 / std::max(1, ItemHeight())));
    view()->setMinimumWidth(static_cast<int>(180 * theCommonTool.GetDpiScale()));
    QComboBox::showPopup();
}

void CCheckCombox::ToggleByUser(int index)
{
    // The space bar passes row -1 when the list has no current item; that ends here.
    if (index < 0 || index >= count())
        return;
    // Stored before the signal goes out, so a handler can already ask GetClickedIndex.
    m_clickedIndex = index;
    SetCheck(index, GetCheck(index) == 0);
    // SetCheck repaints the closed field; this repaints the row in the open list.
    view()->update(view()->model()->index(index, modelColumn()));
    emit itemToggled(index);
}

bool CCheckCombox::eventFilter(QObject* watched, QEvent* event)
{
    QAbstractItemView* list = view();
    if (watched == list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QModelIndex index = list->indexAt(mouse->position().toPoint());
                if (index.isValid())
                    ToggleByUser(index.row());
            }
            return false;  // the list still moves its cursor
        }
        // A release would pick the item and close the list: swallowed, so the user can toggle
        // several items in one go.
        if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick)
            return true;
    } else if (watched == list
               && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            // One key stroke can arrive as a ShortcutOverride and then as a KeyPress. Both are
            // consumed, but only the second toggles, or the item would flip twice.
            if (event->type() == QEvent::KeyPress)
                ToggleByUser(list->currentIndex().row());
            key->accept();
            return true;
        }
        // Closing by keyboard never makes the item under the cursor the combo's current one (the
        // popup would pick it as early as the shortcut check).
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Select) {
            hidePopup();
            key->accept();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CCheckCombox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are emptied so that the style cannot draw them beneath what PaintEntry paints.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);

    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int current = currentIndex();
    // While the list is open the field is not painted as focused.
    const bool focused = hasFocus() && !view()->isVisible();
    if (current >= 0) {
        CheckComboItemDelegate::PaintEntry(painter, field, itemText(current), true, GetCheck(current) != 0, focused,
                                           focused, palette(), font(), this);
    } else {
        CheckComboItemDelegate::PaintEntry(painter, field, GetWindowText(), false, false, focused, focused,
                                           palette(), font(), this);
    }
}

QSize CCheckCombox::sizeHint() const
{
    QSize size = QComboBox::sizeHint();
    // Leaves 6 pixels beyond the entry: an entry of 24 needs a field of at least 30.
    size.setHeight(std::max(size.height(), ItemHeight() + 6));
    return size;
}

QSize CCheckCombox::minimumSizeHint() const
{
    QSize size = QComboBox::minimumSizeHint();
    size.setHeight(std::max(size.height(), ItemHeight() + 6));
    return size;
}
