/*
 * Builds the three lists, adds them to the filter panel in level, grade and group order and hands
 * them to a GroupCascade that has the form as its parent. The lists must exist before the cascade,
 * whose constructor connects to their signals.
 */
#include "reportkit/cascade_form.h"
#include "core/conexiones.h"

namespace reports {

CascadeReportForm::CascadeReportForm(const QString& instanceName, const QString& caption, const QString& strip,
                                     QWidget* parent)
    : ReportForm(instanceName, caption, strip, parent)
{
    const auto list = [this](const char* name, const QString& caption) {
        auto* c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        pickOnly(c);
        addFilter(caption, c);
        return c;
    };
    cmbNiveles = list("cmbNiveles", QStringLiteral("Niveles"));
    cmbGrados = list("cmbGrados", QStringLiteral("Grados"));
    cmbGrupos = list("cmbGrupos", QStringLiteral("Grupos"));
    // The query is looked up through dm at each use, not kept from here.
    cascade = new GroupCascade(
        cmbNiveles, cmbGrados, cmbGrupos, []() -> db::Query& { return dm->q1; }, this);
}

} // namespace reports
