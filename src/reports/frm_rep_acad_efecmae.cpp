/*
 * Loads the grades of one teacher's groups in the session's cycle, gathers them into lines by the
 * chosen key and shows the lines in a grid with their general mean. btnBuscarClick sets the
 * teacher, the radio buttons set the key, and bactualizarClick runs the query and fills the grid.
 * btnImprimirClick runs no query: it prints what the grid holds. For that reason a change of
 * teacher or key empties the grid, so that lines loaded under one choice are not printed under
 * another.
 */
#include "reports/frm_rep_acad_efecmae.h"
#include "core/conexiones.h"
#include "core/lookups.h"
#include "core/sesion.h"
#include "platform/ui/guard.h"
#include "reportkit/header_lines.h"
#include "reportkit/report_header.h"
#include "reports/averages.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <map>

Tform_rep_acad_efecmae* form_rep_acad_efecmae = nullptr;

namespace {
const QString kTeacherEffectivenessTitle = QStringLiteral("Reporte de Efectividad del Maestro");

// Gathers the rows that share one key. Sums are kept as whole hundredths, so adding many grades
// builds up no floating-point error.
struct TeacherEffectivenessLine {
    QString clave; // the grouping key
    // These come from the first row met with the key; later rows add only to sum and n.
    QString grupo, nivel, materia, matricula, mean;
    qint64 sum = 0;
    qint64 n = 0;
};
} // namespace

