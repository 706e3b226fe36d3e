/*
 * Attaches input rules to existing widgets by means of validators, event filters and signal
 * connections. For line edits, an event filter sees each key first and answers a refused one with
 * a box, while the validator checks any text that arrives another way. The helper objects are
 * children of the widget they serve and are deleted with it.
 */
#include "platform/ui/reglas_captura.h"
#include "platform/ui/builders.h"
#include "platform/ui/messages.h"
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

// Refuses typed characters for which `refused` is true, with a box; the
// validator keeps pasted text to the same rule.
class RefusedKeys : public QObject {
public:
    RefusedKeys(QObject* parent, std::function<bool(QChar)> refused, QString message)
        : QObject(parent), refused_(std::move(refused)), message_(std::move(message)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded([&] {
        if (e->type() == QEvent::KeyPress) {
            const QString t = static_cast<QKeyEvent*>(e)->text();
            // Enter, Tab, Backspace and Ctrl shortcuts carry no text or a control character, so
            // they pass; only a single printable character is tested.
            if (t.size() == 1 && t[0].isPrint() && refused_(t[0])) {
                ui::error(message_, QStringLiteral("Aviso"));
                // Consumes the key, so the widget never receives it.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
        }, true);
    }

private:
    std::function<bool(QChar)> refused_;
    QString message_;
};

class UpperNoDigits : public QValidator {
public:
    using QValidator::QValidator;
    // One digit makes the whole change invalid, so the edit keeps its former text; otherwise the
    // capitals are written back through `input`: "ana" becomes "ANA", "ana3" is refused.
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (c.isDigit()) return Invalid;
        input = input.toUpper();
        return Acceptable;
    }
};

class EnterMoves : public QObject {
public:
    EnterMoves(QObject* parent, QWidget* to) : QObject(parent), to_(to) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded([&] {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // Key_Return is the main key and Key_Enter the keypad's.
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                to_->setFocus();
                // Stopped here, the key cannot go on to press a dialog's default button.
                return true;
            }
        }
        return QObject::eventFilter(o, e);
        }, true);
    }

private:
    // Not owned; it must stay alive as long as `from` can receive keys.
    QWidget* to_;
};

} // namespace

void rechaza_numeros(QLineEdit* edit, const QString& mensaje)
{
    edit->setValidator(new UpperNoDigits(edit));
    edit->installEventFilter(new RefusedKeys(edit, [](QChar c) { return c.isDigit(); }, mensaje));
}

void rechaza_letras(QLineEdit* edit)
{
    QString allowed = QStringLiteral("0123456789-.");
    const QString sep = QLocale().decimalPoint();
    // With a decimal comma the set becomes "0123456789-.,"; with a point nothing is added.
    if (!allowed.contains(sep)) allowed += sep;
    // escape() makes the "-" literal inside the brackets instead of a range sign. The "*" lets an
    // empty edit pass.
    edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[%1]*").arg(QRegularExpression::escape(allowed))), edit));
    // `allowed` is captured by copy because the filter outlives this call.
    edit->installEventFilter(new RefusedKeys(edit, [allowed](QChar c) { return !allowed.contains(c); },
                                             QStringLiteral("No puedes escribir letras !")));
}

void rechaza_letras(QDateTimeEdit* fecha)
{
    const auto letra = [](QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); };
    auto* f = new RefusedKeys(fecha, letra, QStringLiteral("No puedes escribir letras !"));
    // Keys reach the box or, with the focus, its text part.
    fecha->installEventFilter(f);
    if (auto* texto = fecha->findChild<QLineEdit*>()) texto->installEventFilter(f);
}

void solo_lista(QComboBox* combo) { ui::pickOnly(combo); }

void enter_pasa_a(QWidget* from, QWidget* to)
{
    auto* f = new EnterMoves(from, to);
    from->installEventFilter(f);
    // An editable combo gives its keys to its inner line edit, so the filter is needed there too.
    if (auto* combo = qobject_cast<QComboBox*>(from); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(f);
}

void mayusculas(QPlainTextEdit* memo)
{
    ui::connect(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString t = memo->toPlainText();
        const QString u = t.toUpper();
        // Text already in capitals is left alone, which spares the cursor and the undo history
        // that setPlainText resets.
        if (t == u) return;
        QTextCursor c = memo->textCursor();
        const int pos = c.position();
        // Without the block, setPlainText would emit textChanged and enter this slot again.
        const QSignalBlocker block(memo);
        memo->setPlainText(u);
        c = memo->textCursor();
        // Capitals can change the text's length, so the old position is capped at the new end.
        c.setPosition(qMin(pos, int(u.size())));
        memo->setTextCursor(c);
    });
}

void desmarca(QRadioButton* boton)
{
    const bool exclusive = boton->autoExclusive();
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so the flag is lifted
    // for the change and then put back.
    boton->setAutoExclusive(false);
    boton->setChecked(false);
    boton->setAutoExclusive(exclusive);
}

void mensaje_titulado(const QString& texto, const QString& titulo)
{
    ui::plain(texto, titulo);
}
