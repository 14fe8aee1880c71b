/*
 * Edits one text and gives it back only once it has passed the checks. SetText puts the starting
 * text into both the edit and m_text. OnOK compares the typed text with m_text and overwrites it
 * only on success, so after a refusal or a cancel GetText still returns the starting text.
 */
#include "admin/CDlgListCellEdit.h"

#include "platform/MessageBox.h"
#include "webservice/CWebServiceClient.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

CDlgListCellEdit::CDlgListCellEdit(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("编辑"));
    setModal(true);
    m_edit = new QLineEdit(this);
    m_edit->setMinimumWidth(220);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setDefault(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_ok);
    connect(m_ok, &QPushButton::clicked, this, &CDlgListCellEdit::OnOK);
}

void CDlgListCellEdit::SetText(const QString& text)
{
    m_text = text;
    m_edit->setText(text);
}

void CDlgListCellEdit::OnOK()
{
    // Inner spaces go too: "a b" becomes "ab", which counts as unchanged if m_text is "ab".
    const QString text = m_edit->text().remove(QLatin1Char(' '));
    if (text.isEmpty()) {
        platform::ShowMessage(QStringLiteral("编辑数据不能为空！"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    if (text == m_text) {
        platform::ShowMessage(QStringLiteral("编辑数据未修改！"), platform::MsgOk | platform::MsgIconError);
        return;
    }
    // The filter is saved joined by "#": such an entry would come back as two.
    QString refusal;
    if (!CWebServiceClient::JoinEntries({text}, QLatin1Char('#'), nullptr, &refusal)) {
        platform::ShowMessage(refusal, platform::MsgOk | platform::MsgIconError);
        return;
    }
    m_text = text;
    accept();
}
