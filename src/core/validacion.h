#pragma once
// Field checks of the catalogue screens as a table: the first rule that fails
// shows its message (through the screen's own box) and takes the focus to its field.
#include <QLineEdit>
#include <QString>
#include <functional>
#include <initializer_list>

struct ReglaCampo {
    bool falla;
    const char* mensaje;   // UTF-8
    QWidget* campo;        // nullptr: no field to focus
};

namespace core {

// True when every rule passes.
bool pasa_reglas(std::initializer_list<ReglaCampo> reglas, const std::function<void(const QString&)>& muestra);

// Empty once leading and trailing blanks are removed.
inline bool vacio(const QString& t) { return t.trimmed().isEmpty(); }
inline bool vacio(const QLineEdit* e) { return vacio(e->text()); }

} // namespace core
