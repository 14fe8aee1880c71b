#pragma once
// Lets a request run as a read beside other reads: while a ReadOnlyScope lives on a thread, any
// change of the kept state on that thread (ServiceModel::write, FileStore::put and remove) throws
// ChangeNeeded before it changes anything, and the server runs the request again as a change.
// The scope also remembers the refusal, so a handler whose catch-all swallows ChangeNeeded still
// has its request run again as a change. The flags are per thread because a request runs on its
// connection's thread from start to end.

#include <functional>

namespace standin::model {

// Not a std::exception: a handler's own catch of those must not swallow it.
struct ChangeNeeded {};

class ReadOnlyScope {
public:
    ReadOnlyScope();
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

    // Throws ChangeNeeded when the calling thread is inside a ReadOnlyScope.
    static void RefuseChange();
    // Whether a change was refused inside this scope, whatever the handler did with the throw.
    bool changeRefused() const;

private:
    bool m_outer;
    bool m_outerRefused;
};

// While it lives on a thread, runs start once, right before the first change of the kept state
// that thread makes (outside a ReadOnlyScope): a request that turns out to be a change takes the
// change lock and notes what it may have to undo only then, so reads never wait for it.
class FirstChangeHook {
public:
    explicit FirstChangeHook(std::function<void()> start);
    ~FirstChangeHook();
    FirstChangeHook(const FirstChangeHook&) = delete;
    FirstChangeHook& operator=(const FirstChangeHook&) = delete;

private:
    friend class ReadOnlyScope;
    std::function<void()> m_start;
    FirstChangeHook* m_outer;
};

}  // namespace standin::model
