// ERP stock search over N keys (default 3,000) of a Firebird file: the stock
// screen's one statement, against the per-key road (the list, then the
// article id, price and tax of each key: about 3 statements a key), against
// one raw statement returning the same rows, and a bare one without price and tax.
// Prints medians and the ERP statements of each road.
//
// Run: build/bench/bench_erp_stock [keys]
#include "billing/erp_lookups.h"
#include "support/erp_file.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

// Converting to a floating-point duration keeps the fraction: 1,500 microseconds come out as 1.5,
// not 1.
double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Needs at least one sample, since an empty vector has no element to index. It sorts its own copy,
// so the caller's samples stay in the order they were taken.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With an even count this is the upper of the two middle values: five samples give index 2,
    // two samples give index 1, the slower run.
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The fixture makes codes / 2 articles with two keys each, so the floor of 2 guarantees one
    // article, and an odd argument loses a key: 3001 gives 1500 articles and 3000 keys. Text that
    // is not a number reads as 0 and becomes 2.
    const int codes = argc > 1 ? std::max(2, atoi(argv[1])) : 3000;
    const erp::Params p = testsupport::erpFile(QStringLiteral("bench"), {});
    // Articles with two keys each, prices, taxes and stock, made inside the ERP.
    testsupport::erpSql(p, QStringLiteral(R"SQL(
INSERT INTO LINEAS_ARTICULOS VALUES (1, 'LIBROS');
INSERT INTO LINEAS_ARTICULOS VALUES (2, 'UNIFORMES');
INSERT INTO IMPUESTOS VALUES (1, 16);
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO ARTICULOS VALUES (:i, 'ARTICULO ' || :i, 'S', 'N', 1 + MOD(:i, 2));
    INSERT INTO CLAVES_ARTICULOS VALUES (2 * :i - 1, 'A' || :i, :i, 1);
    INSERT INTO CLAVES_ARTICULOS VALUES (2 * :i, 'B' || :i, :i, 2);
    INSERT INTO PRECIOS_ARTICULOS VALUES (:i, 100 + MOD(:i, 50));
    INSERT INTO IMPUESTOS_ARTICULOS VALUES (:i, 1);
    INSERT INTO MOVTOS_INVENTARIO VALUES (:i, 'MCE', '2024-08-01', MOD(:i, 7));
    i = i + 1;
  END
END^
SET TERM ; ^
)SQL")
                               .arg(codes / 2));
    erp::Database erp;
    erp.setParams(p);
    // Read once, so that every road and round asks for the same date even if the run passes
    // midnight.
    const QDate today = QDate::currentDate();
    std::vector<double> single, byCode, bare, same;
    uint64_t sSingle = 0, byCodeText = 0;
    size_t found = 0;
    // The roads take turns within a round, so a slow spell of the machine does not fall on one of
    // them alone.
    for (int r = 0; r < 5; ++r) {
        uint64_t s0 = erp::Database::statementsSent();
        Clock::time_point t0 = Clock::now();
        found = billing::inventoryQuery(erp, QStringLiteral("MCE"), false, QString(), today).size();
        single.push_back(ms(Clock::now() - t0));
        sSingle = erp::Database::statementsSent() - s0;

        s0 = erp::Database::statementsSent();
        t0 = Clock::now();
        QStringList cols;
        std::vector<std::vector<std::optional<QString>>> rows;
        // Besides being timed, this list supplies the keys that the per-key loop below walks. The
        // LEFT JOIN keeps a key whose article gets no stock row.
        erp.run(QStringLiteral(
                    "SELECT c.CLAVE_ARTICULO, a.NOMBRE, e.INV_FIN_UNID, l.NOMBRE FROM CLAVES_ARTICULOS c "
                    "JOIN ARTICULOS a ON a.ARTICULO_ID = c.ARTICULO_ID "
                    "JOIN LINEAS_ARTICULOS l ON l.LINEA_ARTICULO_ID = a.LINEA_ARTICULO_ID "
                    "LEFT JOIN ORSP_IN_AUX_ART(a.ARTICULO_ID, ?, ?, ?, 'N', 'N') e ON e.ARTICULO_ID = a.ARTICULO_ID "
                    "ORDER BY l.NOMBRE, a.NOMBRE"),
                {QStringLiteral("MCE"), QDate(2000, 1, 1), today}, &cols, &rows);
        bare.push_back(ms(Clock::now() - t0));
        // The same rows with price and tax, as one raw statement.
        t0 = Clock::now();
        // Values bind by position: the price subquery's date comes first because its placeholder
        // stands in the select list, ahead of the three for stock. FIRST 1 holds each subquery to
        // the single row a scalar column allows.
        erp.run(QStringLiteral(
                    "SELECT c.CLAVE_ARTICULO, a.NOMBRE, e.INV_FIN_UNID, l.NOMBRE, "
                    "(SELECT FIRST 1 p.PRECIO_UNITARIO FROM GET_PRECIO_ART(a.ARTICULO_ID, 1, 1, ?, 42) p), "
                    "(SELECT FIRST 1 i.PCTJE_IMPUESTO FROM PRECIOS_ARTICULOS pa JOIN IMPUESTOS_ARTICULOS ia "
                    "ON ia.ARTICULO_ID = pa.ARTICULO_ID JOIN IMPUESTOS i ON i.IMPUESTO_ID = ia.IMPUESTO_ID "
                    "WHERE pa.ARTICULO_ID = a.ARTICULO_ID) "
                    "FROM CLAVES_ARTICULOS c JOIN ARTICULOS a ON a.ARTICULO_ID = c.ARTICULO_ID "
                    "JOIN LINEAS_ARTICULOS l ON l.LINEA_ARTICULO_ID = a.LINEA_ARTICULO_ID "
                    "LEFT JOIN ORSP_IN_AUX_ART(a.ARTICULO_ID, ?, ?, ?, 'N', 'N') e ON e.ARTICULO_ID = a.ARTICULO_ID "
                    "ORDER BY l.NOMBRE, a.NOMBRE, c.CLAVE_ARTICULO"),
                {today, QStringLiteral("MCE"), QDate(2000, 1, 1), today}, nullptr, nullptr);
        same.push_back(ms(Clock::now() - t0));
        if (r >= 2) continue; // the per-key road is slow: two runs
        t0 = Clock::now();
        // Column 0 is the key. Each key goes through the article id to its price, then fetches its
        // tax by key; the computed price is dropped, as only the time counts.
        for (const auto& row : rows) {
            const QString code = row[0].value_or(QString());
            const QString price =
                billing::PrecioArticulo(erp, billing::IdArticuloPorClave(erp, code).toLongLong(), today);
            billing::priceWithTax(price, billing::ImpuestoArticulo(erp, code));
        }
        // The clock was restarted after the list was read, so this round's list time is added
        // back: a 40 ms list and 900 ms of look-ups count as 940 ms.
        byCode.push_back(ms(Clock::now() - t0) + bare.back());
        byCodeText = erp::Database::statementsSent() - s0;
    }
    std::printf("stock search over %zu keys: one statement median %.0f ms (%llu statement)\n", found, median(single),
                (unsigned long long)sSingle);
    std::printf("per-key road: median %.0f ms (%llu statements)\n", median(byCode), (unsigned long long)byCodeText);
    // The ratio divides the two medians: 30 ms for the search against 20 ms for the raw statement
    // prints 1.50x.
    std::printf("one raw statement returning the same rows: median %.0f ms; the search takes %.2fx of it\n",
                median(same), median(single) / median(same));
    std::printf("bare statement, same rows without price and tax: median %.0f ms\n", median(bare));
    return 0;
}
