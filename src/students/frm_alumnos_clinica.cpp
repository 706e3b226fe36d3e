// The clinical page: two sheets of questions laid out from the clinical record's fields.
#include "students/frm_alumnos.h"
#include "students/frm_alumnos_comun.h"
#include "core/conexiones.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "students/historial_clinico.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <map>
#include <stdexcept>
#include <string_view>
#include <QCheckBox>
#include <QRadioButton>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QLineEdit>

namespace {

template <class W>
W* hijo(QWidget* w, const char* nombre)
{
    W* x = w->findChild<W*>(QString::fromLatin1(nombre));
    if (!x) throw std::logic_error(std::string("clinical page lacks ") + nombre);
    return x;
}

// Headings printed before the answer of a column.
const char* encabezado_clinico(const QString& columna)
{
    static const std::map<QString, const char*> e{
        {QStringLiteral("imss"), "Servicios Médicos con que cuenta:"},
        {QStringLiteral("asma"), "Enfermedades padecidas por el alumno(a):"},
        {QStringLiteral("sangrado_nariz"), "Con qué frecuencia presenta:"},
        {QStringLiteral("cancer"), "Antecedentes de enfermedades en la familia:"},
        {QStringLiteral("padre"), "Familiares que murieron por enfermedades del corazón antes de los 50 años:"},
        {QStringLiteral("observaciones"), "Aspectos particulares del niño(a) a tomar en cuenta:"},
    };
    const auto it = e.find(columna);
    return it == e.end() ? nullptr : it->second;
}

} // namespace

