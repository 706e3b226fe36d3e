/*
 * Edits and prints the three notices stored as one row per day in the table pizarra. Picking a
 * date runs buscar_fecha, which either loads that day's row and locks the editor, or leaves it
 * blank and writable. Saving checks that the three texts are filled, hands them to
 * bank::saveNoticeBoard and reloads through FormShow. Printing reads the stored row again instead
 * of the editor, so unsaved text does not reach the report.
 */
#include "bank/frm_pizarra.h"
#include "bank/campus.h"
#include "bank/campus_ui.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "core/sesion.h"
#include "platform/db/connection.h"
#include "platform/report/header.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "reportkit/report_header.h"
#include <QSignalBlocker>

Tf_pizarra* f_pizarra = nullptr;

namespace {
const QString kNoticeBoardTitle = QStringLiteral("Pizarra");
}

Tf_pizarra::Tf_pizarra(QWidget* parent)
    : ReportForm(QStringLiteral("f_pizarra"), QStringLiteral("Pizarra de Avisos"), QStringLiteral("Pizarra de Avisos"),
                 parent)
{
    fecha2 = reports::datePicker(QStringLiteral("fecha2"));
    addFilter(QStringLiteral("Fecha:"), fecha2);
    Pizarra = new QTabWidget(this);
    Pizarra->setObjectName(QStringLiteral("Pizarra"));
    MemoKftria = new QPlainTextEdit;
    MemoKftria->setObjectName(QStringLiteral("MemoKftria"));
    MemoProv = new QPlainTextEdit;
    MemoProv->setObjectName(QStringLiteral("MemoProv"));
    MemoTall = new QPlainTextEdit;
    MemoTall->setObjectName(QStringLiteral("MemoTall"));
    // Pairs each memo with the table column it is saved in. The same pairing is repeated in
    // buscar_fecha and bguardarClick, so a change here has to be made there too.
    for (const auto& [memo, column] :
         {std::pair{MemoKftria, "cafeteria"}, std::pair{MemoProv, "prov"}, std::pair{MemoTall, "taller"}})
        ui::fitColumn(memo, QStringLiteral("pizarra"), QString::fromLatin1(column));
    Pizarra->addTab(MemoKftria, QStringLiteral("Cafetería"));
    Pizarra->addTab(MemoProv, QStringLiteral("Proveedora"));
    Pizarra->addTab(MemoTall, QStringLiteral("Talleres"));
    body()->addWidget(Pizarra, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    bguardar = bank::campus::button(this, "bguardar", QStringLiteral("Guardar"));
    blimpia = bank::campus::button(this, "blimpia", QStringLiteral("Limpiar"));
    row->addWidget(bguardar);
    row->addWidget(blimpia);
    body()->addLayout(row);
    // The print button is the one the base form already has; it is only given another name and a
    // second pointer.
    bimprimir = btnImprimir;
    bimprimir->setObjectName(QStringLiteral("bimprimir"));
    ui::connect(fecha2, &QDateEdit::dateChanged, this, &Tf_pizarra::fecha2Change);
    ui::connect(bguardar, &QPushButton::clicked, this, &Tf_pizarra::bguardarClick);
    ui::connect(blimpia, &QPushButton::clicked, this, &Tf_pizarra::blimpiaClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &Tf_pizarra::bimprimirClick);
}

void Tf_pizarra::FormShow()
{
    {
        // Without the blocker, setDate would emit dateChanged and run the search once before the
        // explicit call below. That call is still needed, because Qt emits nothing when the date
        // is already today's.
        const QSignalBlocker b(fecha2);
        fecha2->setDate(QDate::currentDate());
    }
    for (QPlainTextEdit* m : {MemoKftria, MemoProv, MemoTall}) m->clear();
    Pizarra->setCurrentIndex(0);
    buscar_fecha();
}

void Tf_pizarra::fecha2Change() { buscar_fecha(); }

// The date picker, the tabs and the print button are left out on purpose of the list: a locked
// board must still be browsable and printable.
void Tf_pizarra::escribible(bool on)
{
    for (QWidget* w : std::initializer_list<QWidget*>{MemoKftria, MemoProv, MemoTall, bguardar, blimpia})
        w->setEnabled(on);
}

void Tf_pizarra::buscar_fecha()
{
    // Cleared before the query, so a day without a row shows blank memos and not the texts of the
    // day shown before.
    for (QPlainTextEdit* m : {MemoKftria, MemoProv, MemoTall}) m->clear();
    Pizarra->setCurrentIndex(0);
    db::Query& q = dm->q1;
    q.sql(QStringLiteral("SELECT cafeteria, taller, prov FROM pizarra WHERE fecha = :f"));
    q.param(":f", fecha2->date());
    q.open();
    // No row means the day is still free to write. The query object is shared through dm, so it is
    // closed on both paths.
    if (q.eof()) {
        q.close();
        escribible(true);
        return;
    }
    MemoKftria->setPlainText(q.field("cafeteria").str());
    MemoProv->setPlainText(q.field("prov").str());
    MemoTall->setPlainText(q.field("taller").str());
    q.close();
    escribible(false);
}

void Tf_pizarra::blimpiaClick()
{
    // Clears only the page in view; the cast gives null when there is no current page, and then
    // nothing happens.
    if (auto* m = qobject_cast<QPlainTextEdit*>(Pizarra->currentWidget())) m->clear();
}

void Tf_pizarra::bguardarClick()
{
    if (!core::checkPermission(QStringLiteral("ALTAS"))) return;
    const std::pair<QPlainTextEdit*, QString> memos[] = {{MemoKftria, QStringLiteral("Cafetería")},
                                                         {MemoProv, QStringLiteral("Proveedora")},
                                                         {MemoTall, QStringLiteral("Talleres")}};
    // Stops at the first blank memo in tab order. With Cafetería filled and Proveedora holding
    // only spaces, the message names Proveedora and its tab opens. The page is switched before
    // setFocus, since a memo on a hidden page cannot take the keyboard. Trimming serves the test
    // only; the texts are saved as typed.
    for (const auto& [memo, currentPage] : memos) {
        if (memo->toPlainText().trimmed().isEmpty()) {
            ui::error(QStringLiteral("Debe capturar la pizarra de ") + currentPage, kNoticeBoardTitle);
            Pizarra->setCurrentWidget(memo);
            memo->setFocus();
            return;
        }
    }
    const QString cafeteria = MemoKftria->toPlainText(), taller = MemoTall->toPlainText(),
                  prov = MemoProv->toPlainText();
    const core::AuditLog log = [](const QString& m, const QString& d, const QString& k) { dm->log(m, d, k); };
    // All three texts are QString, so the compiler would not notice a swap: the order is
    // cafeteria, taller, prov, which differs from the tab order. On false, buscar_fecha replaces
    // what was typed with the stored board.
    if (!bank::saveNoticeBoard(dm->q1, fecha2->date(), cafeteria, taller, prov, log)) {
        // A board written meanwhile on another workstation: show that one.
        ui::error(QStringLiteral("Ya existe la pizarra de ese día."), kNoticeBoardTitle);
        buscar_fecha();
        return;
    }
    ui::plain(QStringLiteral("Pizarra guardada con éxito"), kNoticeBoardTitle);
    // Goes back to today's date, even when the board just saved was for another day; if it was
    // today's, the reload finds the new row and locks the editor.
    FormShow();
}

// Builds the page from its arguments, taking only the school name and the logo from outside, so it
// needs no open form. The heading doubles as the layout's name.
report::Layout Tf_pizarra::QuickRep1(const QDate& day, const QString& cafeteria, const QString& workshops,
                                     const QString& provider)
{
    report::Layout l;
    const QString heading = QStringLiteral("PIZARRA DE AVISOS DEL DÍA : ") + platform::shortDate(day);
    l.name = heading;
    const report::Font titleText = report::font(QStringLiteral("Arial"), 12, true);
    l.title.height = 30;
    l.title.image(QStringLiteral("logo"), QRectF(0, 0, 30, 20), report::leftLogo());
    // Both title lines start at 35, clear of the logo that ends at 30, and run to 35 + 155 = 190,
    // the right edge of the memo below.
    l.title.text(QStringLiteral("school"), QRectF(35, 2, 155, 7), sesion.nombre_colegio, titleText, Qt::AlignHCenter)
        .setWrap();
    l.title.text(QStringLiteral("dia"), QRectF(35, 12, 155, 7), heading, titleText, Qt::AlignHCenter);
    l.detail.memo(QStringLiteral("memo"), QRectF(0, 2, 190, 10), bank::noticeBoardMemo(cafeteria, workshops, provider),
                  report::font(QStringLiteral("Arial"), 10));
    l.pageFooter.height = 5;
    return l;
}

void Tf_pizarra::bimprimirClick()
{
    reports::PrintRun run(*this);
    db::Query& q =
        run.statement(dm->q1, QStringLiteral("SELECT fecha, cafeteria, taller, prov FROM pizarra WHERE fecha = :f"));
    q.param(":f", fecha2->date());
    // Without a row for the chosen day the run ends here with the message, so the fields below are
    // read only from an existing row.
    if (!run.open(q, {QStringLiteral("No existen datos para imprimir."), QStringLiteral("Atención")})) return;
    run.preview(
        QuickRep1(q.field("fecha").date(), q.field("cafeteria").str(), q.field("taller").str(), q.field("prov").str()));
}
