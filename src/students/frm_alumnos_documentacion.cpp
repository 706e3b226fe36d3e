// The documents page: what the level asks for and what was handed in.
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/documents.h"
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Keeps a student's documents in two lists, pending in ListBox1 and handed in in ListBox2, and
// moves one name at a time between them. llenadocumentos starts over with the documents of the
// level in tnivel as pending; enviadocumento and regresadocumento then carry an entry across, and
// the buttons follow which list still has something to move. documentButtons works the buttons out
// from the two counts alone, whatever filled the lists.
void Tf_alumnos::buildDocumentation(QWidget* w)
{
    auto* g = new QGridLayout(w);
    g->addWidget(new QLabel(QStringLiteral("Documentos a Entregar"), w), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Documentos Entregados"), w), 0, 2);
    ListBox1 = new QListWidget(w);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox2 = new QListWidget(w);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    auto* buttons = new QVBoxLayout;
    benviar = ui::button(w, "benviar", QStringLiteral(">"));
    bregresar = ui::button(w, "bregresar", QStringLiteral("<"));
    buttons->addStretch();
    buttons->addWidget(benviar);
    buttons->addWidget(bregresar);
    buttons->addStretch();
    g->addWidget(ListBox1, 1, 0);
    g->addLayout(buttons, 1, 1);
    g->addWidget(ListBox2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Observaciones:"), w), 2, 0);
    Memoobservaciones = new QPlainTextEdit(w);
    Memoobservaciones->setObjectName(QStringLiteral("Memoobservaciones"));
    ui::upperCase(Memoobservaciones);
    ui::fitColumn(Memoobservaciones, QStringLiteral("alumnos"), QStringLiteral("observaciones"));
    g->addWidget(Memoobservaciones, 3, 0, 1, 3);
}

// The lock covers the memo but not the two lists, as StudentsLock does not look for list widgets.
// The level must be in place before this runs, since the refill reads tnivel.
void Tf_alumnos::limpiatab4()
{
    const students::student_form::StudentsLock b(this);
    Memoobservaciones->clear();
    ListBox2->clear();
    llenadocumentos();
}

void Tf_alumnos::llenadocumentos()
{
    ListBox1->clear();
    ListBox2->clear();
    ListBox1->addItems(students::documents::ofLevel(dm->q3, tnivel->text()));
    // Selects the first entry, so that a press on benviar has something to move at once.
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    benviar->setEnabled(true);
    bregresar->setEnabled(false);
}

void Tf_alumnos::enviadocumento()
{
    QListWidgetItem* it = ListBox1->currentItem();
    // An item can be current without being selected, so both are tested.
    if (!it || !it->isSelected()) {
        ui::error(QStringLiteral("Debe de seleccionar un documento"), students::student_form::kStudentsTitle);
        return;
    }
    ListBox2->addItem(it->text());
    // takeItem hands the item over to the caller, hence the delete; its text is read before, while
    // the item still exists.
    delete ListBox1->takeItem(ListBox1->row(it));
    if (ListBox1->count() == 0) {
        benviar->setEnabled(false);
        bregresar->setEnabled(true);
    } else {
        ListBox1->setCurrentRow(0);
        benviar->setEnabled(true);
        bregresar->setEnabled(true);
    }
}

// Mirror of enviadocumento. The returned entry leaves ListBox1 with at least one document, so
// benviar is enabled in both branches.
void Tf_alumnos::regresadocumento()
{
    QListWidgetItem* it = ListBox2->currentItem();
    if (!it || !it->isSelected()) {
        ui::error(QStringLiteral("Debe de seleccionar un documento"), students::student_form::kStudentsTitle);
        return;
    }
    ListBox1->addItem(it->text());
    delete ListBox2->takeItem(ListBox2->row(it));
    if (ListBox2->count() == 0) {
        bregresar->setEnabled(false);
        benviar->setEnabled(true);
    } else {
        ListBox2->setCurrentRow(0);
        benviar->setEnabled(true);
    }
}

void Tf_alumnos::bregresarClick() { regresadocumento(); }

void Tf_alumnos::documentButtons()
{
    if (ListBox1->count() == 0)
        benviar->setEnabled(false);
    else {
        ListBox1->setCurrentRow(0);
        benviar->setEnabled(true);
    }
    if (ListBox2->count() == 0)
        bregresar->setEnabled(false);
    else {
        ListBox2->setCurrentRow(0);
        bregresar->setEnabled(true);
    }
}
