/*
 * Runs the program's update from one button and supplies the progress window used by transfers. A
 * click checks that the program's file can be replaced, downloads the published program into the
 * same folder, installs it, starts it and closes the main window. A version that is refused ends
 * the click early and leaves the running program open. ProgressWindow hands the transfer a
 * callback that moves the bar, handles pending events and reports whether the user cancelled.
 */
#include "core/frm_update.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "core/system_update.h"
#include "platform/ui/guard.h"
#include "platform/ui/messages.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTemporaryFile>
#include <QVBoxLayout>

TFupdate* Fupdate = nullptr;

namespace {
// Whether the program's file may be replaced: it exists and a file can be
// created beside it (the replacement is a rename inside that folder).
bool replaceable(const QString& program)
{
    if (!QFileInfo(program).isFile()) return false;
    // The X's are replaced by random characters, so the probe has a name of its own.
    // QTemporaryFile deletes the file when it goes out of scope, and opening fails where the
    // folder cannot be written.
    QTemporaryFile test(QFileInfo(program).absolutePath() + QLatin1Char('/') + core::release::kTemporaryPrefix
                        + QStringLiteral("XXXXXX"));
    return test.open();
}
} // namespace

TFupdate::TFupdate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Fupdate"));
    setWindowTitle(QStringLiteral("Actualiza sistema"));
    setModal(true);
    resize(460, 300);
    auto* v = new QVBoxLayout(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    v->addWidget(Memo1);
    BitBtn1 = new QPushButton(QStringLiteral("Actualizar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    v->addWidget(BitBtn1);
    ui::connect(BitBtn1, &QPushButton::clicked, this, &TFupdate::BitBtn1Click);
}

void TFupdate::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Restoring a minimised window also sends a show event; without this test it would wipe
        // the messages of an update from Memo1.
        if (e->spontaneous()) return;
        Memo1->setPlainText(QStringLiteral("\nPara Actualizarel sistema dar  click en el boton \"Actualizar\""));
    });
}

void TFupdate::textLine(const QString& content) { Memo1->appendPlainText(content); }

void TFupdate::downloadError()
{
    textLine(QStringLiteral("Error renombrando programa"));
    textLine(QStringLiteral("No se descargo correctamente el programa"));
    textLine(QStringLiteral("Intente descargarlo de nuevo"));
}

// An unreplaceable program or a refused version returns with the dialog open. The other outcomes
// of the download, failure included, go on to accept() and close the main window.
void TFupdate::BitBtn1Click()
{
    using namespace core::release;
    // The kept copy belongs to the update that downloads: a click reached
    // during a download (its progress handles events) starts nothing.
    const core::UpdateTurn turn;
    if (!turn.granted()) return;
    BitBtn1->setEnabled(false);
    // Enables the button again on whichever way the method is left, early returns and exceptions
    // included.
    const auto reenable = qScopeGuard([this] { BitBtn1->setEnabled(true); });
    Memo1->setPlainText(QStringLiteral("Conectandose al Servisor"));
    textLine(QStringLiteral("Buscando actualización..."));

    const QString program = core::programPath();
    const QString folder = core::programFolder();
    // The suffix is added to the full name: "/opt/app/kvr" gives "/opt/app/kvr.001". The copy
    // stays in the program's folder, so putting it back is a plain rename.
    const QString backup = program + QStringLiteral(".001");
    if (QFileInfo::exists(backup)) {
        if (QFile::remove(backup))
            textLine(QStringLiteral("Renombrando programa"));
        else
            ui::notice(QStringLiteral("Salga y vuelva a entrar al sistema"));
    }
    if (!replaceable(program)) return; // the updater stays open
    removeTemporaries(folder);

    textLine(QStringLiteral("Iniciando descarga..."));
    // Declared outside the block because the downloaded file is installed after the connection and
    // the progress window are gone.
    std::unique_ptr<VerifiedFile> ready;
    Outcome r;
    {
        net::Ftp ftp(core::ftpDownloads(sesion.servidor));
        core::ProgressWindow progressWindow(this, QStringLiteral("Descargando ") + QFileInfo(program).fileName());
        r = core::verifiedDownload(ftp, dm->query_kvr1, QFileInfo(program).fileName(), folder, ready,
                                   progressWindow.progress());
    }
    // These three outcomes concern the version and not the transfer, so each gets its own text and
    // the system is not closed.
    if (r == Outcome::NotPublishedVersion || r == Outcome::OlderThanRunning || r == Outcome::Incomparable) {
        // Nothing was downloaded nor touched: the program goes on as it is.
        const QString published = core::publishedVersion(dm->query_kvr1);
        QString notice;
        if (r == Outcome::OlderThanRunning)
            notice = QStringLiteral("La actualización del servidor (versión %1) es anterior a este programa "
                                    "(versión %2): no se instaló.")
                         .arg(published, programVersion());
        else if (r == Outcome::Incomparable)
            notice = QStringLiteral("La versión de la actualización del servidor (%1) no se puede comparar con la de "
                                    "este programa (%2): una versión son números separados por puntos, como "
                                    "1.2014.08.08. No se instaló.")
                         .arg(published, programVersion());
        else
            notice = QStringLiteral("La actualización del servidor no es la versión publicada (%1): no se instaló.")
                         .arg(published.isEmpty() ? QStringLiteral("ninguna") : published);
        textLine(notice);
        ui::error(notice, QStringLiteral("Actualiza sistema"));
        return;
    }
    textLine(QStringLiteral("Fin de la descarga..."));
    ui::notice(QStringLiteral("Se va a cerrar el sistema automaticamene y vuelva a entrar"));

    // ready is used only after Done; for another outcome the test stops before the pointer is
    // touched.
    if (r == Outcome::Done && ready->install(true)) {
        // False means that the process could not be started. The rename then puts the kept copy
        // over the new file, replacing it in one step, so the program's name is not left without a
        // file in between.
        if (!QProcess::startDetached(program, {})) {
            // The new program cannot run: the previous one goes back in place.
            if (::rename(QFile::encodeName(backup).constData(), QFile::encodeName(program).constData()) == 0)
                downloadError();
        }
    } else {
        ready.reset(); // removes the temporary file; the program was never touched
        downloadError();
    }
    // Ends this modal dialog before the main window is asked to close.
    accept();
    f_menu_principal->close();
}

