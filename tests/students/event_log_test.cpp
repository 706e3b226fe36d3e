// The student event log: the event screen on real mail peers (the staff
// notice over STARTTLS and login, the parents' notice on a plain port), the
// address test, the notice text, and the student form's event page and sheet.
#include "academics/frm_busqueda_materia.h"
#include "platform/dates.h"
#include "platform/db/column_widths.h"
#include "platform/report/render.h"
#include "students/alumnos_fixture.h"
#include "students/event_log.h"
#include "students/frm_alumnos.h"
#include "students/frm_bitacora_de_eventos.h"
#include "support/commit_answers.h"
#include "support/documents.h"
#include "support/peers.h"
#include <QCoreApplication>
#include <QLocale>

using namespace testsupport;
using namespace studenttest;

namespace {

// The accepted rows fix the lenient side: a quoted local part may hold blanks and escaped quotes,
// and a domain label may contain digits or repeated hyphens after its first letter. The domain
// needs at least two labels, so a bare host name is refused.
TEST(ValidEmail, Table)
{
    const std::pair<const char*, bool> cases[] = {
        {"papa@correo.mx", true},
        {"a.b-c_d+e@sub.dominio.com.mx", true},
        {"\"juan perez\"@correo.mx", true},
        {"\"a\\\"b\"@correo.mx", true},
        {"x@a-b.mx", true},
        {"x@a--b.mx", true},
        {"x@a1.b2", true},
        {"papa@localhost", false},   // one label
        {"papa@dominio-.mx", false}, // label ending in a hyphen
        {"papa@dominio.mx-", false},
        {"papa@1dominio.mx", false},  // label starting with a digit
        {"papa..x@correo.mx", false}, // two dots in a row
        {".papa@correo.mx", false},
        {"papa @correo.mx", false}, // a blank outside quotes
        {"papa@correo .mx", false},
        {"papa@correo.mx.", false},
        {"papa@@correo.mx", false},
        {"sin arroba", false},
        {"", false},
        {"papa(x)@correo.mx", false},
        {"\"abierto@correo.mx", false},
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(students::events::ValidEmail(QString::fromUtf8(address)), valid) << address;
}

// The first event has neither area nor subject, and their lines are left out altogether. Markup
// characters are escaped in the other fields too, but accented letters become entities just in the
// event text and the fixed area label: LLEGÓ turns into LLEG&Oacute; while CÍA keeps its letter. A
// line break in the event text becomes a br tag.
TEST(EventNotice, ExactHtml)
{
    students::events::Event e;
    e.tipo_evento = QStringLiteral("AMONESTACIÓN");
    e.fecha_sucedio = QDate(2026, 9, 3);
    e.persona_reporta = QStringLiteral("LÓPEZ <JEFE> & CÍA");
    e.evento = QStringLiteral("LLEGÓ TARDE\nSIN TAREA");
    const QString date = platform::shortDate(QDate(2026, 9, 3));
    EXPECT_EQ(
        students::events::notice(e),
        QStringLiteral("Evento: AMONESTACIÓN</br>Fecha del Evento: %1</br>"
                       "Persona que reporta: LÓPEZ &lt;JEFE&gt; &amp; CÍA</br></br>LLEG&Oacute; TARDE<br>SIN TAREA")
            .arg(date));
    // The same event is changed and reused, so the type, date and reporter of the first half still
    // apply.
    e.area = QStringLiteral("DIRECCIÓN \"A\"");
    e.asignatura = QStringLiteral("MATEMÁTICAS");
    e.evento = QStringLiteral("UNA LÍNEA");
    EXPECT_EQ(
        students::events::notice(e),
        QStringLiteral("Evento: AMONESTACIÓN</br>Fecha del Evento: %1</br>"
                       "Persona que reporta: LÓPEZ &lt;JEFE&gt; &amp; CÍA</br>"
                       "&Aacute;rea: DIRECCIÓN &quot;A&quot;</br>Asignatura: MATEMÁTICAS</br></br>UNA L&Iacute;NEA")
            .arg(date));
}

// The decoded text of the MIME part of a content type.
QString part(const QByteArray& messageText, const QByteArray& kind)
{
    // Takes the first part whose header starts with this type, so for a message with several parts
    // of one type the later ones are not seen.
    const qsizetype i = messageText.indexOf("Content-Type: " + kind);
    if (i < 0) return QStringLiteral("<no part>");
    // The part's own headers end at the first blank line; the 4 skips its two line ends.
    const qsizetype body = messageText.indexOf("\r\n\r\n", i) + 4;
    // Base64 has no hyphen, so the first line starting with two of them after the body is the next
    // boundary. Without one, the length -1 makes mid take the rest of the message.
    const qsizetype fin = messageText.indexOf("\r\n--", body);
    return QString::fromUtf8(QByteArray::fromBase64(messageText.mid(body, fin < 0 ? -1 : fin - body)));
}

// One staff peer serves the whole test program. It starts at the first call, when its port is
// still 0, and keeps running, so its mails pile up from test to test and have to be counted
// against an earlier total.
SmtpPeer& personal()
{
    static SmtpPeer p;
    if (!p.port()) p.start({true, QStringLiteral("notificaciones@montalbo.edu.mx"), QStringLiteral("clave-1"), false});
    return p;
}

// Each test gets a new fixture and with it a new parents' peer, so parents' mails can be counted
// from zero, unlike those of the staff peer. SetUp leaves student 57 loaded and the event screen
// shown.
class EventLog : public School {
protected:
    void SetUp() override
    {
        School::SetUp();
        // Has to run before configure, which writes the port this peer listens on into the
        // settings.
        padres.start({false, QString(), QString(), false});
        configure(padres.port());
        // The rows cover both outcomes of the parents' notice: student 57 has a father with a
        // usable address between blanks and a mother with plain words in its place, student 58 has
        // no usable address at all. Employee 2 and subject 6 are inactive, for the checks on the
        // reporter list and on the event page.
        sql(QStringLiteral(
            "INSERT INTO datos_padres (id, pa_nombre, ma_nombre, pa_correo, ma_correo) VALUES"
            " (3, 'PEDRO', 'LUCIA', ' papa@correo.mx ', 'no tiene correo'),"
            " (4, 'JUAN', 'ROSA', 'sin arroba', '');"
            "INSERT INTO alumnos (matricula, apellidop, apellidom, nombres, id_nivel, id_grado, id_grupo, status, id_papa,"
            " curp, sexo, referencia, ciclo_escolar, tipo_insc, estancia, correo_sistema, password) VALUES"
            " (57, 'GARCIA', 'LOPEZ', 'ANA', 2, 2, 2, 'Activo', 3, 'GALA150305MSRRPNA1', 'Femenino', 'TST57X', '2026-2027',"
            "  'Inscripción', '1', 'TST57', '445566'),"
            " (58, 'RUIZ', 'DIAZ', 'LEO', 2, 2, 2, 'Activo', 4, '', 'Masculino', '', '2026-2027', 'Inscripción', '0', '', '');"
            "INSERT INTO empleados (id, nombre, ap_paterno, ap_materno, status) VALUES"
            " (1, 'MARIA', 'SOTO', 'VEGA', 1), (2, 'JOSE', 'BAJA', 'YA', 0), (3, 'LUIS', 'MORA', 'RIOS', 1);"
            "INSERT INTO materias (idmaterias, materia, clave_grado, status) VALUES (5, 'MATEMÁTICAS', 2, '1'),"
            " (6, 'FRANCÉS', 2, '0')"));
        load("57");
        f_bitacora_de_eventos->FormShow();
    }
    // Also runs after a test that has stopped the peer itself, so stop is called twice there. The
    // staff peer is left alone for the tests that follow.
    void TearDown() override { padres.stop(); }
    // The two sections send the notices to different peers: the first holds the staff server with
    // its login and certificate file, the second the parents' server. The staff mailbox is
    // nevertheless read from the second section, while the second recipient stands in the first.
    static void configure(int parentsPort)
    {
        TestServer::instance().writeSettings({
            QStringLiteral("[correo_notificaciones]"),
            QStringLiteral("host=127.0.0.1"),
            QStringLiteral("puerto=%1").arg(personal().port()),
            QStringLiteral("usuario=notificaciones@montalbo.edu.mx"),
            QStringLiteral("password=clave-1"),
            QStringLiteral("segundo_destinatario=direccion@montalbo.edu.mx"),
            QStringLiteral("ca=%1").arg(personal().caFile()),
            QStringLiteral("[correo_bitacora]"),
            QStringLiteral("host=127.0.0.1"),
            QStringLiteral("puerto=%1").arg(parentsPort),
            QStringLiteral("usuario=bitacora@montalbo.edu.mx"),
            QStringLiteral("password=no-se-usa"),
            QStringLiteral("buzon_personal=orientacion@montalbo.edu.mx"),
        });
    }
    static void load(const char* m)
    {
        f_alumnos->matricula_alumno = QLatin1String(m);
        f_alumnos->consulta_alumno(QLatin1String(m));
    }
    // Fills in a complete entry that passes the checks, with the reporter fixed to an active
    // employee and the recording date one day after the default date of the event. Area and
    // subject are not touched, so a test sets them separately and they survive another call.
    static void fill(const char* kind, const char* details, QDate happenedOn = QDate(2026, 9, 3))
    {
        Tf_bitacora_de_eventos* b = f_bitacora_de_eventos;
        b->Combotipo_evento->setCurrentIndex(b->Combotipo_evento->findText(QString::fromUtf8(kind)));
        b->combopersona_que_reporta->setCurrentIndex(
            b->combopersona_que_reporta->findText(QStringLiteral("SOTO VEGA MARIA")));
        b->Memodetalles->setPlainText(QString::fromUtf8(details));
        b->Datesucedio->setDate(happenedOn);
        b->dateregistro->setDate(QDate(2026, 9, 4));
    }
    // The click is queued and then run by the event loop, so the handler is entered the way it is
    // for a person's click. It has finished when processEvents returns, and callers can check the
    // results at once.
    static void save()
    {
        QMetaObject::invokeMethod(f_bitacora_de_eventos->bguardar, &QPushButton::click, Qt::QueuedConnection);
        QCoreApplication::processEvents();
    }
    // Starts at 1 to leave out the heading row. A page without events still has one blank row,
    // which gives a list with one empty text and not an empty list.
    static QStringList column(int c)
    {
        QStringList l;
        for (int r = 1; r < f_alumnos->gbitacora->rows(); ++r) l << f_alumnos->gbitacora->cell(c, r);
        return l;
    }
    // A total over all tests run so far: take it before saving and compare the difference.
    size_t staffMails() const { return personal().mails().size(); }
    SmtpPeer padres;
};

TEST_F(EventLog, ScreenListsActiveReportersOnceAndChecksInOrder)
{
    // SetUp has already shown the screen once. Showing it again proves that the lists are refilled
    // and not appended to, as otherwise each reporter would stand there twice.
    f_bitacora_de_eventos->FormShow();
    // Employee 2 has status 0 and must be missing. The name is put together as paternal surname,
    // maternal surname and given name, the form in which fill looks it up.
    EXPECT_EQ(comboItems(f_bitacora_de_eventos->combopersona_que_reporta),
              (QStringList{"SOTO VEGA MARIA", "MORA RIOS LUIS"}));
    EXPECT_EQ(comboItems(f_bitacora_de_eventos->Combotipo_evento), students::events::eventTypes());
    EXPECT_EQ(f_bitacora_de_eventos->Combotipo_evento->currentIndex(), -1);
    EXPECT_EQ(f_bitacora_de_eventos->Datesucedio->date(), QDate::currentDate());

    // Each case damages one field of an otherwise complete entry, so the message can be traced to
    // that field.
    const struct {
        void (*spoil)();
        const char* content;
    } cases[] = {
        {[] { f_bitacora_de_eventos->Combotipo_evento->setCurrentIndex(-1); },
         "El tipo de evento no puede estar vacio"},
        {[] { f_bitacora_de_eventos->combopersona_que_reporta->setCurrentIndex(-1); },
         "Persona que reporta no puede estar vacio"},
        {[] { f_bitacora_de_eventos->Memodetalles->clear(); }, "El detalle no puede estar vacio"},
    };
    for (const auto& c : cases) {
        // Filling again in each round also repairs the field that the round before had emptied.
        fill("PERMISO", "SALE TEMPRANO");
        c.spoil();
        msgs.clear();
        f_bitacora_de_eventos->bguardarClick();
        ASSERT_EQ(msgs.messages.size(), 1u);
        EXPECT_EQ(msgs.messages[0].text, QString::fromUtf8(c.content));
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Bitácora de eventos"));
    }
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM bitacora_eventos")), QStringLiteral("0"));
}

TEST_F(EventLog, SavingRecordsListsAndMailsBothNotices)
{
    const size_t before = staffMails();
    // The subject through the search dialog, whose request word lasts one showing.
    ModalScript modals;
    // Registered before the click, because the click opens the dialog modally and does not return
    // until this script has closed it.
    modals.on(QStringLiteral("f_busqueda_materia"), [](QDialog& d) {
        auto& s = static_cast<Tf_busqueda_materia&>(d);
        EXPECT_EQ(s.modulo, QStringLiteral("asignatura"));
        s.FormShow();
        // Looks for the subject by the id in column 4, so the test does not depend on the order in
        // which the dialog lists the subjects.
        for (int r = 1; r < s.gridBusqueda->rows(); ++r)
            if (s.gridBusqueda->cell(4, r) == QLatin1String("5")) s.gridBusqueda->setRow(r);
        s.gridBusquedaDblClick();
        return int(QDialog::Accepted);
    });
    f_bitacora_de_eventos->bbuscar_asignaturaClick();
    EXPECT_EQ(f_bitacora_de_eventos->id_asignatura, QStringLiteral("5"));
    EXPECT_EQ(f_bitacora_de_eventos->lasignatura->text(), QStringLiteral("MATEMÁTICAS"));
    EXPECT_EQ(f_bitacora_de_eventos->lnivel->text(), QStringLiteral("PRIMERO PRIMARIA"));
    // The request word was set while the dialog was open and has to be gone now, or a later
    // showing for another purpose would still find it.
    EXPECT_TRUE(f_busqueda_materia->modulo.isEmpty());

    fill("AMONESTACIÓN", "LLEGÓ TARDE\nSIN TAREA");
    f_bitacora_de_eventos->tarea->setText(QStringLiteral("A<B"));
    // The matricula edit may name another student: the event's student counts.
    f_alumnos->tmatricula->setText(QStringLiteral("58"));
    save();
    // The first message belongs to the parents' notice: for a student without a usable parent
    // address, just the second one appears. The staff notice reports nothing on success.
    EXPECT_EQ(msgs.texts(), (QStringList{"Mensaje enviado correctamente.", "Evento guardado con éxito"}));
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Fin de proceso"));
    EXPECT_EQ(msgs.messages[1].title, QStringLiteral("Bitácora de eventos"));
    // CONCAT_WS skips NULL values, so an empty column stored as NULL would shorten this text and
    // fail the comparison. The matricula is 57, that of the loaded student, although the edit on
    // the student form says 58.
    EXPECT_EQ(
        schoolValue(QStringLiteral("SELECT CONCAT_WS('|', id, matricula, fecha_registro, tipo_evento, fecha_sucedio,"
                                   " persona_reporta, area, id_materia) FROM bitacora_eventos")),
        QStringLiteral("1|57|2026/09/04|AMONESTACIÓN|2026/09/03|SOTO VEGA MARIA|A<B|5"));
    EXPECT_EQ(auditLog(), QStringList{"Bitácora de eventos|1|ALTAS"});
    EXPECT_EQ(column(2), QStringList{"AMONESTACIÓN"}) << "the student form's page is refreshed";
    EXPECT_EQ(column(7), QStringList{"MATEMÁTICAS PRIMERO PRIMARIA"});

    // The peer keeps the mails of earlier tests, so the total may grow by one only and the new
    // mail is the last in the list.
    const auto staff = personal().mails();
    ASSERT_EQ(staff.size(), before + 1);
    EXPECT_EQ(staff.back().to, (QStringList{"orientacion@montalbo.edu.mx", "direccion@montalbo.edu.mx"}));
    const QString htmlPersonal = part(staff.back().data, "text/html");
    EXPECT_TRUE(htmlPersonal.contains(QStringLiteral("&Aacute;rea: A&lt;B</br>Asignatura: MATEMÁTICAS</br>")));
    EXPECT_TRUE(htmlPersonal.contains(QStringLiteral("LLEG&Oacute; TARDE<br>SIN TAREA")));

    const auto p = padres.mails();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].from, QStringLiteral("bitacora@montalbo.edu.mx"));
    EXPECT_EQ(p[0].to, QStringList{"papa@correo.mx"}) << "the mother's address is not acceptable";
    EXPECT_TRUE(p[0].data.contains("multipart/related; type=\"multipart/alternative\""));
    EXPECT_EQ(part(p[0].data, "text/plain"), QStringLiteral("Notificaciones Electrónicas al padre de Familia"));
    // The expected text is built with notice itself, whose exact output has its own test. What is
    // checked here is that every field typed on the screen reaches the mail, with the subject as
    // its name and not its id.
    students::events::Event e;
    e.tipo_evento = QStringLiteral("AMONESTACIÓN");
    e.fecha_sucedio = QDate(2026, 9, 3);
    e.persona_reporta = QStringLiteral("SOTO VEGA MARIA");
    e.area = QStringLiteral("A<B");
    e.asignatura = QStringLiteral("MATEMÁTICAS");
    e.evento = QStringLiteral("LLEGÓ TARDE\nSIN TAREA");
    EXPECT_EQ(part(p[0].data, "text/html"), students::events::notice(e));
    // The blanks around the father's address are cut off, the mother's entry is dropped, and the
    // address that remains is followed by a semicolon.
    EXPECT_EQ(students::events::parentMailboxes(dm->q1, "57"), QStringLiteral("papa@correo.mx;"));

