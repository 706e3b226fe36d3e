// An edit a user types into that writes a text column takes at most what the
// column holds: each form's edits read as the program created them, the
// widths read from the schema. A refusal of the server for a text too long
// names the caption of the field, as the user knows it.
#include "platform/db/column_widths.h"
#include "platform/db/error.h"
#include "platform/ui/guard.h"
#include "platform/ui/input_rules.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QValidator>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

QLineEdit* formEdit(const char* form, const char* edit)
{
    for (QWidget* f : programForms())
        if (f->objectName() == QLatin1String(form)) return f->findChild<QLineEdit*>(QLatin1String(edit));
    return nullptr;
}

// The whole digits a DECIMAL(p,s) column of the schema files holds; 0 unknown.
int wholeDigits(const QString& column)
{
    const QRegularExpression decl(QStringLiteral("\\b%1\\s+DECIMAL\\((\\d+),\\s*(\\d+)\\)").arg(column),
                                  QRegularExpression::CaseInsensitiveOption);
    const QDir dir(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")})) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        if (const auto m = decl.match(QString::fromUtf8(f.readAll())); m.hasMatch())
            return m.captured(1).toInt() - m.captured(2).toInt();
    }
    return 0;
}

bool accepts(const QLineEdit* e, QString text)
{
    int pos = 0;
    return e->validator() && e->validator()->validate(text, pos) != QValidator::Invalid;
}

// Whether the edit lets through the text, as typing or pasting would.
bool takes(const QLineEdit* e, QString text)
{
    int pos = 0;
    return text.size() <= e->maxLength()
           && (!e->validator() || e->validator()->validate(text, pos) != QValidator::Invalid);
}

// What is wrong with a typed edit's limit against its column; empty when it
// takes at most what the column holds, or writes no column.
QString limitFault(const QWidget* w)
{
    if (w->property(ui::kNoColumnProperty).toBool()) return {};
    const auto* line = qobject_cast<const QLineEdit*>(w);
    if (const QString number = w->property(ui::kNumberColumnProperty).toString(); line && !number.isEmpty()) {
        const int digits = db::wholeDigits(number.section('.', 0, 0), number.section('.', 1));
        if (digits <= 0) return number + QStringLiteral(" is no number column");
        if (takes(line, QString(digits + 1, '9'))) return number + QStringLiteral(" holds %1 digits").arg(digits);
        return {};
    }
    const QString column = w->property(ui::kColumnProperty).toString();
    if (column.isEmpty()) return QStringLiteral("no column, nor marked as writing none");
    const QString table = column.section('.', 0, 0), name = column.section('.', 1);
    const int chars = db::columnWidth(table, name);
    if (line)
        return chars > 0 && line->maxLength() + line->property(ui::kPrefixProperty).toInt() == chars
                   ? QString()
                   : column + QStringLiteral(" holds %1").arg(chars);
    const int limit = chars > 0 ? chars : db::textColumnBytes(table, name);
    return limit > 0 && w->property(ui::kLimitProperty).toInt() == limit
               ? QString()
               : column + QStringLiteral(" holds %1").arg(limit);
}

// The edits a user types into: line edits (but the text parts of spin, date
// and combo boxes) and memos, not read only.
QWidgetList typedEdits(QWidget* form)
{
    QWidgetList out;
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        if (!e->isReadOnly() && !qobject_cast<QAbstractSpinBox*>(e->parentWidget())
            && !qobject_cast<QComboBox*>(e->parentWidget()))
            out << e;
    for (QPlainTextEdit* m : form->findChildren<QPlainTextEdit*>())
        if (!m->isReadOnly()) out << m;
    return out;
}

