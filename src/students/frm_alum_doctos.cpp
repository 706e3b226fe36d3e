/*
 * Dialog that maintains the documents asked for at each school level. It has two modes: after
 * FormShow the fields are empty, a new id is proposed and only saving is enabled; choosing a grid
 * row loads it and enables updating and deleting instead. Saving, updating and deleting check the
 * permission first, then write through students::documents, log the action and return to the first
 * mode through FormShow. The queries here share dm->q1, so a result must be used up before the
 * next statement is set.
 */
#include "students/frm_alum_doctos.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/permissions.h"
#include "platform/db/error.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/search_grid.h"
#include "students/documents.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_alum_doctos* f_alum_doctos = nullptr;

namespace {
const QString kStudentDocumentsTitle = QStringLiteral("Documentos");
const QString kStudentDocumentsModule = QStringLiteral("Catalogo Documentos");
// The trailing space matters, since WHERE or ORDER BY is appended directly. The inner join leaves
// out a document whose level has no row in niveles.
const QString kStudentDocumentsSelect = QStringLiteral("SELECT d.id, d.documento, n.descripcion FROM documentos d "
                                                       "JOIN niveles n ON d.id_nivel = n.idniveles ");

// The order must match the columns given to prepareSearch, and grid1DblClick reads the cells by
// the same positions: 0 id, 1 description, 2 level.
QStringList studentDocumentRow(const db::Query& q)
{
    return {q.field("id").str(), q.field("documento").str(), q.field("descripcion").str()};
}
} // namespace

Tf_alum_doctos::Tf_alum_doctos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_alum_doctos"));
    setWindowTitle(QStringLiteral("Documentos Alumnos"));
    setModal(true);
    resize(640, 480);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("Documentos"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Codigo"), this), 0, 0);
    tcodigo = ui::lineEdit(this, "tcodigo");
    tcodigo->setReadOnly(true);
    g->addWidget(tcodigo, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Descripción"), this), 1, 0);
    tdescripcion = ui::lineEdit(this, "tdescripcion");
    ui::upperCase(tdescripcion);
    ui::fitColumn(tdescripcion, QStringLiteral("documentos"), QStringLiteral("documento"));
    g->addWidget(tdescripcion, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Nivel"), this), 2, 0);
    comboniveles = new QComboBox(this);
    comboniveles->setObjectName(QStringLiteral("comboniveles"));
    g->addWidget(comboniveles, 2, 1);
    v->addLayout(g);
    grid1 = new ui::Grid(this);
    grid1->setObjectName(QStringLiteral("grid1"));
    ui::prepareSearch(
        grid1, {{QStringLiteral("Código"), 70}, {QStringLiteral("Descripción"), 300}, {QStringLiteral("Nivel"), 200}});
    v->addWidget(grid1, 1);
    // buttonRow receives the addresses of the button members, so this call has to come before the
    // connections that use them.
    v->addLayout(ui::buttonRow(this, {{&bguardar, "bguardar", QStringLiteral("Guardar")},
                                      {&bactualizar, "bactualizar", QStringLiteral("Actualizar")},
                                      {&bbajas, "bbajas", QStringLiteral("Bajas")},
                                      {&blimpiar, "blimpiar", QStringLiteral("Limpiar")},
                                      {&bsalir, "bsalir", QStringLiteral("Salir")},
                                      {&bimprimir, "bimprimir", QStringLiteral("Imprimir")}}));

    tdescripcion->installEventFilter(this);
    ui::connect(grid1, &ui::Grid::rowChosen, this, &Tf_alum_doctos::grid1DblClick);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_alum_doctos::bguardarClick);
    ui::connect(bactualizar, &QPushButton::clicked, this, &Tf_alum_doctos::bactualizarClick);
    ui::connect(bbajas, &QPushButton::clicked, this, &Tf_alum_doctos::bbajasClick);
    ui::connect(blimpiar, &QPushButton::clicked, this, &Tf_alum_doctos::blimpiarClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &Tf_alum_doctos::bsalirClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_alum_doctos::bimprimirClick);
}

void Tf_alum_doctos::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // A spontaneous show comes from the window system, for example when a minimised window is
        // restored. Running FormShow then would wipe a half-typed entry.
        if (!e->spontaneous()) FormShow();
    });
}

