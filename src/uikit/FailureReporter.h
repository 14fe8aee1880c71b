#pragma once
// Collects the items a run could not finish ("name: reason") from any thread and, after the
// run, shows them in one warning box under the caller's heading. A run without failures shows
// nothing.

#include <QString>
#include <QStringList>

#include <mutex>

class FailureReporter {
public:
    // At most this many items are listed; the heading still counts them all.
    static constexpr int kListedItems = 20;

    void Add(const QString& name, const QString& reason);
    int Count() const;
    QStringList Items() const;
    // The box text: the heading with %1 replaced by the count, then one line per listed item.
    QString Text(const QString& heading) const;
    // Shows the box (caption "Talvorium", warning icon) when anything failed.
    void Show(const QString& heading) const;

private:
    mutable std::mutex m_mutex;
    QStringList m_items;
};
