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

TEST(ColumnEdits, EveryEditTakesAtMostWhatItsColumnHolds)
{
    createProgramForms();
    // Every form: an edit that names its column takes that column's width.
    int named = 0;
    for (QWidget* form : programForms())
        for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
            const QString column = e->property(ui::kColumnProperty).toString();
            if (column.isEmpty()) continue;
            ++named;
            const int width = db::columnWidth(column.section('.', 0, 0), column.section('.', 1));
            EXPECT_GT(width, 0) << qPrintable(form->objectName()) << "." << qPrintable(e->objectName()) << ": "
                                << qPrintable(column);
            EXPECT_EQ(e->maxLength(), width)
                << qPrintable(form->objectName()) << "." << qPrintable(e->objectName()) << ": " << qPrintable(column);
        }
    EXPECT_GT(named, 50);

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
// of the edit on the shown form that writes that column; a column no shown
// edit writes keeps its own name.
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
    ui::showError(refused("ec_idconcepto"));
    EXPECT_TRUE(msgs.last(
        QStringLiteral("El texto capturado para \"Referencia banco\" es más largo de lo que admite la base de datos.")))
        << msgs.texts().join('|').toStdString();
    ui::showError(refused("r_concepto"));
    EXPECT_TRUE(msgs.last(
        QStringLiteral("El texto capturado para \"r_concepto\" es más largo de lo que admite la base de datos.")))
        << msgs.texts().join('|').toStdString();
}

} // namespace
