// Cafeteria income, the campus reconciliation totals, the notice board, vote
// candidates and votes.
#include "bank/campus.h"
#include "bank/campus_fixture.h"
#include "bank/frm_ahorro_captura.h"
#include "bank/frm_cafeteria.h"
#include "bank/frm_candidatos.h"
#include "bank/frm_conciliar_servicio.h"
#include "bank/frm_pizarra.h"
#include "platform/ui/grid.h"
#include "students/frm_busqueda_alumnos.h"
#include "support/commit_answers.h"
#include "support/documents.h"
#include "support/forced_deadlock.h"

using namespace banktest;

namespace {

int rowsOf(const QString& table)
{
    // Reads through the tests' own connection, so the count is what the server holds and not what
    // a form believes it wrote. The table name is joined in as is and must be a plain literal.
    return intValue(QStringLiteral("aulario_TST"), QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

// Types the votes of a grid row into the amount dialog, as a person does.
void voteIn(Tf_votos* f, int row, const QString& content)
{
    // The answer has to be registered before the double click, because the click opens the dialog
    // modally and comes back only once the handler has returned.
    testsupport::ModalScript modal;
    modal.on(QStringLiteral("f_cantidad_votos"), [&](QDialog& d) {
        auto* c = static_cast<Tf_cantidad_votos*>(&d);
        // FormShow comes before the typing, so that whatever the dialog prepares on showing cannot
        // replace the typed amount.
        c->FormShow();
        c->tCantidad->setText(content);
        c->tCantidadKeyPress();
        // Returning the dialog's own result lets a refused amount stay refused instead of being
        // forced through as accepted.
        return c->result();
    });
    f->gridBusquedaDblClick(Tf_votos::kNameColumn, row);
}

void expectMessage(testsupport::MessageRecorder& m, const QString& text, const QString& title, ui::Icon icon)
{
    // Only the last message is compared. ASSERT leaves this helper and not the test, so the steps
    // after the call still run when no message came.
    ASSERT_FALSE(m.messages.empty()) << text.toStdString();
    EXPECT_EQ(m.messages.back().text, text);
    EXPECT_EQ(m.messages.back().title, title);
    EXPECT_EQ(m.messages.back().icon, icon);
    // Clearing here keeps the next expectation from being met by a message that was already
    // checked.
    m.clear();
}

using Campus = CampusTest;

TEST_F(Campus, CafeteriaCaptureRefusesAndKeepsOneRowADay)
{
    TfrmCaptCafe* f = openForm(frmCaptCafe);
    const QDate day(2026, 9, 14);
    // A fixed day other than today makes the later return of the date box to the current date
    // visible.
    f->dtp->setDate(day);
    f->btnGuardarClick();
    expectMessage(messages, "Cantidad no puede estar vacío", "Ingreso diario", ui::Icon::Information);
    // A lone point is not empty, so it gets past the first check and must be stopped by the one
    // for a valid number.
    f->txtIngreso->setText(QStringLiteral("."));
    f->btnGuardarClick();
    expectMessage(messages, "Cantidad no válida", "Ingreso diario", ui::Icon::Error);
    // Neither refusal may leave a row behind.
    EXPECT_EQ(rowsOf("cafe_captura"), 0);

    f->txtIngreso->setText(QStringLiteral("1250.5"));
    f->mObservacion->setPlainText(QStringLiteral("Menú del día\nsegunda línea"));
    f->btnGuardarClick();
    expectMessage(messages, "Guardado con exito", "Ingreso diario", ui::Icon::Information);
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT fecha, cantidad, observacion FROM cafe_captura")),
              QStringList{"2026-09-14|1250.50|Menú del día\nsegunda línea"});
    // A successful save empties the amount and puts the date back to today, so the day must be set
    // again before the next capture.
    EXPECT_TRUE(f->txtIngreso->text().isEmpty());
    EXPECT_EQ(f->dtp->date(), QDate::currentDate());

    // Another workstation saved the next day first: this one is refused.
    schoolSql(QStringLiteral("INSERT INTO cafe_captura (fecha, cantidad) VALUES ('2026-09-15', 10);"));
    // This is 2026-09-15, the day just inserted behind the form's back.
    f->dtp->setDate(day.addDays(1));
    f->txtIngreso->setText(QStringLiteral("99"));
    f->btnGuardarClick();
    expectMessage(messages, "Ya existe un registro de ese día.", "Atención", ui::Icon::Error);
    // The two rows are the form's own for the 14th and the inserted one for the 15th. The refused
    // amount stays on screen so that it can be corrected.
    EXPECT_EQ(rowsOf("cafe_captura"), 2);
    EXPECT_EQ(f->txtIngreso->text(), "99");
}

TEST_F(Campus, CafeteriaQueryListsARangeWithItsTotal)
{
    schoolSql(
        QStringLiteral("INSERT INTO cafe_captura (fecha, cantidad, observacion) VALUES ('2026-09-14', 1250.50, 'uno'),"
                       " ('2026-09-15', 800, NULL), ('2026-09-20', 2000, 'tres');"));
    Tfrmconsultacafe* f = openForm(frmconsultacafe);
    // Row 0 is the heading, so three stored days make four rows.
    EXPECT_EQ(f->grid->rows(), 4); // every row on showing
    EXPECT_TRUE(f->lblTotalCaption->isHidden());
    struct Case {
        QDate since, upTo;
        QStringList quantities;
        QString total;
    };
    // The first range starts and ends on the same day, which shows that both ends are included.
    // The second adds 1,250.50 and 800.00 to 2,050.50 and leaves out the 20th. The third runs
    // backwards and must find nothing.
    const Case cases[] = {
        {QDate(2026, 9, 14), QDate(2026, 9, 14), {"1,250.50"}, "$ 1,250.50"},
        {QDate(2026, 9, 14), QDate(2026, 9, 15), {"1,250.50", "800.00"}, "$ 2,050.50"},
        {QDate(2026, 9, 20), QDate(2026, 9, 14), {}, QString()},
    };
    for (const Case& c : cases) {
        f->limpiar();
        f->dtp1->setDate(c.since);
        f->dtp2->setDate(c.upTo);
        f->btnBuscarClick();
        EXPECT_FALSE(f->lblTotalCaption->isHidden());
        // An empty result gives a message with neither title nor icon, and there is no total or
        // row to compare.
        if (c.quantities.isEmpty()) {
            expectMessage(messages, "No hay datos para mostrar", "", ui::Icon::None);
            continue;
        }
        EXPECT_EQ(f->lblTotal->text(), c.total);
        ASSERT_EQ(f->grid->rows(), int(c.quantities.size()) + 1);
        // Data starts at grid row 1, so quantity r is read from row r + 1.
        for (int r = 0; r < c.quantities.size(); ++r) EXPECT_EQ(f->grid->cell(2, r + 1), c.quantities[r]);
    }
    // The loop ended on the backwards range, so a range with rows is set again before printing.
    f->dtp1->setDate(QDate(2026, 9, 14));
    f->dtp2->setDate(QDate(2026, 9, 15));
    f->btnReporteClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    const report::Document& d = previews.docs[0];
    EXPECT_EQ(d.texts("cantidad"), (QStringList{"1,250.50", "800.00"}));
    // The NULL observation of the 15th prints as an empty text and still takes its place, which
    // keeps the columns aligned row by row.
    EXPECT_EQ(d.texts("observacion"), (QStringList{"uno", ""}));
    EXPECT_EQ(d.texts("total"), QStringList{"2,050.50"});
    EXPECT_EQ(d.texts("cycle"), QStringList{"CICLO: 2026-2027"});
    EXPECT_EQ(d.title, "Reporte de Cafetería") << "the preview window's title";
}

// Three notices as long as their columns hold, each of several paragraphs:
// every letter of each reaches the preview and the PDF, page after page.
TEST_F(Campus, LongNoticesPrintEveryLetter)
{
    Tf_pizarra* f = openForm(f_pizarra);
    // The three alphabets share no letter, so a letter found in the print can belong to only one
    // of the notices.
    const QString alphabets[] = {QStringLiteral("bcdfgá"), QStringLiteral("hjklmé"), QStringLiteral("npqrsñ")};
    // Each length needs a day of its own, because a day already written opens read-only.
    int day = 1;
    for (const int length : {2000, 8000, 65000}) {
        SCOPED_TRACE(testing::Message() << length << " letters");
        std::vector<testsupport::Typed> typed;
        for (unsigned i = 0; i < 3; ++i)
            typed.push_back({testsupport::typedText(length, alphabets[i], true, unsigned(length) + i), alphabets[i]});
        f->fecha2->setDate(QDate::currentDate().addDays(day++));
        f->MemoKftria->setPlainText(typed[0].text);
        f->MemoTall->setPlainText(typed[1].text);
        f->MemoProv->setPlainText(typed[2].text);
        f->bguardarClick();
        expectMessage(messages, "Pizarra guardada con éxito", "Pizarra", ui::Icon::None);
        // The save moves the form back to today, so the written day is chosen again. In the first
        // pass the notice went to today + 1 and day became 2, so day - 1 gives today + 1 once
        // more.
        f->fecha2->setDate(QDate::currentDate().addDays(day - 1));
        // Without this, docs[0] would still be the print of the shorter notices from the pass
        // before.
        previews.docs.clear();
        f->bimprimirClick();
        ASSERT_EQ(previews.docs.size(), 1u);
        EXPECT_GT(previews.docs[0].pageCount(), 1);
        // typedLost describes what is missing, so an empty text means that nothing was lost.
        EXPECT_EQ(testsupport::typedLost(previews.docs[0], typed, {}).toStdString(), "");
    }
}

TEST_F(Campus, ReconciliationTotals)
{
    const QString ref = QStringLiteral("AHO1234");
    struct Case {
        const char* name;
        // captureRows is a whole statement, while deposits is only a list of (concept, amount)
        // pairs that the loop wraps into an insert.
        QString captureRows, deposits, reference;
        bank::Campus service;
        // The difference is captured less banked, so it is negative when the bank holds more. The
        // space at the end is part of the label's text.
        const char *captured, *banked, *difference;
    };
    // In "more deposited" the 50 of cycle 2025-2026 is left out and the concept with spaces around
    // it counts: 1,000.00 - (1,200.50 + 100) = -300.50. Spaces around the session's reference are
    // ignored too, but a further digit, lower case, an inner space or an accent makes a concept
    // another one. An empty reference matches nothing, not even the deposit with an empty concept.
    const Case cases[] = {
        {"nothing", "", "", ref, bank::Campus::Savings, "0.00 ", "0.00 ", "0.00 "},
        {"deposits only", "", "('AHO1234', 300)", ref, bank::Campus::Savings, "0.00 ", "300.00 ", "-300.00 "},
        {"more deposited",
         "INSERT INTO ahorro_captura (id_alumno, fecha, cantidad, ciclo_escolar) VALUES (1, '2026-09-01', 1000, '2026-2027'),"
         " (1, '2026-09-01', 50, '2025-2026');",
         "('AHO1234', 1200.50), ('  AHO1234  ', 100)", ref, bank::Campus::Savings, "1,000.00 ", "1,300.50 ",
         "-300.50 "},
        {"a padded reference", "", "('AHO1234', 100)", QStringLiteral("AHO1234   "), bank::Campus::Savings, "0.00 ",
         "100.00 ", "-100.00 "},
        {"one character off", "", "('AHO12345', 1), ('aho1234', 2), ('AHO 1234', 3), ('AHÓ1234', 4)", ref,
         bank::Campus::Savings, "0.00 ", "0.00 ", "0.00 "},
        {"empty reference", "", "('', 70)", QString(), bank::Campus::Savings, "0.00 ", "0.00 ", "0.00 "},
        {"votes",
         "INSERT INTO votos (nombre, matricula, ciclo_escolar, cantidad, fecha) VALUES ('X', 1, '2026-2027', 80, NOW());",
         "('VOT1', 50)", QStringLiteral("VOT1"), bank::Campus::Votes, "80.00 ", "50.00 ", "30.00 "},
        {"cafeteria within the cycle",
         "INSERT INTO cafe_captura (fecha, cantidad) VALUES ('2026-06-30', 1), ('2026-07-01', 10),"
         " ('2027-06-30', 20), ('2027-07-01', 400);",
         "('CAF1', 5)", QStringLiteral("CAF1"), bank::Campus::Cafeteria, "30.00 ", "5.00 ", "25.00 "},
    };
    for (const Case& c : cases) {
        // Each case counts from empty tables, otherwise the deposits of earlier cases would add to
        // its totals.
        TestServer::instance().resetData();
        if (!c.captureRows.isEmpty()) schoolSql(c.captureRows);
        // With no pairs the VALUES list would be empty and the statement invalid. The first SELECT
        // is there to name the columns c and a, and its own row is dropped by a <> 0.
        if (!c.deposits.isEmpty())
            schoolSql(
                QStringLiteral(
                    "INSERT INTO movbancos (concepto, abono, fecha, fecha_conciliacion) SELECT c, a, '2026-09-01', NOW() "
                    "FROM (SELECT '' AS c, 0 AS a UNION ALL VALUES %1) t WHERE a <> 0;")
                    .arg(c.deposits));
        bank::TConciliarServicio* f = nullptr;
        // The service decides both which session reference is set and which form reads it, so the
        // reference must be in place before FormShow.
        switch (c.service) {
        case bank::Campus::Savings:
            sesion.referencia_ahorro = c.reference;
            f = f_conciliar_ahorro;
            break;
        case bank::Campus::Votes:
            sesion.referencia_votos = c.reference;
            f = f_conciliar_votos;
            break;
        case bank::Campus::Cafeteria:
            sesion.referencia_cafeteria = c.reference;
            f = f_conciliar_cafeteria;
            break;
        }
        // The form is not shown on screen. Calling FormShow directly is enough to work out the
        // three labels.
        f->FormShow();
        EXPECT_EQ(f->lblCapturado->text(), c.captured) << c.name;
        EXPECT_EQ(f->lblBancos->text(), c.banked) << c.name;
        EXPECT_EQ(f->lblDiferencia->text(), c.difference) << c.name;
    }
    // The cycle starts on 1 July of its first year. That is why the cafeteria case counts 10 + 20
    // = 30 and leaves out 30 June 2026 and 1 July 2027.
    EXPECT_EQ(bank::cafeteriaPeriod(QStringLiteral("2026-2027")).since, QDate(2026, 7, 1));
    // Without a cycle there is no period, and the caller gets an invalid date instead of an
    // exception.
    EXPECT_FALSE(bank::cafeteriaPeriod(QString()).since.isValid());
}

TEST_F(Campus, BoardIsWrittenOnceAndPrinted)
{
    Tf_pizarra* f = openForm(f_pizarra);
    EXPECT_EQ(f->fecha2->date(), QDate::currentDate());
    EXPECT_TRUE(f->bguardar->isEnabled());
    const QDate day = QDate::currentDate().addDays(3);
    f->fecha2->setDate(day);
    // The spaces around the text are intended: they must be stored, logged and printed exactly as
    // typed.
    f->MemoKftria->setPlainText(QStringLiteral("  Sopa  "));
    // A notice made only of spaces counts as not captured.
    f->MemoProv->setPlainText(QStringLiteral("   "));
    f->MemoTall->setPlainText(QStringLiteral("Pintura"));
    f->bguardarClick();
    expectMessage(messages, "Debe capturar la pizarra de Proveedora", "Pizarra", ui::Icon::Error);
    // The refusal also brings the missing notice to the front, and nothing is stored for the other
    // two.
    EXPECT_EQ(f->Pizarra->currentWidget(), f->MemoProv);
    EXPECT_EQ(rowsOf("pizarra"), 0);

    // A long notice saves; each log row keeps the first 100 characters.
    const QString longText = QString(300, QLatin1Char('x'));
    f->MemoProv->setPlainText(longText);
    f->bguardarClick();
    expectMessage(messages, "Pizarra guardada con éxito", "Pizarra", ui::Icon::None);
    // LENGTH counts bytes. The notice is all plain x, one byte each, so 300 means that no
    // character was cut.
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT fecha, cafeteria, taller, LENGTH(prov) FROM pizarra")),
              QStringList{day.toString(Qt::ISODate) + "|  Sopa  |Pintura|300"});
    // One log row is written per notice, in the order cafeteria, workshop, supplier.
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log ORDER BY id")),
              (QStringList{"Catalogo Pizarra|  Sopa  |ALTAS", "Catalogo Pizarra|Pintura|ALTAS",
                           "Catalogo Pizarra|" + QString(100, QLatin1Char('x')) + "|ALTAS"}));
    // Back to today, open; the written day shows read-only.
    EXPECT_EQ(f->fecha2->date(), QDate::currentDate());
    EXPECT_TRUE(f->MemoKftria->toPlainText().isEmpty());
    // Changing the date is what loads the stored notices and locks the memos and the save button.
    f->fecha2->setDate(day);
    EXPECT_EQ(f->MemoKftria->toPlainText(), "  Sopa  ");
    EXPECT_FALSE(f->MemoKftria->isEnabled());
    EXPECT_FALSE(f->bguardar->isEnabled());

