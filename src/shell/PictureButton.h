#pragma once
// A push button of the shell that shows a picture instead of text: a standard picture and, when
// it is marked (the selected page, bills waiting), an alternate one. Hover lightens it, pressing
// darkens it, so the pictures need no extra renderings.

#include <QPushButton>
#include <QPixmap>

class PictureButton : public QPushButton
{
    Q_OBJECT
public:
    explicit PictureButton(const QString& accessibleText, QWidget* parent = nullptr);

    // Loads the pictures from files; a missing file leaves that picture empty. Returns whether
    // the standard picture was loaded.
    bool loadImages(const QString& standardFile, const QString& alternateFile = QString());
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    QString standardFile() const { return m_standardFile; }
    QString alternateFile() const { return m_alternateFile; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPixmap m_standard;
    QPixmap m_alternate;
    QString m_standardFile;
    QString m_alternateFile;
    bool m_marked = false;
    bool m_hot = false;
};
