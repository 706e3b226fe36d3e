// The clinical page: two sheets of questions laid out from the clinical record's fields.
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/clinical_history.h"
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <map>
#include <stdexcept>
#include <string_view>

namespace {

// Builds, clears, loads and collects the two clinical sheets from one list of field descriptors,
// students::clinic::campos(). A descriptor gives the page, column, control name and kind of a
// question, and buildClinic, historial_clinico and clinicalAnswers each switch on that kind, so a
// new kind needs a case in all three. Object names are the link: buildClinic names the controls
// from the descriptors, and the other two find them again by name. This helper also binds named
// controls to the form's members and throws when one is absent or of another class, so a mismatch
// shows while the page is being built.
template <class W> W* child(QWidget* w, const char* name)
{
    W* x = w->findChild<W*>(QString::fromLatin1(name));
    if (!x) throw std::logic_error(std::string("clinical page lacks ") + name);
    return x;
}

// Headings printed before the answer of a column.
const char* clinicalHeader(const QString& column)
{
    // Keyed by column, so a heading stays with its question if the descriptors are reordered. The
    // texts are UTF-8, which is why the caller converts them with fromUtf8.
    static const std::map<QString, const char*> e{
        {QStringLiteral("imss"), "Servicios Médicos con que cuenta:"},
        {QStringLiteral("asma"), "Enfermedades padecidas por el alumno(a):"},
        {QStringLiteral("sangrado_nariz"), "Con qué frecuencia presenta:"},
        {QStringLiteral("cancer"), "Antecedentes de enfermedades en la familia:"},
        {QStringLiteral("padre"), "Familiares que murieron por enfermedades del corazón antes de los 50 años:"},
        {QStringLiteral("observaciones"), "Aspectos particulares del niño(a) a tomar en cuenta:"},
    };
    const auto it = e.find(column);
    // Null means the column has no heading, and buildClinic then adds no row for one.
    return it == e.end() ? nullptr : it->second;
}

} // namespace

