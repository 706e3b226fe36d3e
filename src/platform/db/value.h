#pragma once
// A value bound to a statement parameter. Values from users always travel this
// way, never pasted into SQL text.
#include "platform/money.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <variant>

namespace db {

class Value {
public:
    using Data = std::variant<std::monostate, qint64, double, QString, QDate, QDateTime, platform::Money>;
    Value() = default;
    Value(std::nullptr_t) { }
    Value(int v) : d_(qint64(v)) { }
    Value(unsigned v) : d_(qint64(v)) { }
    Value(long v) : d_(qint64(v)) { }
    Value(long long v) : d_(qint64(v)) { }
    Value(unsigned long long v) : d_(qint64(v)) { }
    Value(unsigned long v) : d_(qint64(v)) { }
    Value(bool v) : d_(qint64(v ? 1 : 0)) { }
    Value(double v) : d_(v) { }
    Value(const QString& v) : d_(v) { }
    Value(const char* v) : d_(QString::fromUtf8(v)) { }
    Value(const QDate& v) : d_(v) { }
    Value(const QDateTime& v) : d_(v) { }
    Value(platform::Money v) : d_(v) { }
    const Data& data() const { return d_; }
    bool isNull() const { return std::holds_alternative<std::monostate>(d_); }

private:
    Data d_;
};

} // namespace db
