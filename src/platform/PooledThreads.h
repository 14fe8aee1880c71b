#pragma once
// Qt converts and paints large pictures in pieces on its global thread pool (QThreadPool::
// globalInstance()) and waits on the calling thread, the GUI thread too, until every piece is
// done. A piece whose thread cannot be created (memory run out: "QThread::start: Thread creation
// error") never runs, and that wait never ends. The pool's threads are therefore all started
// while memory is plentiful and told never to expire (QThreadPool::setExpiryTimeout(-1): threads
// created from then on stay until the pool goes), so a later piece is always handed to a thread
// that runs, never to one that must be created.

namespace platform {

// At start, once the application object exists, before any picture work. True when every
// thread of the pool started; false when fewer could (they are then all the pool keeps using).
bool StartPooledThreads();

// A pool that could not start every thread still counts the pieces it handed to the threads that
// never came as running, and the application object waits at its end for the pool's work to be
// done: for ever. A program whose StartPooledThreads said so ends with this instead, once its own
// objects are gone (windows closed, settings and files written): its output is flushed and the
// process ends with status, the application object left to the system.
[[noreturn]] void EndWithoutWaitingForThePool(int status);

}  // namespace platform
