// The choices each academics catalogue screen makes in the shared add, change
// and delete flow: whether Actualizar asks before its checks, after them or
// not at all; whether a "No" to Bajas clears the screen; where the focus goes
// when the right to add is refused.
#include "academics/cadena_fixture.h"
#include "academics/frm_asesorias.h"
#include "academics/frm_catalogo_calificaciones.h"
#include "academics/frm_crear_departamentos.h"
#include "academics/frm_dias_inhabiles.h"
#include "academics/frm_informe_tutorias.h"
#include "academics/frm_maestros_de_tutorias.h"
#include "academics/frm_materias.h"
#include "academics/frm_reloj_checador.h"
#include "academics/puestos.h"
#include <functional>

using namespace teaching_chain_test;

namespace {

// With a required field empty and "No" as the answer, BeforeChecks stops at the question, while
// AfterChecks and Never both stop at the failed check's error.
enum class ChangeAsks { BeforeChecks, AfterChecks, Never };
// NoRightAsked means that Altas does not show the refusal message even when the stored right is
// withdrawn.
enum class OnRefusal { FocusStays, FocusToFirstField, NoRightAsked };

// One screen with its widgets and expected choices. The functions read the global form pointers
// when they are called and hide the different field names, so one test body can drive all the
// screens.
struct FlowCase {
    const char* name;
    std::function<students::CatalogScreen*()> screen;
    std::function<void()> emptyRequired; // empties the first field the checks want
    std::function<QLineEdit*()> probe;   // a field a clearing empties
    // A refusal may send the focus to first. The other widget holds it beforehand and is a
    // different one, so that staying and moving can be told apart.
    std::function<QWidget*()> first, other;
    ChangeAsks asks;
    bool noClears;
    OnRefusal refusal;
};

class CatalogueFlow : public TeachingChain {
protected:
    // Going through open puts the form on the fixture's list, so TearDown hides it even when an
    // ASSERT leaves the loop early.
    students::CatalogScreen* show(students::CatalogScreen* f) { return open(f); }
};

TEST_F(CatalogueFlow, EachScreenKeepsItsQuestionOrderClearingAndRefusalFocus)
{
    // To read a row, take puestos: it asks before its checks, keeps the X after a "No" to Bajas,
    // and on refusal moves the focus from Edit2 to Edit1.
    const FlowCase cases[] = {
        {"departamentos", [] { return f_crear_departamentos; }, [] { f_crear_departamentos->edDescripcion->clear(); },
         [] { return f_crear_departamentos->edDescripcion; }, [] { return f_crear_departamentos->edDescripcion; },
         [] { return f_crear_departamentos->btnBuscar; }, ChangeAsks::AfterChecks, true, OnRefusal::FocusStays},
        {"dias inhabiles", [] { return f_dias_inhabiles; }, [] { f_dias_inhabiles->edDescripcion->clear(); },
         [] { return f_dias_inhabiles->edDescripcion; }, [] { return f_dias_inhabiles->edDescripcion; },
         [] { return f_dias_inhabiles->btnBuscar; }, ChangeAsks::AfterChecks, true, OnRefusal::FocusStays},
        {"reloj checador", [] { return f_reloj_checador; }, [] { f_reloj_checador->Edit1->clear(); },
         [] { return f_reloj_checador->Edit1; }, [] { return f_reloj_checador->Edit1; },
         [] { return f_reloj_checador->Edit3; }, ChangeAsks::BeforeChecks, true, OnRefusal::FocusToFirstField},
        {"puestos", [] { return frm_puestos; }, [] { frm_puestos->Edit1->clear(); }, [] { return frm_puestos->Edit1; },
         [] { return frm_puestos->Edit1; }, [] { return frm_puestos->Edit2; }, ChangeAsks::BeforeChecks, false,
         OnRefusal::FocusToFirstField},
        {"calificaciones", [] { return f_catalogo_calificaciones; }, [] { f_catalogo_calificaciones->Edit1->clear(); },
         [] { return f_catalogo_calificaciones->Edit1; }, [] { return f_catalogo_calificaciones->Edit1; },
         [] { return f_catalogo_calificaciones->Edit2; }, ChangeAsks::BeforeChecks, true, OnRefusal::FocusStays},
        {"materias", [] { return f_materias; }, [] { f_materias->Edit1->clear(); }, [] { return f_materias->Edit1; },
         [] { return f_materias->Edit1; }, [] { return f_materias->Edit2; }, ChangeAsks::BeforeChecks, true,
         OnRefusal::FocusToFirstField},
        {"asesorias", [] { return f_asesorias; }, [] { f_asesorias->Edit1->clear(); },
         [] { return f_asesorias->Edit4; }, [] { return f_asesorias->Edit1; }, [] { return f_asesorias->Edit4; },
         ChangeAsks::BeforeChecks, true, OnRefusal::FocusStays},
        {"maestros de tutorias", [] { return f_maestros_de_tutorias; }, [] { f_maestros_de_tutorias->ltutor->clear(); },
         [] { return f_maestros_de_tutorias->tasignatura; }, [] { return f_maestros_de_tutorias->btutor; },
         [] { return f_maestros_de_tutorias->tasignatura; }, ChangeAsks::Never, false, OnRefusal::FocusStays},
        {"informe de tutorias", [] { return f_informe_tutorias; }, [] { f_informe_tutorias->ttutor->clear(); },
         [] { return f_informe_tutorias->ttutor; }, [] { return f_informe_tutorias->ttutor; },
         [] { return f_informe_tutorias->tnum_alumnos; }, ChangeAsks::Never, false, OnRefusal::NoRightAsked},
    };
    const QString noRight = QStringLiteral("No tiene permiso para dar de alta");
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.name);
        students::CatalogScreen* f = show(c.screen());
        const auto count = [&](ui::Icon icon) {
            return std::count_if(msgs.messages.begin(), msgs.messages.end(),
                                 [icon](const auto& m) { return m.icon == icon; });
        };

