/*
 * Registers one parent of a student in the Vinculo 7 programme. A student number, typed or picked
 * in the search, goes through consulta, which fills in the student, group and teacher and unlocks
 * the two parent check boxes. Ticking one loads that parent's data through busca_papa and enables
 * saving, and bguardarClick then requires every box to be filled before it adds the record. The
 * steps share matricula, id_papa, quien, grado and grupo, so they only work in that order. limpia
 * takes the form back to the start, with only the student number open to typing.
 */
#include "students/frm_v7_registro.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "students/frm_busqueda_alumnos.h"
#include "students/frm_padres.h"
#include "students/vinculo7.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QShowEvent>
#include <QVBoxLayout>

Tf_v7_registro* f_v7_registro = nullptr;

namespace {

const QString kProgrammeRegistrationTitle = QStringLiteral("Vinculo 7");
// First entry of the teacher list. bguardarClick compares against this same text to detect that no
// teacher was chosen.
const QString kChooseProgrammeRegistration = QStringLiteral(".::SELECCIONAR::.");

// Drops every key but digits, Backspace and Enter, with the programme's notice.
class DigitsOnly : public QObject {
public:
    using QObject::QObject;
    // Returning true swallows the key before the box receives it, while false lets it through. "7"
    // is therefore typed normally, and "a" brings up the notice and never reaches the box.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        return ui::guarded(
            [&] {
                if (e->type() != QEvent::KeyPress) return QObject::eventFilter(o, e);
                auto* k = static_cast<QKeyEvent*>(e);
                // Keys that produce no text, such as the arrows or Shift, have nothing to check.
                // Testing for empty text here also protects the at(0) below.
                if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Backspace
                    || k->text().isEmpty())
                    return false;
                if (k->text().at(0).isDigit()) return false;
                ui::info(QStringLiteral("No puedes escribir letras !"), kProgrammeRegistrationTitle);
                return true;
            },
            true);
    }
};

} // namespace