    f->bimprimirClick();
    ASSERT_EQ(previews.docs.size(), 1u);
    // The memo prints line by line (long lines wrapped).
    EXPECT_EQ(previews.docs[0].texts("memo").mid(0, 12),
              (QStringList{"* CAFETERÍA .-", "", "  Sopa  ", "", "", "* TALLERES .-", "", "Pintura", "", "",
                           "* PROVEEDORA .-", ""}));
    // The first 12 printed lines are the headings and the two short notices. The rest are the
    // wrapped pieces of the long one, which must join back into the same 300 characters.
    EXPECT_EQ(previews.docs[0].texts("memo").mid(12).join(""), longText);
    EXPECT_EQ(bank::noticeBoardMemo("a", "b", "c"),
              "* CAFETERÍA .-\r\n\r\na\r\n\r\n\r\n* TALLERES .-\r\n\r\nb\r\n\r\n\r\n"
              "* PROVEEDORA .-\r\n\r\nc");
    EXPECT_EQ(previews.docs[0].texts("dia"), QStringList{"PIZARRA DE AVISOS DEL DÍA : " + platform::shortDate(day)});
    EXPECT_EQ(previews.docs[0].title, "PIZARRA DE AVISOS DEL DÍA : " + platform::shortDate(day))
        << "the preview window's title";
    // The following day has no row yet, so printing is refused and the form stays open for
    // writing.
    f->fecha2->setDate(day.addDays(1));
    f->bimprimirClick();
    expectMessage(messages, "No existen datos para imprimir.", "Atención", ui::Icon::Error);

