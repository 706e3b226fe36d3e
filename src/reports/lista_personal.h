#pragma once
// The staff catalogue list reports: one detail line per row of an open query,
// columns side by side under the common header. A column shows its field, or
// the text its `texto` gives for the row (a code turned into a word).
#include "platform/db/query.h"
#include "platform/report/layout.h"
#include <functional>
#include <vector>

namespace reports {

struct ColumnaLista {
    QString titulo;
    QString campo;
    double x;
    double ancho;
    std::function<QString(const report::BandContext&)> texto = {};
};

report::Layout layoutLista(const QString& titulo, db::Query& q, const std::vector<ColumnaLista>& columnas);

} // namespace reports
