/*
 * Decides which grade cells may be edited, checks the typed grades and works out the averages.
 * Rows are string lists addressed by column constants, and arithmetic is done in whole hundredths.
 * decideOficial and decideComplementaria answer with a notice or a capture, and validaCaptura
 * turns the typed text into the cell's text. recalculaPromedios then writes each row's average,
 * which promedios, extrasTrasCaptura and decideOficial read back from the row, so it must be up to
 * date before they run.
 */
#include "academics/reglas_calificacion.h"
#include "platform/money.h"

namespace academics::calificacion {

namespace {

const QString kAnterior = QStringLiteral("Hay que calificar el bimestre anterior primero.");
const QString kNoAparece = QStringLiteral("No aparece");

// An official cell that holds no grade yet.
bool vaciaReglasCalificacion(const QString& celda) { return !capturada(celda); }

Decision avisoReglasCalificacion(const QString& texto) { return {Decision::Tipo::Aviso, texto, true}; }
Decision capturaReglasCalificacion(bool numerica) { return {Decision::Tipo::Captura, QString(), numerica}; }

// A column outside the row reads as empty, so short rows and a col - 1 below zero need no check by
// the callers.
QString celda(const QStringList& fila, int col) { return col >= 0 && col < fila.size() ? fila[col] : QString(); }

// The first failing condition picks the notice, so the order matters: with no student chosen,
// nothing is said about the subject or the cycle. An empty result lets the caller go on with its
// own column rules.
std::optional<Decision> comunesReglasCalificacion(const Contexto& c, const QStringList& fila)
{
    if (!c.hayAlumno) return avisoReglasCalificacion(QStringLiteral("Seleccione el alumno."));
    if (celda(fila, cAsignatura).isEmpty()) return avisoReglasCalificacion(QStringLiteral("No hay registro de materia."));
    if (!c.cicloActual)
        return avisoReglasCalificacion(QStringLiteral("No se puede introducir calificaciones a un ciclo diferente al actual"));
    if (c.baja)
        return avisoReglasCalificacion(QStringLiteral("Imposible capturar calificación para un alumno que esta dado de baja."));
    return std::nullopt;
}

// A typed grade: digits and at most one ".", with any number of decimals.
// `centesimas` is the value cut to hundredths; `redondeaArriba` whether the
// cut-off part is half a hundredth or more; `masDeCorte` whether it is not zero.
struct TecleadaReglasCalificacion {
    int64_t centesimas = 0;
    bool redondeaArriba = false;
    bool masDeCorte = false;
};

// "8.555" gives centesimas 855 with both flags set; "8.501" gives 850 with only masDeCorte set.
// Signs, blanks, commas and a second point are refused.
std::optional<TecleadaReglasCalificacion> leeTecleadaReglasCalificacion(const QString& text)
{
    TecleadaReglasCalificacion t;
    int64_t entero = 0, decimales = 0;
    int digitos = 0, nDecimales = 0;
    bool punto = false;
    for (QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            if (punto) return std::nullopt;
            punto = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
        const int d = ch.unicode() - '0';
        if (!punto) {
            // Twelve whole digits, leading zeros included, keep entero * 100 far inside int64_t.
            if (++digitos > 12) return std::nullopt;
            entero = entero * 10 + d;
            continue;
        }
        ++nDecimales;
        if (nDecimales <= 2) decimales = decimales * 10 + d;
        // The third decimal alone decides the rounding: 8.5549 stays at 855, because its third
        // decimal is 4.
        if (nDecimales == 3) t.redondeaArriba = d >= 5;
        if (nDecimales >= 3 && d != 0) t.masDeCorte = true;
    }
    // Refuses an empty text and a lone ".".
    if (digitos + nDecimales == 0) return std::nullopt;
    // A single decimal means tenths: "8.5" has decimales 5, which becomes 50, for 850 in all.
    if (nDecimales == 1) decimales *= 10;
    t.centesimas = entero * 100 + decimales;
    return t;
}

} // namespace

// Stricter than leeTecleadaReglasCalificacion: a third decimal is refused instead of cut, so
// "8.55" gives 855 and "8.555" gives nothing. "8." gives 800 and ".5" gives 50.
std::optional<Centesimas> Centesimas::parse(const QString& text)
{
    int64_t entero = 0, decimales = 0;
    int digitos = 0, nDecimales = 0;
    bool punto = false;
    for (QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            if (punto) return std::nullopt;
            punto = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
        const int d = ch.unicode() - '0';
        if (punto) {
            if (++nDecimales > 2) return std::nullopt;
            decimales = decimales * 10 + d;
        } else {
            if (++digitos > 12) return std::nullopt;
            entero = entero * 10 + d;
        }
    }
    if (digitos + nDecimales == 0) return std::nullopt;
    if (nDecimales == 1) decimales *= 10;
    return de(entero * 100 + decimales);
}

// Yields a value for whatever text it gets, where parse can answer with nothing; the averages
// below read their cells through it.
Centesimas Centesimas::lee(const QString& text) { return de(Money::parseOr0(text).cents()); }

QString Centesimas::texto() const { return Money::fromCents(v_).plain(); }

// The blank at the end makes this text differ from texto() for the same value, so averages have to
// be compared through lee, not as strings.
QString Centesimas::promedio() const { return Money::fromCents(v_).format() + QLatin1Char(' '); }

Escala escala(const QString& semestral)
{
    // Only the exact text "1" means semestral; anything else, empty included, is bimestral.
    return semestral == QLatin1String("1") ? Escala::Semestral : Escala::Bimestral;
}

Centesimas minimoAprobatorio(const QString& calf) { return Centesimas::lee(calf); }

// Text that is neither blank nor kSinCapturar counts as a grade, whether or not it is a number.
bool capturada(const QString& c) { return c != kSinCapturar && !c.trimmed().isEmpty(); }

// Cells are appended by position, so this sequence must follow the column constants: subject,
// diagnostic and bimesters, id and type, the three extra exams, average. Type "1" is official and
// starts with kSinCapturar; other types start with kNoAplica and an empty average.
QStringList filaNueva(const QString& materia, const QString& idMateria, const QString& tipo)
{
    const bool oficial = tipo == QLatin1String("1");
    const QString vacio = oficial ? kSinCapturar : kNoAplica;
    QStringList f;
    f << materia;
    for (int c = cDiagnostico; c <= cBim5; ++c) f << vacio;
    f << idMateria << tipo;
    for (int c = cRegularizacion; c <= cIntersemestral; ++c) f << vacio;
    f << (oficial ? kSinCapturar : QString());
    return f;
}

QStringList filaGuardadaOficial(QStringList f)
{
    while (f.size() < cColumnas) f << QString();
    // Only the diagnostic and bimester cells are rewritten, in the form texto() gives. A cell that
    // Money::parse refuses keeps its text.
    for (int c = cDiagnostico; c <= cBim5; ++c)
        if (const auto m = Money::parse(f[c])) f[c] = Centesimas::de(m->cents()).texto();
    return f;
}

// Averages the captured bimesters only and leaves out the diagnostic: 8.00 and 9.00 with three
// empty cells give 1700 / 2 = 850. With none captured the result is 0, which also avoids dividing
// by zero.
Centesimas promedioMateria(const QStringList& fila)
{
    int64_t suma = 0, n = 0;
    for (int c = cBim1; c <= cBim5; ++c) {
        const QString t = celda(fila, c);
        if (vaciaReglasCalificacion(t)) continue;
        suma += Centesimas::lee(t).valor();
        ++n;
    }
    return Centesimas::de(n ? platform::roundedDivide(suma, n) : 0);
}

// The extra exams count as a chain, and the last link replaces the average: regularización alone
// gives r, with especial it gives e, with all three i. A gap, such as r and i without e, gives
// nothing.
std::optional<QString> reemplazoExtras(const QStringList& fila)
{
    const QString r = celda(fila, cRegularizacion), e = celda(fila, cEspecial), i = celda(fila, cIntersemestral);
    if (capturada(r) && capturada(e) && capturada(i)) return i;
    if (capturada(r) && capturada(e)) return e;
    if (capturada(r) && vaciaReglasCalificacion(e) && vaciaReglasCalificacion(i)) return r;
    return std::nullopt;
}

static bool tieneExtra(const QStringList& fila)
{
    for (int c = cRegularizacion; c <= cIntersemestral; ++c)
        if (capturada(celda(fila, c))) return true;
    return false;
}

void recalculaPromedios(std::vector<QStringList>& oficiales)
{
    for (QStringList& f : oficiales) {
        while (f.size() < cColumnas) f << QString();
        if (tieneExtra(f)) {
            // A passed extra exam stays passed: another subject's capture must not revert it.
            if (const auto r = reemplazoExtras(f)) f[cPromedio] = *r;
            // A row with an extra exam never gets its bimester average back; if reemplazoExtras
            // finds a gap in the chain, the average already in the row stays.
            continue;
        }
        f[cPromedio] = promedioMateria(f).promedio();
    }
}

// For a single row: only the replacement is applied, and without one the average is left alone,
// not recomputed from the bimesters.
void aplicaExtras(QStringList& fila)
{
    while (fila.size() < cColumnas) fila << QString();
    if (const auto r = reemplazoExtras(fila)) fila[cPromedio] = *r;
}

// Divides by the number of official subjects, whether or not their cells are captured, unlike
// promedioMateria, which counts captured cells only. The general average comes from the cPromedio
// cells, not from the five bimester results.
Promedios promedios(const std::vector<QStringList>& oficiales)
{
    Promedios p;
    const int64_t n = int64_t(oficiales.size());
    if (n == 0) return p;   // no official subject: everything stays 0.00
    int64_t general = 0;
    int64_t bim[5] = {};
    for (const QStringList& f : oficiales) {
        for (int b = 0; b < 5; ++b) bim[b] += Centesimas::lee(celda(f, cBim1 + b)).valor();
        general += Centesimas::lee(celda(f, cPromedio)).valor();
    }
    for (int b = 0; b < 5; ++b) p.bimestre[b] = Centesimas::de(platform::roundedDivide(bim[b], n));
    p.general = Centesimas::de(platform::roundedDivide(general, n));
    return p;
}

// No value means the bimestral scale, where this question does not arise. Otherwise one subject
// below the minimum, or one with an extra exam captured, is enough for true; an empty list gives
// false.
std::optional<bool> extrasTrasCaptura(const std::vector<QStringList>& oficiales, Escala e, Centesimas minimo)
{
    if (e != Escala::Semestral) return std::nullopt;
    for (const QStringList& f : oficiales)
        if (Centesimas::lee(celda(f, cPromedio)) < minimo || tieneExtra(f)) return true;
    return false;
}

// Looks only at captured extra exams; unlike extrasTrasCaptura, it ignores the scale and a failing
// average.
bool extrasAlCargar(const std::vector<QStringList>& oficiales)
{
    for (const QStringList& f : oficiales)
        if (tieneExtra(f)) return true;
    return false;
}

// Bimestral rows only need the cell to the left to be captured. Semestral rows pass three stages:
// whether an extra exam is being edited again, whether a passing average rules extras out, and
// whether the previous grade is there.
Decision decideOficial(const Contexto& c, const QStringList& fila, int col)
{
    if (auto d = comunesReglasCalificacion(c, fila)) return *d;
    if (col == cPromedio) return avisoReglasCalificacion(QStringLiteral("Columna 12"));
    const QString izquierda = celda(fila, col - 1);
    if (c.escala == Escala::Bimestral) {
        if (col < cDiagnostico || col > cBim5) return avisoReglasCalificacion(kNoAparece);
        // For cDiagnostico the cell to the left is the subject's name, so the first grade of a row
        // is not held back.
        if (izquierda == kSinCapturar) return avisoReglasCalificacion(kAnterior);
        return capturaReglasCalificacion(true);
    }

    const bool r = capturada(celda(fila, cRegularizacion));
    const bool e = capturada(celda(fila, cEspecial));
    const bool i = capturada(celda(fila, cIntersemestral));
    bool reedicion = false;
    // Only the last captured exam of the chain may be edited again. With r and e captured, e can
    // change but r gets a notice, since e was taken on the strength of r.
    if (col == cIntersemestral && i) reedicion = true;
    else if (col == cEspecial && e && !i) reedicion = true;
    else if (col == cEspecial && e && i)
        return avisoReglasCalificacion(QStringLiteral("No se puede modificar la calificación del examen especial por motivo que ya fue "
                                    "capturada la calificación del examen intersemestral"));
    else if (col == cRegularizacion && r && !e && !i) reedicion = true;
    else if (col == cRegularizacion && r)
        return avisoReglasCalificacion(QStringLiteral("No se puede modificar la calificación del examen de regularización por motivo que "
                                    "ya fue capturada la calificación del examen especial"));

    if (!reedicion) {
        // Skipped for a re-edit, because the average then holds that exam's own grade and a pass
        // would lock it. Otherwise, with a minimum of 6.00, an average of 8.00 and no extras, all
        // three exam columns are refused; a passed regularización refuses especial in the same
        // way. The number in the notice tells which test stopped it.
        const bool aprobada = Centesimas::lee(celda(fila, cPromedio)) >= c.minimo;
        const QString imposible =
            QStringLiteral("Imposible introducir calificación por que el promedio de esta materia es aprobatorio%1.");
        if (col >= cRegularizacion && col <= cIntersemestral && !r && !e && !i && aprobada)
            return avisoReglasCalificacion(imposible.arg(1));
        if (col == cEspecial && r && aprobada) return avisoReglasCalificacion(imposible.arg(2));
        if (col == cIntersemestral && e && aprobada) return avisoReglasCalificacion(imposible.arg(3));
    }

    // The semestral scale uses the diagnostic and the first three bimester columns. Once an extra
    // exam exists they are frozen, since the average now comes from that exam.
    if (col >= cDiagnostico && col <= cBim1 + 2) {
        if (r || e || i)
            return avisoReglasCalificacion(QStringLiteral("Ya tiene un examen extra capturado, es imposible modificar calificación bimestral."));
        if (izquierda == kSinCapturar) return avisoReglasCalificacion(kAnterior);
        return capturaReglasCalificacion(true);
    }
    // The column to the left of regularización holds the subject's type, not a grade, so the third
    // bimester is tested by name. The other two exams do have their predecessor directly to the
    // left.
    if (col == cRegularizacion) return vaciaReglasCalificacion(celda(fila, cBim1 + 2)) ? avisoReglasCalificacion(kAnterior) : capturaReglasCalificacion(true);
    if (col == cEspecial || col == cIntersemestral) return vaciaReglasCalificacion(izquierda) ? avisoReglasCalificacion(kAnterior) : capturaReglasCalificacion(true);
    return avisoReglasCalificacion(kNoAparece);
}

Decision decideComplementaria(const Contexto& c, const QStringList& fila, int col)
{
    if (auto d = comunesReglasCalificacion(c, fila)) return *d;
    // The subject name, the hidden columns and the average take no grade.
    const int ultima = c.escala == Escala::Semestral ? cBim1 + 2 : cBim5;
    if (col == cPromedio || col < cDiagnostico || (col > ultima && col < cRegularizacion)) return {};
    // Complementary rows start out filled with kNoAplica, so finding it on the left means the
    // previous grade was skipped.
    if (celda(fila, col - 1) == kNoAplica)
        return avisoReglasCalificacion(QStringLiteral("Imposible introducir calificación en este bimestre por motivo que bimestres "
                                    "anteriores no han sido calificados."));
    if (col >= cRegularizacion)
        return avisoReglasCalificacion(QStringLiteral("Las asignaturas complementarias no pueden ser capturadas en examenes extras."));
    // The flag is true only on the bimestral scale; semestral complementary cells are captured
    // with it false.
    return capturaReglasCalificacion(c.escala == Escala::Bimestral);
}

// Accepts 50 to 100 for official subjects on the semestral scale and 5 to 10 otherwise. One of the
// two returned texts is always empty: the notice on success, the grade on refusal.
Captura validaCaptura(const QString& texto, Escala e, bool oficial)
{
    const auto v = leeTecleadaReglasCalificacion(texto);
    if (!v) return {QString(), QStringLiteral("Capture la calificación.")};
    const bool semestral = e == Escala::Semestral && oficial;
    // Limits are in hundredths, like centesimas. On the 5 to 10 range, 10.001 is cut to 1000 but
    // masDeCorte refuses it, 4.999 is cut to 499 and refused instead of rounding up to 5.00, and
    // 9.995 passes as 999 and is stored as 10.00.
    const int64_t minimo = semestral ? 5000 : 500, maximo = semestral ? 10000 : 1000;
    // The range holds for the value as typed; only an accepted one is rounded.
    if (v->centesimas > maximo || (v->centesimas == maximo && v->masDeCorte))
        return {QString(), QStringLiteral("La calificación no puede ser mayor a %1.").arg(maximo / 100)};
    if (v->centesimas < minimo)
        return {QString(), QStringLiteral("La calificación no puede ser menor a %1.").arg(minimo / 100)};
    // Two decimals, half a hundredth away from zero: 8.555 is 8.56.
    return {Centesimas::de(v->centesimas + (v->redondeaArriba ? 1 : 0)).texto(), QString()};
}

// "NA" preselects yes; "A" and the two empty markers preselect no. Other content, such as a
// numeric grade, gives no preselection at all.
std::optional<bool> preseleccionNA(const QString& valorCelda)
{
    if (valorCelda == QLatin1String("NA")) return true;
    if (valorCelda == QLatin1String("A") || valorCelda == kNoAplica || valorCelda == kSinCapturar) return false;
    return std::nullopt;
}

} // namespace academics::calificacion
