// The application's look: readable disabled and read-only fields, message
// boxes that show their whole title.
#include "platform/ui/file_dialog.h"
#include "platform/ui/locale.h"
#include "platform/ui/messages.h"
#include "support/recorder.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

// Holds widgets to measurable limits: palette colours go through luminance() and contrast() to be
// compared with kReadable, while lists, message boxes and the file dialog are shown and then
// measured, grabbed or read for their texts. Pending events are processed between showing a widget
// and measuring it. luminance() undoes each channel's gamma and returns a weighted sum, 0 for
// black and 1 for white. The file dialog is driven by a script registered before it opens; the
// script collects what it sees into local containers, and the checks on wording and dates follow
// once the dialog is gone.
double luminance(const QColor& c)
{
    // Channels run from 0 to 1. The two branches meet at the threshold: both give about 0.00304
    // for 0.03928.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : qPow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// The order of the colours does not matter. Equal colours give 1, black with white gives 1.05 /
// 0.05 = 21, and the added 0.05 keeps the divisor above zero.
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
        // Chooses the palette group that is read and also whether the edit is enabled.
        QPalette::ColorGroup group;
        QPalette::ColorRole text, background;
        QColor base; // a field coloured by its form; invalid: the application's
    };
    const Case cases[] = {
        {"disabled edit", QPalette::Disabled, QPalette::Text, QPalette::Base, {}},
        {"disabled silver edit", QPalette::Disabled, QPalette::Text, QPalette::Base, QColor(192, 192, 192)},
        {"read-only edit", QPalette::Active, QPalette::Text, QPalette::Base, {}},
        {"disabled pick list", QPalette::Disabled, QPalette::ButtonText, QPalette::Button, {}},
        {"disabled label", QPalette::Disabled, QPalette::WindowText, QPalette::Window, {}},
    };
    for (const Case& c : cases) {
        QLineEdit e(QStringLiteral("201"));
        e.setReadOnly(true);
        e.setEnabled(c.group != QPalette::Disabled);
        // Only the background of the case's group is replaced; the text colour stays the
        // application's. Silver has a luminance of about 0.527, so its text may reach at most
        // 0.577 / 4.5 - 0.05, about 0.078, where a white field would allow 0.183.
        if (c.base.isValid()) {
            QPalette p = e.palette();
            p.setColor(c.group, c.background, c.base);
            e.setPalette(p);
        }
        const QPalette& p = e.palette();
        EXPECT_GE(contrast(p.color(c.group, c.text), p.color(c.group, c.background)), kReadable) << c.name;
    }
}

// A list's prompt ("Seleccione un grado") is drawn as the list's own text: the
// list with its prompt looks exactly like one showing that text as a choice.
TEST(Look, AListPromptIsDrawnAsNormalText)
{
    const QString prompt = QStringLiteral("Seleccione un grado");
    QComboBox withPrompt, withText;
    withPrompt.addItems({QStringLiteral("PRIMERO"), QStringLiteral("SEGUNDO")});
    withPrompt.setPlaceholderText(prompt);
    // Adding items to an empty list selects the first one, and the prompt shows only while nothing
    // is selected.
    withPrompt.setCurrentIndex(-1);
    withText.addItem(prompt);
    // A fixed size: a late size adjustment, which comes when it comes on a
    // busy machine, cannot make the two lists differ.
    for (QComboBox* c : {&withPrompt, &withText}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The height is each list's own hint, so a prompt that changed it would give images of
        // different sizes, which compare unequal.
        c->setFixedSize(240, c->sizeHint().height());
        c->show();
    }
    QApplication::processEvents();
    EXPECT_EQ(withPrompt.grab().toImage(), withText.grab().toImage());
    EXPECT_EQ(withPrompt.palette().color(QPalette::PlaceholderText), withPrompt.palette().color(QPalette::ButtonText));
}

TEST(Look, AMessageBoxShowsItsWholeTitle)
{
    const ui::Message m{QStringLiteral("Guardado"), QStringLiteral("Recibo Guardado con Éxito, número de recibo 1001"),
                        ui::Icon::Information};
    const auto box = ui::messageBox(m);
    box->show();
    QApplication::processEvents();
    // The title is measured in bold, so the box must be wide enough for the bold form of it.
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(m.title) + ui::kTitleBarExtra);
    // Stops the test here if the button is missing, since the next line dereferences it.
    ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
    // Qt marks a shortcut letter with '&', so "&Aceptar" passes as well as "Aceptar".
    EXPECT_EQ(box->button(QMessageBox::Ok)->text().remove('&'), QStringLiteral("Aceptar"));
    box->hide();
}

