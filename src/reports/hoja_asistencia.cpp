/*
 * Works out where the 25 day boxes of an attendance sheet go, as five weeks of five days, and
 * writes the weekday letters over them; weeks and letters both take their position from casilla().
 */
#include "reports/hoja_asistencia.h"

namespace reports::hoja_asistencia {

QRectF casilla(int k, double x0, double top)
{
    // k counts from 1: box 7 gives week 1 and day 1, the second day of the second week.
    const int semana = (k - 1) / 5;
    const int dia = (k - 1) % 5;
    return QRectF(x0 + semana * (5 * kAncho + kHueco) + dia * kAncho, top, kAncho, kAlto);
}

QRectF semana(int w, double x0, double top, double height)
{
    const QRectF first = casilla(5 * (w - 1) + 1, x0, top);
    return QRectF(first.left(), top, 5 * kAncho, height);
}

void letras(report::Band& band, double x0, double top, const report::Font& f)
{
    const QString dias[] = {QStringLiteral("L"), QStringLiteral("M"), QStringLiteral("M"), QStringLiteral("J"),
                            QStringLiteral("V")};
    for (int k = 1; k <= 25; ++k) {
        QRectF r = casilla(k, x0, top);
        r.setHeight(4);
        band.text(QStringLiteral("dia%1").arg(k), r, dias[(k - 1) % 5], f, Qt::AlignHCenter);
    }
}

} // namespace reports::hoja_asistencia