    // The screen keeps what was typed: a second save records a second event.
    save();
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM bitacora_eventos")), QStringLiteral("2"));
}

TEST_F(EventLog, NoAcceptableParentAddressSendsNoParentsNotice)
{
    // The event screen is not shown again after this, yet the event must go to the student loaded
    // last. Neither the father's words without an at sign nor the mother's empty entry can be
    // mailed.
    load("58");
    fill("PERMISO", "SALE TEMPRANO");
    save();
    EXPECT_EQ(msgs.texts(), QStringList{"Evento guardado con éxito"});
    EXPECT_TRUE(padres.mails().empty());
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT matricula FROM bitacora_eventos")), QStringLiteral("58"));
}

TEST_F(EventLog, AMailFailureAfterTheInsertKeepsTheEvent)
{
    // The settings still name the port of the stopped peer, so the connection for the parents'
    // notice fails. The staff peer is still up.
    padres.stop();
    fill("PERMISO", "SALE TEMPRANO");
    save();
    // The error takes the place of the success message, but the row, the log entry and the
    // refreshed page are all there. Those steps must therefore come before the parents' mail:
    // moved behind it, they would be lost with the connection.
    ASSERT_EQ(msgs.messages.size(), 1u);
    EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error);
    EXPECT_EQ(msgs.messages[0].text, QStringLiteral("Error al conectar con el servidor."));
    EXPECT_EQ(schoolValue(QStringLiteral("SELECT COUNT(*) FROM bitacora_eventos")), QStringLiteral("1"));
    EXPECT_EQ(auditLog(), QStringList{"Bitácora de eventos|1|ALTAS"});
    EXPECT_EQ(column(2), QStringList{"PERMISO"});
}