bool Tf_alum_doctos::eventFilter(QObject* o, QEvent* e)
{
    return ui::guarded(
        [&] {
            // On release the field already holds the typed character, so the search sees the new
            // text. The event still goes on to the base class.
            if (o == tdescripcion && e->type() == QEvent::KeyRelease) tdescripcionKeyUp();
            return QDialog::eventFilter(o, e);
        },
        true);
}

// The id is only proposed, not reserved, which is why bguardarClick must cope with its being taken
// by the time of the insert.
void Tf_alum_doctos::creafolio() { tcodigo->setText(students::documents::nextId(dm->q1)); }

void Tf_alum_doctos::limpiardoctos()
{
    tcodigo->clear();
    tdescripcion->clear();
    tdescripcion->setFocus();
    comboniveles->setCurrentIndex(-1);
    creafolio();
    desactivabotones();
}

void Tf_alum_doctos::activabotones()
{
    bguardar->setEnabled(false);
    bactualizar->setEnabled(true);
    bbajas->setEnabled(true);
}

// State for a new entry. Updating and deleting act on the id in tcodigo, which here is only a
// proposal with no row behind it yet.
void Tf_alum_doctos::desactivabotones()
{
    bguardar->setEnabled(true);
    bactualizar->setEnabled(false);
    bbajas->setEnabled(false);
}

void Tf_alum_doctos::FormShow()
{
    limpiardoctos();
    db::Query& q = dm->q1;
    q.sql(kStudentDocumentsSelect + QStringLiteral("ORDER BY d.id"));
    q.open();
    ui::fillSearch(grid1, q, studentDocumentRow);
    comboniveles->clear();
    q.sql(QStringLiteral("SELECT descripcion FROM niveles WHERE status <> 0 ORDER BY idniveles"));
    q.open();
    for (; !q.eof(); q.next()) comboniveles->addItem(q.field("descripcion").str());
    q.close();
    // Qt selects the first item added to an empty combo box. Without this reset validate would
    // accept that level though the user had chosen none.
    comboniveles->setCurrentIndex(-1);
}

void Tf_alum_doctos::tdescripcionKeyUp()
{
    db::Query& q = dm->q1;
    q.sql(kStudentDocumentsSelect + QStringLiteral("WHERE d.documento LIKE :t ORDER BY d.id"));
    q.param(":t", ui::containsPattern(tdescripcion->text()));
    q.open();
    ui::fillSearch(grid1, q, studentDocumentRow);
}

void Tf_alum_doctos::grid1DblClick()
{
    const int r = grid1->row();
    // Rows below 1 and rows without an id hold no document to load, so the current entry stays as
    // it is.
    if (r < 1 || grid1->cell(0, r).isEmpty()) return;
    tcodigo->setText(grid1->cell(0, r));
    tdescripcion->setText(grid1->cell(1, r));
    // The combo holds only levels whose status is not 0, while the grid lists documents of any
    // level. For a level that is not in the combo findText gives -1, the choice stays blank, and
    // validate asks for a level before an update.
    comboniveles->setCurrentIndex(comboniveles->findText(grid1->cell(2, r), Qt::MatchExactly));
    activabotones();
}

bool Tf_alum_doctos::validate()
{
    // Shows the message, moves the focus to the field at fault and returns false, so each test
    // below can report and leave in one step.
    auto missing = [](const char* content, QWidget* focus) {
        ui::error(QString::fromUtf8(content), kStudentDocumentsTitle);
        focus->setFocus();
        return false;
    };
    if (tcodigo->text().trimmed().isEmpty()) return missing("La clave del documento no puede estar vacia", tcodigo);
    if (tdescripcion->text().trimmed().isEmpty())
        return missing("La descripción del documento no puede estar vacia", tdescripcion);
    if (comboniveles->currentIndex() < 0) return missing("El nivel del documento no puede estar vacia", comboniveles);
    return true;
}

