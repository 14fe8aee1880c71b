#pragma once
// A borderless dialog hosting two fixed panes side by side: a navigator on the left (0.15 of the
// width) and a form pane on the right (0.8 of the width). The panes come from the layer above,
// which knows their classes, through factories.

#include <QDialog>

#include <functional>

class QSplitter;

class CCDlgTempBk : public QDialog {
    Q_OBJECT
public:
    using PaneFactory = std::function<QWidget*(QWidget* parent)>;

    CCDlgTempBk(PaneFactory leftPane, PaneFactory rightPane, QWidget* parent = nullptr);
    ~CCDlgTempBk() override;

    QSplitter* Splitter() const { return m_splitter; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizePanes();

    QSplitter* m_splitter;
};