// Works in two passes: the descriptors are laid out and named first, then the form's members are
// pointed at the finished controls. A descriptor's currentPage must be 0 or 1, because it indexes
// arrays of two.
void Tf_alumnos::buildClinic(QWidget* w)
{
    auto* v = new QVBoxLayout(w);
    pageclinica = new QTabWidget(w);
    pageclinica->setObjectName(QStringLiteral("pageclinica"));
    v->addWidget(pageclinica);
    QGridLayout* grids[2];
    for (int i = 0; i < 2; ++i) {
        auto* area = new QScrollArea(pageclinica);
        area->setWidgetResizable(true);
        auto* sheet = new QWidget(area);
        grids[i] = new QGridLayout(sheet);
        area->setWidget(sheet);
        pageclinica->addTab(area, QStringLiteral("Página %1").arg(i + 1));
    }
    // Each sheet counts its own next free row, so descriptors of the two pages may come mixed.
    // After a heading and two questions on page 0, the counters are 3 and 0.
    int nextRow[2] = {0, 0};
    for (const students::clinic::Field& c : students::clinic::campos()) {
        QGridLayout* g = grids[c.currentPage];
        QWidget* sheet = g->parentWidget();
        // A reference, so each r++ below advances the counter of that sheet and not a copy.
        int& r = nextRow[c.currentPage];
        if (const char* t = clinicalHeader(QString::fromLatin1(c.columna))) {
            auto* l = new QLabel(QString::fromUtf8(t), sheet);
            l->setStyleSheet(QStringLiteral("font-weight: bold"));
            g->addWidget(l, r++, 0, 1, 2);
        }
        const QString label = QString::fromUtf8(c.label);
        QWidget* control = nullptr;
        switch (c.tipo) {
        // A check box carries its own label, so it goes in column 1 and leaves column 0 empty.
        case students::clinic::Kind::Slot: {
            auto* x = new QCheckBox(label, sheet);
            g->addWidget(x, r++, 1);
            control = x;
            break;
        }
        // This kind makes two controls with two names, so it names them itself and leaves control
        // null, which skips the shared naming after the switch.
        case students::clinic::Kind::SiNo: {
            // Each pair in a box of its own, so the two pairs do not exclude each other.
            auto* par = new QWidget(sheet);
            auto* h = new QHBoxLayout(par);
            h->setContentsMargins(0, 0, 0, 0);
            auto* si = new QRadioButton(QStringLiteral("SI"), par);
            si->setObjectName(QString::fromLatin1(c.control));
            auto* no = new QRadioButton(QStringLiteral("NO"), par);
            no->setObjectName(QString::fromLatin1(c.noControl));
            h->addWidget(si);
            h->addWidget(no);
            h->addStretch();
            // The label uses r unchanged and the answer beside it uses r++, so both land in the
            // same row and the next question starts one below. The other labelled kinds do the
            // same.
            g->addWidget(new QLabel(label, sheet), r, 0);
            g->addWidget(par, r++, 1);
            break;
        }
        case students::clinic::Kind::Frequency:
            control = ui::comboBox(sheet, c.control, students::clinic::frequencies(), -1);
            ui::pickOnly(static_cast<QComboBox*>(control));
            g->addWidget(new QLabel(label, sheet), r, 0);
            g->addWidget(control, r++, 1);
            break;
        case students::clinic::Kind::Text:
        case students::clinic::Kind::EmptyText:
            if (c.memo) {
                auto* m = new QPlainTextEdit(sheet);
                m->setMaximumHeight(70);
                if (c.upperCase) ui::upperCase(m);
                ui::fitColumn(m, QStringLiteral("historial_clinico"), QString::fromLatin1(c.columna));
                control = m;
            } else {
                // The real name is given once for all single-control kinds, after the switch.
                auto* e = ui::lineEdit(sheet, "");
                if (c.upperCase) ui::upperCase(e);
                ui::fitColumn(e, QStringLiteral("historial_clinico"), QString::fromLatin1(c.columna));
                control = e;
            }
            g->addWidget(new QLabel(label, sheet), r, 0);
            g->addWidget(control, r++, 1);
            break;
        }
        if (control) control->setObjectName(QString::fromLatin1(c.control));
    }
    // rowCount() is one past the last row in use, so the stretch falls on an empty row and the
    // questions stay packed at the top.
    for (QGridLayout* g : grids) g->setRowStretch(g->rowCount(), 1);
    // The search goes down through tabs, scroll areas and sheets, but it needs the names given in
    // the loop above, so these lines cannot move before it. The class must fit too: a question
    // switched to a memo is a QPlainTextEdit, and asking for a QLineEdit of that name throws.
    tllamar_a = child<QLineEdit>(w, "tllamar_a");
    tparentesco = child<QLineEdit>(w, "tparentesco");
    ttelefonos = child<QLineEdit>(w, "ttelefonos");
    Chimss = child<QCheckBox>(w, "Chimss");
    Chissste = child<QCheckBox>(w, "Chissste");
    Chssa = child<QCheckBox>(w, "Chssa");
    Chseg_popular = child<QCheckBox>(w, "Chseg_popular");
    Chotro = child<QCheckBox>(w, "Chotro");
    totro = child<QLineEdit>(w, "totro");
    Chgastos_particular = child<QCheckBox>(w, "Chgastos_particular");
    ttipo_sangre = child<QLineEdit>(w, "ttipo_sangre");
    rbalergias = child<QRadioButton>(w, "rbalergias");
    rbalergias_no = child<QRadioButton>(w, "rbalergias_no");
    tespecifique = child<QLineEdit>(w, "tespecifique");
    Chasma = child<QCheckBox>(w, "Chasma");
    Chvaricela = child<QCheckBox>(w, "Chvaricela");
    chrubeola = child<QCheckBox>(w, "chrubeola");
    Chsarampion = child<QCheckBox>(w, "Chsarampion");
    Chpaperas = child<QCheckBox>(w, "Chpaperas");
    Chotro2 = child<QCheckBox>(w, "Chotro2");
    tespecifique2 = child<QLineEdit>(w, "tespecifique2");
    rbvacunas_si = child<QRadioButton>(w, "rbvacunas_si");
    rbvacunas_no = child<QRadioButton>(w, "rbvacunas_no");
    Memoenfermedades = child<QPlainTextEdit>(w, "Memoenfermedades");
    Memooperaciones = child<QPlainTextEdit>(w, "Memooperaciones");
    csangrado = child<QComboBox>(w, "csangrado");
    cabdominales = child<QComboBox>(w, "cabdominales");
    cespalda = child<QComboBox>(w, "cespalda");
    cbrazo = child<QComboBox>(w, "cbrazo");
    cpecho = child<QComboBox>(w, "cpecho");
    Cadormecimiento = child<QComboBox>(w, "Cadormecimiento");
    cdesmayos = child<QComboBox>(w, "cdesmayos");
    ccansancio = child<QComboBox>(w, "ccansancio");
    ccancer = child<QComboBox>(w, "ccancer");
    Cdiabetes = child<QComboBox>(w, "Cdiabetes");
    Chipertension = child<QComboBox>(w, "Chipertension");
    Ccolesterol = child<QComboBox>(w, "Ccolesterol");
    Ctiroides = child<QComboBox>(w, "Ctiroides");
    crenales = child<QComboBox>(w, "crenales");
    totros3 = child<QLineEdit>(w, "totros3");
    chpadre = child<QCheckBox>(w, "chpadre");
    Chmadre = child<QCheckBox>(w, "Chmadre");
    Chhermano = child<QCheckBox>(w, "Chhermano");
    Chhermana = child<QCheckBox>(w, "Chhermana");
    Chabuelo = child<QCheckBox>(w, "Chabuelo");
    Chabuela = child<QCheckBox>(w, "Chabuela");
    Chninguno = child<QCheckBox>(w, "Chninguno");
    Memoobservaciones_medicas = child<QPlainTextEdit>(w, "Memoobservaciones_medicas");
}