        // Actualizar with a required field empty, answering "No" to any question.
        msgs.clear();
        c.emptyRequired();
        f->btnActualizarClick();
        // A single message shows that the click ended there, with no error after a declined
        // question and no question after an error. ASSERT also keeps back() from running on an
        // empty list.
        ASSERT_EQ(msgs.messages.size(), 1u) << msgs.texts().join("|").toStdString();
        EXPECT_EQ(msgs.messages.back().icon, c.asks == ChangeAsks::BeforeChecks ? ui::Icon::Question : ui::Icon::Error);

        // A "No" to Bajas.
        msgs.clear();
        // The X is put in again because the step before may have emptied this field. Without it, a
        // screen that clears and one that does not would look the same.
        c.probe()->setText(QStringLiteral("X"));
        f->btnBajasClick();
        EXPECT_EQ(count(ui::Icon::Question), 1);
        EXPECT_EQ(c.probe()->text(), c.noClears ? QString() : QStringLiteral("X"));

        // Altas without the right.
        TestServer::instance().sql(QStringLiteral("UPDATE permisos_catalogos SET nuevo = '0'"), QStringLiteral("kvr"));
        // The right was withdrawn while the screen was already open, so an expected refusal also
        // shows that the right is not remembered from the opening.
        msgs.clear();
        c.probe()->setText(QStringLiteral("X"));
        c.other()->setFocus();
        f->btnAltasClick();
        if (c.refusal == OnRefusal::NoRightAsked) {
            // Other messages may appear here; just the refusal text is ruled out.
            EXPECT_FALSE(msgs.texts().contains(noRight)) << msgs.texts().join("|").toStdString();
        } else {
            EXPECT_TRUE(msgs.last(noRight)) << msgs.texts().join("|").toStdString();
            // focusWidget gives the child that holds the focus within this form, which works even
            // when its window is not the active one.
            EXPECT_EQ(f->focusWidget(), c.refusal == OnRefusal::FocusToFirstField ? c.first() : c.other());
        }
        // Restores the right that SetUp granted, so that the next screen starts with the same
        // rights as the first.
        TestServer::instance().sql(QStringLiteral("UPDATE permisos_catalogos SET nuevo = '1'"), QStringLiteral("kvr"));
        f->hide();
    }
}

} // namespace
