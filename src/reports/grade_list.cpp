/*
 * Fills the combo boxes of the report filters from the database and turns a chosen grade label
 * back into a grade id, which travels as the item's data.
 */
#include "reports/grade_list.h"
#include "reports/report_form.h"
#include <QSignalBlocker>

namespace reports {

void fillGradeList(QComboBox* list, db::Query& q)
{
    q.sql(QStringLiteral("SELECT g.idgrados, g.descripcion, n.descripcion AS nivel "
                         "FROM grados g LEFT JOIN niveles n ON g.clave_nivel = n.idniveles"));
    q.open();
    // Keeps handlers of the list quiet until the function returns, including for the reset to -1;
    // that reset is needed because adding to an empty combo box selects its first item.
    const QSignalBlocker block(list);
    list->clear();
    for (; !q.eof(); q.next())
        list->addItem(q.field(QStringLiteral("descripcion")).str() + u' ' + q.field(QStringLiteral("nivel")).str(),
                      q.field(QStringLiteral("idgrados")).str());
    q.close();
    list->setCurrentIndex(-1);
}

QString chosenGradeId(const QComboBox* list)
{
    const int chosen = list->currentIndex();
    if (chosen < 0) return QString();
    // If items 2 and 5 carry the same label, choosing item 5 gives the id of item 2.
    const int first = list->findText(list->itemText(chosen), Qt::MatchExactly | Qt::MatchCaseSensitive);
    return list->itemData(first >= 0 ? first : chosen).toString();
}

void fillLevelList(QComboBox* list, db::Query& q)
{
    q.sql(QStringLiteral("SELECT descripcion FROM niveles"));
    q.open();
    QStringList items;
    for (; !q.eof(); q.next()) items << q.field(QStringLiteral("descripcion")).str();
    q.close();
    setItems(list, items);
}

} // namespace reports