Tf_v7_registro::Tf_v7_registro(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("f_v7_registro"));
    setWindowTitle(QStringLiteral("Registro Vinculo 7"));
    setModal(true);
    resize(640, 460);
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(QStringLiteral("  Registro de Padres a Vinculo 7"), this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);

    auto* student = new QGroupBox(QStringLiteral("Datos del Alumno"), this);
    auto* ga = new QGridLayout(student);
    EditMatricula = ui::lineEdit(student, "EditMatricula");
    // The box is the filter's parent, so the filter is destroyed together with it.
    EditMatricula->installEventFilter(new DigitsOnly(EditMatricula));
    ui::fitColumn(EditMatricula, QStringLiteral("user_encuesta"), QStringLiteral("matricula"));
    bbuscar_alumno = ui::button(student, "bbuscar_alumno", QStringLiteral("..."));
    bbuscar_alumno->setToolTip(QStringLiteral("Buscar Alumnos"));
    EditNomAl = ui::lineEdit(student, "EditNomAl");
    EditMaestro = ui::lineEdit(student, "EditMaestro");
    Combomaestro = new QComboBox(student);
    Combomaestro->setObjectName(QStringLiteral("Combomaestro"));
    EditNivel = ui::lineEdit(student, "EditNivel");
    EditGdo = ui::lineEdit(student, "EditGdo");
    // Empty boxes open to typing at the save; what they hold is registered.
    ui::fitColumns(QStringLiteral("user_encuesta"), {{EditMaestro, "maestro"}, {EditNivel, "nivel"}});
    ga->addWidget(new QLabel(QStringLiteral("Matrícula "), student), 0, 0);
    ga->addWidget(EditMatricula, 0, 1);
    ga->addWidget(bbuscar_alumno, 0, 2);
    ga->addWidget(new QLabel(QStringLiteral("Nombre"), student), 1, 0);
    ga->addWidget(EditNomAl, 1, 1, 1, 2);
    ga->addWidget(new QLabel(QStringLiteral("Maestro"), student), 2, 0);
    ga->addWidget(EditMaestro, 2, 1, 1, 2);
    // Placed in the same grid cells as EditMaestro. consulta and limpia show one and hide the
    // other, so the two never appear on top of each other.
    ga->addWidget(Combomaestro, 2, 1, 1, 2);
    ga->addWidget(new QLabel(QStringLiteral("Nivel"), student), 3, 0);
    ga->addWidget(EditNivel, 3, 1, 1, 2);
    ga->addWidget(new QLabel(QStringLiteral("Grado y Grupo"), student), 4, 0);
    ga->addWidget(EditGdo, 4, 1, 1, 2);
    v->addWidget(student);

    auto* padre = new QGroupBox(QStringLiteral("Datos del Padre"), this);
    auto* gp = new QGridLayout(padre);
    CheckBoxPapa = new QCheckBox(QStringLiteral("Papá"), padre);
    CheckBoxPapa->setObjectName(QStringLiteral("CheckBoxPapa"));
    CheckBoxMama = new QCheckBox(QStringLiteral("Mamá"), padre);
    CheckBoxMama->setObjectName(QStringLiteral("CheckBoxMama"));
    gp->addWidget(new QLabel(QStringLiteral("Padre a Registrar:"), padre), 0, 0);
    gp->addWidget(CheckBoxPapa, 0, 1);
    gp->addWidget(CheckBoxMama, 0, 2);
    // Pairs each object name with the address of its member, so the loop below can create the
    // boxes and store them. The labels array must keep the same order.
    const std::pair<const char*, QLineEdit**> parentBoxes[] = {{"EditNombre", &EditNombre},
                                                               {"EditCorreo", &EditCorreo},
                                                               {"edittelcasa", &edittelcasa},
                                                               {"EditCel", &EditCel},
                                                               {"EditTelWork", &EditTelWork}};
    const char* const labels[] = {"Nombre", "Correo", "Tel/Casa", "Celular", "Tel/Trabajo"};
    // Row 0 holds the check boxes, so the boxes start at row 1 and the label index is one less:
    // EditNombre is in row 1 with labels[0], EditTelWork in row 5 with labels[4].
    int r = 1;
    for (const auto& [name, e] : parentBoxes) {
        *e = ui::lineEdit(padre, name);
        gp->addWidget(new QLabel(QString::fromUtf8(labels[r - 1]), padre), r, 0);
        gp->addWidget(*e, r++, 1, 1, 2);
    }
    v->addWidget(padre);
    ui::fitColumns(QStringLiteral("user_encuesta"), {{EditNombre, "nombre"},
                                                     {EditCorreo, "mail"},
                                                     {edittelcasa, "telefono"},
                                                     {EditCel, "celular"},
                                                     {EditTelWork, "telwork"}});

    v->addLayout(ui::buttonRow(this, {{&bguardar, "bguardar", QStringLiteral("Guardar")},
                                      {&bactualizar, "bactualizar", QStringLiteral("Modificar")},
                                      {&bnuevo, "bnuevo", QStringLiteral("Nuevo")},
                                      {&bsalir, "bsalir", QStringLiteral("Salir")}}));

    // The line edit emits this signal itself, so Enter still looks up the student although
    // keyPressEvent discards the key for the dialog.
    ui::connect(EditMatricula, &QLineEdit::returnPressed, this, &Tf_v7_registro::EditMatriculaEnter);
    ui::connect(bbuscar_alumno, &QPushButton::clicked, this, &Tf_v7_registro::bbuscar_alumnoClick);
    // clicked is emitted for the user's action, not for setChecked, so unticking the boxes in
    // limpia or eligePadre doesn't start another lookup.
    ui::connect(CheckBoxPapa, &QCheckBox::clicked, this, &Tf_v7_registro::CheckBoxPapaClick);
    ui::connect(CheckBoxMama, &QCheckBox::clicked, this, &Tf_v7_registro::CheckBoxMamaClick);
    // activated fires only when the user picks an entry. Filling the list and selecting its first
    // entry in consulta therefore don't write the placeholder into EditMaestro.
    ui::connect(Combomaestro, &QComboBox::activated, this, &Tf_v7_registro::CombomaestroChange);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_v7_registro::bguardarClick);
    ui::connect(bactualizar, &QPushButton::clicked, this, &Tf_v7_registro::bactualizarClick);
    ui::connect(bnuevo, &QPushButton::clicked, this, &Tf_v7_registro::bnuevoClick);
    ui::connect(bsalir, &QPushButton::clicked, this, &Tf_v7_registro::bsalirClick);

    // Receives the row chosen in the student search, whose first value is the student number.
    // v7reg is 1 only while this form has the search open, so other answers are ignored, as is an
    // empty row.
    students::registerStudentAnswer(students::StudentWaiter::Vinculo7Registration, [this](const QStringList& row) {
        if (v7reg == 1 && !row.isEmpty()) matricula = row.at(0);
    });
    // Needs every widget above to exist, buttons included, so it closes the constructor.
    limpia();
}

