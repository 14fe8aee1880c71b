#pragma once
// The work pages the page switcher can create, filled by the page libraries at start-up. The
// shell never links those libraries: it only knows page numbers, captions and factories. A page
// library offers one registration function (adding its factories to PageRegistry::Instance())
// that main.cpp calls before the application starts. A page widget may derive from WorkPage to
// hear when it is left and shown again.

#include <QString>
#include <functional>
#include <map>

class QWidget;
class CParvaneSysAgentDoc;

// The numbers by which the toolbar requests pages.
enum PageNumber : int
{
    PagePurchaseInput = 1,
    PageInvoiceManage = 2,
    PageMyReimburse = 3,
    PageReimburseReview = 4,
    PageUserManage = 5,
    PageSystemSetting = 6,
};

// What a page factory receives.
struct PageContext
{
    QWidget* parent = nullptr;                  // the main frame; it owns the page
    CParvaneSysAgentDoc* document = nullptr;    // the document service object
};

// Creates a page as a child of context.parent; nullptr when it could not be built.
using PageFactory = std::function<QWidget*(const PageContext& context)>;

class PageRegistry
{
public:
    // The registry the page libraries fill and the switcher reads.
    static PageRegistry& Instance();

    // Registers (or replaces) the factory of a page.
    void add(int page, PageFactory factory);
    // Drops a registration (tests).
    void remove(int page);
    // The factory of a page; empty when no library registered one.
    PageFactory factory(int page) const;

    // The caption of a page number ("发票管理" …); empty for an unknown number.
    static QString Caption(int page);

private:
    std::map<int, PageFactory> m_factories;
};
