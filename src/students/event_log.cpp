/*
 * Stores a student's events, lists them back and mails them to the parents. content yields the
 * text that identifies an Event for its save token, and insert writes the Event under that token.
 * For the mail, notice renders an Event as HTML, parentMailboxes gathers the addresses that pass
 * ValidEmail into one text, and sendParentsNotice splits such a text again and sends through the
 * server from eventLogServer. Dates are kept as the text dateText gives, and list relies on that
 * form to filter by range and to convert dates for display.
 */
#include "students/event_log.h"
#include "core/Funciones3.h"
#include "platform/dates.h"
#include "platform/settings.h"
#include <QLocale>

namespace students::events {

const QStringList& eventTypes()
{
    static const QStringList t{QStringLiteral("RECONOCIMIENTO"),
                               QStringLiteral("CONDECORACIÓN"),
                               QStringLiteral("PERMISO"),
                               QStringLiteral("SUSPENSIÓN"),
                               QStringLiteral("REPORTE AL EXPEDIENTE"),
                               QStringLiteral("AMONESTACIÓN"),
                               QStringLiteral("EXPULSIÓN DEFINITIVA"),
                               QStringLiteral("AVISO A LOS PADRES"),
                               QStringLiteral("SOLICITAR PRESENCIA DE LOS PADRES"),
                               QStringLiteral("BAJA TEMPORAL"),
                               QStringLiteral("BAJA DEFINITIVA"),
                               QStringLiteral("INTERCAMBIO"),
                               QStringLiteral("OTRO")};
    return t;
}

// Month and day are zero-padded, which makes text order match date order: 2024/03/05 sorts before
// 2024/11/01, while 2024/3/5 would sort after it. An invalid date gives an empty string.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy/MM/dd")); }

namespace {

bool isLetter(ushort c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(ushort c) { return c >= '0' && c <= '9'; }
// Takes codes 33 to 255 except 127 and the listed specials, so a space fails while an accented
// letter such as ñ (241) passes.
bool isAtom(ushort c)
{
    if (c < 33 || c > 255 || c == 127) return false;
    static const QString outside = QStringLiteral("\"(),./:;<>@[\\]");
    return !outside.contains(QChar(c));
}

} // namespace

bool ValidEmail(const QString& mail)
{
    enum State { PieceStart, Atom, Quoted, Escape, QuotedEnd, LabelStart, Label, Hyphen };
    State st = PieceStart;
    int labels = 0;
    for (const QChar ch : mail) {
        const ushort c = ch.unicode();
        switch (st) {
        case PieceStart:
            if (c == '"')
                st = Quoted;
            else if (isAtom(c))
                st = Atom;
            else
                return false;
            break;
        case Atom:
            if (c == '@')
                st = LabelStart;
            else if (c == '.')
                st = PieceStart;
            else if (!isAtom(c))
                return false;
            break;
        // Between quotes, spaces, dots and at signs are plain text; only the closing quote leads
        // on to a dot or the at sign.
        case Quoted:
            if (c == '"')
                st = QuotedEnd;
            else if (c == '\\')
                st = Escape;
            else if (c == '\r' || c > 255)
                return false;
            break;
        // The character after a backslash is taken as text, so an escaped quote does not close the
        // quoted piece.
        case Escape: st = Quoted; break;
        case QuotedEnd:
            if (c == '@')
                st = LabelStart;
            else if (c == '.')
                st = PieceStart;
            else
                return false;
            break;
        case LabelStart:
            if (!isLetter(c)) return false;
            ++labels;
            st = Label;
            break;
        case Label:
            if (c == '.')
                st = LabelStart;
            else if (c == '-')
                st = Hyphen;
            else if (!isLetter(c) && !isDigit(c))
                return false;
            break;
        // A label may hold several hyphens in a row but not end in one: b-.mx is refused at the
        // dot, and a text that stops after the hyphen fails the final test for Label.
        case Hyphen:
            if (isLetter(c) || isDigit(c))
                st = Label;
            else if (c != '-')
                return false;
            break;
        }
    }
    return st == Label && labels >= 2;
}

// Works character by character, so the ampersand of an entity just written is not escaped a second
// time.
QString escapeHtml(const QString& content)
{
    QString r;
    r.reserve(content.size());
    for (const QChar c : content) {
        switch (c.unicode()) {
        case '<': r += QStringLiteral("&lt;"); break;
        case '>': r += QStringLiteral("&gt;"); break;
        case '&': r += QStringLiteral("&amp;"); break;
        case '"': r += QStringLiteral("&quot;"); break;
        case '\'': r += QStringLiteral("&#39;"); break;
        default: r += c;
        }
    }
    return r;
}

QString content(const Event& e)
{
    // The 0x1f separator keeps the field borders in the text: "ab" and "c" differ from "a" and
    // "bc", while joined directly both would read "abc". asignatura takes no part, and insert does
    // not store it either.
    return QStringList{e.matricula, dateText(e.fecha_registro), e.tipo_evento, dateText(e.fecha_sucedio),
                       e.evento,    e.persona_reporta,          e.area,        e.id_materia}
        .join(QChar(0x1f));
}

qint64 insert(db::Query& q, const Event& e, const QString& token)
{
    return db::insertOnce(q.connection(), token, QStringLiteral("bitacora"), [&](db::Connection&) -> qint64 {
        q.sql(QStringLiteral(
            "INSERT INTO bitacora_eventos (matricula, fecha_registro, tipo_evento, fecha_sucedio, evento,"
            " persona_reporta, area, id_materia) VALUES (:m, :fr, :t, :fs, :e, :p, :a, :mat)"));
        q.param(":m", e.matricula);
        q.param(":fr", dateText(e.fecha_registro));
        q.param(":t", e.tipo_evento);
        q.param(":fs", dateText(e.fecha_sucedio));
        q.param(":e", e.evento);
        q.param(":p", e.persona_reporta);
        q.param(":a", e.area);
        q.param(":mat", e.id_materia.isEmpty() ? db::Value() : db::Value(e.id_materia));
        q.exec();
        return qint64(q.lastInsertId());
    });
}

QString notice(const Event& e)
{
    const QString br = QStringLiteral("</br>");
    QString t = QStringLiteral("Evento: ") + escapeHtml(e.tipo_evento) + br;
    t += QStringLiteral("Fecha del Evento: ") + platform::shortDate(e.fecha_sucedio) + br;
    t += QStringLiteral("Persona que reporta: ") + escapeHtml(e.persona_reporta) + br;
    if (!e.area.isEmpty()) t += QStringLiteral("&Aacute;rea: ") + escapeHtml(e.area) + br;
    if (!e.asignatura.isEmpty()) t += QStringLiteral("Asignatura: ") + escapeHtml(e.asignatura) + br;
    // The memo's line ends as CR LF pairs, which StringToHtml turns into breaks.
    QString details = e.evento;
    // First each pair becomes a single LF, then each LF becomes a pair. Expanding directly would
    // turn an existing CR LF into CR CR LF, and the extra CR could show as one more break.
    details.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    details.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    t += br + core::StringToHtml(details);
    t.replace(QLatin1Char('\r'), br);
    return t;
}

QString parentMailboxes(db::Query& q, const QString& enrolment)
{
    q.sql(QStringLiteral("SELECT p.pa_correo, p.ma_correo FROM alumnos a JOIN datos_padres p ON a.id_papa = p.id "
                         "WHERE a.matricula = :m"));
    q.param(":m", enrolment);
    q.open();
    QString r;
    if (!q.eof())
        for (const char* c : {"pa_correo", "ma_correo"}) {
            const db::Field f = q.field(QString::fromLatin1(c));
            const QString mail = f.str().trimmed();
            if (!f.isNull() && ValidEmail(mail)) r += mail + QLatin1Char(';');
        }
    q.close();
    return r;
}

net::SmtpServer eventLogServer()
{
    const platform::Settings& s = platform::appSettings();
    net::SmtpServer server;
    server.host = s.value(QStringLiteral("correo_bitacora/host")).toString();
    server.port = s.value(QStringLiteral("correo_bitacora/puerto"), 25).toInt();
    server.startTls = false; // the port-25 relay takes plain mail without login
    return server;
}

void sendParentsNotice(const QString& targets, const QString& subjectLine, const QString& html)
{
    const QString sender = platform::appSettings().value(QStringLiteral("correo_bitacora/usuario")).toString();
    net::MailMessage m;
    m.fromName = sender;
    m.fromAddress = sender;
    // The text from parentMailboxes ends in a semicolon, so a split that kept empty parts would
    // add an empty last recipient.
    for (const QString& d : targets.split(QLatin1Char(';'), Qt::SkipEmptyParts)) m.to << d.trimmed();
    m.subject = subjectLine;
    m.body = net::MailMessage::Body::RelatedAlternative;
    m.plainText = subjectLine;
    m.html = html;
    net::Smtp::send(eventLogServer(), m);
}

std::vector<Row> list(db::Query& q, const QString& enrolment, const Filter& f)
{
    // The status test stands in the join and not in WHERE: an event with an inactive subject stays
    // listed and only loses the subject's name. CONCAT_WS skips nulls, so asignatura is then an
    // empty text.
    QString sql =
        QStringLiteral("SELECT b.fecha_registro, b.tipo_evento, b.fecha_sucedio, b.evento, b.persona_reporta, b.area, "
                       "CONCAT_WS(' ', m.materia, g.descripcion, n.descripcion) AS asignatura "
                       "FROM bitacora_eventos b "
                       "LEFT JOIN materias m ON m.idmaterias = b.id_materia AND m.status = 1 "
                       "LEFT JOIN grados g ON g.idgrados = m.clave_grado "
                       "LEFT JOIN niveles n ON n.idniveles = g.clave_nivel "
                       "WHERE b.matricula = :m");
    if (f.tipo) sql += QStringLiteral(" AND b.tipo_evento = :t");
    if (f.dates) sql += QStringLiteral(" AND b.fecha_sucedio BETWEEN :d AND :h");
    sql += QStringLiteral(" ORDER BY b.id");
    q.sql(sql);
    q.param(":m", enrolment);
    // Bound under the same tests that added the placeholders; the two places must change together.
    if (f.tipo) q.param(":t", *f.tipo);
    if (f.dates) {
        q.param(":d", dateText(f.dates->first));
        q.param(":h", dateText(f.dates->second));
    }
    q.open();
    // The dates are kept as text (dateText) and shown in the short date
    // format; a text that is no such date shows as it is kept.
    const auto shown = [](const QString& kept) {
        const QDate d = QDate::fromString(kept, QStringLiteral("yyyy/MM/dd"));
        return d.isValid() ? platform::shortDate(d) : kept;
    };
    std::vector<Row> r;
    for (; !q.eof(); q.next())
        r.push_back({shown(q.field("fecha_registro").str()), q.field("tipo_evento").str(),
                     shown(q.field("fecha_sucedio").str()), q.field("evento").str(), q.field("persona_reporta").str(),
                     q.field("area").str(), q.field("asignatura").str()});
    q.close();
    return r;
}

} // namespace students::events
