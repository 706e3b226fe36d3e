#pragma once
// The start-up splash: product name, status text and a progress bar of 8 steps.
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget* parent = nullptr);
    QLabel* linfo;
    QProgressBar* ProgressBar1;
    void StepIt(); // the bar steps by 10
};

extern TSplashScreen* SplashScreen;
