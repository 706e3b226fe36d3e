#include "platform/ui/input_rules.h"
#include "platform/db/column_widths.h"
#include <QDebug>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QValidator>

namespace ui {
namespace {

class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

void allowOnly(QLineEdit* edit, const QString& allowed)
{
    const QString pattern = QStringLiteral("[%1]*").arg(QRegularExpression::escape(allowed).replace(QLatin1String("\\-"), QLatin1String("\\-")));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

void digitsOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void amountOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}(\\.[0-9]{0,2})?")), edit));
}

int fitColumn(QLineEdit* edit, const QString& table, const QString& column)
{
    const int w = db::columnWidth(table, column);
    if (w > 0) edit->setMaxLength(w);
    else qWarning("fitColumn: %s.%s is not a text column of the schema", qPrintable(table), qPrintable(column));
    return w;
}

void noDigits(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^0-9]*")), edit));
}

void upperCase(QLineEdit* edit)
{
    edit->setValidator(new UpperValidator(edit));
}

} // namespace ui
