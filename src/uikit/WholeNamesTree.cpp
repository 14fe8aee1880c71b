#include "uikit/WholeNamesTree.h"

#include "uikit/BoldSelectionDelegate.h"
#include "uikit/CutTextTips.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QPainter>
#include <QHeaderView>
#include <QApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

namespace uikit {

namespace {

// The names under the item's parent, the item's own among them.
QStringList SiblingNames(const QModelIndex& index);

// The cut of a name too long for its room as the navigator makes it first: the start its siblings
// share or its parent tells gives way, then its own part is cut in the middle.
QString UsualCut(const QString& name, const QStringList& siblings, const QFontMetrics& metrics, int width, qsizetype toldAbove);

// Writes an item's name cut apart from its siblings' where it does not fit.
class NamesApartDelegate : public BoldSelectionDelegate
{
public:
    NamesApartDelegate(StartToldAbove toldAbove, QObject* parent)
        : BoldSelectionDelegate(parent), m_toldAbove(std::move(toldAbove))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The room the style writes the text in: its rectangle less the margins on either side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).width() - 2 * margin;
        const QFontMetrics metrics(item.font);
        if (!item.text.isEmpty() && metrics.horizontalAdvance(item.text) > room)
            item.text = ElideApart(item.text, SiblingNames(index), metrics, room, m_toldAbove ? m_toldAbove(index) : 0);
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    }

private:
    StartToldAbove m_toldAbove;
};

// How many characters every name of the list begins with alike.
qsizetype SharedStart(const QStringList& names)
{
    if (names.isEmpty())
        return 0;
    qsizetype shared = names.front().size();
    for (const QString& name : names) {
        qsizetype same = 0;
        while (same < std::min(shared, name.size()) && name[same] == names.front()[same])
            ++same;
        shared = same;
    }
    return shared;
}

// How much of the start of `name` gives way first beside its siblings: names beside each other
// (the empty ones of placeholders aside) that begin alike share a start that tells nothing apart,
// each name keeping at least two characters of its own after it, so a name that is the start of
// another still shows how it ends. Below two characters nothing is shared.
qsizetype SharedStartApart(const QString& name, const QStringList& siblings)
{
    QStringList named;
    for (const QString& sibling : siblings)
        if (!sibling.isEmpty())
            named << sibling;
    qsizetype shared = named.size() > 1 ? SharedStart(named) : 0;
    qsizetype shortest = name.size();
    for (const QString& sibling : named)
        shortest = std::min(shortest, sibling.size());
    shared = std::min(shared, shortest - 2);
    return shared < 2 ? 0 : shared;
}

// Whether `cut` could be drawn for `name`: its pieces between the marks stand in it in order, the
// first at its start and the last at its end unless a mark stands there.
bool CutCouldBe(const QString& cut, const QString& name)
{
    const QStringList pieces = cut.split(QChar(0x2026));
    if (pieces.size() == 1)
        return cut == name;
    if (!name.startsWith(pieces.front()) || !name.endsWith(pieces.back()) ||
        name.size() < pieces.front().size() + pieces.back().size())
        return false;
    qsizetype from = pieces.front().size();
    const qsizetype end = name.size() - pieces.back().size();
    for (qsizetype piece = 1; piece + 1 < pieces.size(); ++piece) {
        const qsizetype at = name.indexOf(pieces[piece], from);
        if (at < 0 || at + pieces[piece].size() > end)
            return false;
        from = at + pieces[piece].size();
    }
    return true;
}

// Whether `cut` of `name` reads apart from every sibling's name (those the same as `name` aside):
// none of them, nor the part of it below a start the parent tells, could be drawn as it.
bool CutTellsApart(const QString& cut, const QString& name, const QStringList& siblings, qsizetype told)
{
    for (const QString& sibling : siblings) {
        if (sibling.isEmpty() || sibling == name)
            continue;
        if (CutCouldBe(cut, sibling) || (told > 0 && sibling.startsWith(name.left(told)) && CutCouldBe(cut, sibling.mid(told))))
            return false;
    }
    return true;
}

// How many characters at the end of `name` its siblings (two or more named ones) all end with,
// each keeping at least two characters of its own before it; 0 below two characters.
qsizetype SharedEndApart(const QString& name, const QStringList& siblings)
{
    QStringList named;
    for (const QString& sibling : siblings)
        if (!sibling.isEmpty())
            named << sibling;
    if (named.size() < 2)
        return 0;
    qsizetype shared = named.front().size();
    qsizetype shortest = name.size();
    for (const QString& sibling : named) {
        qsizetype same = 0;
        while (same < std::min(shared, sibling.size()) && sibling[sibling.size() - 1 - same] == named.front()[named.front().size() - 1 - same])
            ++same;
        shared = same;
        shortest = std::min(shortest, sibling.size());
    }
    shared = std::min(shared, shortest - 2);
    return shared < 2 ? 0 : shared;
}