namespace core {

// Holds the dialog behind a pointer, which keeps QProgressDialog out of the header. content is
// kept apart from the label because each refresh with elapsed time builds the label anew from it.
struct ProgressWindow::Impl {
    QProgressDialog dlg;
    QElapsedTimer clock;
    QString content;
    bool elapsed = false;
    Impl(QWidget* p) : dlg(p) { }
};

ProgressWindow::ProgressWindow(QWidget* parent, const QString& content, bool elapsed)
    : d(std::make_unique<Impl>(parent))
{
    d->dlg.setObjectName(QStringLiteral("Descargando"));
    d->dlg.setWindowTitle(QStringLiteral("Descargando"));
    d->dlg.setWindowModality(Qt::WindowModal);
    d->dlg.setLabelText(content);
    // In milliseconds: a transfer expected to end sooner shows no window at all.
    d->dlg.setMinimumDuration(500);
    d->dlg.setRange(0, 100);
    // The first value starts the dialog's own timing, on which the delay above depends.
    d->dlg.setValue(0);
    d->content = content;
    d->elapsed = elapsed;
    d->clock.start();
}

// Defined here, where Impl is complete; the unique_ptr could not delete it from the header.
ProgressWindow::~ProgressWindow() = default;

// The callback captures this object, so it must not be called after the window is destroyed. It
// returns true to go on and false to stop.
net::Ftp::Progress ProgressWindow::progress()
{
    // Called from the transfer's own code: nothing it meets goes further.
    return [this](qint64 done, qint64 total) {
        return ui::guarded(
            [&] {
                // An unknown total leaves the bar where it is. Multiplying first keeps the integer
                // division useful: 300 of 400 gives 30000 / 400 = 75, while 300 / 400 alone would
                // be 0.
                if (total > 0) d->dlg.setValue(int(done * 100 / total));
                if (d->elapsed) {
                    // Whole seconds, shown as minutes and two-digit seconds: 125000 ms gives 125 s
                    // and then "2:05".
                    const qint64 s = d->clock.elapsed() / 1000;
                    d->dlg.setLabelText(QStringLiteral("%1\n%2% - %3:%4")
                                            .arg(d->content)
                                            .arg(total > 0 ? done * 100 / total : 0)
                                            .arg(s / 60)
                                            .arg(s % 60, 2, 10, QLatin1Char('0')));
                }
                // Also while the server sends nothing: the window keeps answering.
                QCoreApplication::processEvents();
                // Read after the events were handled, so a press on Cancel counts in this same
                // call.
                return !d->dlg.wasCanceled();
            },
            false);
    };
}

} // namespace core