Tform_rep_acad_efecmae::Tform_rep_acad_efecmae(QWidget* parent)
    : ReportForm(QStringLiteral("form_rep_acad_efecmae"), QStringLiteral("Reporte Efectividad del Maestro"),
                 QStringLiteral("   Reporte Efectividad del Maestro"), parent)
{
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    edBusqueda = new QLineEdit;
    edBusqueda->setObjectName(QStringLiteral("edBusqueda"));
    edBusqueda->setReadOnly(true);
    edBusquedaID = new QLineEdit;
    edBusquedaID->setObjectName(QStringLiteral("edBusquedaID"));
    edBusquedaID->setReadOnly(true);
    edBusquedaID->setMaximumWidth(60);
    btnBuscar = new QPushButton(QStringLiteral("..."));
    btnBuscar->setObjectName(QStringLiteral("btnBuscar"));
    btnBuscar->setAutoDefault(false);
    h->addWidget(edBusqueda, 1);
    h->addWidget(edBusquedaID);
    h->addWidget(btnBuscar);
    addFilter(QStringLiteral("Maestro"), row);

    auto* group = new QGroupBox(QStringLiteral("Agrupar Por:"));
    auto* gh = new QHBoxLayout(group);
    RadioButton1 = new QRadioButton(QStringLiteral("Grupo"));
    RadioButton2 = new QRadioButton(QStringLiteral("Nivel"));
    RadioButton3 = new QRadioButton(QStringLiteral("Materia"));
    RadioButton4 = new QRadioButton(QStringLiteral("Ninguno"));
    // The object names follow the order of the list, from RadioButton1 to RadioButton4.
    int i = 1;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i++));
        gh->addWidget(r);
        ui::connect(r, &QRadioButton::clicked, this, &Tform_rep_acad_efecmae::RadioButtonClick);
    }
    // setChecked does not emit clicked, so RadioButtonClick does not run here. It must not,
    // because it resets AdvStringGrid1, which is created further down.
    RadioButton4->setChecked(true);
    bactualizar = new QPushButton(QStringLiteral("Carga Información"));
    bactualizar->setObjectName(QStringLiteral("bactualizar"));
    bactualizar->setAutoDefault(false);
    bactualizar->setEnabled(false);
    gh->addWidget(bactualizar);
    addFilterRow(group);

    AdvStringGrid1 = new ui::Grid(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setCols(6);
    AdvStringGrid1->setHeaders({QStringLiteral("Grupo"), QStringLiteral("Nivel"), QStringLiteral("Materia"),
                                QStringLiteral("Alumno"), QStringLiteral("Calificaciones"), QString()});
    AdvStringGrid1->setColWidth(0, 140);
    AdvStringGrid1->setColWidth(2, 160);
    body()->addWidget(AdvStringGrid1, 1);
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(new QLabel(QStringLiteral("Promedio Gral."), this));
    Edit1 = new QLineEdit(QStringLiteral("0"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setReadOnly(true);
    Edit1->setMaximumWidth(90);
    pie->addWidget(Edit1);
    btnLimpiar = new QPushButton(QStringLiteral("Limpiar"), this);
    btnLimpiar->setObjectName(QStringLiteral("btnLimpiar"));
    btnLimpiar->setAutoDefault(false);
    pie->addWidget(btnLimpiar);
    body()->addLayout(pie);
    resize(760, 600);
    resetGrid();

    ui::connect(btnBuscar, &QPushButton::clicked, this, &Tform_rep_acad_efecmae::btnBuscarClick);
    ui::connect(bactualizar, &QPushButton::clicked, this, &Tform_rep_acad_efecmae::bactualizarClick);
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &Tform_rep_acad_efecmae::limpiar);
    ui::connect(btnImprimir, &QPushButton::clicked, this, &Tform_rep_acad_efecmae::btnImprimirClick);
}

// Shared by opening, clearing and every change of teacher or grouping. It touches the grid alone,
// so callers handle Edit1 and the load button themselves.
void Tform_rep_acad_efecmae::resetGrid()
{
    AdvStringGrid1->clearRows();
    AdvStringGrid1->setRows(2);
}

void Tform_rep_acad_efecmae::FormShow() { resetGrid(); }

void Tform_rep_acad_efecmae::limpiar() { resetGrid(); }

void Tform_rep_acad_efecmae::btnBuscarClick()
{
    const QString id = core::busca_maestro(3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    clave_maestro = id;
    // A search that returns nothing also clears the teacher: both boxes become empty, no name is
    // looked up and the load button goes off.
    edBusqueda->setText(id.isEmpty() ? QString() : core::nombre_empleado(id));
    edBusquedaID->setText(id);
    // Another teacher's lines never stay under this one's name.
    resetGrid();
    Edit1->setText(QStringLiteral("0"));
    bactualizar->setEnabled(!id.isEmpty());
}

// The lines in the grid were built with the previous key, so they are dropped and loading is
// offered again.
void Tform_rep_acad_efecmae::RadioButtonClick()
{
    resetGrid();
    bactualizar->setEnabled(true);
}

void Tform_rep_acad_efecmae::bactualizarClick()
{
    const bool none = RadioButton4->isChecked();
    const QString cycle = sesion.ciclo_escolar.trimmed();
    // Each grade row of the teacher's groups in the cycle once, of that cycle only.
    db::Query& q = dm->q1;
    // IN keeps each grade row single even when the teacher is assigned to the same group several
    // times; a join would repeat it for each assignment and distort the means. Adding 0 to
    // id_grupo makes it sort as a number, so 9 comes before 10.
    q.sql(QStringLiteral(
        "SELECT c.id_grupo, CONCAT(c.grado, ' ', c.grupo) AS grupo, c.nivel, c.materia, c.matricula, "
        "c.promedio_materias FROM captura_calificaciones c WHERE c.ciclo = :c AND c.id_grupo IN "
        "(SELECT r.id_grupo FROM relacion_maestros_grupo r WHERE r.id_maestro = :t AND r.ciclo_escolar = :c2) "
        "ORDER BY c.id_grupo + 0, c.materia, c.matricula"));
    q.param(":c", cycle);
    q.param(":c2", cycle);
    q.param(":t", edBusquedaID->text().trimmed());
    q.open();
    std::vector<TeacherEffectivenessLine> lines;
    // Maps a key to its position in lines. A position stays valid when the vector grows, which a
    // pointer would not, and the lines keep the order of the query instead of that of the map.
    std::map<QString, size_t> byKey;
    for (; !q.eof(); q.next()) {
        TeacherEffectivenessLine l{QString(),
                                   q.field("grupo").str(),
                                   q.field("nivel").str(),
                                   q.field("materia").str(),
                                   q.field("matricula").str(),
                                   q.field("promedio_materias").str()};
        // Without grouping the key is the number of lines so far: "0" for the first row, "1" for
        // the second. Each is new, so each row gets its own line. Grouping by group uses id_grupo,
        // not the visible text, which keeps apart two groups with the same grade and name.
        const QString code = none                        ? QString::number(lines.size())
                             : RadioButton1->isChecked() ? q.field("id_grupo").str()
                             : RadioButton2->isChecked() ? l.nivel
                                                         : l.materia;
        auto it = byKey.find(code);
        if (it == byKey.end()) {
            // The size is taken before push_back, so it is exactly the position the new line is
            // about to get.
            it = byKey.emplace(code, lines.size()).first;
            l.clave = code;
            lines.push_back(l);
        }
        // Grades of 8.50 and 9.00 under one key add up to 1750 with n at 2, which gives a mean of
        // 875, shown as 8.75.
        lines[it->second].sum += reports::averages::hundredths(l.mean);
        lines[it->second].n += 1;
    }
    q.close();
    // With no rows, the grid, the general mean and the load button are left as they are.
    if (lines.empty()) return;
    AdvStringGrid1->clearRows();
    qint64 sum = 0;
    for (const TeacherEffectivenessLine& l : lines) {
        // An ungrouped line holds a single grade, so its sum already is its value.
        const qint64 value = none ? l.sum : reports::averages::media(l.sum, l.n);
        sum += value;
        AdvStringGrid1->addRow(
            {l.grupo, l.nivel, l.materia, l.matricula, none ? l.mean : reports::averages::twoDecimals(value)});
    }
    // Column 3 holds the student, which describes a line only when that line is a single grade.
    if (none)
        AdvStringGrid1->showColumn(3);
    else
        AdvStringGrid1->hideCol(3);
    // The general mean is taken over the lines, each counting once whatever its n. Lines of 800
    // from 30 grades and 900 from 10 give 850, not the 825 that weighting by grades would give.
    Edit1->setText(reports::averages::shortFormat(reports::averages::media(sum, qint64(lines.size()))));
    bactualizar->setEnabled(false);
}

void Tform_rep_acad_efecmae::btnImprimirClick()
{
    indice = 1;
    report::Layout l;
    l.name = kTeacherEffectivenessTitle;
    // These names are given to the grid's columns from left to right, and the detail fields below
    // find their values by them.
    l.rows =
        reports::gridRows(*AdvStringGrid1, {QStringLiteral("grupo"), QStringLiteral("nivel"), QStringLiteral("materia"),
                                            QStringLiteral("alumno"), QStringLiteral("promedio")});
    // The current button still describes the grid's lines, because clicking another one empties
    // the grid.
    const bool none = RadioButton4->isChecked();
    // Start and width of each heading are repeated in the detail rectangles below, so a column has
    // to be moved in both places. Materia, at 84 and 50 wide, ends at 134, before Alumno at 136.
    reports::frame(l, reports::commonHeader(sesion, kTeacherEffectivenessTitle,
                                            {{QStringLiteral("Grupo"), 0, 45},
                                             {QStringLiteral("Nivel"), 47, 35},
                                             {QStringLiteral("Materia"), 84, 50},
                                             {QStringLiteral("Alumno"), 136, 25},
                                             {QStringLiteral("Promedio"), 163, 27, Qt::AlignRight}}));
    reports::headerLine(l, QStringLiteral("profesor"), QStringLiteral("Profesor: ") + edBusqueda->text());
    const report::Font f = report::font(QStringLiteral("Arial"), 9);
    l.detail.height = 5;
    l.detail.field(QStringLiteral("grupo"), QRectF(0, 0.5, 45, 4.5), QStringLiteral("grupo"), f).setWrap();
    l.detail.field(QStringLiteral("nivel"), QRectF(47, 0.5, 35, 4.5), QStringLiteral("nivel"), f).setWrap();
    l.detail.field(QStringLiteral("materia"), QRectF(84, 0.5, 50, 4.5), QStringLiteral("materia"), f).setWrap();
    l.detail.field(QStringLiteral("alumno"), QRectF(136, 0.5, 25, 4.5), QStringLiteral("alumno"), f).setVisible(none);
    l.detail.field(QStringLiteral("promedio"), QRectF(163, 0.5, 27, 4.5), QStringLiteral("promedio"), f,
                   Qt::AlignRight);
    reports::PrintRun run(*this);
    run.preview(l);
}
