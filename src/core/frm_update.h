#pragma once
// The updater: replaces the program by the one the update folder's signed
// record vouches for, keeps the previous one as "<program>.001" and starts the
// new one; the program then ends.
#include "platform/net/ftp.h"
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

class TFupdate : public QDialog {
    Q_OBJECT
public:
    explicit TFupdate(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1;
    QPushButton* BitBtn1;

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void textLine(const QString& content);
    void downloadError();
};

extern TFupdate* Fupdate;

namespace core {

// The progress window of the transfers, captioned "Descargando"; with
// elapsed it also shows the elapsed time. Cancel stops the transfer.
// Neither copied nor moved: progress() hands out callbacks bound to this object.
class ProgressWindow {
public:
    explicit ProgressWindow(QWidget* parent, const QString& content, bool elapsed = false);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
    net::Ftp::Progress progress();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core
