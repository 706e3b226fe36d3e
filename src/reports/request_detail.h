#pragma once
// The invoice requests report of one student: the requests statement, the
// state words and their colours, and the layout.
#include "core/sesion.h"
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include "platform/report/row_source.h"

namespace reports::request_detail {
inline const QString kTitle = QStringLiteral("Reporte de Detalles de solicitud de Facturas");
QString requests(); // :matricula, :homo
// The state word of `estado` and its colour; other values print as stored.
std::pair<QString, QColor> stateWord(const QString& e);
struct Student {
    QString nombre, matricula, gradeGroup, escuela;
};
report::Layout layout(std::shared_ptr<const report::RowSource> requests, const Student& a);
} // namespace reports::request_detail