void Tf_v7_registro::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Only a showing made by the program resets the form; restoring the window from minimised
        // keeps the data entered so far.
        if (!e->spontaneous()) FormShow();
    });
}

// Enter in a box must not press a default button of the dialog.
void Tf_v7_registro::keyPressEvent(QKeyEvent* e)
{
    ui::guarded([&] {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
        QDialog::keyPressEvent(e);
    });
}

void Tf_v7_registro::FormShow() { limpia(); }

QList<QLineEdit*> Tf_v7_registro::boxes() const
{
    // Used both to clear and lock the boxes in limpia and to find missing data in bguardarClick,
    // so a box added here also becomes required for saving.
    return {EditMatricula, EditNomAl,  EditMaestro, EditNivel, EditGdo,
            EditNombre,    EditCorreo, edittelcasa, EditCel,   EditTelWork};
}

void Tf_v7_registro::limpia()
{
    // The parent can't be chosen until consulta has found a student, because busca_papa needs that
    // student's id_papa.
    for (QCheckBox* c : {CheckBoxPapa, CheckBoxMama}) {
        c->setChecked(false);
        c->setEnabled(false);
    }
    bguardar->setEnabled(false);
    bactualizar->setEnabled(false);
    id_papa.clear();
    grupo.clear();
    grado.clear();
    for (QLineEdit* e : boxes()) {
        e->clear();
        // Every box is locked here, and the student number is opened again below. The others
        // normally take their contents from the database.
        e->setReadOnly(true);
    }
    // matricula is not cleared in this method: consulta calls it first and then still needs the
    // number to search for.
    v7reg = 0;
    EditMatricula->setReadOnly(false);
    EditMatricula->setFocus();
    Combomaestro->clear();
    Combomaestro->hide();
    EditMaestro->show();
}

void Tf_v7_registro::EditMatriculaEnter()
{
    if (EditMatricula->text().isEmpty()) {
        ui::info(QStringLiteral("Debes introducir el número de registro !"), kProgrammeRegistrationTitle);
        return;
    }
    // Copied before the lookup, because consulta empties the box at its start.
    matricula = EditMatricula->text();
    consulta();
}

void Tf_v7_registro::bbuscar_alumnoClick()
{
    v7reg = 1;
    {
        // The screen stops waiting as soon as the search is closed.
        const std::unique_ptr<int, void (*)(int*)> leaves(&v7reg, [](int* v) { *v = 0; });
        ui::showModal(*f_busqueda_alumnos);
    }
    // A search closed without a choice leaves matricula as it was, so the previous number is
    // looked up again.
    EditMatricula->setText(matricula);
    consulta();
}

