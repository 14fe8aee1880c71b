/*
 * Builds the code row and carries a click through to the service. requestCode() reads the number,
 * turns back an empty or malformed one, calls the service through CallService and only on code 0
 * stores the session and starts the countdown. Each path ends in statusChanged, with an empty text
 * for success.
 */
#include "shell/SmsCodeRow.h"

#include "foundation/CCommonTool.h"
#include "shell/AccountDialogKit.h"
#include "shell/AccountInputRules.h"
#include "shell/SmsCodeCountdown.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace AccountDialogKit;

SmsCodeRow::Request SmsCodeRow::UsersCodeRequest(const QString& templateId)
{
    // templateId is captured by value, as the returned function outlives this call.
    return [templateId](const QString& mobile, QString* session, QString* message) {
        return theWebClient.GetMobileCode(mobile, templateId, QStringLiteral("5"), session, message);
    };
}

SmsCodeRow::SmsCodeRow(QWidget* dialog, QGridLayout* form, QLineEdit* mobile, Setup setup)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_mobile(mobile)
    , m_setup(std::move(setup))
{
    m_edit = AddLabelledEdit(form, m_setup.label, m_setup.objectName);
    if (m_setup.digitsOnly)
        AcceptDigitsOnly(m_edit);
    m_button = AddGetCodeButton(form, form->parentWidget(), m_setup.buttonColumn);
    m_countdown = new SmsCodeCountdown(m_button);
    connect(m_button, &QPushButton::clicked, this, &SmsCodeRow::requestCode);
}

void SmsCodeRow::requestCode()
{
    const QString typed = m_mobile->text();
    const QString mobile = m_setup.numberWithoutBlanks ? AccountInputRules::WithoutBlanks(typed) : typed;
    // With no text set for an empty number, the empty string goes on to CheckMobileNumber like
    // other input.
    if (mobile.isEmpty() && !m_setup.emptyNumberText.isEmpty()) {
        emit statusChanged(m_setup.emptyNumberText);
        return;
    }
    QString checkMessage;
    if (!theCommonTool.CheckMobileNumber(mobile, checkMessage)) {
        emit statusChanged(m_setup.malformedNumberText.isEmpty() ? checkMessage : m_setup.malformedNumberText);
        return;
    }
    // The request works on a copy, so a failed one leaves the session of the last success in place
    // for the dialog.
    QString session = m_session;
    QString message;
    const int code = CallService<int>(m_dialog, [&] { return m_setup.request(mobile, &session, &message); });
    if (code != 0) {
        emit statusChanged(message);
        return;
    }
    m_session = session;
    m_countdown->start();
    emit statusChanged(QString());
}