// The event saved while its answer is lost after the server applied it (the
// connection cut, or 1180 in place of the answer), then "Guardar" pressed
// again: one event, told saved or of unknown outcome, never the lost
// connection or a raw code while it is stored, and the second press told saved.
TEST_F(EventLog, AnEventWhoseAnswerIsLostIsStoredOnce)
{
    ThroughRelay school(dm->CONEXION_COLEGIO);
    // An entry holds a name, the preparation of a run, the press with the messages it caused, the
    // stored state and the messages of an undisturbed save.
    const std::vector<PressedSave> saves = {
        {"an event-log entry",
         [] {
             // Events, log and save tokens are emptied together, because the state compared after
             // a run is read from all three.
             sql(QStringLiteral("DELETE FROM bitacora_eventos; DELETE FROM log; DELETE FROM save_tokens"));
             fill("PERMISO", "SALE TEMPRANO");
         },
         [this] {
             msgs.clear();
             ui::guarded([] { f_bitacora_de_eventos->bguardarClick(); });
             return msgs.texts();
         },
         [] {
             // Joins the rows of the three tables, so a duplicate in any of them shows. The event
             // id is left out, which keeps the comparison independent of the number a run happens
             // to get.
             return schoolRows("SELECT matricula, fecha_registro, tipo_evento, fecha_sucedio, evento, persona_reporta "
                               "FROM bitacora_eventos")
                    + schoolRows("SELECT modulo, tipo_mov FROM log") + schoolRows("SELECT kind FROM save_tokens");
         },
         {QStringLiteral("Mensaje enviado correctamente."), QStringLiteral("Evento guardado con éxito")}},
    };
    expectStoredOnceWhenAnswerLost(school.relay, saves);
}

