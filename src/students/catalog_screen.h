#pragma once
// What the catalogue screens' Altas, Actualizar and Bajas share: the right
// (permiso_catalogo), the question, the screen's checks, its write, the
// success box, the audit log and the clearing. A screen states its boxes and
// choices in CatalogFlow and its checks and writes in the hooks below.
#include "platform/db/save_token.h"
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>
#include <optional>

class QShowEvent;
class QVBoxLayout;

namespace students {

struct CatalogBox {
    QString text;
    QString title;
};

struct CatalogFlow {
    std::function<void()> clear;              // the screen's clearing
    CatalogBox added{}, changed{}, deleted{}; // success boxes; no text: the write shows its own
    CatalogBox askChange{};                   // Actualizar's question; no text: it asks nothing
    CatalogBox askDelete{};                   // Bajas' question
    QString logModule{};                      // audit-log module; empty: nothing logged
    bool checksRights = true;                 // each write asks permiso_catalogo first
    bool askChangeFirst = true;               // Actualizar asks before its checks, else after them
    bool clearOnNo = true;                    // a "No" runs clear, else leaves the screen as it is
};

enum class CatalogWrite { Add, Change, Delete };

class CatalogScreen : public QDialog {
    Q_OBJECT
public:
    QLabel* lblTitulo = nullptr;
    QPushButton* btnAltas = nullptr;
    QPushButton* btnBajas = nullptr;
    QPushButton* btnActualizar = nullptr;
    QPushButton* btnSalir = nullptr;

public slots:
    virtual void FormShow() = 0;
    void btnAltasClick();
    void btnActualizarClick();
    void btnBajasClick();

protected:
    CatalogScreen(CatalogFlow flow, QWidget* parent);
    // The screen's column with the title lblTitulo on top (its object name
    // "lblTitulo" only when named); the fields and the buttons go under it.
    QVBoxLayout* titled(const QString& heading, bool named = true);
    // Altas, Actualizar and Bajas to their handlers, once the buttons are made.
    void connectFlowButtons();
    // A show that is not the window system's own runs FormShow.
    void showEvent(QShowEvent* e) override;

    // The save token of an Altas whose rows have no natural key, for `content`
    // (what the screen adds): the same content pressed again after an unknown
    // outcome takes the same token and is stored once (db::insertOnce).
    const QString& addToken(const QString& content) { return addToken_.forContent(content); }

    // The field that takes the focus after a refused right; none: the focus stays.
    void setRefusalFocus(QWidget* w) { refusalFocus_ = w; }

    // The checks of a save, each with its box; adding for Altas, else Actualizar.
    virtual bool checks(bool adding) = 0;
    // The write of Altas, Actualizar or Bajas. Returns the row's name for the
    // audit log, or nothing when the screen refused it with its own box.
    virtual std::optional<QString> write(CatalogWrite w) = 0;
    // After an add or a change that went through, and after every delete.
    virtual void afterWrite(CatalogWrite) { flow_.clear(); }

private:
    bool allowed(const QString& right);
    bool asked(const CatalogBox& question);
    void reportWrite(const CatalogBox& box, const std::optional<QString>& name, const QString& kind);
    CatalogFlow flow_;
    QWidget* refusalFocus_ = nullptr;
    db::PendingToken addToken_; // settled once an Altas went through
};

} // namespace students