bool IsPunctuation(QChar c)
{
    return c.isPunct() || c.isSpace();
}

// Whether a cut of `text` at any of the places given (a place being the index of the first
// character after it) falls inside brackets: a number keeps its brackets ("（2）"; "2）" read as a
// lost "（").
bool CutsBrackets(const QString& text, std::initializer_list<qsizetype> places)
{
    for (const qsizetype place : places) {
        qsizetype depth = 0;
        for (qsizetype i = 0; i < place && i < text.size(); ++i)
            depth += text[i].category() == QChar::Punctuation_Open ? 1 : text[i].category() == QChar::Punctuation_Close ? -1 : 0;
        if (depth > 0)
            return true;
    }
    return false;
}

// Whether every bracket the text keeps has its partner in it too: a cut that keeps "）" without
// its "（" ("费…2）") reads as a lost bracket.
bool BracketsPaired(const QString& text)
{
    int depth = 0;
    for (const QChar c : text) {
        if (c.category() == QChar::Punctuation_Open)
            ++depth;
        else if (c.category() == QChar::Punctuation_Close && --depth < 0)
            return false;
    }
    return depth == 0;
}

// The cut of `own` (the name below a start its parent tells) that fits `width` and reads apart
// from every sibling, the first of these that differ (a cut never keeps one bracket of a pair
// alone): it keeps the number at its end, which tells two bills of one kind apart, with its
// brackets ("…（2）" rather than "费…2…"); its beginning; a number's brackets stay whole; as
// many letters as fit; its end kept too (a bill's kind and its number); its beginning and its
// end around one mark rather than a piece of its middle between two; a
// third of the letters for its beginning, as in a name's usual cut. A piece of its middle shows
// where what tells it apart stands beyond the room's reach from either end ("导…甲…公司" beside
// "导入测试乙有限公司"). Empty where no cut of it reads apart.
QString TellingCut(const QString& name, const QString& own, const QStringList& siblings, qsizetype told,
                   const QFontMetrics& metrics, int width)
{
    const QString ellipsis(QChar(0x2026));
    // The number at the end of the name, where it has one: it tells two bills of one kind apart.
    qsizetype numberEnd = own.size();
    while (numberEnd > 0 && !own[numberEnd - 1].isDigit())
        --numberEnd;
    qsizetype numberStart = numberEnd;
    while (numberStart > 0 && own[numberStart - 1].isDigit())
        --numberStart;
    const QString number = own.mid(numberStart, numberEnd - numberStart);
    const bool bracketed = numberStart > 0 && numberEnd < own.size() && own[numberStart - 1].category() == QChar::Punctuation_Open &&
                           own[numberEnd].category() == QChar::Punctuation_Close;
    using Score = std::tuple<bool, bool, bool, bool, int, bool, bool, int>;
    QString best;
    Score bestScore{false, false, false, false, -1, false, false, std::numeric_limits<int>::min()};
    // Whether the cut fits; scored where it reads apart.
    const auto consider = [&](const QString& beginning, qsizetype from, const QString& middle, const QString& end) {
        const QString cut = beginning + ellipsis + (middle.isEmpty() ? QString() : middle + ellipsis) + end;
        if (metrics.horizontalAdvance(cut) > width)
            return false;
        if (!BracketsPaired(cut) || !CutTellsApart(cut, name, siblings, told))
            return true;
        const QString kept = beginning + middle + end;
        const int letters = static_cast<int>(std::count_if(kept.begin(), kept.end(), [](QChar c) { return !IsPunctuation(c); }));
        const auto third = std::max<qsizetype>(1, (beginning.size() + end.size()) / 3);
        const bool bracketsCut = CutsBrackets(own, {beginning.size(), middle.isEmpty() ? beginning.size() : from,
                                                   from + middle.size(), own.size() - end.size()});
        const qsizetype endFrom = own.size() - end.size();
        const bool keepsNumber = number.isEmpty() || (!end.isEmpty() && endFrom <= numberStart) ||
                                 (!middle.isEmpty() && from <= numberStart && from + middle.size() >= numberEnd);
        const bool keepsItsBrackets = !bracketed || (!end.isEmpty() && endFrom < numberStart);
        const Score score{keepsNumber, keepsItsBrackets, !beginning.isEmpty(), !bracketsCut, letters, !end.isEmpty(), middle.isEmpty(),
                          -static_cast<int>(std::abs(beginning.size() - third) + middle.size())};
        if (score > bestScore) {
            bestScore = score;
            best = cut;
        }
        return true;
    };
    for (qsizetype a = 0; a < own.size(); ++a)
        for (qsizetype b = a == 0 ? 1 : 0; a + b < own.size(); ++b)
            if (!consider(own.left(a), a, QString(), own.right(b)))
                break;
    // Its first characters, a piece of its middle, and as much of its end as still fits.
    for (qsizetype a = 1; a < own.size(); ++a) {
        if (metrics.horizontalAdvance(own.left(a) + ellipsis + ellipsis) > width)
            break;
        for (qsizetype from = a + 1; from < own.size(); ++from)
            for (qsizetype length = 1; from + length < own.size(); ++length) {
                if (!consider(own.left(a), from, own.mid(from, length), QString()))
                    break;
                for (qsizetype b = 1; from + length + b < own.size(); ++b)
                    if (!consider(own.left(a), from, own.mid(from, length), own.right(b)))
                        break;
            }
    }
    return best;
}

