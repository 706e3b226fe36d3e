#pragma once
// Check digits of the bank references that families quote when they deposit.
// Both rules trim blanks around the base first and append one digit: the one that
// brings the rule's sum up to the next multiple of ten.
#include "platform/errors.h"
#include <QString>
#include <stdexcept>

namespace core {

// Thrown by s_digito for a character that is neither a digit nor a capital A-Z.
// what() (UTF-8) names the character; the operation that asked for the reference
// must not complete.
class CheckDigitError : public errors::Refused<> {
public:
    explicit CheckDigitError(QChar character);
    QChar character() const { return ch_; }

private:
    QChar ch_;
};

// Mod-10 rule of the bank "SANTANDER": letters become one digit (A-I 1-9, J-R 1-9,
// S-Z 1-8), weights 2,1,2,1... from the right, every decimal digit of every product
// is added. Returns the trimmed base followed by its digit; throws CheckDigitError.
QString s_digito(const QString& base);

// 4-3-8 rule of any other bank: A-Q 1-17, R 9, S-Z 19-26, digits their value,
// anything else 0; weights 4,3,8,4,3,8... from the left, each product reduced to one
// digit. Returns the trimmed base with its digit, cut or blank-padded on the right
// to exactly 20 characters (a base of 20 or more characters loses its digit, since
// the bank's field holds 20). Never fails.
QString digito_bancomer(const QString& base);

// The reference of a base under the school's bank: the text in capitals completed
// by s_digito when bank is "SANTANDER", by digito_bancomer (20 characters, blanks
// kept) for any other value. Throws CheckDigitError as s_digito does.
QString bankReference(const QString& bank, const QString& base);

} // namespace core
