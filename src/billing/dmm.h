#pragma once
// The ERP data module: one read-only Firebird connection and its two queries.
// ZQINV serves the look-ups and dialogs, ZQINV2 the stock screen's list.
#include "platform/erp/database.h"
#include <QObject>

class TDMM : public QObject {
    Q_OBJECT
public:
    explicit TDMM(QObject* parent = nullptr);
    erp::Database ZConnection1;
    erp::Query ZQINV{ZConnection1};
    erp::Query ZQINV2{ZConnection1};
    // The connection settings of the installation (opened on the first query).
    static erp::Params parameters();
};

extern TDMM* DMM;
