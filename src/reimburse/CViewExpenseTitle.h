#pragma once
// The title strip of "我的报销单" above the bill's content: the name of the chosen company, or of
// the chosen bill, and the bill's state stamp. The work area builds a new strip with every
// change of its layout; the bill loader fills it.

#include <QString>
#include <QWidget>

class CViewExpenseTitle : public QWidget
{
    Q_OBJECT
public:
    explicit CViewExpenseTitle(QWidget* parent = nullptr);

    // Shows the text as the strip's title.
    void SetTitleText(QString text);
    // The state whose stamp the strip shows: 1 to 4; any other value (such as -1) shows none.
    void SetStateImage(int state);
    // Shows or hides the floating state stamp (the page is entered or left).
    void ShowFloatingImage(bool show);

    const QString& TitleText() const { return m_strTitle; }
    int StateImage() const { return m_nState; }
    bool FloatingImageShown() const { return m_bFloatingShown; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_strTitle;
    int m_nState = -1;
    bool m_bFloatingShown = false;
};