void Tf_alumnos::limpiatab6()
{
    const students::student_form::StudentsLock b(this);
    QWidget* currentPage = pagealumnos->widget(pClinica);
    // An editable combo box owns an inner QLineEdit, which this recursive search also finds. It is
    // skipped here because the combo box loop below resets it through its index.
    for (QLineEdit* e : currentPage->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) e->clear();
    for (QPlainTextEdit* m : currentPage->findChildren<QPlainTextEdit*>()) m->clear();
    for (QCheckBox* c : currentPage->findChildren<QCheckBox*>()) c->setChecked(false);
    for (QComboBox* c : currentPage->findChildren<QComboBox*>()) c->setCurrentIndex(-1);
    // Checking "NO" is what releases "SI", since the two are exclusive within their box. It also
    // makes a cleared page answer "0" to both questions in clinicalAnswers, where an untouched
    // allergy pair would give "1".
    rbalergias_no->setChecked(true);
    rbvacunas_no->setChecked(true);
}

// Does not clear the page first. Without a stored row, or where a Text or Frequency column is
// null, the controls keep what they showed, so blanking them is the work of limpiatab6.
void Tf_alumnos::historial_clinico(const QString& enrolment)
{
    if (enrolment.isEmpty()) return;
    const auto row = students::clinic::lee(dm->q2, enrolment);
    if (!row) {
        ui::info(QStringLiteral("No Cuenta Con Historial Clinico Favor de Registrarlo"),
                 QStringLiteral("Nubra - Aviso"));
        return;
    }
    // Taken after the early returns, so it covers only the filling and is not held while the
    // notice is on screen.
    const students::student_form::StudentsLock b(this);
    for (const students::clinic::Field& c : students::clinic::campos()) {
        const std::optional<QString>& v = row->at(QString::fromLatin1(c.columna));
        const QString name = QString::fromLatin1(c.control);
        switch (c.tipo) {
        case students::clinic::Kind::Text:
            // A null column leaves the field as it is, whereas the EmptyText kind below turns null
            // into an empty text.
            if (v) findChild<QLineEdit*>(name)->setText(*v);
            break;
        case students::clinic::Kind::EmptyText:
            if (c.memo)
                findChild<QPlainTextEdit*>(name)->setPlainText(v.value_or(QString()));
            else
                findChild<QLineEdit*>(name)->setText(v.value_or(QString()));
            break;
        // Only a stored "1" ticks the box; "0", null or any other value unticks it.
        case students::clinic::Kind::Slot: findChild<QCheckBox*>(name)->setChecked(v == QStringLiteral("1")); break;
        case students::clinic::Kind::SiNo:
            // Picks which button of the pair to check: "1" selects the one named by control,
            // anything else, null included, the one named by noControl. Checking one releases the
            // other.
            findChild<QRadioButton*>(v == QStringLiteral("1") ? name : QString::fromLatin1(c.noControl))
                ->setChecked(true);
            break;
        case students::clinic::Kind::Frequency:
            if (v) students::student_form::selectStudents(findChild<QComboBox*>(name), *v);
            break;
        }
    }
}

void Tf_alumnos::inserta_actualiza_HClinico(const QString& enrolment)
{
    // On the school connection: inside the student update it joins its transaction.
    db::Query q(dm->CONEXION_COLEGIO);
    // The answers travel as a plain list without column names, so their order is all that ties a
    // value to its column.
    students::clinic::guarda(q, enrolment, clinicalAnswers());
}

// Gives one string per descriptor, in the order of campos(). Each kind must append exactly once: a
// case that skipped its value would shift every later answer into the column before its own.
QStringList Tf_alumnos::clinicalAnswers() const
{
    QStringList r;
    for (const students::clinic::Field& c : students::clinic::campos()) {
        const QString name = QString::fromLatin1(c.control);
        switch (c.tipo) {
        case students::clinic::Kind::Text:
        case students::clinic::Kind::EmptyText:
            // The memo flag decides the class to look for, just as it decided in buildClinic which
            // class to create; the two must agree or the lookup finds nothing.
            r << (c.memo ? findChild<QPlainTextEdit*>(name)->toPlainText() : findChild<QLineEdit*>(name)->text());
            break;
        case students::clinic::Kind::Slot:
            r << (findChild<QCheckBox*>(name)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case students::clinic::Kind::SiNo: {
            // Allergies count as "SI" unless "NO" is chosen; vaccination only when "SI" is.
            const bool si = c.columna == std::string_view("alergias")
                                ? !findChild<QRadioButton*>(QString::fromLatin1(c.noControl))->isChecked()
                                : findChild<QRadioButton*>(name)->isChecked();
            // With neither button chosen, "alergias" gives "1" and the other pair gives "0".
            r << (si ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        }
        case students::clinic::Kind::Frequency: {
            const QComboBox* l = findChild<QComboBox*>(name);
            // No choice is an index of -1 and gives a null string, which still takes its place in
            // the list.
            r << (l->currentIndex() < 0 ? QString() : l->currentText());
            break;
        }
        }
    }
    return r;
}
