/*
 * Asks for one fee type name and checks it against the reserved names and the fee types in
 * theConfig. The public member name carries the text both ways: the caller sets it before exec,
 * which copies it into the edit, and OnOK overwrites it only with an accepted name. A refusal
 * stays in the red label until the text is next changed.
 */
#include "admin/CDlgSysMgrFeeTypeFeeAdd.h"

#include "admin/WhitePage.h"
#include "foundation/CGlobalConfig.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

CDlgSysMgrFeeTypeFeeAdd::CDlgSysMgrFeeTypeFeeAdd(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("费用类型编辑"));
    setModal(true);
    admin::PaintWhite(*this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("费用类型名称:"), this), 0, 0);
    m_edit = new QLineEdit(this);
    m_edit->setMinimumWidth(220);
    layout->addWidget(m_edit, 0, 1, 1, 2);
    m_message = new QLabel(this);
    m_message->setFont(QFont(QStringLiteral("宋体"), 9));
    QPalette red = m_message->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_message->setPalette(red);
    layout->addWidget(m_message, 1, 0, 1, 3);
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    // Neither is a default button, so Enter in the edit closes nothing.
    for (QPushButton* button : {m_ok, cancel})
        button->setAutoDefault(false);
    layout->addWidget(m_ok, 2, 1);
    layout->addWidget(cancel, 2, 2);
    connect(m_ok, &QPushButton::clicked, this, &CDlgSysMgrFeeTypeFeeAdd::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QLineEdit::textChanged, m_message, &QLabel::clear);
}

int CDlgSysMgrFeeTypeFeeAdd::exec()
{
    // Done here and not in the constructor, because the caller can set name only once the object
    // exists.
    m_edit->setText(name);
    return QDialog::exec();
}

QString CDlgSysMgrFeeTypeFeeAdd::messageText() const
{
    return m_message->text();
}

void CDlgSysMgrFeeTypeFeeAdd::OnOK()
{
    // Spaces go before the checks, so "总 额" is refused as the reserved "总额".
    const QString typed = m_edit->text().remove(QLatin1Char(' '));
    // The whole list is searched, the entry being renamed included, so confirming a name that is
    // already listed is refused as a duplicate.
    const std::vector<FeeTypeInfo>& feeTypes = theConfig.m_vecFeeType;
    if (typed.isEmpty()) {
        m_message->setText(QStringLiteral("费用类型为空!"));
    } else if (typed == QStringLiteral("总额") || typed == QStringLiteral("其他") || typed == QStringLiteral("其他费")) {
        m_message->setText(QStringLiteral("总额、其他、其他费不可添加!"));
    } else if (std::any_of(feeTypes.begin(), feeTypes.end(), [&](const FeeTypeInfo& feeType) { return feeType.name == typed; })) {
        m_message->setText(QStringLiteral("费用类型名称已存在!"));
    } else {
        name = typed;
        accept();
    }
}
