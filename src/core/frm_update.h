#pragma once
// The updater: replaces the program by the one the update folder's signed
// record vouches for, keeps the previous one as "<program>.001" and starts the
// new one; the program then ends.
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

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
