#pragma once
// The previous-cycle rule of the reports that compare a school cycle with the
// one before it. The cycle list holds a placeholder first, then every cycle in
// descending order of its text; the previous cycle is the item right after the
// chosen one.
#include <QString>
#include <QStringList>

namespace reports {

inline const QString kChooseCycle = QStringLiteral("SELECCIONA UN CICLO");
inline const QString kNoCycleChosen = QStringLiteral("Selecciona un Ciclo Escolar");
inline const QString kNoPreviousCycle = QStringLiteral("No existen ciclos anteriores al seleccionado.");

struct CycleChoice {
    enum class Outcome { Chosen, NoCycle, NoPrevious };
    Outcome outcome = Outcome::NoCycle;
    QString cycle, previous;
    // The refusal to show, empty when a cycle and its previous one were found.
    QString refusal() const;
};

// `items` as the list shows them (placeholder at 0), `index` the chosen item
// (-1 or 0: none chosen).
CycleChoice previousCycle(const QStringList& items, int index);

} // namespace reports
