#pragma once
// Qt converts and paints large pictures in pieces on its global thread pool (QThreadPool::
// globalInstance()) and waits on the calling thread, the GUI thread too, until every piece is
// done. A piece whose thread cannot be created (memory run out: "QThread::start: Thread creation
// error") never runs, and that wait never ends. The pool's threads are therefore all started
// while memory is plentiful and told never to expire (QThreadPool::setExpiryTimeout(-1): threads
// created from then on stay until the pool goes), so a later piece is always handed to a thread
// that runs, never to one that must be created.
//
// A thread the pool could not create stays in its books as a busy one for good (the pool counts
// every thread it made that is neither waiting nor expired as active, and one that never ran never
// comes back). So when only some threads start, the pool's limit stays the number it tried: the
// threads that never came fill their share of it, the ones that run are all that is free, and a
// piece finds one of them waiting rather than a new thread to create. Lowered to the threads that
// run, the limit would count the missing ones against them, and with as many missing as running
// no piece would ever be handed out.

namespace platform {

// How many of the pool's threads started.
enum class PooledThreadsStarted { All, Some, None };

// At start, once the application object exists, before any picture work. With Some, the ones
// that started are all the pool uses. With None a large picture can never be painted: the
// program cannot run.
PooledThreadsStarted StartPooledThreads();

// A pool that could not start every thread still counts the pieces it handed to the threads that
// never came as running, and the application object waits at its end for the pool's work to be
// done: for ever. A program whose StartPooledThreads did not answer All ends with this instead, once its own
// objects are gone (windows closed, settings and files written): its output is flushed and the
// process ends with status, the application object left to the system.
[[noreturn]] void EndWithoutWaitingForThePool(int status);

}  // namespace platform