    // Written meanwhile on another workstation: refused, then shown read-only.
    f->MemoKftria->setPlainText(QStringLiteral("a"));
    f->MemoProv->setPlainText(QStringLiteral("b"));
    f->MemoTall->setPlainText(QStringLiteral("c"));
    schoolSql(
        QStringLiteral("INSERT INTO pizarra (fecha, cafeteria, taller, prov) VALUES ('%1', 'otra', 'otra', 'otra');")
            .arg(day.addDays(1).toString(Qt::ISODate)));
    // The form loaded this day while it was still free, so its button is enabled and only the save
    // itself can find the other row.
    f->bguardarClick();
    EXPECT_EQ(messages.messages.back().title, "Pizarra");
    EXPECT_EQ(f->MemoKftria->toPlainText(), "otra");
    EXPECT_FALSE(f->bguardar->isEnabled());
    // The three log rows are those of the first save, so the refused one logged nothing.
    EXPECT_EQ(rowsOf("log"), 3);
}

class Votes : public CampusTest {
protected:
    void SetUp() override
    {
        CampusTest::SetUp();
        // The tests of this group delete candidates, so eliminar is switched on over the catalogue
        // permissions set by the bank fixture.
        sql(QStringLiteral("UPDATE permisos_catalogos SET eliminar = '1';"), QStringLiteral("kvr"));
        // The cycles go to the general aulario database and not to the school's own. The
        // candidates test later picks one of them in the cycle box.
        sql(QStringLiteral("INSERT INTO cat_ciclos (ciclo) VALUES ('2025-2026'), ('2026-2027');"),
            QStringLiteral("aulario"));
    }
    // Picks the search dialog's row of that matricula.
    void elige(Tf_candidatos* f, const QString& enrolment)
    {
        testsupport::ModalScript modal;
        modal.on(QStringLiteral("f_busqueda_alumnos"), [&](QDialog& d) {
            auto* b = static_cast<Tf_busqueda_alumnos*>(&d);
            b->FormShow();
            // Row 0 is the heading. If the matricula is not listed, the current row is left alone
            // and the double click takes that one.
            for (int r = 1; r < b->grid_alumnos->rows(); ++r)
                if (b->grid_alumnos->cell(0, r) == enrolment) b->grid_alumnos->setRow(r);
            b->grid_alumnosDblClick();
            return 1;
        });
        // Runs the whole search: the button opens the dialog, the script above picks the row, and
        // the form has its student when this returns.
        f->bbuscarClick();
    }
};

