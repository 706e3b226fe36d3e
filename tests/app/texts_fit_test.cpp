// Every form at its opening size, filled from the demo school as a user meets
// it, shows its texts whole: no heading, cell, label, button or list item is
// elided or cut, and every field lies inside its form.
#include "core/frm_login.h"
#include "core/frm_menu_principal.h"
#include "core/sesion.h"
#include "support/app_fixture.h"
#include "support/recorder.h"
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace testsupport;

namespace {

QString leer(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A database's layout: its main file, then the files that extend it, in name order.
QString esquema(const QString& base)
{
    const QDir dir(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    QString sql = leer(dir.filePath(base + ".sql"));
    for (const QString& f : dir.entryList({base + "_*.sql"}, QDir::Files, QDir::Name)) sql += '\n' + leer(dir.filePath(f));
    return sql;
}

// The demo group: its two schools and companies, loaded as the demo loads them.
void cargaDemo()
{
    TestServer& s = TestServer::instance();
    s.resetData();
    for (const auto& [escuela, empresa] : {std::pair{"aulario_MCE", "brz_montalbo"}, std::pair{"aulario_MNO", "brz_norte"}}) {
        for (const QString& db : {QString::fromLatin1(escuela), QString::fromLatin1(empresa)})
            s.sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`; CREATE DATABASE `%1` CHARACTER SET utf8mb4 COLLATE utf8mb4_spanish_ci;")
                      .arg(db));
        s.sql(esquema(QStringLiteral("school")), QString::fromLatin1(escuela));
        s.sql(esquema(QStringLiteral("company")), QString::fromLatin1(empresa));
    }
    const QDir dir(QStringLiteral(NUBRA_SOURCE_DIR "/schema"));
    for (const QString& f : dir.entryList({QStringLiteral("demo*.sql")}, QDir::Files, QDir::Name)) s.sql(leer(dir.filePath(f)));
}

QString nombre(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString sinAcelerador(QString t) { return t.replace(QLatin1String("&&"), QLatin1String("\x01")).remove('&').replace('\x01', '&'); }

// What one form cuts: each text wider than the room it is drawn in.
QStringList cortes(QWidget* form)
{
    QStringList out;
    auto visible = [form](const QWidget* w) { return w->isVisibleTo(form) && w->width() > 0; };
    for (QLabel* l : form->findChildren<QLabel*>()) {
        if (!visible(l) || l->wordWrap() || l->text().isEmpty() || !l->pixmap().isNull()) continue;
        if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) continue;
        const QString t = l->buddy() ? sinAcelerador(l->text()) : l->text();
        const int room = l->contentsRect().width() - 2 * l->margin() - std::max(0, l->indent());
        if (l->fontMetrics().size(0, t).width() > room) out << "label " + nombre(l) + " \"" + t + "\"";
    }
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        if (!visible(b) || b->text().isEmpty() || qobject_cast<QHeaderView*>(b->parentWidget())) continue;
        int need = b->fontMetrics().horizontalAdvance(sinAcelerador(b->text()));
        int room = b->width();
        if (qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b)) {
            need += b->style()->pixelMetric(QStyle::PM_IndicatorWidth) + b->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        } else {
            QStyleOptionButton opt;
            opt.initFrom(b);
            room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b).width();
        }
        if (!b->icon().isNull()) need += b->iconSize().width() + 4;
        if (need > room) out << "button " + nombre(b) + " \"" + b->text() + "\"";
    }
    for (QComboBox* c : form->findChildren<QComboBox*>()) {
        if (!visible(c)) continue;
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const int room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
        QStringList textos{c->placeholderText()};
        for (int i = 0; i < c->count(); ++i) textos << c->itemText(i);
        for (const QString& t : textos)
            if (c->fontMetrics().horizontalAdvance(t) > room) {
                out << "list " + nombre(c) + " \"" + t + "\"";
                break;
            }
    }
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        if (!visible(e) || !e->isReadOnly() || e->text().isEmpty() || qobject_cast<QComboBox*>(e->parentWidget())) continue;
        const QMargins m = e->textMargins();
        const int frame = 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        if (e->fontMetrics().horizontalAdvance(e->displayText()) + m.left() + m.right() + frame + 4 > e->width())
            out << "box " + nombre(e) + " \"" + e->text() + "\"";
    }
    for (QTableView* g : form->findChildren<QTableView*>()) {
        if (!visible(g)) continue;
        const QHeaderView* h = g->horizontalHeader();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || h->sectionSize(c) == 0) continue;
            const QString titulo = g->model()->headerData(c, Qt::Horizontal).toString();
            if (h->isVisible() && h->sectionSize(c) < h->sectionSizeHint(c))
                out << "heading " + nombre(g) + " \"" + titulo + "\"";
            else if (h->sectionSize(c) < static_cast<QAbstractItemView*>(g)->sizeHintForColumn(c))
                out << "cells of " + nombre(g) + " \"" + titulo + "\"";
        }
    }
    for (QListView* l : form->findChildren<QListView*>()) {
        if (!visible(l) || qobject_cast<QComboBox*>(l->parentWidget()) || l->window() != form) continue;
        if (static_cast<QAbstractItemView*>(l)->sizeHintForColumn(0) > l->viewport()->width())
            out << "list " + nombre(l);
    }
    // No empty band: a form with nothing to take extra height is as tall as its fields.
    if (QLayout* l = form->layout(); l && !(l->expandingDirections() & Qt::Vertical) && !l->hasHeightForWidth()
                                     && !(form->windowState() & Qt::WindowMaximized)
                                     && form->height() > std::max(l->sizeHint().height(), form->minimumHeight()) + 8)
        out << QStringLiteral("an empty band: %1 high for fields of %2").arg(form->height()).arg(l->sizeHint().height());
    // Every field inside its form.
    const QRect marco = form->rect();
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!visible(w) || w->isWindow() || !(qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
                                                || qobject_cast<QAbstractButton*>(w) || qobject_cast<QTableView*>(w)))
            continue;
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QHeaderView*>(w->parentWidget())) continue;
        const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
        if (!marco.contains(r)) out << "outside the form: " + nombre(w);
    }
    return out;
}

// The fields a user types or picks in without a caption: no label before it
// on its row or right above it, no title of a box of its own, no prompt.
QStringList sinEtiqueta(QWidget* form)
{
    QStringList out;
    QList<QRect> etiquetas;
    for (QLabel* l : form->findChildren<QLabel*>())
        if (l->isVisibleTo(form) && !l->text().trimmed().isEmpty()) etiquetas << QRect(l->mapTo(form, QPoint(0, 0)), l->size());
    // A choice before a field names it ("Separado por" [list]).
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if ((qobject_cast<QRadioButton*>(b) || qobject_cast<QCheckBox*>(b)) && b->isVisibleTo(form) && !b->text().isEmpty())
            etiquetas << QRect(b->mapTo(form, QPoint(0, 0)), b->size());
    QWidgetList campos;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        auto* e = qobject_cast<QLineEdit*>(w);
        auto* c = qobject_cast<QComboBox*>(w);
        auto* s = qobject_cast<QAbstractSpinBox*>(w);
        if (!(e || c || s) || !w->isVisibleTo(form) || w->window() != form) continue;
        if (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
        if ((e && !e->placeholderText().isEmpty()) || (c && !c->placeholderText().isEmpty())) continue;
        const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
        bool con = false;
        for (const QRect& l : etiquetas) {
            const bool fila = l.top() <= r.bottom() && r.top() <= l.bottom() && l.right() <= r.left() + 4;
            const bool arriba = l.bottom() <= r.top() + 4 && r.top() - l.bottom() < 30 && l.left() <= r.right() && r.left() <= l.right();
            if (fila || arriba) con = true;
        }
        for (QWidget* p = w->parentWidget(); p && p != form && !con; p = p->parentWidget())
            if (auto* g = qobject_cast<QGroupBox*>(p); g && !g->title().isEmpty()) con = true;
        if (!con) campos << w;
    }
    // A dialog of one field is named by its caption ("Cantidad").
    int visibles = 0;
    for (QWidget* w : form->findChildren<QWidget*>())
        if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisibleTo(form)
            && !qobject_cast<QComboBox*>(w->parentWidget()) && !qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
            ++visibles;
    for (QWidget* w : campos)
        if (campos.size() > 1 || visibles > 1 || form->windowTitle().isEmpty()) out << nombre(w);
    return out;
}

class TextosEnteros : public ::testing::Test {
protected:
    void SetUp() override
    {
        createProgramForms();
        cargaDemo();
        sesion = Sesion{};
        sesion.servidor = QStringLiteral("localhost");
        modales.on(QStringLiteral("f_login"), [](QDialog& d) {
            auto& l = static_cast<Tf_login&>(d);
            l.txtUser->setText(QStringLiteral("admin"));
            l.txtPass->setText(QStringLiteral("admin2026"));
            l.btnValidarClick();
            l.cmbEscuela->setCurrentIndex(l.cmbEscuela->findText(QStringLiteral("COLEGIO MONTALBO CENTRO")));
            l.btnEntrarClick();
            return l.result();
        });
        f_menu_principal->show();
        f_menu_principal->FormShow();
        f_menu_principal->hide();
    }
    MessageRecorder msgs;
    ModalScript modales;
};

TEST_F(TextosEnteros, EveryFormShowsItsTextsWholeAtItsOpeningSize)
{
    ASSERT_EQ(sesion.homoclave, QStringLiteral("MCE")) << msgs.texts().join('|').toStdString();
    const QWidgetList todas = testsupport::programForms();
    EXPECT_GT(todas.size(), 100);
    for (QWidget* form : todas) {
        form->show();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QStringList c = cortes(form);
        EXPECT_TRUE(c.isEmpty()) << nombre(form).toStdString() << " (" << form->width() << "x" << form->height()
                                 << "): " << c.join(QStringLiteral("; ")).toStdString();
        const QStringList e = sinEtiqueta(form);
        EXPECT_TRUE(e.isEmpty()) << nombre(form).toStdString() << ": fields without a caption: "
                                 << e.join(QStringLiteral(", ")).toStdString();
        form->hide();
    }
}

} // namespace