QStringList SiblingNames(const QModelIndex& index)
{
    QStringList siblings;
    const QAbstractItemModel* model = index.model();
    for (int row = 0; row < model->rowCount(index.parent()); ++row)
        siblings << model->index(row, index.column(), index.parent()).data(Qt::DisplayRole).toString();
    return siblings;
}

}  // namespace

QString ElideApart(const QString& name, const QStringList& siblings, const QFontMetrics& metrics, int width, qsizetype toldAbove)
{
    if (name.isEmpty() || metrics.horizontalAdvance(name) <= width)
        return name;
    // What the item above tells goes first, without a mark (the month over its bills reads as
    // their start): what the name has of its own shows whole where it fits ("差旅费报销（2）");
    // else it is cut below as the start told gives way.
    const qsizetype toldStart = std::min(toldAbove, name.size() - 2);
    if (toldStart >= 2 && metrics.horizontalAdvance(name.mid(toldStart)) <= width)
        return name.mid(toldStart);
    // An end every sibling shares ("有限公司" of the companies) tells none of them apart: it gives
    // way first, marked, so each keeps what is its own ("武汉楚天建材…" beside "武汉长江印务…",
    // not "武汉…公司" twice), its beginning kept as far as the room holds.
    if (const qsizetype end = toldStart >= 2 ? 0 : SharedEndApart(name, siblings); end > 0) {
        const QString ellipsis(QChar(0x2026));
        for (qsizetype kept = name.size() - end; kept >= 2; --kept) {
            const QString cut = name.left(kept) + ellipsis;
            if (metrics.horizontalAdvance(cut) > width)
                continue;
            if (BracketsPaired(cut) && CutTellsApart(cut, name, siblings, 0))
                return cut;
            break;
        }
    }
    const QString usual = UsualCut(name, siblings, metrics, width, toldAbove);
    // The usual cut may read as a sibling's would ("导入…公司" for three companies) or, under a
    // parent that tells the name's start, lose the beginning of the part below it (a bill's kind:
    // "报…（2）" beside "费…报销"): then the cut that keeps what tells the name apart is drawn.
    const qsizetype told = std::clamp<qsizetype>(toldAbove, 0, std::max<qsizetype>(0, name.size() - 2));
    const qsizetype below = told >= 2 ? told : 0;
    const QString own = name.mid(below);
    const QString ellipsis(QChar(0x2026));
    QString shown = usual.startsWith(ellipsis) ? usual.mid(1) : usual;
    if (below > 0 && shown.startsWith(name.left(below)))
        shown = shown.mid(below);
    const bool keepsBeginning = below == 0 || usual.endsWith(own) || shown.startsWith(own.front());
    // The number a name ends with, in its brackets where it has them, tells two bills of one kind
    // apart: a cut keeps it at its end.
    qsizetype numberFrom = name.size();
    if (numberFrom > 0 && name.back().category() == QChar::Punctuation_Close)
        --numberFrom;
    const qsizetype digitsEnd = numberFrom;
    while (numberFrom > 0 && name[numberFrom - 1].isDigit())
        --numberFrom;
    if (numberFrom < digitsEnd && numberFrom > 0 && name[numberFrom - 1].category() == QChar::Punctuation_Open)
        --numberFrom;
    const bool keepsNumber = numberFrom == digitsEnd || usual.endsWith(name.mid(numberFrom));
    if (keepsBeginning && keepsNumber && BracketsPaired(usual) && CutTellsApart(usual, name, siblings, below))
        return usual;
    const QString telling = TellingCut(name, own, siblings, below, metrics, width);
    if (!telling.isEmpty())
        return telling;
    if (BracketsPaired(usual))
        return usual;
    // No cut reads apart in this little room: the longest end of the name with its brackets whole
    // ("…（2）"), else its longest beginning.
    for (qsizetype kept = own.size() - 1; kept > 0; --kept) {
        if (const QString end = ellipsis + own.right(kept); BracketsPaired(end) && metrics.horizontalAdvance(end) <= width)
            return end;
    }
    for (qsizetype kept = own.size() - 1; kept > 0; --kept) {
        if (const QString start = own.left(kept) + ellipsis; BracketsPaired(start) && metrics.horizontalAdvance(start) <= width)
            return start;
    }
    return usual;
}

