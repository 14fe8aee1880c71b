/*
 * Creates controls as children of the owner, names them by number and files them in one map for
 * lookup.
 */
#include "uikit/NumberedControls.h"

#include "uikit/CGdipButton.h"

#include <QLabel>
#include <QLineEdit>

CGdipButton* NumberedControls::AddButton(int id, const QString& caption)
{
    auto* button = new CGdipButton(&m_owner);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setText(caption);
    button->setAccessibleName(caption);
    // Filing a second control under a number replaces the first in the map; the first remains a
    // child of the owner.
    return Add(id, button);
}

QLabel* NumberedControls::AddLabel(int id, const QString& text)
{
    auto* label = new QLabel(text, &m_owner);
    label->setObjectName(QStringLiteral("static%1").arg(id));
    return Add(id, label);
}

QLineEdit* NumberedControls::AddPageBox(int id)
{
    auto* box = new QLineEdit(&m_owner);
    box->setObjectName(QStringLiteral("edit%1").arg(id));
    box->setAlignment(Qt::AlignCenter);
    return Add(id, box);
}

QWidget* NumberedControls::Find(int id) const
{
    // Looking up with find adds no entry for an unknown number.
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}
