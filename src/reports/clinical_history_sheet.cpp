/*
 * Lays out one student's clinical record as a form driven by a table. The table names the
 * sections, their entries, the column behind each entry and how its value is shown; a single loop
 * walks it with a vertical cursor and places labels, texts and check boxes. The values are read
 * from the given row while the layout is built, so the sheet has no row source of its own. The
 * band height is set last, from where the cursor stops.
 */
#include "reports/clinical_history_sheet.h"
#include "reportkit/report_header.h"

namespace {

// Decides the shape of an entry: Text is a value beside its label in one cell, Memo takes the full
// width on a line of its own, and Slot is a check box.
enum class ValueKind { Text, Memo, Slot };

struct Entry {
    const char* label;
    // Used both to read the row and to name the printed item, so a column should appear once in
    // the whole table.
    const char* columna;
    ValueKind value;
    const char* extraText = nullptr; // a text column printed after a check box
};

struct ClinicalHistoryReportSection {
    const char* titleText;
    std::vector<Entry> entries;
    int columns; // entries per printed line
};

// The order here is the printing order. An entry can be added without touching the loop, provided
// the statement selects its column. The table is built on the first call and then reused, which
// keeps the references handed out valid.
const std::vector<ClinicalHistoryReportSection>& sections()
{
    using V = ValueKind;
    static const std::vector<ClinicalHistoryReportSection> s{
        {"INFORMACIÓN DEL ALUMNO",
         {{"NOMBRE ALUMNO:", "nombre_alumno", V::Memo},
          {"ESTATUS:", "status", V::Text},
          {"GRADO:", "Grado", V::Text},
          {"GRUPO:", "grupo", V::Text},
          {"TIPO DE SANGRE:", "tipo_sangre", V::Text},
          {"RESPONSABLE:", "llamar_a", V::Text},
          {"PARENTESCO:", "parentesco", V::Text},
          {"TELÉFONO:", "telefonos", V::Text},
          {"VACUNAS COMPLETAS:", "vacunas_completas", V::Slot}},
         2},
        {"SERVICIOS MEDICOS",
         {{"IMSS:", "imss", V::Slot},
          {"SSA:", "ssa", V::Slot},
          {"ISSSTE:", "issste", V::Slot},
          {"SEGURO POPULAR:", "seguro_popular", V::Slot},
          {"SEGURO PARTICULAR:", "seguro_gastos_particular", V::Slot},
          {"OTROS:", "otro", V::Slot, "especifique"}},
         3},
        {"ENFERMEDES DEL ALUMNO",
         {{"ASMA:", "asma", V::Slot},
          {"VARICELA:", "varicela", V::Slot},
          {"RUBÉOLA:", "rubeola", V::Slot},
          {"SARAMPIÓN:", "sarampion", V::Slot},
          {"PAPERAS:", "paperas", V::Slot},
          {"OTROS:", "otros", V::Slot, "especifique4"},
          {"SANGRADO DE NARIZ: ", "sangrado_nariz", V::Text},
          {"DOLORES ABDOMINALES:", "dolor_abdominal", V::Text},
          {"DOLOR DE ESPALDA:", "dolor_espalda", V::Text},
          {"DOLOR EN BRAZO/HOMBRO:", "dolor_brazo", V::Text},
          {"DOLOR EN EL PECHO:", "dolor_pecho", V::Text},
          {"DESMAYOS Y/O MAREOS:", "desmayos", V::Text},
          {"CANSANSIO  EN ESFUERZO MINIMO:", "cansancio", V::Text},
          {"ADORMECIMIENTO EN EL CUERPO:", "adormecimiento", V::Text},
          {"ENFERMEDADES DIAGNOSTICADAS \nEN LOS ULTIMOS 5 AÑOS:", "enfermedades", V::Memo},
          {"OPERACIONES RECIENTES:", "operaciones", V::Memo},
          {"CONSIDERACIÓN \nPARA EL ALUMNO:", "observaciones", V::Memo}},
         2},
        {"ANTECEDENTES DE ENFERMEDADES FAMILIARES",
         {{"CANCER:", "cancer", V::Text},
          {"COLESTEROL:", "colesterol", V::Text},
          {"DIABETES:", "diabetes", V::Text},
          {"TIROIDES:", "tiroides", V::Text},
          {"HIPERTENSIÓN ARTERIAL:", "hipertension", V::Text},
          {"ENFERMEDADES RENALES:", "enfermedades_renales", V::Text},
          {"OTROS:", "otros2", V::Text}},
         2},
        {"ENFERMEDADES DEL CORAZÓN ANTES DE LOS 50 AÑOS",
         {{"PADRE:", "padre", V::Slot},
          {"MADRE:", "madre", V::Slot},
          {"HERMANA:", "hermana", V::Slot},
          {"HERMANO:", "hermano", V::Slot},
          {"ABUELO:", "abuelo", V::Slot},
          {"ABUELA:", "abuela", V::Slot},
          {"NINGUNO:", "ninguno", V::Slot}},
         4},
    };
    return s;
}

} // namespace

