#pragma once
// A drop-down list whose items each carry a check box, so that the user can pick several values
// at once; the closed field shows the picked texts joined by ", " ("全部" when one of them
// contains "全部"). The list stays open while the user toggles items with the mouse or the space
// bar; every toggle is reported with itemToggled. What "全部" means for the other items is the
// owner's business: it asks which item was toggled last with GetClickedIndex.
//
// An item's check state is its item data: 0 unchecked, anything else checked.

#include <QComboBox>

class CheckComboItemDelegate;

class CCheckCombox : public QComboBox {
    Q_OBJECT
public:
    explicit CCheckCombox(QWidget* parent = nullptr);

    // Appends an unchecked item; returns its index.
    int AddString(const QString& text);
    int GetCount() const { return count(); }
    QString GetLBText(int index) const { return itemText(index); }
    void ResetContent();
    // The item shown in the closed field in place of the caption; -1 shows the caption.
    void SetCurSel(int index) { setCurrentIndex(index); }
    int GetCurSel() const { return currentIndex(); }

    // The item data: 0 unchecked; -1 for an index outside the list.
    qintptr GetCheck(int index) const;
    // Returns 0, or -1 for an index outside the list (nothing changes then).
    int SetCheck(int index, bool check);
    void CheckAll(bool check);
    // The item the user toggled last (0 before any toggle).
    int GetClickedIndex() const { return m_clickedIndex; }
    // The caption: the checked items' texts in list order joined by ", ", or "全部".
    QString GetWindowText() const;

    void showPopup() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // After every toggle the user makes in the open list.
    void itemToggled(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ToggleByUser(int index);
    int ItemHeight() const;

    CheckComboItemDelegate* m_delegate = nullptr;
    mutable QString m_caption;
    mutable bool m_captionValid = false;
    int m_clickedIndex = 0;
};