TEST_F(Votes, CandidatesAreRegisteredOncePerCycleAndKeptWhileVoted)
{
    Tf_candidatos* f = openForm(f_candidatos);
    // Nobody has been picked yet, so there is no student to register.
    f->btnAltasClick();
    expectMessage(messages, "Buscar alumno !", "Candidatos", ui::Icon::Error);
    elige(f, QStringLiteral("3"));
    EXPECT_TRUE(f->modulo.isEmpty());
    EXPECT_EQ(f->Edit1->text(), "RUIZ SOTO LUIS");
    EXPECT_EQ(f->Label3->text(), "SEGUNDO A");
    EXPECT_EQ(f->Label5->text(), "PRIMARIA");
    f->btnAltasClick();
    expectMessage(messages, "Candidato guardado !", "Candidatos", ui::Icon::Information);
    EXPECT_EQ(
        schoolRows(QStringLiteral("SELECT nombre, grado, grupo, nivel, ciclo_escolar, matricula FROM candidatos")),
        QStringList{"RUIZ SOTO LUIS|11|110|1|2026-2027|3"});
    EXPECT_EQ(f->gridBusqueda->cell(2, 1), "SEGUNDO A PRIMARIA");
    // The same student in the same cycle is a duplicate, and the first row must stay as it was.
    elige(f, QStringLiteral("3"));
    f->btnAltasClick();
    expectMessage(messages, "Ya existe el candidato, favor de corregirlo.", "Candidatos", ui::Icon::Error);
    EXPECT_EQ(rowsOf("candidatos"), 1);

    // A pick whose group is gone is refused, not stored unlisted.
    schoolSql(QStringLiteral("UPDATE grupos SET clave_grado = 999 WHERE idgrupos = 100;"));
    // Group 100 now points to a grade that does not exist. The name still arrives, but the grade
    // and level cannot be found, so saving acts as if nobody had been picked.
    elige(f, QStringLiteral("1"));
    EXPECT_EQ(f->Edit1->text(), "PEREZ LOPEZ ANA");
    f->btnAltasClick();
    expectMessage(messages, "Buscar alumno !", "Candidatos", ui::Icon::Error);
    schoolSql(QStringLiteral("UPDATE grupos SET clave_grado = 10 WHERE idgrupos = 100;"));

    // Another form's pick after this screen's search is not written here.
    f->limpiar();
    testsupport::ModalScript modal;
    modal.on(QStringLiteral("f_busqueda_alumnos"), [](QDialog& d) {
        auto* b = static_cast<Tf_busqueda_alumnos*>(&d);
        b->FormShow();
        b->grid_alumnos->setRow(1);
        b->grid_alumnosDblClick();
        return 1;
    });
    // The dialog is opened here without this screen's search button, so the pick must not reach
    // the candidate form, even though an earlier search of that form used the same dialog.
    ui::showModal(*f_busqueda_alumnos);
    EXPECT_TRUE(f->Edit1->text().isEmpty());

    // With votes in an earlier cycle it stays; without, it leaves every cycle.
    schoolSql(QStringLiteral(
        "INSERT INTO candidatos (nombre, grado, grupo, nivel, ciclo_escolar, matricula) VALUES"
        " ('PEREZ LOPEZ ANA', 10, 100, 1, '2025-2026', 1), ('PEREZ LOPEZ ANA', 10, 100, 1, '2026-2027', 1);"
        "INSERT INTO votos (nombre, matricula, ciclo_escolar, cantidad, fecha) VALUES"
        " ('RUIZ SOTO LUIS', 3, '2025-2026', 10, NOW());"));
    // The rows were inserted directly, so the grid does not list them until it is reloaded.
    f->recargarGrid();
    // After the reload no candidate is selected, and the deletion stops before asking for
    // confirmation.
    f->btnBajasClick();
    expectMessage(messages, "Seleccione un candidato", "Candidatos", ui::Icon::Error);
    // One yes for each of the two deletions below.
    messages.answers = {true, true};
    for (const auto& [enrolment, content] :
         {std::pair{QStringLiteral("3"), QStringLiteral("Tiene voto registrados,no se puede eliminar")},
          std::pair{QStringLiteral("1"), QStringLiteral("Candidato eliminado !")}}) {
        for (int r = 1; r < f->gridBusqueda->rows(); ++r)
            if (f->gridBusqueda->cell(0, r) == enrolment) f->gridBusquedaClick(0, r);
        f->btnBajasClick();
        EXPECT_EQ(messages.messages.back().text, content);
    }
    // Both rows of student 1 are gone, 2025-2026 as well as 2026-2027. Student 3 stays because of
    // a vote in 2025-2026, although the candidate row itself is of 2026-2027.
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT matricula FROM candidatos")), QStringList{"3"});

    // The cycle box lists another cycle without matriculas; a partial text finds nobody.
    f->ComboBox1->setCurrentIndex(f->ComboBox1->findText(QStringLiteral("2026-2027")));
    f->ComboBox1Change();
    EXPECT_EQ(f->gridBusqueda->cell(1, 1), "RUIZ SOTO LUIS");
    EXPECT_TRUE(f->gridBusqueda->cell(0, 1).isEmpty());
    messages.clear();
    // The box accepts typed text. "2026" is only part of a cycle's name, so it matches none, and
    // the box goes back to its prompt.
    f->ComboBox1->setEditText(QStringLiteral("2026"));
    f->ComboBox1Change();
    expectMessage(messages, "No existen registros !", "Candidatos", ui::Icon::Error);
    EXPECT_EQ(f->ComboBox1->currentText(), "Buscar candidatos");
}