namespace {

QString UsualCut(const QString& name, const QStringList& siblings, const QFontMetrics& metrics, int width, qsizetype toldAbove)
{
    // A start the parent tells gives way like one the siblings share: a bill alone in its month
    // keeps its kind in sight ("…差旅费报销") rather than the year it shares with the month above.
    // Two characters of the name stay its own.
    const qsizetype told = std::min(toldAbove, name.size() - 2);
    const qsizetype shared = std::max(SharedStartApart(name, siblings), told < 2 ? 0 : told);
    if (shared == 0)
        return metrics.elidedText(name, Qt::ElideMiddle, width);
    const QString ellipsis(QChar(0x2026));
    const QString own = name.mid(shared);
    const int left = width - metrics.horizontalAdvance(ellipsis);
    if (metrics.horizontalAdvance(own) <= left) {
        // The room left over shows as much of the shared start as fits before the mark, so the
        // name reads as itself ("2026年4月差…报销（2）") and not as its last characters alone;
        // what the parent tells shows whole or not at all ("费…报销" under "2026-4", not "20…报销").
        // Below a start the parent tells, all the rest of the name comes first ("…差旅费报销（2）",
        // rather than the month again and its kind cut), then as much of its beginning as fits
        // before the different end ("差旅…报销（2）").
        const qsizetype from = told >= 2 && told <= shared ? told : 0;
        const auto fits = [&](const QString& cut) { return metrics.horizontalAdvance(cut) <= width; };
        if (from > 0)
            if (const QString below = ellipsis + name.mid(from); fits(below))
                return below;
        for (qsizetype start = shared - 1; start > from; --start)
            if (const QString cut = name.left(start) + ellipsis + own; fits(cut))
                return cut;
        if (from > 0) {
            for (qsizetype start = shared - 1; start > from; --start)
                if (const QString cut = name.mid(from, start - from) + ellipsis + own; fits(cut))
                    return cut;
        }
        return ellipsis + own;
    }
    // Too long still: what differs is cut in the middle, keeping its first character and as much
    // of its end as a third of the kept characters for its beginning leaves: names of a month
    // differ in their kind's first character or in their number at the end ("报…（2）");
    // the mark of the shared start goes where that shows one more character of the name's own
    // ("差…报销" rather than "…差…销"): the parent's name above stands for that start (a month over
    // its bills) and the tip tells the whole name.
    const auto middle = [&](int room) {
        QString best;
        for (qsizetype kept = 2; kept < own.size(); ++kept) {
            const qsizetype beginning = std::max<qsizetype>(1, kept / 3);
            const QString cut = own.left(beginning) + ellipsis + own.right(kept - beginning);
            if (metrics.horizontalAdvance(cut) > room)
                break;
            best = cut;
        }
        return best;
    };
    const QString marked = middle(left);
    const QString unmarked = middle(width);
    if (!marked.isEmpty() && marked.size() >= unmarked.size())
        return ellipsis + marked;
    if (!unmarked.isEmpty())
        return unmarked;
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

}  // namespace

void ElideNamesApart(QTreeView* tree, StartToldAbove toldAbove)
{
    tree->setItemDelegate(new NamesApartDelegate(std::move(toldAbove), tree));
}

void ElideNamesWithTips(QTreeView* tree)
{
    // A column as wide as the tree: a column grown past the tree's edge (scrolled sideways) cut
    // its names there without a mark, and names alike in their first characters looked the same.
    tree->header()->setStretchLastSection(true);
    tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Cut in the middle: names of one month differ at their ends ("…费用报销", "…费用报销（2）").
    tree->setTextElideMode(Qt::ElideMiddle);
    // The pane asks for its width again once the names, icons or fonts stopped changing, each
    // item measured as it is then drawn.
    auto* fit = new QTimer(tree);
    fit->setSingleShot(true);
    fit->setInterval(0);
    QObject::connect(fit, &QTimer::timeout, tree, [tree] { tree->updateGeometry(); });
    auto refit = [fit] { fit->start(); };
    const QAbstractItemModel* model = tree->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, refit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, fit, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fit, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, fit, refit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, fit, refit);
    QObject::connect(tree, &QTreeView::expanded, fit, refit);
    QObject::connect(tree, &QTreeView::collapsed, fit, refit);
    TipCutTexts(tree);
}

