/*
 * Runs the add, change and delete buttons of a catalogue dialog as fixed sequences: right,
 * question and checks, then the screen's own write, then box, log and clearing. A refusal in the
 * first steps ends the sequence before anything is written. The optional name that write returns
 * carries the outcome onwards: with a name the closing steps run, without one an add or a change
 * stops there and the screen keeps its contents.
 */
#include "students/catalog_screen.h"
#include "core/conexiones.h"
#include "core/permissions.h"
#include "platform/ui/guard.h"
#include "platform/ui/messages.h"
#include <QShowEvent>
#include <QVBoxLayout>

namespace students {

CatalogScreen::CatalogScreen(CatalogFlow flow, QWidget* parent) : QDialog(parent), flow_(std::move(flow))
{
    setModal(true);
}

QVBoxLayout* CatalogScreen::titled(const QString& heading, bool named)
{
    auto* v = new QVBoxLayout(this);
    lblTitulo = new QLabel(heading, this);
    if (named) lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    v->addWidget(lblTitulo);
    return v;
}

void CatalogScreen::connectFlowButtons()
{
    ui::connect(btnAltas, &QPushButton::clicked, this, &CatalogScreen::btnAltasClick);
    ui::connect(btnActualizar, &QPushButton::clicked, this, &CatalogScreen::btnActualizarClick);
    ui::connect(btnBajas, &QPushButton::clicked, this, &CatalogScreen::btnBajasClick);
}

void CatalogScreen::showEvent(QShowEvent* e)
{
    ui::guarded([&] {
        QDialog::showEvent(e);
        // Restoring a minimised window is a spontaneous show; without this test it would run the
        // screen's opening code again on a window already in use.
        if (!e->spontaneous()) FormShow();
    });
}

bool CatalogScreen::allowed(const QString& right)
{
    if (!flow_.checksRights || core::checkPermission(right)) return true;
    if (refusalFocus_) refusalFocus_->setFocus();
    return false;
}

bool CatalogScreen::asked(const CatalogBox& question)
{
    if (ui::ask(question.text, question.title)) return true;
    // clear has no default and calling an empty std::function throws, so a screen that leaves
    // clearOnNo on must supply it.
    if (flow_.clearOnNo) flow_.clear();
    return false;
}

void CatalogScreen::reportWrite(const CatalogBox& box, const std::optional<QString>& name, const QString& kind)
{
    if (!name) return;
    if (!box.text.isEmpty()) ui::info(box.text, box.title);
    if (!flow_.logModule.isEmpty()) dm->log(flow_.logModule, *name, kind);
}

void CatalogScreen::btnAltasClick()
{
    const QString kind = QStringLiteral("ALTAS");
    if (!allowed(kind) || !checks(true)) return;
    const auto name = write(CatalogWrite::Add);
    // When write refuses or throws, the token stays pending, so a second press with the same
    // content can reuse it.
    if (name) addToken_.settle();
    reportWrite(flow_.added, name, kind);
    if (name) afterWrite(CatalogWrite::Add);
}

void CatalogScreen::btnActualizarClick()
{
    const QString kind = QStringLiteral("CAMBIOS");
    if (!allowed(kind)) return;
    const bool asks = !flow_.askChange.text.isEmpty();
    // This test and its counterpart after the checks exclude each other, so the question appears
    // at most once.
    if (asks && flow_.askChangeFirst && !asked(flow_.askChange)) return;
    if (!checks(false)) return;
    if (asks && !flow_.askChangeFirst && !asked(flow_.askChange)) return;
    const auto name = write(CatalogWrite::Change);
    reportWrite(flow_.changed, name, kind);
    if (name) afterWrite(CatalogWrite::Change);
}

void CatalogScreen::btnBajasClick()
{
    const QString kind = QStringLiteral("BAJAS");
    if (!allowed(kind) || !asked(flow_.askDelete)) return;
    const auto name = write(CatalogWrite::Delete);
    reportWrite(flow_.deleted, name, kind);
    // A delete the screen refused (a row still in use) ends the same way.
    afterWrite(CatalogWrite::Delete);
}

} // namespace students
