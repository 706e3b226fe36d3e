#pragma once
// The error boundary of every handler. No exception may leave a slot, an event
// handler or a callback into Qt: Qt's own frames between the handler and the
// event loop are not built to be unwound, so their cleanup (and the rest of
// the same event's signals) would be lost. Each handler therefore starts
// guarded: what it throws ends that handler alone, shown by showError().
//
//   ui::connect(sender, &S::signal, receiver, &R::slot)   as QObject::connect
//   ui::connect(sender, &S::signal, receiver, [..] {..})
//   void X::showEvent(QShowEvent* e) { ui::guarded([&] { .. }); }
#include <QObject>
#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace ui {

// Shows the error in the default error box ("Aulario"), in Spanish
// (errors::userText), and writes its detail to the log. Never throws. A text
// too long for the column of an edit on a shown form is told by the edit's
// caption, under the title the form gives its refusals, if it names one as
// its property kRefusalTitleProperty.
inline constexpr char kRefusalTitleProperty[] = "nubra_refusal_title";
void showError(const std::exception_ptr& e) noexcept;

// Runs f; what it throws is shown by showError() and goes no further. A
// handler that returns a value returns onError (default: a value-initialised
// one) when it threw.
template <class F> void guarded(F&& f) noexcept requires std::is_void_v<std::invoke_result_t<F&>>
{
    try {
        f();
    } catch (...) {
        showError(std::current_exception());
    }
}

template <class F, class R = std::invoke_result_t<F&>>
R guarded(F&& f, R onError = R()) noexcept requires(!std::is_void_v<std::invoke_result_t<F&>>)
{
    try {
        return f();
    } catch (...) {
        showError(std::current_exception());
    }
    return onError;
}

namespace detail {

// The slot called through a guard. Qt finds how many of the signal's
// arguments the slot takes by trying to call it: the constraint keeps that
// working through the wrapper.
template <class Receiver, class Slot> auto guardedSlot(Receiver receiver, Slot slot)
{
    if constexpr (std::is_member_function_pointer_v<Slot>) {
        return [ receiver, slot ](auto&&... args) requires std::invocable<Slot, Receiver, decltype(args)...>
        {
            guarded([&] { std::invoke(slot, receiver, std::forward<decltype(args)>(args)...); });
        };
    } else {
        return [slot = std::move(slot)](auto&&... args) mutable requires std::invocable<Slot&, decltype(args)...>
        {
            guarded([&] { std::invoke(slot, std::forward<decltype(args)>(args)...); });
        };
    }
}

} // namespace detail

// QObject::connect with the slot (a member of receiver, or a functor run in
// receiver's thread and disconnected with it) behind the error boundary.
template <class Sender, class Signal, class Receiver, class Slot>
requires std::is_convertible_v<Receiver, const QObject*> QMetaObject::Connection
connect(Sender sender, Signal signal, Receiver receiver, Slot slot, Qt::ConnectionType type = Qt::AutoConnection)
{
    return QObject::connect(sender, signal, receiver, detail::guardedSlot(receiver, std::move(slot)), type);
}

// A functor run in the sender's thread, disconnected with the sender.
template <class Sender, class Signal, class Slot>
requires(!std::is_member_function_pointer_v<Slot>) QMetaObject::Connection
    connect(Sender sender, Signal signal, Slot slot)
{
    return QObject::connect(sender, signal, sender, detail::guardedSlot(sender, std::move(slot)));
}

} // namespace ui
