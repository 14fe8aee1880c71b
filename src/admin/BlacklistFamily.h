#pragma once
// What sets the enterprise black list and the goods black list apart: the held list, the texts
// of the page and the entry dialog, and the request that replaces the list on the service.
// Everything else about the two lists is the same code.

#include <QString>
#include <vector>

class BlacklistFamily
{
public:
    static const BlacklistFamily& Enterprise();
    static const BlacklistFamily& Goods();

    QString switchCaption;   // the page's check box that turns the check on
    QString columnTitle;     // the page list's only column
    QString dialogTitle;
    QString nameLabel;
    QString cueText;         // shown in the empty edit
    QString emptyName;
    QString alreadyListed;
    QString noRowChosen;

    // The list the settings set holds.
    std::vector<QString>& held() const;
    // Sends the whole list as the settings set's new list, off the GUI thread while the window
    // keeps painting; the answer's code (0 accepted, CWebServiceClient::kRefusedEntry unsent
    // when a name holds the separator).
    int send(const std::vector<QString>& list) const;
    // The message shown when the service refused a deletion with that code.
    QString deletionRefused(int code) const;

private:
    enum class Kind { Enterprise, Goods };
    BlacklistFamily(Kind kind);
    Kind m_kind;
};