// Choosing a statement file: every text of the dialog in the program's
// language (a Mexican office's "archivo", not "fichero"), the file list's
// types in Spanish and its dates in the locale's format.
TEST(Look, TheFileDialogSpeaksTheProgramsLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("estados")));
    QFile f(dir.filePath(QStringLiteral("banco.txt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("0123456789\n");
    // The bytes must reach the file before its time is set: left in the buffer, they would be
    // written by close() and renew the modification time.
    f.flush();
    const QDateTime when(QDate(2026, 12, 16), QTime(10, 30));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    f.close();

    QStringList texts, cabeceras;
    QMap<QString, QStringList> entries; // name -> type, date
    testsupport::ModalScript modal;
    modal.on(QStringLiteral("dlgAbrirArchivo"), [&](QDialog& d) {
        auto* list = d.findChild<QTreeView*>(QStringLiteral("treeView"));
        // With no tree view the dialog is still closed; entries stays empty and the check for
        // "estados" fails.
        if (!list) return int(QDialog::Rejected);
        QAbstractItemModel* m = list->model();
        // The folder is read by a thread of Qt's: wait until both entries are there.
        for (int i = 0; i < 1000 && m->rowCount(list->rootIndex()) < 2; ++i) {
            // The thread's results arrive as events, so sleeping alone would not fill the model.
            // After 1000 rounds, at least 5 seconds, the loop gives up and the missing entry fails
            // the test later.
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        for (int r = 0; r < m->rowCount(list->rootIndex()); ++r)
            entries[m->index(r, 0, list->rootIndex()).data().toString()] = {
                m->index(r, 2, list->rootIndex()).data().toString(),
                m->index(r, 3, list->rootIndex()).data().toString()};
        for (int c = 0; c < m->columnCount(list->rootIndex()); ++c)
            cabeceras << m->headerData(c, Qt::Horizontal).toString();
        // Sizes, types and dates show whole.
        d.show();
        QCoreApplication::processEvents();
        // Column 0, the name, is left out. The cast is needed because QTreeView makes
        // sizeHintForColumn() protected, while its base class has it public.
        for (int c = 1; c < 4; ++c)
            EXPECT_GE(list->header()->sectionSize(c), static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c))
                << cabeceras.value(c).toStdString();
        d.hide();
        for (QLabel* l : d.findChildren<QLabel*>()) texts << l->text();
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) texts << b->text() << b->toolTip();
        for (QComboBox* c : d.findChildren<QComboBox*>())
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        for (QAction* a : d.findChildren<QAction*>()) texts << a->text();
        texts << d.windowTitle() << cabeceras;
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(ui::openFile(nullptr, QStringLiteral("Archivos de Texto (*.txt)"), dir.path()).isEmpty());
    // Without this stop, a dialog that never appeared would leave texts empty and the search for
    // foreign words would pass on nothing.
    ASSERT_EQ(modal.shown, QStringList{"dlgAbrirArchivo"});

    // Both names must be present before the lookups below: operator[] would insert an empty list
    // for a missing one, and at() would then be out of range.
    ASSERT_TRUE(entries.contains(QStringLiteral("estados"))) << entries.keys().join(',').toStdString();
    ASSERT_TRUE(entries.contains(QStringLiteral("banco.txt")));
    EXPECT_EQ(entries[QStringLiteral("estados")].at(0), QStringLiteral("Carpeta"));
    const QLocale l;
    EXPECT_EQ(entries[QStringLiteral("banco.txt")].at(1),
              l.toString(when.date(), ui::shortDateFormat()) + u' ' + l.toString(when.time(), QLocale::ShortFormat));
    // The expected text above comes from the same shortDateFormat(), so a two-digit year there
    // could go unnoticed; this asks for all four digits.
    EXPECT_TRUE(entries[QStringLiteral("banco.txt")].at(1).contains(QStringLiteral("2026")));
    EXPECT_EQ(cabeceras.mid(0, 4), (QStringList{"Nombre", "Tamaño", "Tipo", "Última modificación"}));
    const QStringList foreignWords = {"fichero",       "Fichero", "Folder", "File",        "Look in",
                                      "Open",          "Cancel",  "Back",   "Detail View", "List View",
                                      "Date Modified", "Name",    "Size",   "Type"};
    // Whole words only, case-sensitive: "File name" is caught by "File", "Filename" is not.
    for (const QString& t : texts)
        for (const QString& a : foreignWords)
            EXPECT_FALSE(t.contains(QRegularExpression("\\b" + a + "\\b"))) << t.toStdString();
    // The type is a cell of the list and is not among texts, so it is searched apart, here for any
    // substring.
    const QString kind = entries[QStringLiteral("banco.txt")].at(0);
    for (const QString& a : foreignWords) EXPECT_FALSE(kind.contains(a)) << kind.toStdString();
}

} // namespace
