/*
 * Asks for one name, checks it and sends the complete changed list, closing as accepted only on
 * code 0. The caller sets m_strName and m_strOldName between construction and exec(), and reads
 * m_strName afterwards. The held list is only read here, so after a refusal or a cancel there is
 * nothing to undo.
 */
#include "admin/BlacklistEntryDialog.h"

#include "foundation/CCommonTool.h"
#include "webservice/CWebServiceClient.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

BlacklistEntryDialog::BlacklistEntryDialog(const BlacklistFamily& family, QWidget* parent)
    : QDialog(parent)
    , m_family(family)
{
    setWindowTitle(family.dialogTitle);
    setModal(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(family.nameLabel, this), 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(family.cueText);
    m_edit->setMinimumWidth(260);
    layout->addWidget(m_edit, 0, 1, 1, 2);
    m_status = new QLabel(this);
    QPalette red = m_status->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_status->setPalette(red);
    layout->addWidget(m_status, 1, 0, 1, 3);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    // With no default button, Enter in the edit neither sends nor cancels.
    m_ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setAutoDefault(false);
    layout->addWidget(m_ok, 2, 1);
    layout->addWidget(cancel, 2, 2);
    connect(m_ok, &QPushButton::clicked, this, &BlacklistEntryDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int BlacklistEntryDialog::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void BlacklistEntryDialog::OnInitDialog()
{
    m_edit->setText(m_strName);
}

QString BlacklistEntryDialog::statusText() const
{
    return m_status->text();
}

void BlacklistEntryDialog::ShowStatus(const QString& text)
{
    m_status->setText(text);
}

std::vector<QString> BlacklistEntryDialog::ChangedList() const
{
    std::vector<QString> list = m_family.held();
    // The old name decides the case: with A and B held, an empty one and the new name C give A, B,
    // C; old name A gives C, B.
    if (m_strOldName.isEmpty())
        list.push_back(m_strName);
    else
        std::replace(list.begin(), list.end(), m_strOldName, m_strName);
    return list;
}

void BlacklistEntryDialog::OnOK()
{
    // A name of blanks only is no name: the blanks go before the test.
    m_strName = m_edit->text().remove(QLatin1Char(' '));
    if (m_strName.isEmpty()) {
        ShowStatus(m_family.emptyName);
        return;
    }
    const std::vector<QString>& held = m_family.held();
    // The old name is still in the held list, so pressing 确定 on an unchanged name also ends here
    // with the already-listed text.
    if (std::find(held.begin(), held.end(), m_strName) != held.end()) {
        ShowStatus(m_family.alreadyListed);
        return;
    }
    // The service splits its list at ",": such a name would come back as two.
    const std::vector<QString> list = ChangedList();
    QString refusal;
    if (!CWebServiceClient::JoinEntries(list, QLatin1Char(','), nullptr, &refusal)) {
        ShowStatus(refusal);
        return;
    }
    // Disabling the whole dialog keeps 确定 from sending twice while the request runs.
    setEnabled(false);
    const int code = m_family.send(list);
    setEnabled(true);
    if (code != 0) {
        ShowStatus(theCommonTool.GetErrorMessage(code));
        return;
    }
    accept();
}