void Tf_v7_registro::consulta()
{
    limpia();
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT id_papa, apellidop, apellidom, nombres, id_grupo, id_nivel FROM alumnos "
                         "WHERE matricula = :m"));
    q.param(":m", matricula);
    q.open();
    // limpia has just emptied the box, so the number searched for is put back.
    EditMatricula->setText(matricula);
    if (q.eof()) {
        q.close();
        ui::info(QStringLiteral("No se encontro el alumno !"), kProgrammeRegistrationTitle);
        bguardar->setEnabled(false);
        bactualizar->setEnabled(false);
        // An unknown number is removed so the next one can be typed at once. The check boxes stay
        // locked from limpia.
        EditMatricula->clear();
        EditMatricula->setFocus();
        return;
    }
    // Saving stays disabled at this point; it is enabled when a parent is chosen.
    for (QCheckBox* c : {CheckBoxPapa, CheckBoxMama}) c->setEnabled(true);
    id_papa = q.field("id_papa").str();
    EditNomAl->setText(
        QStringList{q.field("apellidop").str(), q.field("apellidom").str(), q.field("nombres").str()}.join(
            QLatin1Char(' ')));
    // These values are copied out before the query is closed, as the same query object runs the
    // next statement.
    const bool withGroup = !q.field("id_grupo").isNull();
    const QString groupId = q.field("id_grupo").str();
    const qint64 levelId = q.field("id_nivel").integer();
    q.close();
    // A student without a group keeps the name and the parent choice, but level, grade and teacher
    // stay empty.
    if (!withGroup) return;

    q.sql(QStringLiteral("SELECT gr.grupo, g.descripcion AS grado, n.descripcion AS nivel, g.clave_nivel "
                         "FROM grupos gr JOIN grados g ON g.idgrados = gr.clave_grado "
                         "JOIN niveles n ON n.idniveles = g.clave_nivel WHERE gr.idgrupos = :g"));
    q.param(":g", groupId);
    q.open();
    if (q.eof()) {
        q.close();
        return;
    }
    EditNivel->setText(q.field("nivel").str());
    EditGdo->setText(q.field("grado").str() + QLatin1Char(' ') + q.field("grupo").str());
    // Kept apart as well as joined in EditGdo, because the record stores grade and group
    // separately.
    grado = q.field("grado").str();
    grupo = q.field("grupo").str();
    const QString groupLevel = q.field("clave_nivel").str();
    q.close();

    // CONCAT_WS skips NULL parts, so a teacher without a second surname gets no trailing space.
    // This fixed expression is inserted as text through %1, while the values go in as bound
    // parameters.
    const QString name = QStringLiteral("CONCAT_WS(' ', e.nombre, e.ap_paterno, e.ap_materno)");
    // Outside levels 3 and 4 the teacher is taken from the group itself, and one name is enough,
    // so the text box shows it. Levels 3 and 4 go on to offer a list to choose from.
    if (levelId != 3 && levelId != 4) {
        q.sql(QStringLiteral(
                  "SELECT %1 AS maestro FROM empleados e JOIN relacion_maestros_grupo r ON e.id = r.id_maestro "
                  "WHERE r.id_grupo = :g LIMIT 1")
                  .arg(name));
        q.param(":g", groupId);
        q.open();
        EditMaestro->setText(q.eof() ? QStringLiteral("Maestro NO Registrado") : q.field("maestro").str());
        q.close();
        Combomaestro->hide();
        EditMaestro->show();
        return;
    }
    // Lists the teachers of the whole level, not just of this group. A teacher with several groups
    // would appear once for each, hence DISTINCT; the surname is selected too because the rows are
    // sorted by it.
    q.sql(QStringLiteral("SELECT DISTINCT e.id, %1 AS maestro, e.ap_paterno FROM empleados e "
                         "JOIN relacion_maestros_grupo r ON e.id = r.id_maestro "
                         "JOIN grupos gr ON gr.idgrupos = r.id_grupo JOIN grados g ON g.idgrados = gr.clave_grado "
                         "WHERE g.clave_nivel = :n ORDER BY e.ap_paterno")
              .arg(name));
    q.param(":n", groupLevel);
    q.open();
    Combomaestro->clear();
    Combomaestro->addItem(kChooseProgrammeRegistration);
    for (; !q.eof(); q.next()) Combomaestro->addItem(q.field("maestro").str());
    q.close();
    Combomaestro->setCurrentIndex(0);
    // The hidden box still supplies the teacher for the record. It stays empty until
    // CombomaestroChange copies a choice into it.
    EditMaestro->hide();
    Combomaestro->show();
}

void Tf_v7_registro::CombomaestroChange() { EditMaestro->setText(Combomaestro->currentText()); }

void Tf_v7_registro::eligePadre(QCheckBox* chosen, QCheckBox* other, const char* prefix)
{
    // Keeps the two boxes exclusive: ticking one unticks the other.
    if (chosen->isChecked()) other->setChecked(false);
    // Must be set before busca_papa, which builds its column names from it: "pa" reads pa_nombre
    // and pa_correo, "ma" reads ma_nombre and ma_correo.
    quien = QLatin1String(prefix);
    busca_papa();
    bguardar->setEnabled(true);
    bactualizar->setEnabled(true);
}