// The candidate write on its own: a name taken and a refusal of the server
// both leave the query closed, and only the unique key's refusal reads as
// "exists".
TEST_F(Votes, ACandidateWriteEndsWithItsQueryClosedWhateverHappens)
{
    db::Query q(dm->CONEXION_COLEGIO);
    const bank::Candidate luis{QStringLiteral("RUIZ SOTO LUIS"), 11, 110, 1, QStringLiteral("2026-2027"), 3};
    EXPECT_EQ(bank::addCandidate(q, luis, QStringLiteral("2026-2027")), bank::CandidateAdd::Added);
    // A column count of 0 shows that no result is left open on the query the caller passed in.
    EXPECT_EQ(q.columnCount(), 0);
    EXPECT_EQ(bank::addCandidate(q, luis, QStringLiteral("2026-2027")), bank::CandidateAdd::Exists);
    EXPECT_EQ(q.columnCount(), 0);
    bank::Candidate tooLong = luis;
    // The name is one character over the 200 that the column takes.
    tooLong.nombre = QString(201, QLatin1Char('A'));
    // A different matricula keeps the unique key out of the way, so the length is the only cause
    // of the refusal.
    tooLong.matricula = 1;
    int refused = 0;
    try {
        bank::addCandidate(q, tooLong, QStringLiteral("2026-2027"));
    } catch (const db::Error& e) {
        refused = e.code();
    }
    // refused stays 0 if nothing is thrown, so this also fails when the long name is accepted.
    EXPECT_EQ(refused, 1406);
    EXPECT_EQ(q.columnCount(), 0);
    EXPECT_EQ(schoolRows(QStringLiteral("SELECT matricula FROM candidatos")), QStringList{"3"});
}

