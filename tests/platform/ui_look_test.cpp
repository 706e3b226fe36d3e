// The application's look: readable disabled and read-only fields, message
// boxes that show their whole title.
#include "platform/ui/messages.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

// Relative luminance as WCAG defines it: 0 for black, 1 for white, with green weighing most.
double luminance(const QColor& c)
{
    // Turns a gamma-encoded sRGB channel from 0 to 1 into linear light; near black the curve is a
    // straight line.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The lighter colour goes on top, so the order of the arguments doesn't matter. The result runs
// from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
double contrast(const QColor& a, const QColor& b)
{
    const double x = luminance(a), y = luminance(b);
    return (qMax(x, y) + 0.05) / (qMin(x, y) + 0.05);
}

// WCAG's minimum for body text.
constexpr double kReadable = 4.5;

TEST(Look, DisabledAndReadOnlyTextsKeepAReadableContrast)
{
    struct Case {
        const char* name;
        QPalette::ColorGroup group;
        QPalette::ColorRole text, background;
        QColor base;   // a field coloured by its form; invalid: the application's
    };
    const Case cases[] = {
        {"disabled edit", QPalette::Disabled, QPalette::Text, QPalette::Base, {}},
        {"disabled silver edit", QPalette::Disabled, QPalette::Text, QPalette::Base, QColor(192, 192, 192)},
        {"read-only edit", QPalette::Active, QPalette::Text, QPalette::Base, {}},
        {"disabled pick list", QPalette::Disabled, QPalette::ButtonText, QPalette::Button, {}},
        {"disabled label", QPalette::Disabled, QPalette::WindowText, QPalette::Window, {}},
    };
    for (const Case& c : cases) {
        // Every case reads its colours from a read-only line edit's palette, the pick list and
        // label cases too: what differs is the group and the pair of roles.
        QLineEdit e(QStringLiteral("201"));
        e.setReadOnly(true);
        e.setEnabled(c.group != QPalette::Disabled);
        if (c.base.isValid()) {
            QPalette p = e.palette();
            // Replaces the background alone, so the text colour must also suit silver. Silver's
            // luminance is about 0.527, which leaves the text at most about 0.078.
            p.setColor(c.group, c.background, c.base);
            e.setPalette(p);
        }
        const QPalette& p = e.palette();
        EXPECT_GE(contrast(p.color(c.group, c.text), p.color(c.group, c.background)), kReadable) << c.name;
    }
}

TEST(Look, AMessageBoxShowsItsWholeTitle)
{
    const ui::Message m{QStringLiteral("Guardado"), QStringLiteral("Recibo Guardado con Éxito, número de recibo 1001"),
                        ui::Icon::Information};
    const auto box = ui::messageBox(m);
    box->show();
    // Lets the pending layout and show events run, so the width measured below is the one on
    // screen.
    QApplication::processEvents();
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(m.title) + ui::kTitleBarExtra);
    // Stops here if there is no Ok button, as the next line dereferences it.
    ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
    // The ampersand marks a shortcut letter and isn't part of the visible word.
    EXPECT_EQ(box->button(QMessageBox::Ok)->text().remove('&'), QStringLiteral("Aceptar"));
    box->hide();
}

} // namespace
