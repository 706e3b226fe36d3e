/*
 * Keeps a student's clinical questionnaire as a single table of field descriptions and derives the
 * database work from it. The load walks that table to pick columns out of the student's row, and
 * the save walks it to build column list, placeholders and update list in one pass. Since values
 * reach the save as a bare list, position is the only link between an answer and its column. A
 * caller must therefore gather its values by walking the same table in the same order.
 */
#include "students/clinical_history.h"
#include <stdexcept>

namespace students::clinic {

// The order of the entries is a contract with guarda: values[0] goes to llamar_a, values[3] to
// imss. Moving an entry changes where a hand-ordered list lands, and the size check cannot notice
// it because the count stays the same. An added or removed entry also needs the matching database
// column and a new number in guarda's message.
const std::vector<Field>& campos()
{
    using T = Kind;
    // Control names follow no pattern that could be computed from the column: especifique belongs
    // to totro, especifique3 to tespecifique and especifique4 to tespecifique2. Their capitals
    // vary too (Chimss, chrubeola), so a lookup by object name needs the exact spelling given
    // here. Only the two SiNo entries, alergias and vacunas_completas, name a second control; code
    // that reads noControl must look at the kind first, as it is null elsewhere.
    static const std::vector<Field> c{
        {"llamar_a", "tllamar_a", nullptr, T::Text, false, true, "En caso de emergencia llamar a:", 0},
        {"parentesco", "tparentesco", nullptr, T::Text, false, true, "Parentesco:", 0},
        {"telefonos", "ttelefonos", nullptr, T::Text, false, false, "Teléfono(s):", 0},
        {"imss", "Chimss", nullptr, T::Slot, false, false, "IMSS", 0},
        {"issste", "Chissste", nullptr, T::Slot, false, false, "ISSSTE", 0},
        {"ssa", "Chssa", nullptr, T::Slot, false, false, "SSA", 0},
        {"seguro_popular", "Chseg_popular", nullptr, T::Slot, false, false, "Seguro Popular", 0},
        {"otro", "Chotro", nullptr, T::Slot, false, false, "Otro", 0},
        {"especifique", "totro", nullptr, T::Text, false, true, "Especifique", 0},
        {"seguro_gastos_particular", "Chgastos_particular", nullptr, T::Slot, false, false,
         "Seguro de gastos médicos particular", 0},
        {"tipo_sangre", "ttipo_sangre", nullptr, T::Text, false, true, "Tipo de Sangre:", 0},
        {"alergias", "rbalergias", "rbalergias_no", T::SiNo, false, false, "Alergias a medicamentos", 0},
        {"especifique3", "tespecifique", nullptr, T::Text, false, true, "Especifique", 0},
        {"asma", "Chasma", nullptr, T::Slot, false, false, "Asma", 0},
        {"varicela", "Chvaricela", nullptr, T::Slot, false, false, "Varicela", 0},
        {"rubeola", "chrubeola", nullptr, T::Slot, false, false, "Rubéola", 0},
        {"sarampion", "Chsarampion", nullptr, T::Slot, false, false, "Sarampión", 0},
        {"paperas", "Chpaperas", nullptr, T::Slot, false, false, "Paperas", 0},
        {"otros", "Chotro2", nullptr, T::Slot, false, false, "Otros", 0},
        {"especifique4", "tespecifique2", nullptr, T::EmptyText, false, false, "Especifique", 0},
        {"vacunas_completas", "rbvacunas_si", "rbvacunas_no", T::SiNo, false, false,
         "Esquema de vacunación completo para su edad:", 0},
        {"enfermedades", "Memoenfermedades", nullptr, T::EmptyText, true, true,
         "Enfermedades diagnosticadas o tratadas por un médico en los últimos 5 años", 0},
        {"operaciones", "Memooperaciones", nullptr, T::EmptyText, true, true,
         "Escriba las operaciones a las que se haya sometido", 0},
        {"sangrado_nariz", "csangrado", nullptr, T::Frequency, false, false, "Sangrado de nariz", 1},
        {"dolor_abdominal", "cabdominales", nullptr, T::Frequency, false, false, "Dolores abdominales", 1},
        {"dolor_espalda", "cespalda", nullptr, T::Frequency, false, false, "Dolor de espalda", 1},
        {"dolor_brazo", "cbrazo", nullptr, T::Frequency, false, false, "Dolor en el brazo u hombro", 1},
        {"dolor_pecho", "cpecho", nullptr, T::Frequency, false, false, "Dolor en el pecho", 1},
        {"adormecimiento", "Cadormecimiento", nullptr, T::Frequency, false, false, "Adormecimiento en el cuerpo", 1},
        {"desmayos", "cdesmayos", nullptr, T::Frequency, false, false, "Desmayos y/o mareos", 1},
        {"cansancio", "ccansancio", nullptr, T::Frequency, false, false, "Cansancio en esfuerzo mínimo", 1},
        {"cancer", "ccancer", nullptr, T::Frequency, false, false, "Cáncer", 1},
        {"diabetes", "Cdiabetes", nullptr, T::Frequency, false, false, "Diabetes", 1},
        {"hipertension", "Chipertension", nullptr, T::Frequency, false, false, "Hipertensión Arterial", 1},
        {"colesterol", "Ccolesterol", nullptr, T::Frequency, false, false, "Colesterol", 1},
        {"tiroides", "Ctiroides", nullptr, T::Frequency, false, false, "Tiroides", 1},
        {"enfermedades_renales", "crenales", nullptr, T::Frequency, false, false, "Enfermedades Renales", 1},
        {"otros2", "totros3", nullptr, T::EmptyText, false, true, "Otros", 1},
        {"padre", "chpadre", nullptr, T::Slot, false, false, "Padre", 1},
        {"madre", "Chmadre", nullptr, T::Slot, false, false, "Madre", 1},
        {"hermano", "Chhermano", nullptr, T::Slot, false, false, "Hermano", 1},
        {"hermana", "Chhermana", nullptr, T::Slot, false, false, "Hermana", 1},
        {"abuelo", "Chabuelo", nullptr, T::Slot, false, false, "Abuelo", 1},
        {"abuela", "Chabuela", nullptr, T::Slot, false, false, "Abuela", 1},
        {"ninguno", "Chninguno", nullptr, T::Slot, false, false, "Ninguno", 1},
        {"observaciones", "Memoobservaciones_medicas", nullptr, T::EmptyText, true, true,
         "Aspectos particulares del niño(a) a tomar en cuenta", 1},
    };
    return c;
}

// Built on the first call and shared afterwards. The list has no empty entry, so the "" of an
// unanswered question has to be handled apart from these texts.
const QStringList& frequencies()
{
    static const QStringList f{QStringLiteral("Nunca"), QStringLiteral("A Veces"), QStringLiteral("Con Frecuencia"),
                               QStringLiteral("Diario")};
    return f;
}

std::optional<Row> lee(db::Query& q, const QString& enrolment)
{
    // Columns are fetched by name, so their order in the database does not matter, and those
    // absent from campos(), such as matricula, do not reach the Row.
    q.sql(QStringLiteral("SELECT * FROM historial_clinico WHERE matricula = :m"));
    q.param(":m", enrolment);
    q.open();
    if (q.eof()) {
        q.close();
        return std::nullopt;
    }
    Row f;
    for (const Field& c : campos()) {
        const db::Field v = q.field(QString::fromLatin1(c.columna));
        // Null is kept apart from an empty text because the kinds treat it differently: a Text
        // control keeps its content on null, while an EmptyText control is emptied.
        f[QString::fromLatin1(c.columna)] = v.isNull() ? std::nullopt : std::optional<QString>(v.str());
    }
    q.close();
    return f;
}

void guarda(db::Query& q, const QString& enrolment, const QStringList& values)
{
    const auto& cs = campos();
    // Checked before any SQL is built, since the binding loop indexes values by the position in
    // campos() and a shorter list would be read past its end.
    if (values.size() != qsizetype(cs.size())) throw std::invalid_argument("clinical history: 46 values expected");
    QStringList columns, marks, changes;
    for (const Field& c : cs) {
        const QString col = QString::fromLatin1(c.columna);
        columns << col;
        marks << QLatin1Char(':') + col;
        // For the column imss the three lists receive "imss", ":imss" and "imss = VALUES(imss)";
        // VALUES() stands for the value the insert tried to store, so each answer is bound once
        // and serves both branches.
        changes << col + QStringLiteral(" = VALUES(") + col + QLatin1Char(')');
    }
    // The update branch depends on a unique key over matricula; without one, every save would add
    // another row. The three lists go through a single arg call, which fills the markers together.
    // Only names from campos() become part of the SQL text, while the answers are bound.
    q.sql(QStringLiteral("INSERT INTO historial_clinico (matricula, %1) VALUES (:matricula, %2) "
                         "ON DUPLICATE KEY UPDATE %3")
              .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                   changes.join(QStringLiteral(", "))));
    q.param(":matricula", enrolment);
    for (size_t i = 0; i < cs.size(); ++i) q.param(QLatin1Char(':') + columns[qsizetype(i)], values[qsizetype(i)]);
    q.exec();
}

} // namespace students::clinic
