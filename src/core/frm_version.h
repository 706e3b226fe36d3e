#pragma once
// The release tool ("registra"): publishes the running program in the update
// folder under a signed record, then its version in versionsis.
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

class TFVersion : public QDialog {
    Q_OBJECT
public:
    explicit TFVersion(QWidget* parent = nullptr);
    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QTimer* Timer1;

public slots:
    void FormShow();
    void Timer1Timer();
    void Button1Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void textLine(const QString& content);
};

extern TFVersion* FVersion;
