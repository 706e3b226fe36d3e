/*
 * Turns a state of birth and a sex into their short codes. A fixed table pairs state names with
 * codes; its order is also the order of the public name list, so a position in that list can be
 * used directly as a table index. Looking up by name finds the position first and then goes
 * through the lookup by position.
 */
#include "core/curp.h"

#include <array>

namespace core::curp {
namespace {

struct State {
    const char* nombre;
    const char* codigo;
};

// Reordering the rows changes what each position means to callers: position 14 is "MÉXICO" and
// gives "MC".
constexpr std::array<State, 32> kStates{{
    {"AGUASCALIENTES", "AS"}, {"BAJA CALIFORNIA", "BC"}, {"BAJA CALIFORNIA SUR", "BS"},
    {"CAMPECHE", "CC"},       {"COAHUILA", "CL"},        {"COLIMA", "CM"},
    {"CHIAPAS", "CS"},        {"CHIHUAHUA", "CH"},       {"DISTRITO FEDERAL", "DF"},
    {"DURANGO", "DG"},        {"GUANAJUATO", "GT"},      {"GUERRERO", "GR"},
    {"HIDALGO", "HG"},        {"JALISCO", "JC"},         {"MÉXICO", "MC"},
    {"MICHOACÁN", "MN"},      {"MORELOS", "MS"},         {"NAYARIT", "NT"},
    {"NUEVO LEÓN", "NL"},     {"OAXACA", "OC"},          {"PUEBLA", "PL"},
    {"QUERÉTARO", "QT"},      {"QUINTANA ROO", "QR"},    {"SAN LUIS POTOSÍ", "SP"},
    {"SINALOA", "SL"},        {"SONORA", "SR"},          {"TABASCO", "TC"},
    {"TAMAULIPAS", "TS"},     {"TLAXCALA", "TL"},        {"VERACRUZ", "VZ"},
    {"YUCATÁN", "YN"},        {"ZACATECAS", "ZS"},
}};

} // namespace

const QStringList& states()
{
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // program.
    static const QStringList list = [] {
        QStringList l;
        for (const State& e : kStates) l << QString::fromUtf8(e.nombre);
        return l;
    }();
    return list;
}

QString stateCode(int position)
{
    if (position < 0 || position >= static_cast<int>(kStates.size())) return {};
    return QString::fromLatin1(kStates[static_cast<size_t>(position)].codigo);
}

QString stateCode(const QString& state)
{
    const QString sought = state.trimmed();
    const QStringList& l = states();
    // Case is ignored but accents are not: " méxico " gives "MC", while "MEXICO" matches no row
    // and gives an empty text.
    for (int i = 0; i < l.size(); ++i)
        if (l[i].compare(sought, Qt::CaseInsensitive) == 0) return stateCode(i);
    return {};
}

QString sexCode(const QString& sex)
{
    return sex.trimmed().compare(QStringLiteral("Femenino"), Qt::CaseInsensitive) == 0 ? QStringLiteral("M")
                                                                                       : QStringLiteral("H");
}

} // namespace core::curp
