#pragma once
// The paging strip under the invoice report lists: 首页, 上一页, 下一页 and 尾页 with their
// pictures and key tips, clicked or reached by their keys (Ctrl+PageUp, PageUp, PageDown,
// Ctrl+PageDown). The page keeps its own rules for where each step goes.

#include <functional>

class AcceleratorKeyFilter;
class CGdipButton;
class QObject;

class PagingStrip {
public:
    struct Steps {
        std::function<void()> first;
        std::function<void()> prev;
        std::function<void()> next;
        std::function<void()> last;
    };

    PagingStrip(CGdipButton* first, CGdipButton* prev, CGdipButton* next, CGdipButton* last);

    // A click on a button runs its step, as long as context lives.
    void ConnectClicks(QObject* context, const Steps& steps) const;
    // The keys run the same steps.
    static void InstallKeys(AcceleratorKeyFilter& keys, const Steps& steps);
    // The tips name the keys.
    void SetKeyTips() const;
    // Pictures 424, 422, 423 and 421.
    void LoadPictures() const;

private:
    CGdipButton* m_first;
    CGdipButton* m_prev;
    CGdipButton* m_next;
    CGdipButton* m_last;
};