void Tf_alum_doctos::refuseDuplicate()
{
    ui::error(QStringLiteral("El documento ya fue dado de alta en ese nivel"), kStudentDocumentsTitle);
    tdescripcion->setFocus();
}

void Tf_alum_doctos::bguardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    if (!validate()) return;
    const QString document = tdescripcion->text();
    const QString level = comboniveles->currentText();
    // Tested before the insert so that the usual duplicate is reported without using up an attempt
    // of the loop.
    if (students::documents::isDuplicate(dm->q1, document, level)) return refuseDuplicate();
    const QString levelId = students::documents::id_nivel(dm->q1, level);
    // Another workstation may have taken the proposed id meanwhile: the next
    // free one is proposed and written instead.
    for (int attempt = 0;; ++attempt) {
        try {
            students::documents::insert(dm->q1, tcodigo->text(), document, levelId);
            break;
        } catch (const db::Error& e) {
            // Errors other than a duplicate key go straight up. Attempts 0 to 4 may each be
            // followed by another, and a failure at attempt 5 is thrown, so at most six inserts
            // are tried.
            if (!e.isDuplicateKey() || attempt >= 5) throw;
            // A duplicate key can also mean that the same document was saved for this level in the
            // meantime. A new id would not help then, so this is ruled out before creafolio
            // proposes one.
            if (students::documents::isDuplicate(dm->q1, document, level)) return refuseDuplicate();
            creafolio();
        }
    }
    ui::info(QStringLiteral("Documento Guardado con Éxito"), kStudentDocumentsTitle);
    dm->log(kStudentDocumentsModule, document, QStringLiteral("ALTAS"));
    // Comes last because it clears the fields, reloads the grid with the new row and proposes the
    // next id.
    FormShow();
}

void Tf_alum_doctos::bactualizarClick()
{
    if (!core::checkPermission(QStringLiteral("CAMBIOS"))) return;
    if (!validate()) return;
    const QString document = tdescripcion->text();
    const QString level = comboniveles->currentText();
    // Unlike in bguardarClick, the id of the loaded row goes into the check as well.
    if (students::documents::isDuplicate(dm->q1, document, level, tcodigo->text())) return refuseDuplicate();
    try {
        students::documents::update(dm->q1, tcodigo->text(), document, students::documents::id_nivel(dm->q1, level));
    } catch (const db::Error& e) {
        // There is no retry here: the id belongs to an existing row and must not change, so a
        // duplicate key is reported as a document already registered for the level.
        if (!e.isDuplicateKey()) throw;
        return refuseDuplicate();
    }
    ui::info(QStringLiteral("Documento Actualizado con Éxito"), kStudentDocumentsTitle);
    dm->log(kStudentDocumentsModule, document, QStringLiteral("CAMBIOS"));
    FormShow();
}

void Tf_alum_doctos::bbajasClick()
{
    if (!core::checkPermission(QStringLiteral("BAJAS"))) return;
    // validate is not called, because the button is enabled only once grid1DblClick has loaded a
    // row, and the delete needs nothing but its id.
    if (!ui::ask(QStringLiteral("¿Desea Eliminar el Registro?"), kStudentDocumentsTitle)) return;
    const QString document = tdescripcion->text();
    students::documents::remove(dm->q1, tcodigo->text());
    ui::info(QStringLiteral("Documento Eliminado con Éxito"), kStudentDocumentsTitle);
    dm->log(kStudentDocumentsModule, document, QStringLiteral("BAJAS"));
    FormShow();
}

// Does more than empty the fields: the grid loses its search filter, and the levels are read
// again.
void Tf_alum_doctos::blimpiarClick() { FormShow(); }

void Tf_alum_doctos::bsalirClick() { close(); }

void Tf_alum_doctos::bimprimirClick()
{
    f_menu_principal->openScreen(QStringLiteral("Tf_reporte_documentos_por_nivel"));
}
