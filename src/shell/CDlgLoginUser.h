#pragma once
// The sign-in dialog of the start-up: a borderless picture with the mobile number and password
// edits, the remember boxes and the links to the account dialogs. A successful sign-in fills the
// signed-in user, refuses the roles that may not use this program, remembers the account as the
// user chose and ends the dialog with OK.

#include "uikit/WindowDragMove.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QLineEdit;
class CGdipButton;
class QScreen;
class ShellServices;
class SignInWord;

class CDlgLoginUser : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgLoginUser(ShellServices& services, QWidget* parent = nullptr);

    // The sign-in button's work: checks the texts, signs in, ends with OK when admitted.
    void OnSignIn();

    QString statusText() const;
    QLineEdit* accountEdit() const { return m_accountEdit; }
    QLineEdit* passwordEdit() const { return m_passwordEdit; }
    QCheckBox* rememberAccountBox() const { return m_rememberAccount; }
    QCheckBox* rememberPasswordBox() const { return m_rememberPassword; }
    CGdipButton* signInButton() const { return m_signInButton; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CGdipButton* addPictureButton(const QString& text, unsigned resourceId);
    // The dialog's size on that screen (see the definition for the rule).
    QSize sizeForScreen(const QScreen& screen) const;
    void placeControls(int width, int height);
    void showStatus(const QString& text);
    void rememberSignIn(const QString& account, const QString& password);
    void onRememberPasswordToggled(bool checked);

    ShellServices& m_services;
    QImage m_background;
    QLabel* m_status = nullptr;
    QLabel* m_accountLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_accountEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QCheckBox* m_rememberAccount = nullptr;
    QCheckBox* m_rememberPassword = nullptr;
    CGdipButton* m_signInButton = nullptr;
    SignInWord* m_activateButton = nullptr;
    CGdipButton* m_closeButton = nullptr;
    SignInWord* m_registerButton = nullptr;
    SignInWord* m_forgotButton = nullptr;
    SignInWord* m_rememberAccountLabel = nullptr;
    SignInWord* m_rememberPasswordLabel = nullptr;
    bool m_toldNoKeyring = false;
    uikit::WindowDragMove m_dragMove{*this};
};