TEST(ColumnEdits, EveryEditTakesAtMostWhatItsColumnHolds)
{
    createProgramForms();
    // Every typed edit of every form takes at most what the column it writes
    // holds, or is marked as writing none.
    int typed = 0;
    QStringList faults;
    for (QWidget* form : programForms())
        for (QWidget* e : typedEdits(form)) {
            ++typed;
            if (const QString fault = limitFault(e); !fault.isEmpty())
                faults << form->objectName() + '.' + e->objectName() + ": " + fault;
        }
    EXPECT_GT(typed, 280);
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " edits:\n" << faults.join('\n').toStdString();

    // The edits of the columns whose edits once took more than they hold.
    struct Case {
        const char* form;
        const char* edit;
        const char* table;
        const char* column;
    };
    const Case cases[] = {
        {"f_grados", "Edit2", "grados", "descripcion"},
        {"f_grupos", "Edit1", "grupos", "grupo"},
        {"f_alum_doctos", "tdescripcion", "documentos", "documento"},
        {"f_bitacora_de_eventos", "tarea", "bitacora_eventos", "area"},
        {"f_conf_gral_sistema", "tRFC", "configuracion_sistema", "rfc"},
        {"f_conf_gral_sistema", "tCP", "configuracion_sistema", "cp"},
        {"f_conf_gral_sistema", "tTelefono", "configuracion_sistema", "telefono"},
        {"f_asesorias", "Edit2", "asesorias", "matricula"},
        {"f_asesorias", "Edit3", "asesorias", "grupo"},
        {"F_cob_recibos", "txtreferencia", "movimientos_edocuenta", "ec_idconcepto"},
        {"F_cob_recibos", "txtreferencia", "recibos", "r_idconcepto"},
        {"f_alumnos", "ttelefonos", "historial_clinico", "telefonos"},
        {"f_alumnos", "tespecifique2", "historial_clinico", "especifique4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + "." + c.edit);
        QLineEdit* e = formEdit(c.form, c.edit);
        ASSERT_TRUE(e);
        const int width = db::columnWidth(QLatin1String(c.table), QLatin1String(c.column));
        ASSERT_GT(width, 0) << c.table << "." << c.column;
        EXPECT_GT(e->maxLength(), 0);
        EXPECT_LE(e->maxLength(), width);
    }

    // The fee plan's surcharge percentage: as many whole digits as its column.
    QLineEdit* percent = formEdit("f_cuotas_relacion_nivel", "tPorc");
    ASSERT_TRUE(percent);
    const int digits = wholeDigits(QStringLiteral("porc_recargo"));
    ASSERT_GT(digits, 0);
    EXPECT_TRUE(accepts(percent, QString(digits, '9') + QStringLiteral(".5")));
    EXPECT_FALSE(accepts(percent, QString(digits + 1, '9')));
}

// The server's refusal of a text too long for its column names the caption
// of the edit on the shown form that writes that column, under the title of
// that form's refusals (the default box's where it has none of its own); a
// column no shown edit writes keeps its own name.
TEST(ColumnEdits, ATextTooLongIsToldByTheFieldsCaption)
{
    QDialog form;
    form.setObjectName(QStringLiteral("f_caja"));
    auto* g = new QGridLayout(&form);
    g->addWidget(new QLabel(QStringLiteral("Referencia banco"), &form), 0, 0);
    auto* reference = new QLineEdit(&form);
    g->addWidget(reference, 0, 1);
    ui::fitColumn(reference, QStringLiteral("movimientos_edocuenta"), QStringLiteral("ec_idconcepto"));
    form.show();
    MessageRecorder msgs;
    const auto refused = [](const char* column) {
        return std::make_exception_ptr(
            db::Error(1406, QStringLiteral("22001"),
                      QStringLiteral("Data too long for column '%1' at row 1").arg(QLatin1String(column))));
    };
    const QString tooLong =
        QStringLiteral("El texto capturado para \"Referencia banco\" es más largo de lo que admite la base de datos.");
    ui::showError(refused("ec_idconcepto"));
    EXPECT_TRUE(msgs.last(tooLong)) << msgs.texts().join('|').toStdString();
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Aulario"));
    ui::showError(refused("r_concepto"));
    EXPECT_TRUE(msgs.last(
        QStringLiteral("El texto capturado para \"r_concepto\" es más largo de lo que admite la base de datos.")))
        << msgs.texts().join('|').toStdString();
    form.hide();

    // The cashier's screens: the reference, refused, is told as their other refusals are.
    createProgramForms();
    for (const char* screen : {"F_cob_recibos", "f_recibos_libros_uniformes"}) {
        SCOPED_TRACE(screen);
        QWidget* cashier = formEdit(screen, "txtreferencia") ? formEdit(screen, "txtreferencia")->window() : nullptr;
        ASSERT_TRUE(cashier);
        cashier->show();
        ui::showError(refused("ec_idconcepto"));
        cashier->hide();
        EXPECT_TRUE(msgs.last(tooLong)) << msgs.texts().join('|').toStdString();
        EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Cobranza - Recibo"));
    }
}

} // namespace
