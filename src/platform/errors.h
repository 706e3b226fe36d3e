#pragma once
// Every error a user can meet, whatever part of the program threw it, becomes
// one Spanish text of its kind here; its technical detail (the server's,
// library's or engine's own words) is for the log only.
#include <QString>
#include <exception>
#include <stdexcept>

namespace errors {

// An operation the program refuses (a value it cannot take, a step missing
// before it): text() is the Spanish sentence the user reads. Thrown as
// Refused<the standard kind>, so a caller may also catch it by that kind.
class Refusal {
public:
    explicit Refusal(const QString& text) : text_(text) { }
    virtual ~Refusal() = default;
    const QString& text() const { return text_; }

private:
    QString text_;
};

template <class Std = std::runtime_error> class Refused : public Std, public Refusal {
public:
    explicit Refused(const QString& text) : Std(text.toStdString()), Refusal(text) { }
};

// The program's update (or the library check) could not go on; detail() says why.
class UpdateError : public std::runtime_error {
public:
    explicit UpdateError(const QString& detail) : std::runtime_error(detail.toStdString()) { }
};

// The Spanish text the user is shown for e.
QString userText(const std::exception& e);
// The same for what a catch (...) holds: the current exception.
QString userText(const std::exception_ptr& e);
// What the log keeps of e: its kind and its own words.
QString detail(const std::exception_ptr& e);

} // namespace errors
