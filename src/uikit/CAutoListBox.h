#pragma once
// A list of text entries drawn as coloured bars only: every entry is the stored item height
// tall, a selected one filled light blue, the others in the list's background, and no entry
// shows its text. The list reports clicks on entries (itemClicked, currentRowChanged) and every
// key pressed in it together with the current row (KeyToItem).

#include <QListWidget>
#include <QRect>

class CAutoListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultItemHeight = 20;

    explicit CAutoListBox(QWidget* parent = nullptr);

    int GetItemHeight() const { return m_nItemHeight; }
    void SetItemHeight(int height);
    // Where the entry painted last lay, in viewport coordinates; empty before the first paint.
    QRect LastDrawnItemRect() const { return m_rcLastItem; }

signals:
    // A key pressed in the list, with the current row (-1 without one), before the list moves.
    void KeyToItem(int key, int currentRow);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class AutoListBoxDelegate;

    int m_nItemHeight = kDefaultItemHeight;
    QRect m_rcLastItem;
};
