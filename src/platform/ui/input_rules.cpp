#include "platform/ui/input_rules.h"
#include "platform/db/column_widths.h"
#include <QDateTimeEdit>
#include <QDebug>
#include <QKeyEvent>
#include <QLocale>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QValidator>
#include <functional>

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

class UpperNoDigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (c.isDigit()) return Invalid;
        input = input.toUpper();
        return Acceptable;
    }
};

void showRefusal(const KeyRefusal& box)
{
    switch (box.icon) {
    case Icon::Information: info(box.text, box.title); break;
    case Icon::Warning: warning(box.text, box.title); break;
    case Icon::None: plain(box.text, box.title); break;
    case Icon::Error:
    case Icon::Question: error(box.text, box.title); break;
    }
}

// Answers a typed key that the rule refuses with its box; the validator has
// the last word on what the edit takes, pasted text included.
class RefusedKeyBox : public QObject {
public:
    RefusedKeyBox(QObject* parent, std::function<bool(QChar)> refused, KeyRefusal box)
        : QObject(parent), refused_(std::move(refused)), box_(std::move(box))
    { }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() == QEvent::KeyPress) {
                    const QString t = static_cast<QKeyEvent*>(e)->text();
                    if (t.size() == 1 && t[0].isPrint() && refused_(t[0])) {
                        showRefusal(box_);
                        return true;
                    }
                }
                return QObject::eventFilter(o, e);
            },
            true);
    }

private:
    std::function<bool(QChar)> refused_;
    KeyRefusal box_;
};

void answerRefusedKeys(QWidget* w, std::function<bool(QChar)> refused, const std::optional<KeyRefusal>& box)
{
    if (box) w->installEventFilter(new RefusedKeyBox(w, std::move(refused), *box));
}

} // namespace

void allowOnly(QLineEdit* edit, const QString& allowed)
{
    const QString pattern = QStringLiteral("[%1]*").arg(
        QRegularExpression::escape(allowed).replace(QLatin1String("\\-"), QLatin1String("\\-")));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
}

void digitsOnly(QLineEdit* edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
}

void amountOnly(QLineEdit* edit, int wholeDigits)
{
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}(\\.[0-9]{0,2})?").arg(wholeDigits)), edit));
}

int fitColumn(QLineEdit* edit, const QString& table, const QString& column, const QString& prefix)
{
    const int w = db::columnWidth(table, column) - int(prefix.size());
    if (w > 0) {
        edit->setMaxLength(w);
        edit->setProperty(kColumnProperty, QString(table + QLatin1Char('.') + column));
        if (!prefix.isEmpty()) edit->setProperty(kPrefixProperty, int(prefix.size()));
    } else
        qWarning("fitColumn: %s.%s is not a text column of the schema", qPrintable(table), qPrintable(column));
    return w;
}

void fitColumns(const QString& table, const ColumnEdits& edits)
{
    for (const auto& [edit, column] : edits) fitColumn(edit, table, QString::fromUtf8(column));
}

int fitColumn(QPlainTextEdit* memo, const QString& table, const QString& column)
{
    const int chars = db::columnWidth(table, column);
    const int bytes = chars > 0 ? 0 : db::textColumnBytes(table, column);
    if (chars <= 0 && bytes <= 0) {
        qWarning("fitColumn: %s.%s is not a text column of the schema", qPrintable(table), qPrintable(column));
        return 0;
    }
    memo->setProperty(kColumnProperty, QString(table + QLatin1Char('.') + column));
    memo->setProperty(kLimitProperty, chars > 0 ? chars : bytes);
    ui::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, chars, bytes] {
        QString t = memo->toPlainText();
        if (chars > 0 ? t.size() <= chars : t.toUtf8().size() <= bytes) return;
        if (chars > 0)
            t.truncate(chars);
        else {
            // Cut whole characters only: the bytes' prefix may end inside one.
            t = QString::fromUtf8(t.toUtf8().left(bytes));
            while (t.endsWith(QChar::ReplacementCharacter) || t.toUtf8().size() > bytes) t.chop(1);
        }
        const QSignalBlocker block(memo);
        memo->setPlainText(t);
        QTextCursor c = memo->textCursor();
        c.movePosition(QTextCursor::End);
        memo->setTextCursor(c);
    });
    return chars > 0 ? chars : bytes;
}

int fitNumber(QLineEdit* edit, const QString& table, const QString& column, Decimals decimals)
{
    const int digits = db::wholeDigits(table, column);
    if (digits <= 0) {
        qWarning("fitNumber: %s.%s is not a number column of the schema", qPrintable(table), qPrintable(column));
        return 0;
    }
    // A narrower rule of the edit's own (hours from 0 to 40) stays.
    if (decimals == Decimals::Signed)
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("-?[0-9]{0,%1}(\\.[0-9]{0,2})?").arg(digits)), edit));
    else if (decimals == Decimals::AsColumn && db::isDecimalColumn(table, column))
        amountOnly(edit, digits);
    else
        edit->setMaxLength(qMin(edit->maxLength(), digits));
    edit->setProperty(kNumberColumnProperty, QString(table + QLatin1Char('.') + column));
    return digits;
}

void writesNoColumn(QWidget* edit) { edit->setProperty(kNoColumnProperty, true); }

void noDigits(QLineEdit* edit, Letters letters, const std::optional<KeyRefusal>& box)
{
    if (letters == Letters::Upper)
        edit->setValidator(new UpperNoDigitsValidator(edit));
    else
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^0-9]*")), edit));
    answerRefusedKeys(
        edit, [](QChar c) { return c.isDigit(); }, box);
}

void decimalKeys(QLineEdit* edit, const std::optional<KeyRefusal>& box)
{
    QString allowed = QStringLiteral("0123456789-.");
    const QString sep = QLocale().decimalPoint();
    if (!allowed.contains(sep)) allowed += sep;
    allowOnly(edit, allowed);
    answerRefusedKeys(
        edit, [allowed](QChar c) { return !allowed.contains(c); }, box);
}

void noLetters(QDateTimeEdit* date, const KeyRefusal& box)
{
    const auto letter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    auto* f = new RefusedKeyBox(date, letter, box);
    // Keys reach the box or, with the focus, its text part.
    date->installEventFilter(f);
    if (auto* text = date->findChild<QLineEdit*>()) text->installEventFilter(f);
}

void upperCase(QLineEdit* edit) { edit->setValidator(new UpperValidator(edit)); }

void upperCase(QPlainTextEdit* memo)
{
    ui::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString t = memo->toPlainText();
        const QString u = t.toUpper();
        if (t == u) return;
        QTextCursor c = memo->textCursor();
        const int pos = c.position();
        const QSignalBlocker block(memo);
        memo->setPlainText(u);
        c = memo->textCursor();
        c.setPosition(qMin(pos, int(u.size())));
        memo->setTextCursor(c);
    });
}

} // namespace ui
