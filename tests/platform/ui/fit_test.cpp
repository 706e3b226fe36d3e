// The fitting of a form's texts: it runs when a text or a size changes, gives
// the text its room (or, past the screen, a tooltip), and leaves the form at
// rest afterwards, shown or closed.
#include "platform/ui/fit.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// One of the program's forms (its class is not one of Qt's).
class PanelForm : public QDialog {
    Q_OBJECT
public:
    PanelForm()
    {
        setWindowTitle(QStringLiteral("Cobranza"));
        auto* v = new QVBoxLayout(this);
        panel = new QWidget(this);
        auto* h = new QHBoxLayout(panel);
        h->addWidget(new QLabel(QStringLiteral("Alumno:"), panel));
        name = new QLabel(QStringLiteral("PAULA RUIZ"), panel);
        h->addWidget(name);
        v->addWidget(panel);
        charge = new QLineEdit(this);
        charge->setReadOnly(true);
        v->addWidget(charge);
    }
    QWidget* panel;
    QLabel* name;
    QLineEdit* charge;
};

class LayoutRequests : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest) ++count;
        return false;
    }
};

// The layout requests of `turns` turns of the event loop, after it settled.
int requestsAtRest(int turns = 50)
{
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    LayoutRequests r;
    qApp->installEventFilter(&r);
    for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
    qApp->removeEventFilter(&r);
    return r.count;
}

// A label of a panel that takes a longer text asks its panel for a layout;
// the fitting then gives it its room once and asks for nothing more, so the
// program rests with the form shown and after it is closed. A read-only box
// whose text is wider than the screen gives up the excess for its tooltip
// (the fitting tries the narrowings that do not help and takes them back),
// and the form rests as well.
TEST(TextFitting, AFormRestsOnceItsChangedTextsAreFitted)
{
    const QString wide = QString(90, u'W'), tooWide = QString(300, u'W');
    PanelForm f;
    f.show();
    EXPECT_EQ(requestsAtRest(), 0) << "shown";
    f.name->setText(wide);
    EXPECT_EQ(requestsAtRest(), 0) << "after a longer label";
    EXPECT_GE(f.name->width(), f.name->sizeHint().width()) << "the label took its room";
    f.charge->setText(tooWide);
    EXPECT_EQ(requestsAtRest(), 0) << "after a box wider than the screen";
    EXPECT_LE(f.frameGeometry().width(), f.screen()->availableGeometry().width());
    EXPECT_EQ(f.charge->toolTip(), tooWide) << "cut by the screen: whole as its tooltip";
    f.hide();
    EXPECT_EQ(requestsAtRest(), 0) << "closed";
    // A form closed and shown again is fitted to its texts as they are then.
    f.charge->setText(QStringLiteral("INSCRIPCIÓN"));
    f.show();
    EXPECT_EQ(requestsAtRest(), 0) << "shown again";
    EXPECT_TRUE(f.charge->toolTip().isEmpty());
}

} // namespace

#include "fit_test.moc"