TEST_F(EventLog, EventPageFilters)
{
    // A and B happened the day before they were recorded, which tells the two dates apart in the
    // filters. One row belongs to student 58 and must not show up for 57. Subject 6 is inactive
    // and 99 does not exist, while 5 is the one whose name can be shown.
    sql(QStringLiteral(
        "INSERT INTO bitacora_eventos (matricula, fecha_registro, tipo_evento, fecha_sucedio, evento, persona_reporta,"
        " area, id_materia) VALUES"
        " ('57', '2026/09/01', 'PERMISO', '2026/08/31', 'A', 'X', '', NULL),"
        " ('57', '2026/09/02', 'SUSPENSIÓN', '2026/09/01', 'B', 'X', 'DIR', '6'),"
        " ('58', '2026/09/02', 'PERMISO', '2026/09/01', 'OTRO ALUMNO', 'X', '', NULL),"
        " ('57', '2026/09/05', 'PERMISO', '2026/09/05', 'C', 'X', '', '5'),"
        " ('57', '2026/09/06', 'OTRO', '2026/09/06', 'D', 'X', '', '99')"));
    Tf_alumnos* f = f_alumnos;
    f->llenabitacora();
    EXPECT_EQ(column(4), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(column(7), (QStringList{"", "", "MATEMÁTICAS PRIMERO PRIMARIA", ""}))
        << "a deactivated or missing subject shows empty";
    // Both dates in the short date format, as every date the program shows.
    const auto shown = [](int m, int d) { return platform::shortDate(QDate(2026, m, d)); };
    EXPECT_EQ(column(1), (QStringList{shown(9, 1), shown(9, 2), shown(9, 5), shown(9, 6)}));
    EXPECT_EQ(column(3), (QStringList{shown(8, 31), shown(9, 1), shown(9, 5), shown(9, 6)}));
    // The lines above use the same date function as the program; this literal fixes the format
    // itself, day before month.
    EXPECT_EQ(column(1).first(), QStringLiteral("01/09/2026"));
    EXPECT_EQ(f->Comboevento->currentIndex(), -1);

    // Setting the date is enough to filter. A drops out although it was recorded on 1 September,
    // because it happened on 31 August: the range applies to the date of the event, not to that of
    // recording.
    f->datedesde->setDate(QDate(2026, 9, 1));
    EXPECT_EQ(column(4), (QStringList{"B", "C", "D"}));
    f->Datehasta->setDate(QDate(2026, 9, 5));
    EXPECT_EQ(column(4), (QStringList{"B", "C"})) << "both ends included";

    // A comes back although it lies before the start date set above, so choosing a type gives up
    // the date range. Both date fields return to today, and that change must not count as a date
    // filter, which would clear the type just chosen.
    choose(f->Comboevento, QStringLiteral("PERMISO"), Qt::MatchExactly);
    EXPECT_EQ(column(4), (QStringList{"A", "C"})) << "the type filter is not undone by its own date reset";
    EXPECT_EQ(f->datedesde->date(), QDate::currentDate());
    EXPECT_EQ(f->Datehasta->date(), QDate::currentDate());
    EXPECT_EQ(f->Comboevento->currentText(), QStringLiteral("PERMISO"));

    // Both ends on the same day select that one day, and D is the event that happened then.
    f->datedesde->setDate(QDate(2026, 9, 6));
    f->Datehasta->setDate(QDate(2026, 9, 6));
    EXPECT_EQ(f->Comboevento->currentIndex(), -1) << "a date change clears the type";
    EXPECT_EQ(column(4), QStringList{"D"});

    choose(f->Comboevento, QStringLiteral("TODOS"), Qt::MatchExactly);
    EXPECT_EQ(column(4), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(f->datedesde->date(), QDate::currentDate());

    // Without a match the grid keeps its heading and one blank row, so rows() is 2 and not 1.
    choose(f->Comboevento, QStringLiteral("EXPULSIÓN DEFINITIVA"), Qt::MatchExactly);
    EXPECT_EQ(f->gbitacora->rows(), 2) << "one empty row";
    EXPECT_EQ(column(4), QStringList{""});
}

TEST_F(EventLog, StudentSheet)
{
    std::vector<report::Document> docs;
    // The handler collects the documents that would otherwise go to the preview. It refers to the
    // local list, so it must be replaced again before the test ends.
    const auto previous =
        report::setPreviewHandler([&docs](const report::Document& d, report::Zoom) { docs.push_back(d); });
    sesion.nombre_colegio = QStringLiteral("COLEGIO PRUEBA");
    f_alumnos->bimprimirClick();
    load("58");
    f_alumnos->bimprimirClick();
    // No student has this number: the press must bring the message and no document, which is why
    // three presses give two documents.
    f_alumnos->tmatricula->setText(QStringLiteral("999"));
    f_alumnos->bimprimirClick();
    // Put back before the first ASSERT, since a failing one leaves the test at once and later
    // tests would keep a handler that points to a list already gone.
    report::setPreviewHandler(previous);

    ASSERT_EQ(docs.size(), 2u);
    // Every entry below must equal a whole printed text, not a part of one, so the group "A"
    // cannot be satisfied by some longer word. SI stands for the day care flag 1 of student 57;
    // student 58 has 0 and prints NO.
    const QStringList t = docs[0].texts();
    for (const char* s : {"COLEGIO PRUEBA",
                          "CICLO ESCOLAR 2026-2027",
                          "DATOS PERSONALES",
                          "DATOS DEL ALUMNO",
                          "Matrícula:",
                          "57",
                          "GARCIA LOPEZ ANA",
                          "GALA150305MSRRPNA1",
                          "TST57X",
                          "DATOS DE LA INSCRIPCIÓN",
                          "PRIMARIA",
                          "PRIMERO",
                          "A",
                          "Inscripción",
                          "Activo",
                          "OTROS DATOS",
                          "SI",
                          "TST57",
                          "445566",
                          "Página: 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.join('|').toStdString();
    EXPECT_EQ(docs[0].pageCount(), 1);
    EXPECT_EQ(docs[0].page(0).orientation, QPageLayout::Portrait);
    const QStringList curp = docs[1].texts(QStringLiteral("val0_4"));
    EXPECT_EQ(curp, QStringList{""}) << "an empty CURP prints empty";
    EXPECT_TRUE(docs[1].texts().contains(QStringLiteral("NO"))) << "no day care";
    EXPECT_TRUE(msgs.last(QStringLiteral("No existen datos para imprimir.")));
    EXPECT_EQ(msgs.messages.back().title, QStringLiteral("Atención"));
}

// The sheet of a student whose every text is as long as its column holds: the
// whole name (219 letters), the previous school, the CURP, the reference, the
// mail address and its password print every letter, on further lines where
// one does not hold them, nothing over another text or past the printable area.
TEST_F(EventLog, TheStudentSheetPrintsTextsAsLongAsTheirColumnsWhole)
{
    std::vector<report::Document> docs;
    const auto previous =
        report::setPreviewHandler([&docs](const report::Document& d, report::Zoom) { docs.push_back(d); });
    // Repeats the words until they exceed the column width and cuts them there: 23 letters for a
    // width of 100 give 100 / 23 + 1 = 5 repeats, 115 letters, cut to 100. The width is looked up,
    // so a widened column lengthens the text by itself.
    const auto filled = [](const char* column, const QString& words) {
        const int width = db::columnWidth(QStringLiteral("alumnos"), QLatin1String(column));
        QString v = words.repeated(width / int(words.size()) + 1).left(width);
        // A blank at the end would leave the text one visible letter short of the full width.
        if (v.endsWith(u' ')) v[width - 1] = u'Z';
        return v;
    };
    const QString paternal = filled("apellidop", QStringLiteral("DE LA GARZA SANTIBÁÑEZ ")),
                  maternal = filled("apellidom", QStringLiteral("MONTEMAYOR Y ZUBIRÍA ")),
                  given = filled("nombres", QStringLiteral("MARÍA GUADALUPE DE LOS ÁNGELES ")),
                  school = filled("esc_procedencia", QStringLiteral("INSTITUTO CULTURAL DEL BAJÍO ")),
                  curp = filled("curp", QStringLiteral("GALA150305MSRRPNA1")),
                  reference = filled("referencia", QStringLiteral("TST57X")),
                  mail = filled("correo_sistema", QStringLiteral("maria.guadalupe.garza.")),
                  password = filled("password", QStringLiteral("x9")),
                  kind = filled("tipo_insc", QStringLiteral("Reinscripción "));
    // The values go between quotes as they are, which works because none of the words contains an
    // apostrophe. The single arg call replaces all nine places in one pass.
    sql(QStringLiteral("UPDATE alumnos SET apellidop = '%1', apellidom = '%2', nombres = '%3', esc_procedencia = '%4', "
                       "curp = '%5', referencia = '%6', correo_sistema = '%7', password = '%8', tipo_insc = '%9' "
                       "WHERE matricula = 57")
            .arg(paternal, maternal, given, school, curp, reference, mail, password, kind));
    const QString name = paternal + ' ' + maternal + ' ' + given;
    // Guards the test itself: with narrower columns the texts could fit on one line and the checks
    // below would prove little.
    ASSERT_GE(name.size(), 219);
    ASSERT_GE(school.size(), 99);
    load("57");
    f_alumnos->bimprimirClick();
    report::setPreviewHandler(previous);
    ASSERT_EQ(docs.size(), 1u);
    const report::Document& d = docs[0];
    // A long text may be printed in several pieces under one item name, and the blank at a line
    // break may vanish. The pieces are joined and the blanks removed on both sides, so the
    // comparison covers the letters and their order, not the spacing.
    const auto printed = [&d](const char* item) { return d.texts(QLatin1String(item)).join(QString()).remove(u' '); };
    const auto letters = [](QString t) { return t.remove(u' '); };
    EXPECT_EQ(printed("val0_1"), letters(name));
    EXPECT_EQ(printed("val0_4"), letters(curp));
    EXPECT_EQ(printed("val0_5"), letters(reference));
    EXPECT_EQ(printed("val1_4"), letters(kind));
    EXPECT_EQ(printed("val2_1"), letters(school));
    EXPECT_EQ(printed("val2_5"), letters(mail));
    EXPECT_EQ(printed("val2_6"), letters(password));
    // Compared with an empty text so that a failure lists the faults found, not just that there
    // are some.
    EXPECT_EQ(testsupport::faultList(testsupport::overprints(d)), QString());
    EXPECT_EQ(testsupport::faultList(testsupport::pastPrintable(d)), QString());
    // The further lines must still fit on the one page that the ordinary sheet takes.
    EXPECT_EQ(d.pageCount(), 1);
}

} // namespace
