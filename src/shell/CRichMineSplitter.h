#pragma once
// A splitter whose bars cannot be moved by the user, drawn as two colour halves.

#include <QSplitter>
#include <QSplitterHandle>

class CRichMineSplitterHandle : public QSplitterHandle
{
    Q_OBJECT
public:
    CRichMineSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    // The two halves of a bar: split by a vertical line when the bar is narrower than 10 pixels,
    // else by a horizontal line; first is the left or top half.
    static std::pair<QRect, QRect> Halves(const QRect& bar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class CRichMineSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit CRichMineSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

    static constexpr int kSplitGap = 3;
    static constexpr int kBorder = 2;

protected:
    QSplitterHandle* createHandle() override;
};
