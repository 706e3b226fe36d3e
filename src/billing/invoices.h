#pragma once
// The invoices review's texts: the month of an invoice request and the
// address of an invoice's PDF on the invoicing web server.
#include <QString>
#include <QUrl>

namespace billing {

// "Enero".."Diciembre" for 1..12; empty for anything else.
QString invoiceMonthName(int mes);
// The PDF page of an invoice: the base address, "/fe/crea_pdf.php", and the
// query keys f (the invoicing key) and id (the request id), encoded.
QUrl invoiceAddress(const QString& base, const QString& code, const QString& requestId);

} // namespace billing