TEST_F(Votes, VotesSaveInOneTransaction)
{
    schoolSql(QStringLiteral(
        "INSERT INTO candidatos (nombre, grado, grupo, nivel, ciclo_escolar, matricula) VALUES"
        " ('PEREZ LOPEZ ANA', 10, 100, 1, '2026-2027', 1), ('RUIZ SOTO LUIS', 11, 110, 1, '2026-2027', 3),"
        " ('VIEJO', 10, 100, 1, '2025-2026', 2);"));
    Tf_votos* f = openForm(f_votos);
    // The heading and two candidates: VIEJO belongs to 2025-2026 and is not listed for the
    // session's cycle.
    ASSERT_EQ(f->gridBusqueda->rows(), 3);
    EXPECT_EQ(f->gridBusqueda->cell(Tf_votos::kClassroomColumn, 1), "PRIMERO A PRIMARIA");
    const auto vote = [f](int row, const QString& content) { voteIn(f, row, content); };
    // An empty amount is refused inside the dialog. The two valid ones after it only fill the
    // grid, and nothing is written until the save button.
    vote(1, QString());
    expectMessage(messages, "Capture cantidad !", "", ui::Icon::Error);
    vote(1, QStringLiteral("25"));
    vote(2, QStringLiteral("4.5"));
    EXPECT_EQ(f->gridBusqueda->cell(Tf_votos::kQuantityColumn, 2), "4.50");

    // The second candidate's log row fails (documento cannot be NULL).
    schoolSql(QStringLiteral("CREATE TRIGGER falla_log BEFORE INSERT ON log FOR EACH ROW "
                             "SET NEW.documento = IF(NEW.documento = 'RUIZ SOTO LUIS', NULL, NEW.documento);"));
    // The first candidate's rows have already been sent when the second one's log row fails, so
    // this shows that the whole save is undone.
    EXPECT_THROW(f->btnAltasClick(), db::Error);
    // The trigger must go before the second press, or that press would fail in the same way.
    schoolSql(QStringLiteral("DROP TRIGGER falla_log;"));
    EXPECT_EQ(rowsOf("votos"), 0);
    // The amounts stay in the grid after the failure, so the same press can be repeated without
    // typing them again.
    EXPECT_EQ(f->gridBusqueda->cell(Tf_votos::kQuantityColumn, 1), "25.00");

    f->btnAltasClick();
    expectMessage(messages, "Votos guardados correctamente !", "Votos", ui::Icon::Information);
    // The last column is 1 when fecha lies less than five minutes before the server's clock.
    EXPECT_EQ(
        schoolRows(QStringLiteral("SELECT nombre, matricula, grupo, grado, nivel, ciclo_escolar, cantidad, "
                                  "TIMESTAMPDIFF(MINUTE, fecha, NOW()) < 5 FROM votos ORDER BY id")),
        (QStringList{"PEREZ LOPEZ ANA|1|100|10|1|2026-2027|25.00|1", "RUIZ SOTO LUIS|3|110|11|1|2026-2027|4.50|1"}));
    // One log row per candidate. Those of the failed attempt were rolled back with its votes.
    EXPECT_EQ(rowsOf("log"), 2);
    // Zeroed amounts are what keeps a further press from storing the same votes again.
    EXPECT_EQ(f->gridBusqueda->cell(Tf_votos::kQuantityColumn, 1), "0.00");
    // Nothing captured: nothing written, still confirmed.
    f->btnAltasClick();
    expectMessage(messages, "Votos guardados correctamente !", "Votos", ui::Icon::Information);
    EXPECT_EQ(rowsOf("votos"), 2);
}