void Tf_alumnos::construyeClinica(QWidget* w)
{
    auto* v = new QVBoxLayout(w);
    pageclinica = new QTabWidget(w);
    pageclinica->setObjectName(QStringLiteral("pageclinica"));
    v->addWidget(pageclinica);
    QGridLayout* rejillas[2];
    for (int i = 0; i < 2; ++i) {
        auto* area = new QScrollArea(pageclinica);
        area->setWidgetResizable(true);
        auto* hoja = new QWidget(area);
        rejillas[i] = new QGridLayout(hoja);
        area->setWidget(hoja);
        pageclinica->addTab(area, QStringLiteral("Página %1").arg(i + 1));
    }
    int filas[2] = {0, 0};
    for (const clinica::Campo& c : clinica::campos()) {
        QGridLayout* g = rejillas[c.pagina];
        QWidget* hoja = g->parentWidget();
        int& r = filas[c.pagina];
        if (const char* t = encabezado_clinico(QString::fromLatin1(c.columna))) {
            auto* l = new QLabel(QString::fromUtf8(t), hoja);
            l->setStyleSheet(QStringLiteral("font-weight: bold"));
            g->addWidget(l, r++, 0, 1, 2);
        }
        const QString etiqueta = QString::fromUtf8(c.etiqueta);
        QWidget* control = nullptr;
        switch (c.tipo) {
        case clinica::Tipo::Casilla: {
            auto* x = new QCheckBox(etiqueta, hoja);
            g->addWidget(x, r++, 1);
            control = x;
            break;
        }
        case clinica::Tipo::SiNo: {
            // Each pair in a box of its own, so the two pairs do not exclude each other.
            auto* par = new QWidget(hoja);
            auto* h = new QHBoxLayout(par);
            h->setContentsMargins(0, 0, 0, 0);
            auto* si = new QRadioButton(QStringLiteral("SI"), par);
            si->setObjectName(QString::fromLatin1(c.control));
            auto* no = new QRadioButton(QStringLiteral("NO"), par);
            no->setObjectName(QString::fromLatin1(c.control_no));
            h->addWidget(si);
            h->addWidget(no);
            h->addStretch();
            g->addWidget(new QLabel(etiqueta, hoja), r, 0);
            g->addWidget(par, r++, 1);
            break;
        }
        case clinica::Tipo::Frecuencia:
            control = ui::comboBox(hoja, c.control, clinica::frecuencias(), -1);
            ui::pickOnly(static_cast<QComboBox*>(control));
            g->addWidget(new QLabel(etiqueta, hoja), r, 0);
            g->addWidget(control, r++, 1);
            break;
        case clinica::Tipo::Texto:
        case clinica::Tipo::TextoVacio:
            if (c.memo) {
                auto* m = new QPlainTextEdit(hoja);
                m->setMaximumHeight(70);
                if (c.mayusculas) ui::upperCase(m);
                control = m;
            } else {
                auto* e = ui::lineEdit(hoja, "");
                if (c.mayusculas) ui::upperCase(e);
                control = e;
            }
            g->addWidget(new QLabel(etiqueta, hoja), r, 0);
            g->addWidget(control, r++, 1);
            break;
        }
        if (control) control->setObjectName(QString::fromLatin1(c.control));
    }
    for (QGridLayout* g : rejillas) g->setRowStretch(g->rowCount(), 1);
    tllamar_a = hijo<QLineEdit>(w, "tllamar_a");
    tparentesco = hijo<QLineEdit>(w, "tparentesco");
    ttelefonos = hijo<QLineEdit>(w, "ttelefonos");
    Chimss = hijo<QCheckBox>(w, "Chimss");
    Chissste = hijo<QCheckBox>(w, "Chissste");
    Chssa = hijo<QCheckBox>(w, "Chssa");
    Chseg_popular = hijo<QCheckBox>(w, "Chseg_popular");
    Chotro = hijo<QCheckBox>(w, "Chotro");
    totro = hijo<QLineEdit>(w, "totro");
    Chgastos_particular = hijo<QCheckBox>(w, "Chgastos_particular");
    ttipo_sangre = hijo<QLineEdit>(w, "ttipo_sangre");
    rbalergias = hijo<QRadioButton>(w, "rbalergias");
    rbalergias_no = hijo<QRadioButton>(w, "rbalergias_no");
    tespecifique = hijo<QLineEdit>(w, "tespecifique");
    Chasma = hijo<QCheckBox>(w, "Chasma");
    Chvaricela = hijo<QCheckBox>(w, "Chvaricela");
    chrubeola = hijo<QCheckBox>(w, "chrubeola");
    Chsarampion = hijo<QCheckBox>(w, "Chsarampion");
    Chpaperas = hijo<QCheckBox>(w, "Chpaperas");
    Chotro2 = hijo<QCheckBox>(w, "Chotro2");
    tespecifique2 = hijo<QLineEdit>(w, "tespecifique2");
    rbvacunas_si = hijo<QRadioButton>(w, "rbvacunas_si");
    rbvacunas_no = hijo<QRadioButton>(w, "rbvacunas_no");
    Memoenfermedades = hijo<QPlainTextEdit>(w, "Memoenfermedades");
    Memooperaciones = hijo<QPlainTextEdit>(w, "Memooperaciones");
    csangrado = hijo<QComboBox>(w, "csangrado");
    cabdominales = hijo<QComboBox>(w, "cabdominales");
    cespalda = hijo<QComboBox>(w, "cespalda");
    cbrazo = hijo<QComboBox>(w, "cbrazo");
    cpecho = hijo<QComboBox>(w, "cpecho");
    Cadormecimiento = hijo<QComboBox>(w, "Cadormecimiento");
    cdesmayos = hijo<QComboBox>(w, "cdesmayos");
    ccansancio = hijo<QComboBox>(w, "ccansancio");
    ccancer = hijo<QComboBox>(w, "ccancer");
    Cdiabetes = hijo<QComboBox>(w, "Cdiabetes");
    Chipertension = hijo<QComboBox>(w, "Chipertension");
    Ccolesterol = hijo<QComboBox>(w, "Ccolesterol");
    Ctiroides = hijo<QComboBox>(w, "Ctiroides");
    crenales = hijo<QComboBox>(w, "crenales");
    totros3 = hijo<QLineEdit>(w, "totros3");
    chpadre = hijo<QCheckBox>(w, "chpadre");
    Chmadre = hijo<QCheckBox>(w, "Chmadre");
    Chhermano = hijo<QCheckBox>(w, "Chhermano");
    Chhermana = hijo<QCheckBox>(w, "Chhermana");
    Chabuelo = hijo<QCheckBox>(w, "Chabuelo");
    Chabuela = hijo<QCheckBox>(w, "Chabuela");
    Chninguno = hijo<QCheckBox>(w, "Chninguno");
    Memoobservaciones_medicas = hijo<QPlainTextEdit>(w, "Memoobservaciones_medicas");
}