namespace reports {

report::Layout clinicalHistoryLayout(const db::Query& row, const core::Session& session)
{
    report::Layout l;
    l.name = QStringLiteral("Reporte del Historial Clínico Del Alumno");
    report::CommonHeader h = commonHeader(session, l.name, {});
    // Has to be set before frame(), which receives this header.
    h.cycleLabel = QStringLiteral("CICLO ESCOLAR:");
    frame(l, h, QString());
    const report::Font titleText = report::font(QStringLiteral("Arial"), 10, true);
    const report::Font f = report::font(QStringLiteral("Arial"), 8);
    const report::Font fb = report::font(QStringLiteral("Arial"), 8, true);
    const double colWidth = l.page.bodyWidth();
    // The sheet is one band printed once: a text longer than its cell wraps
    // and moves what lies below it down into the page's spare room, and a
    // sheet whose texts need more than a page goes on to the next.
    report::Band& sheet = l.detail;
    double y = 2;
    for (const ClinicalHistoryReportSection& s : sections()) {
        sheet.text(QStringLiteral("sec_") + QString::fromUtf8(s.titleText), QRectF(0, y, colWidth, 5),
                   QString::fromUtf8(s.titleText), titleText, Qt::AlignCenter);
        sheet.rect(QStringLiteral("marco_") + QString::fromUtf8(s.titleText), QRectF(0, y, colWidth, 5), 0.2);
        y += 7;
        const double cell = colWidth / s.columns;
        // Counts cells, not entries: i % columns is the position in the line, and a memo uses up a
        // whole line of them.
        int i = 0;
        double alto = 6;
        for (const Entry& e : s.entries) {
            const QString col = QString::fromLatin1(e.columna);
            const db::Field v = row.field(col);
            const int c = i % s.columns;
            // A memo that comes up in mid-line first closes that line. With 2 columns and i = 3, c
            // is 1, so y drops by 6 and i becomes 4; the next entry after the memo then starts at
            // the left edge again.
            if (e.value == ValueKind::Memo) {
                // A memo takes a line of its own, its label (of two lines) beside it.
                if (c != 0) {
                    y += alto;
                    i += s.columns - c;
                }
                sheet.memo(QStringLiteral("lbl_") + col, QRectF(0, y, 50, 12), QString::fromUtf8(e.label), fb);
                sheet.memo(col, QRectF(52, y, colWidth - 52, 12), v.str(), f);
                // The 12 of the memo plus a gap of 2.
                y += 14;
                i += s.columns;
                continue;
            }
            const double x = c * cell;
            // The label takes 55% of the cell and the value the other 45%, so a section with more
            // columns has less room for both.
            sheet.text(QStringLiteral("lbl_") + col, QRectF(x, y, cell * 0.55, 5), QString::fromUtf8(e.label), fb);
            if (e.value == ValueKind::Slot) {
                // Ticked only when the text is exactly "1"; other content, including an empty one,
                // leaves the box clear.
                sheet.checkBox(col, QRectF(x + cell * 0.55, y + 0.5, 3.5, 3.5), v.str() == QLatin1String("1"));
                // The extra text begins 5 after the left edge of the box, which is 3.5 wide, and
                // its width is cut by the same 5 to end at the cell's edge.
                if (e.extraText)
                    sheet
                        .text(QString::fromLatin1(e.extraText), QRectF(x + cell * 0.55 + 5, y, cell * 0.45 - 5, 5),
                              row.field(QString::fromLatin1(e.extraText)).str(), f)
                        .setWrap();
            } else {
                sheet.text(col, QRectF(x + cell * 0.55, y, cell * 0.45, 5), v.str(), f).setWrap();
            }
            ++i;
            if (i % s.columns == 0) y += alto;
        }
        // Closes a line left partly filled. Seven entries in 4 columns end with i = 7, so the
        // second line still needs its 6; a full line has already been closed inside the loop.
        if (i % s.columns != 0) y += alto;
        y += 3;
    }
    sheet.height = y;
    return l;
}

} // namespace reports