void Tf_v7_registro::CheckBoxPapaClick() { eligePadre(CheckBoxPapa, CheckBoxMama, "pa"); }
void Tf_v7_registro::CheckBoxMamaClick() { eligePadre(CheckBoxMama, CheckBoxPapa, "ma"); }

void Tf_v7_registro::busca_papa()
{
    db::Query& q = dm->q2;
    // All columns are fetched because the ones needed depend on quien, known only at run time.
    q.sql(QStringLiteral("SELECT * FROM datos_padres WHERE id = :id"));
    q.param(":id", id_papa);
    q.open();
    // Without a family row the parent boxes are left as they are.
    if (q.eof()) {
        q.close();
        return;
    }
    // Only the chosen parent's columns; an empty one leaves its box empty.
    const auto col = [&](const char* c) { return q.field(quien + QLatin1Char('_') + QLatin1String(c)).str(); };
    const QString name = col("nombre");
    // The text "Nill" in the name column counts as no name, so the box stays empty and saving asks
    // for it.
    EditNombre->setText(name.isEmpty() || name == QLatin1String("Nill") ? QString() : name);
    EditCorreo->setText(col("correo"));
    edittelcasa->setText(col("tel"));
    EditCel->setText(col("cel"));
    EditTelWork->setText(col("trabajo"));
    q.close();
}

void Tf_v7_registro::bactualizarClick()
{
    if (!core::permiso_catalogo(sesion.id_usuario, QStringLiteral("CAMBIOS"))) {
        ui::error(QStringLiteral("No tiene permiso para hacer cambios"), QStringLiteral("Aviso"));
        return;
    }
    // The family is edited in its own form. id_papa doesn't change meanwhile, so the reading below
    // shows the same family with the changes just saved.
    ui::showModal(*f_padres);
    busca_papa();
    bguardar->setEnabled(true);
    bactualizar->setEnabled(true);
}

void Tf_v7_registro::bguardarClick()
{
    if (!core::permiso_catalogo(sesion.id_usuario, QStringLiteral("ALTAS"))) {
        ui::error(QStringLiteral("No tiene permiso para dar de alta"), QStringLiteral("Aviso"));
        return;
    }
    const QString level = EditNivel->text();
    // These two levels need a teacher picked from the list. The check comes before the one for
    // empty boxes so that the user gets the specific message and the focus on the list.
    if ((level == QLatin1String("PREPARATORIA") || level == QLatin1String("SECUNDARIA"))
        && Combomaestro->currentText() == kChooseProgrammeRegistration) {
        ui::error(QStringLiteral("Selecciona el maestro asesor de grupo"), kProgrammeRegistrationTitle);
        Combomaestro->setFocus();
        return;
    }
    // The loop doesn't stop at the first empty box: each one gets the message and is opened for
    // typing. With three empty boxes there are three messages, and the focus ends on the last.
    bool complete = true;
    for (QLineEdit* e : boxes())
        if (e->text().isEmpty()) {
            ui::error(QStringLiteral("Favor de completar los datos"), kProgrammeRegistrationTitle);
            e->setReadOnly(false);
            e->setFocus();
            complete = false;
        }
    if (!complete) return;
    students::vinculo7::Record r;
    r.nombre = EditNombre->text();
    r.homo = sesion.homoclave;
    // Grade and group come from the values consulta stored, not from EditGdo, where they are
    // joined into one text.
    r.grupo = grupo;
    r.nivel = level;
    r.grado = grado;
    r.maestro = EditMaestro->text();
    r.celular = EditCel->text();
    r.telefono = edittelcasa->text();
    r.telwork = EditTelWork->text();
    r.mail = EditCorreo->text();
    // The number that was looked up, not the box's current text, so the record matches the student
    // whose data is shown.
    r.matricula = matricula;
    students::vinculo7::addRegistration(dm->qa, r);
    ui::info(QStringLiteral("Padre registrado con éxito"), kProgrammeRegistrationTitle);
    // Besides making room for the next student, this disables saving, so a second click can't add
    // the same registration again.
    limpia();
}