void Tf_alumnos::limpiatab6()
{
    const alumnos_form::BloqueoAlumnos b(this);
    QWidget* pagina = pagealumnos->widget(pClinica);
    for (QLineEdit* e : pagina->findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget())) e->clear();
    for (QPlainTextEdit* m : pagina->findChildren<QPlainTextEdit*>()) m->clear();
    for (QCheckBox* c : pagina->findChildren<QCheckBox*>()) c->setChecked(false);
    for (QComboBox* c : pagina->findChildren<QComboBox*>()) c->setCurrentIndex(-1);
    rbalergias_no->setChecked(true);
    rbvacunas_no->setChecked(true);
}

void Tf_alumnos::historial_clinico(const QString& matricula)
{
    if (matricula.isEmpty()) return;
    const auto fila = clinica::lee(dm->q2, matricula);
    if (!fila) {
        ui::info(QStringLiteral("No Cuenta Con Historial Clinico Favor de Registrarlo"), QStringLiteral("Nubra - Aviso"));
        return;
    }
    const alumnos_form::BloqueoAlumnos b(this);
    for (const clinica::Campo& c : clinica::campos()) {
        const std::optional<QString>& v = fila->at(QString::fromLatin1(c.columna));
        const QString nombre = QString::fromLatin1(c.control);
        switch (c.tipo) {
        case clinica::Tipo::Texto:
            if (v) findChild<QLineEdit*>(nombre)->setText(*v);
            break;
        case clinica::Tipo::TextoVacio:
            if (c.memo) findChild<QPlainTextEdit*>(nombre)->setPlainText(v.value_or(QString()));
            else findChild<QLineEdit*>(nombre)->setText(v.value_or(QString()));
            break;
        case clinica::Tipo::Casilla:
            findChild<QCheckBox*>(nombre)->setChecked(v == QStringLiteral("1"));
            break;
        case clinica::Tipo::SiNo:
            findChild<QRadioButton*>(v == QStringLiteral("1") ? nombre : QString::fromLatin1(c.control_no))
                ->setChecked(true);
            break;
        case clinica::Tipo::Frecuencia:
            if (v) alumnos_form::seleccionaAlumnos(findChild<QComboBox*>(nombre), *v);
            break;
        }
    }
}

void Tf_alumnos::inserta_actualiza_HClinico(const QString& matricula)
{
    // On the school connection: inside the student update it joins its transaction.
    db::Query q(dm->CONEXION_COLEGIO);
    clinica::guarda(q, matricula, respuestas_clinicas());
}

QStringList Tf_alumnos::respuestas_clinicas() const
{
    QStringList r;
    for (const clinica::Campo& c : clinica::campos()) {
        const QString nombre = QString::fromLatin1(c.control);
        switch (c.tipo) {
        case clinica::Tipo::Texto:
        case clinica::Tipo::TextoVacio:
            r << (c.memo ? findChild<QPlainTextEdit*>(nombre)->toPlainText() : findChild<QLineEdit*>(nombre)->text());
            break;
        case clinica::Tipo::Casilla:
            r << (findChild<QCheckBox*>(nombre)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        case clinica::Tipo::SiNo: {
            // Allergies count as "SI" unless "NO" is chosen; vaccination only when "SI" is.
            const bool si = c.columna == std::string_view("alergias")
                                ? !findChild<QRadioButton*>(QString::fromLatin1(c.control_no))->isChecked()
                                : findChild<QRadioButton*>(nombre)->isChecked();
            r << (si ? QStringLiteral("1") : QStringLiteral("0"));
            break;
        }
        case clinica::Tipo::Frecuencia: {
            const QComboBox* l = findChild<QComboBox*>(nombre);
            r << (l->currentIndex() < 0 ? QString() : l->currentText());
            break;
        }
        }
    }
    return r;
}