// The board's save and the votes' save, each ended once by the server as a
// deadlock's victim, run again whole: their rows and log rows once, told as saved.
TEST_F(Campus, SavesEndedByADeadlockRunAgainWhole)
{
    const QDate today = QDate::currentDate();
    struct Case {
        const char* name;
        const char* table;
        std::function<void()> save; // fills its screen, then saves
        const char* notice;
        const char* title;
        ui::Icon icon;
        // The query also returns the number of log rows. A save run again without undoing its
        // first attempt would show more than 3 for the board or 2 for the votes.
        const char* rows;
        QStringList expected;
    };
    const Case cases[] = {
        {"the notice board",
         "pizarra",
         [this] {
             // The date is not set, so the notice goes to today, which is the day the expected row
             // carries.
             Tf_pizarra* f = openForm(f_pizarra);
             f->MemoKftria->setPlainText(QStringLiteral("Sopa"));
             f->MemoProv->setPlainText(QStringLiteral("Útiles"));
             f->MemoTall->setPlainText(QStringLiteral("Pintura"));
             f->bguardarClick();
         },
         "Pizarra guardada con éxito",
         "Pizarra",
         ui::Icon::None,
         "SELECT fecha, cafeteria, taller, prov, (SELECT COUNT(*) FROM log) FROM pizarra",
         {today.toString(Qt::ISODate) + "|Sopa|Pintura|Útiles|3"}},
        {"the votes",
         "votos",
         [this] {
             schoolSql(QStringLiteral(
                 "INSERT INTO candidatos (nombre, grado, grupo, nivel, ciclo_escolar, matricula) VALUES"
                 " ('PEREZ LOPEZ ANA', 10, 100, 1, '2026-2027', 1), ('RUIZ SOTO LUIS', 11, 110, 1, '2026-2027', 3);"));
             Tf_votos* f = openForm(f_votos);
             voteIn(f, 1, QStringLiteral("25"));
             voteIn(f, 2, QStringLiteral("4"));
             f->btnAltasClick();
         },
         "Votos guardados correctamente !",
         "Votos",
         ui::Icon::Information,
         "SELECT matricula, cantidad, (SELECT COUNT(*) FROM log) FROM votos ORDER BY id",
         {"1|25.00|2", "3|4.00|2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The cases share one test body, so the fixture is taken down and set up by hand to give
        // each of them fresh data, an empty log and hidden forms.
        TearDown();
        SetUp();
        {
            // The deadlock aims at the first table the save inserts into and lives only in this
            // block, so the checks below run without it.
            testsupport::ForcedDeadlock deadlock(QStringLiteral("aulario_TST"), QString::fromLatin1(k.table),
                                                 QStringLiteral("INSERT"));
            // The returned count proves that the save really was interrupted. With 0 the checks
            // below would pass without testing the repeat.
            EXPECT_EQ(deadlock.around(k.save), 1) << "the save met one deadlock";
        }
        expectMessage(messages, QString::fromUtf8(k.notice), QString::fromUtf8(k.title), k.icon);
        EXPECT_EQ(schoolRows(QString::fromUtf8(k.rows)), k.expected);
        // A transaction left open would carry over into the next save on the shared connection.
        EXPECT_FALSE(dm->CONEXION_COLEGIO.inTransaction());
    }
}

// Every campus capture that adds rows, its COMMIT answered with an error
// after the server applied it, then pressed again: the savings of two
// students and the votes carry their save token, the board is single by its
// day; each is stored once with its audit rows, told saved or of unknown outcome.
TEST_F(Votes, EachCaptureIsStoredOnceWhateverItsCommitIsAnswered)
{
    // The school connection goes through the relay as long as this object lives, which lets the
    // helpers below change or lose the answer to a COMMIT.
    testsupport::ThroughRelay school(dm->CONEXION_COLEGIO);
    // Wraps a button handler into a press that returns just the messages it caused. guarded stands
    // between handler and test as it does for a person's click, so an error is told on screen and
    // does not end the test.
    const auto pressed = [this](auto handler) {
        return [this, handler] {
            messages.clear();
            ui::guarded(handler);
            return messages.texts();
        };
    };
    // 11 characters and 189 more make 200, the longest name the column holds. Each Ñ takes two
    // bytes in UTF-8, so a limit counted in bytes would show here.
    const QString longName = QStringLiteral("MARÍA JOSÉ ") + QString(189, QChar(u'Ñ'));
    const QDate day = QDate::currentDate().addDays(2);
    // Each entry gives a name, the step that fills the screen, the press, the rows to read back,
    // the messages of a saved press and those a repeated press may give.
    const std::vector<testsupport::PressedSave> saves = {
        {"the savings of two students",
         [] {
             // The filling step runs before every attempt, so it empties the tables itself. The
             // tokens go too, so that no earlier save is taken for this one.
             schoolSql(QStringLiteral("DELETE FROM ahorro_captura; DELETE FROM log; DELETE FROM save_tokens;"));
             Tf_ahorro_captura* f = f_ahorro_captura;
             f->cmbGrupo->setCurrentIndex(f->cmbGrupo->findText(QStringLiteral("PRIMERO A PRIMARIA")));
             f->cmbGrupoChange();
             f->g->setCell(Tf_ahorro_captura::kQuantityColumn, 1, QStringLiteral("100.00"));
             f->g->setCell(Tf_ahorro_captura::kQuantityColumn, 2, QStringLiteral("250.00"));
         },
         pressed([] { f_ahorro_captura->btnGuardarClick(); }),
         [] {
             return schoolRows(QStringLiteral("SELECT id_alumno, cantidad FROM ahorro_captura ORDER BY id"))
                    + schoolRows(QStringLiteral("SELECT modulo, documento FROM log ORDER BY id"));
         },
         {QStringLiteral("Se guardo el ahorro.")},
         {QStringLiteral("No hay cantidades por guardar.")}},
        {"the votes of two candidates, one of the longest name",
         [&] {
             schoolSql(QStringLiteral("DELETE FROM votos; DELETE FROM candidatos; DELETE FROM log; "
                                      "DELETE FROM save_tokens;"
                                      "INSERT INTO candidatos (nombre, grado, grupo, nivel, ciclo_escolar, matricula) "
                                      "VALUES ('%1', 10, 100, 1, '2026-2027', 1), "
                                      "('RUIZ SOTO LUIS', 11, 110, 1, '2026-2027', 3);")
                           .arg(longName));
             // The candidates were just replaced, so FormShow reloads the grid before votes are
             // typed into rows 1 and 2.
             f_votos->FormShow();
             voteIn(f_votos, 1, QStringLiteral("6"));
             voteIn(f_votos, 2, QStringLiteral("4.5"));
         },
         pressed([] { f_votos->btnAltasClick(); }),
         [] {
             return schoolRows(QStringLiteral("SELECT nombre, matricula, cantidad FROM votos ORDER BY id"))
                    + schoolRows(QStringLiteral("SELECT modulo, documento FROM log ORDER BY id"));
         },
         {QStringLiteral("Votos guardados correctamente !")}},
        {"the notice board of a day",
         [&] {
             // No tokens to clear here, because the board is kept single by its day.
             schoolSql(QStringLiteral("DELETE FROM pizarra; DELETE FROM log;"));
             // The date comes before the texts, because changing it loads that day's notices into
             // the memos.
             f_pizarra->fecha2->setDate(day);
             f_pizarra->MemoKftria->setPlainText(QStringLiteral("Sopa de lentejas"));
             f_pizarra->MemoProv->setPlainText(QStringLiteral("Útiles escolares"));
             f_pizarra->MemoTall->setPlainText(QStringLiteral("Pintura"));
         },
         pressed([] { f_pizarra->bguardarClick(); }),
         [] {
             return schoolRows(QStringLiteral("SELECT fecha, cafeteria, taller, prov FROM pizarra"))
                    + schoolRows(QStringLiteral("SELECT modulo, documento, tipo_mov FROM log ORDER BY id"));
         },
         {QStringLiteral("Pizarra guardada con éxito")},
         {QStringLiteral("Ya existe la pizarra de ese día."), QStringLiteral("Debe capturar la pizarra de Cafetería")}},
    };
    // The filling steps work on these forms through their global pointers, so all three are opened
    // before the first save runs.
    openForm(f_ahorro_captura);
    openForm(f_votos);
    openForm(f_pizarra);
    testsupport::expectStoredOnceUnderEveryCommitAnswer(school.relay, saves);
    // The same captures with the COMMIT's answer lost with the connection or
    // answered 1180, and dropped before it ran.
    testsupport::expectStoredOnceWhenAnswerLost(school.relay, saves);
}

// The day's cafeteria income is one insert, single by its day's UNIQUE key:
// its answer lost after the server applied it (the connection cut, or 1180),
// it is stored once, told of unknown outcome, and a second press is told the
// day exists.
TEST_F(Campus, ACafeteriaIncomeWhoseAnswerIsLostIsStoredOnce)
{
    testsupport::ThroughRelay school(dm->CONEXION_COLEGIO);
    // The form is opened once and used for every attempt. The filling step sets the day and the
    // amount again each time, since a save clears them.
    TfrmCaptCafe* f = openForm(frmCaptCafe);
    std::vector<testsupport::PressedSave> saves = {
        {"the day's cafeteria income",
         [f] {
             // Without this the row of the previous attempt would hold the same day and the first
             // press would already be refused.
             schoolSql(QStringLiteral("DELETE FROM cafe_captura"));
             f->dtp->setDate(QDate(2026, 9, 14));
             f->txtIngreso->setText(QStringLiteral("1250.5"));
         },
         [this, f] {
             messages.clear();
             // The lost answer reaches the handler as an error. guarded turns it into a message,
             // which is what this press returns.
             ui::guarded([f] { f->btnGuardarClick(); });
             return messages.texts();
         },
         [] { return schoolRows(QStringLiteral("SELECT fecha, cantidad FROM cafe_captura")); },
         {QStringLiteral("Guardado con exito")},
         {QStringLiteral("Ya existe un registro de ese día.")}},
    };
    // The income is saved by a single insert, so the answer to lose is that of this statement and
    // not that of a COMMIT.
    saves[0].lostAt = "INSERT INTO cafe_captura";
    saves[0].match = testsupport::TcpRelay::Match::RunOnly;
    testsupport::expectStoredOnceWhenAnswerLost(school.relay, saves);
}

} // namespace
