// Substitutions: a teacher's classes of a date from the timetable (slots of
// every cycle stored), whole day or ticked classes, the date stored as text, the registered day locked,
// cancelled and offered again, and two workstations registering one day.
#include "academics/cadena_fixture.h"
#include "academics/frm_busqueda_maestros.h"
#include "academics/frm_suplencias.h"
#include "academics/substitutions.h"
#include "reportkit/report_form.h"
#include <atomic>
#include <thread>

using namespace teaching_chain_test;
using testsupport::ModalScript;

namespace {

class Substitutions : public TeachingChain {
protected:
    void SetUp() override
    {
        TeachingChain::SetUp();
        schoolSql(
            "INSERT INTO relacion_grupo_horarios (id_grupo, id_maestro, id_materia, hora_entrada, minutos_entrada, "
            "hora_salida, minutos_salida, nombre_tab, ciclo_escolar) VALUES "
            "(101, 1, 2, '09', '00', '09', '50', 'lunes', '2026-2027'),"
            "(101, 1, 1, '07', '00', '07', '50', 'lunes', '2026-2027'),"
            "(102, 1, 1, '08', '00', '08', '50', 'lunes', '2026-2027'),"
            "(101, 1, 1, '10', '00', '10', '50', 'lunes', '2025-2026'),"
            "(101, 1, 1, '07', '00', '07', '50', 'miercoles', '2026-2027');");
    }
    Tf_suplencias* choose(const QDate& date, int kind)
    {
        Tf_suplencias* f = open(f_suplencias);
        ModalScript modal;
        modal.on("f_busqueda_maestros", [](QDialog& d) {
            auto& b = static_cast<Tf_busqueda_maestros&>(d);
            b.grid1->setRow(1);
            b.grid1DblClick();
            return b.result();
        });
        f->dtfecha->setDate(date);
        f->rgtipo->setItemIndex(kind);
        f->bbuscar_alumnoClick();
        return f;
    }
    QStringList hours(Tf_suplencias* f)
    {
        QStringList l;
        for (int r = 1; r < f->g->rows(); ++r)
            if (!f->g->cell(1, r).isEmpty())
                l << f->g->cell(1, r) + " " + f->g->cell(2, r) + (f->g->isChecked(3, r) ? " x" : "");
        return l;
    }
};

const QDate kMonday(2026, 9, 14);

TEST_F(Substitutions, ClassesOfTheDayWholeOrTicked)
{
    Tf_suplencias* f = choose(QDate(2026, 9, 20), 0); // a Sunday
    EXPECT_EQ(f->clave_maestro, "1");
    EXPECT_EQ(f->lblmaestro->text(), "ANA LOPEZ RUIZ");
    EXPECT_TRUE(hours(f).isEmpty());

    // Whole day: every class of Monday ticked and kept ticked, the slot of
    // 2025-2026 still in the timetable among them.
    f->dtfecha->setDate(kMonday);
    f->dtfechaChange();
    EXPECT_EQ(hours(f), QStringList({"Lunes 07:00 - 07:50 x", "Lunes 08:00 - 08:50 x", "Lunes 09:00 - 09:50 x",
                                     "Lunes 10:00 - 10:50 x"}));
    emit f->g->checkToggled(3, 1, false);
    EXPECT_TRUE(f->g->isChecked(3, 1));
    EXPECT_EQ(f->g->cell(4, 2), "PRIMERO B PRIMARIA");
    f->tsuplente->setText("   ");
    f->btnAltasClick();
    EXPECT_TRUE(msgs.last("El suplente no puede estar vacio"));
    f->tsuplente->setText("PEDRO");
    f->btnAltasClick();
    EXPECT_TRUE(msgs.last("Guardado con éxito"));
    EXPECT_EQ(
        schoolValue(
            "SELECT GROUP_CONCAT(CONCAT(hora_suplir, '/', tipo_suplencia, '/', id_grupo, '/', status) ORDER BY id) "
            "FROM suplencias",
            QString()),
        "07:00 - 07:50/0/101/0,08:00 - 08:50/0/102/0,09:00 - 09:50/0/101/0,10:00 - 10:50/0/101/0");
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(DISTINCT fecha) FROM suplencias", QString()), "2026/09/14");
    // Reloaded: the registration shows, locked; "Altas" off, "Cancelar" on.
    EXPECT_FALSE(f->btnAltas->isEnabled());
    EXPECT_TRUE(f->btncancelar->isEnabled());
    EXPECT_EQ(hours(f).size(), 4);

    // Wednesday with "Horas": boxes open; none ticked is refused.
    f->dtfecha->setDate(kMonday.addDays(2));
    f->rgtipo->setItemIndex(1);
    f->rgtipoClick();
    EXPECT_EQ(hours(f), QStringList({"Miércoles 07:00 - 07:50"}));
    f->btnAltasClick();
    EXPECT_TRUE(msgs.last("Seleccione las clases a suplir"));
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM suplencias", QString()), "4");
    f->g->setCheckCell(3, 1, true);
    f->btnAltasClick();
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM suplencias WHERE tipo_suplencia = 1", QString()), "1");
    EXPECT_EQ(hours(f), QStringList({"Miercoles 07:00 - 07:50 x"}));
}

TEST_F(Substitutions, RegisteredDayCancelledThenOfferedAgain)
{
    schoolSql("INSERT INTO suplencias (id_maestro, suplente, tipo_suplencia, fecha, hora_suplir, id_grupo, id_materia) "
              "VALUES (1, 'PEDRO', 1, '2026/09/14', '07:00 - 07:50', 101, 1)");
    Tf_suplencias* f = choose(kMonday, 0);
    EXPECT_EQ(hours(f), QStringList({"Lunes 07:00 - 07:50 x"}));
    EXPECT_FALSE(f->btnAltas->isEnabled());
    msgs.answers = {false};
    f->btncancelarClick();
    EXPECT_EQ(schoolValue("SELECT status FROM suplencias", QString()), "0");
    msgs.answers = {true};
    f->btncancelarClick();
    EXPECT_TRUE(msgs.last("Registro Cancelado con Éxito"));
    EXPECT_EQ(schoolValue("SELECT status FROM suplencias", QString()), "C");
    f->dtfechaChange();
    EXPECT_EQ(hours(f).size(), 4);
    EXPECT_TRUE(f->btnAltas->isEnabled());
    EXPECT_FALSE(f->btncancelar->isEnabled());
}

TEST_F(Substitutions, TwoWorkstationsRegisteringOneDayGiveOneSet)
{
    // B has written the teacher's row (its turn) and registered the day, not
    // yet committed; A's registration waits on the row, then finds B's.
    db::Connection b(QStringLiteral("b"), db::OnLostConnection::Report);
    b.setParams(dm->parameters(QStringLiteral("aulario_TST")));
    const std::vector<academics::substitutions::Lesson> one = {{"Lunes", "07:00 - 07:50", "", "", "101", "1"}};
    b.begin();
    db::Query qb(b);
    qb.sql("UPDATE empleados SET turno = turno + 1 WHERE id = 1").exec();
    qb.sql(
          "INSERT INTO suplencias (id_maestro, suplente, fecha, hora_suplir) VALUES (1, 'B', '2026/09/14', '07:00 - 07:50')")
        .exec();
    std::optional<academics::substitutions::SubstitutionSave> deA;
    std::atomic<bool> ready{false};
    std::thread a([&] {
        db::Connection ca(QStringLiteral("a"), db::OnLostConnection::Report);
        ca.setParams(dm->parameters(QStringLiteral("aulario_TST")));
        try {
            deA = academics::substitutions::registerSubstitutions(ca, "1", "A", 0, kMonday, one);
        } catch (...) {
            deA = academics::substitutions::SubstitutionSave::Saved; // shows as a failure below
        }
        ready = true;
    });
    // Wait until A's write of the row is running (our account sees its own sessions
    // without the PROCESS privilege), so B commits while A waits on the row.
    for (int i = 0; i < 250 && !ready; ++i) {
        if (schoolValue("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID <> CONNECTION_ID() "
                        "AND INFO LIKE 'UPDATE empleados SET turno = turno + 1 WHERE id IN %'",
                        QString())
                .toInt()
            >= 1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    b.commit();
    a.join();
    ASSERT_TRUE(deA.has_value());
    EXPECT_EQ(*deA, academics::substitutions::SubstitutionSave::AlreadyRegistered);
    EXPECT_EQ(schoolValue("SELECT GROUP_CONCAT(suplente) FROM suplencias", QString()), "B");
}

} // namespace