namespace {

// The width of a tree whose widest item, as indented, is `widest`: its frame and a vertical scroll
// bar beside it; 0 without items.
int TreeWidthFor(const QTreeView& tree, int widest)
{
    if (widest == 0)
        return 0;
    return widest + 2 * tree.frameWidth() + tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
}

// The widest of the items down to `depth` levels below the top, expanded or not, as `itemWidth`
// measures each (0 to leave it out) with its indentation; `deepestOnly` measures only the level
// at `depth`.
int WidestItem(const QTreeView& tree, int depth, bool deepestOnly, const std::function<int(const QModelIndex&)>& itemWidth)
{
    const QAbstractItemModel* model = tree.model();
    if (!model)
        return 0;
    const int rootIndent = tree.rootIsDecorated() ? 1 : 0;
    int widest = 0;
    // The items still to visit below: (parent index, the level of its children).
    std::vector<std::pair<QModelIndex, int>> parents{{tree.rootIndex(), 0}};
    while (!parents.empty()) {
        const auto [parent, level] = parents.back();
        parents.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            if (level == depth || !deepestOnly) {
                if (const int width = itemWidth(index); width > 0)
                    widest = std::max(widest, tree.indentation() * (level + rootIndent) + width);
            }
            if (level < depth && model->hasChildren(index))
                parents.emplace_back(index, level + 1);
        }
    }
    return widest;
}

// The width of the tree whose item `depth` levels below the top writes a text that wide: its
// indentation, an icon, the item view's margins, the frame and a vertical scroll bar.
int ItemWidthFor(const QTreeView& tree, int depth, int textWidth)
{
    const QStyle* style = tree.style();
    const int rootIndent = tree.rootIsDecorated() ? 1 : 0;
    const int icon = tree.iconSize().isValid() ? tree.iconSize().width() : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree);
    // The item view's margins around the icon and the text.
    const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    return tree.indentation() * (depth + rootIndent) + 2 * margin + icon + textWidth + 2 * tree.frameWidth() +
           style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
}

}  // namespace

int NamesWidth(const QTreeView& tree, int depth)
{
    return TreeWidthFor(tree, WidestItem(tree, depth, false, [&tree](const QModelIndex& index) { return tree.sizeHintForIndex(index).width(); }));
}

int LeastNamesWidth(const QTreeView& tree, int depth, int characters)
{
    return ItemWidthFor(tree, depth, tree.fontMetrics().horizontalAdvance(QString(characters, QChar(0x4E2D))));
}

int TextItemWidth(const QTreeView& tree, int depth, const QString& text)
{
    QFont bold = tree.font();
    bold.setBold(true);
    return ItemWidthFor(tree, depth, QFontMetrics(bold).horizontalAdvance(text));
}

int OwnPartsWidth(const QTreeView& tree, int characters)
{
    const QAbstractItemModel* model = tree.model();
    if (!model || model->rowCount(tree.rootIndex()) == 0)
        return 0;
    QStringList names;
    for (int row = 0; row < model->rowCount(tree.rootIndex()); ++row)
        names << model->index(row, 0, tree.rootIndex()).data(Qt::DisplayRole).toString();
    int widest = 0;
    for (const QString& name : names) {
        const qsizetype own = name.size() - SharedEndApart(name, names);
        const QString shown = own < name.size() || own > characters ? name.left(std::min<qsizetype>(own, characters)) + QChar(0x2026) : name;
        widest = std::max(widest, TextItemWidth(tree, 0, shown));
    }
    return widest;
}

int PaneWidthForNames(const QTreeView& tree, int depth, int given, int most)
{
    return std::max(given, std::min(NamesWidth(tree, depth), most));
}

}  // namespace uikit
