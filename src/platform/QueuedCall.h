#pragma once
// Posting a call to the thread of a receiver object, from any thread.
//
// A queued QMetaObject::invokeMethod moves the functor into a slot object that the posting call
// and the receiver's event share; whichever of them lets go last deletes it, often the posting
// thread, just after the receiver has run the call. Qt orders these steps with atomics and
// futexes inside its own library, which ThreadSanitizer does not see in a Qt built without it,
// so it would take every queued call that captures a value for a race between the call and the
// delete (or between the capture and the call). PostQueued posts the call like a queued
// invokeMethod and orders the same steps with an atomic inside the functor, where the sanitizer
// sees them: the capture before the call, the call before the delete.

#include <QMetaObject>
#include <QObject>
#include <atomic>
#include <type_traits>
#include <utility>

namespace platform {

namespace queuedcall {

template <class Call>
class OrderedCall {
public:
    explicit OrderedCall(Call call) : m_call(std::move(call)) { publish(); }
    OrderedCall(OrderedCall&& other) noexcept(std::is_nothrow_move_constructible_v<Call>)
        : m_call((other.observe(), std::move(other.m_call)))
    {
        publish();
    }
    OrderedCall(const OrderedCall&) = delete;
    OrderedCall& operator=(const OrderedCall&) = delete;
    OrderedCall& operator=(OrderedCall&&) = delete;
    ~OrderedCall() { observe(); }

    void operator()()
    {
        observe();
        m_call();
        publish();
    }

private:
    void publish() { m_handedOver.store(true, std::memory_order_release); }
    void observe() const { (void)m_handedOver.load(std::memory_order_acquire); }

    Call m_call;
    std::atomic<bool> m_handedOver{false};
};

}  // namespace queuedcall

// Runs call() on the receiver's thread from its event loop, unless the receiver is gone by
// then. False when the receiver was null.
template <class Call>
bool PostQueued(QObject* receiver, Call&& call)
{
    return QMetaObject::invokeMethod(receiver, queuedcall::OrderedCall<std::decay_t<Call>>(std::forward<Call>(call)),
                                     Qt::QueuedConnection);
}

}  // namespace platform
