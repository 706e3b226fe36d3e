/*
 * Builds the start-up window from a column of labels above a progress bar, which the start-up code
 * moves on with StepIt. The child widgets belong to the window through Qt's parent link.
 */
#include "core/splash_screen.h"
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

TSplashScreen* SplashScreen = nullptr;

TSplashScreen::TSplashScreen(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::SplashScreen)
{
    setObjectName(QStringLiteral("SplashScreen"));
    auto* v = new QVBoxLayout(this);
    auto* name = new QLabel(QStringLiteral("Nubra"), this);
    QFont f = name->font();
    f.setPointSize(28);
    f.setBold(true);
    name->setFont(f);
    name->setAlignment(Qt::AlignCenter);
    v->addWidget(name);
    for (const char* t : {"Sistema de Control Escolar", "Sistema Educativo Montalbo", "INICIANDO..."}) {
        auto* l = new QLabel(QString::fromUtf8(t), this);
        l->setAlignment(Qt::AlignCenter);
        v->addWidget(l);
    }
    linfo = new QLabel(QStringLiteral("Iniciando..."), this);
    linfo->setObjectName(QStringLiteral("linfo"));
    v->addWidget(linfo);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    // Eight steps of 10 fill the bar.
    ProgressBar1->setRange(0, 80);
    ProgressBar1->setValue(0);
    v->addWidget(ProgressBar1);
    resize(420, 220);
    // Comes after resize, since rect() must already have the final size for the window to be
    // centred.
    if (QScreen* s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());
}

// Capped at the maximum, so extra steps leave the bar full.
void TSplashScreen::StepIt() { ProgressBar1->setValue(qMin(ProgressBar1->maximum(), ProgressBar1->value() + 10)); }
