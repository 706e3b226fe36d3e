/*
 * Drives a catalogue screen for one table of the school structure, with the table and every text
 * taken from t_. A derived screen builds its form with firstRow, an optional listRow and then
 * finishForm, in that order, because finishForm connects the search button that firstRow creates.
 * Loading goes through the hidden Edit3: a new key there reads the row, shows it and switches the
 * buttons from adding to changing and deleting. Saving and deleting go through write, which shows
 * the outcome and logs what was really written. The lookups share the query dm->q1, so each one
 * has to finish with it before the next begins.
 */
#include "students/structure_screen.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/builders.h"
#include "platform/ui/input_rules.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace students {

// The base takes its copies of the question texts before texts is moved into t_, since a base is
// initialised ahead of the members. Reading texts in the body would find it moved from, so the
// body uses t_.
StructureScreen::StructureScreen(StructureScreenTexts texts, QWidget* parent)
    : CatalogScreen({.clear = [this] { limpiar(); },
                     .askChange = {texts.changeQuestion, texts.titleText},
                     .askDelete = {texts.removalQuestion, texts.titleText}},
                    parent),
      t_(std::move(texts))
{
    setObjectName(QString::fromLatin1(t_.name));
    setWindowTitle(t_.caption);
    auto* v = titled(t_.heading);
    fields = new QGridLayout;
    v->addLayout(fields);
}

QLineEdit* StructureScreen::firstRow(const QString& caption, const char* name)
{
    fields->addWidget(new QLabel(caption, this), 0, 0);
    firstField = ui::lineEdit(this, name);
    setRefusalFocus(firstField);
    fields->addWidget(firstField, 0, 1);
    AdvSmoothButton3 = ui::button(this, "AdvSmoothButton3", QStringLiteral("..."));
    fields->addWidget(AdvSmoothButton3, 0, 2);
    return firstField;
}

// Besides building the row, this sets list_ and parentKey_, which fillList, takeParent and
// showParent use without a check. A screen without a parent list must not call those three, and a
// second listRow would redirect them to the newer list.
QComboBox* StructureScreen::listRow(int row, const QString& caption, QLineEdit*& code, const char* keyName)
{
    fields->addWidget(new QLabel(caption, this), row, 0);
    QComboBox* list = ui::promptList(this, "ComboBox1");
    fields->addWidget(list, row, 1);
    code = ui::lineEdit(this, keyName);
    code->hide();
    list_ = list;
    parentKey_ = code;
    return list;
}

void StructureScreen::fillList(const QString& sql, const QString& prompt)
{
    // Clearing and filling can move the current index. With signals blocked until the return, no
    // handler takes a parent key from an entry the user did not choose.
    const QSignalBlocker block(list_);
    list_->clear();
    db::Query& q = dm->q1;
    q.sql(sql);
    q.open();
    for (; !q.eof(); q.next()) list_->addItem(q.field("texto").str(), q.field("clave").str());
    q.close();
    ui::showText(list_, prompt);
}

void StructureScreen::takeParent(int index)
{
    // An index of -1 means no entry is chosen, and it empties the key so that an earlier parent is
    // not saved with the row.
    parentKey_->setText(index >= 0 ? list_->itemData(index).toString() : QString());
}

// The key is set last and from code itself, so it holds the loaded row's parent even when the
// statement finds no texto and the list shows an empty text.
void StructureScreen::showParent(const QString& sql, const QString& code)
{
    db::Query& q = dm->q1;
    q.sql(sql);
    q.param(":id", code);
    q.open();
    ui::showText(list_, q.eof() ? QString() : q.field("texto").str());
    q.close();
    parentKey_->setText(code);
}

void StructureScreen::finishForm()
{
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    ui::writesNoColumn(Edit3); // the loaded row's key
    // buttonRow fills the button members through the addresses given here, so the connections
    // below have to come after it. The cast relies on the screen's top layout being the vertical
    // one set up in the constructor.
    static_cast<QVBoxLayout*>(layout())->addLayout(
        ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
                             {&btnBajas, "btnBajas", QStringLiteral("Bajas")},
                             {&btnActualizar, "btnActualizar", QStringLiteral("Actualizar")},
                             {&btnLimpiar, "btnLimpiar", QStringLiteral("Limpiar")},
                             {&bimprimir, "bimprimir", QStringLiteral("Imprimir")},
                             {&btnSalir, "btnSalir", QStringLiteral("Salir")}}));

    ui::connect(Edit3, &QLineEdit::textChanged, this, &StructureScreen::Edit3Change);
    connectFlowButtons();
    ui::connect(btnLimpiar, &QPushButton::clicked, this, &StructureScreen::btnLimpiarClick);
    ui::connect(bimprimir, &QPushButton::clicked, this, &StructureScreen::bimprimirClick);
    ui::connect(btnSalir, &QPushButton::clicked, this, &StructureScreen::btnSalirClick);
    ui::connect(AdvSmoothButton3, &QPushButton::clicked, this, &StructureScreen::AdvSmoothButton3Click);
}

void StructureScreen::FormShow()
{
    limpiar();
    fillLists();
}

void StructureScreen::limpiar()
{
    // Returns the form to adding: no key, only Altas enabled among the three writing buttons.
    clearFields();
    {
        // Without the blocker, emptying Edit3 would run Edit3Change, which either calls limpiar
        // again or looks up an empty key, depending on emptyKeyClears.
        const QSignalBlocker block(Edit3);
        Edit3->clear();
    }
    btnAltas->setEnabled(true);
    btnBajas->setEnabled(false);
    btnActualizar->setEnabled(false);
    firstField->setFocus();
}

void StructureScreen::Edit3Change()
{
    if (t_.emptyKeyClears && Edit3->text().isEmpty()) {
        limpiar();
        return;
    }
    const auto f = students::structure::read(dm->q1, t_.table, Edit3->text());
    // An unknown key leaves the fields and the buttons as they were.
    if (!f) return;
    // The row is already a copy in f, so showRow may use dm->q1 again, as showParent does.
    showRow(*f);
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

std::optional<QString> StructureScreen::write(CatalogWrite w)
{
    // Taken before anything else, because limpiar on a duplicate empties the field and the audit
    // entry needs the text.
    const QString name = firstField->text();
    if (w == CatalogWrite::Delete) {
        // A delete answers the name whatever removeRow met; only a duplicate on a save answers
        // nothing.
        removeRow(name);
        return name;
    }
    const bool adding = w == CatalogWrite::Add;
    const StructureSave saved = adding ? students::addStructure(dm->q1, t_.table, fieldsRow())
                                       : students::changeStructure(dm->q1, t_.table, Edit3->text(), fieldsRow());
    if (saved == StructureSave::Duplicate) {
        ui::error(t_.duplicateText, QStringLiteral("Atención"));
        if (t_.clearOnDuplicate)
            limpiar();
        else
            firstField->setFocus();
        return std::nullopt;
    }
    ui::info(adding ? t_.addedText : t_.changedText, t_.titleText);
    dm->log(t_.auditModule, name, adding ? QStringLiteral("ALTAS") : QStringLiteral("CAMBIOS"));
    return name;
}

void StructureScreen::removeRow(const QString& name)
{
    const RemovalTexts& texts = t_.removal;
    // The delete itself reports what still refers to the row, so there is no separate check that
    // could be outdated by the time of the delete. Only a row really deleted gets an audit entry.
    switch (structure::remove(dm->q1, t_.table, Edit3->text())) {
    case structure::Usage::NoUse:
        ui::info(texts.deletedText, t_.titleText);
        dm->log(t_.auditModule, name, QStringLiteral("BAJAS"));
        break;
    case structure::Usage::Students: ui::error(texts.withStudents, QStringLiteral("Atención")); break;
    case structure::Usage::Missing: break;
    case structure::Usage::Fees: ui::error(texts.withFees, QStringLiteral("Atención")); break;
    case structure::Usage::Documents: ui::error(texts.withDocuments, QStringLiteral("Atención")); break;
    // Grades of a level and groups of a grade arrive here and share one text.
    default:
        if (!texts.withChildren.isEmpty()) ui::error(texts.withChildren, QStringLiteral("Atención"));
        break;
    }
}

void StructureScreen::bimprimirClick() { f_menu_principal->openScreen(t_.reportScreen); }

void StructureScreen::AdvSmoothButton3Click()
{
    ui::SearchDialog& searchDialog = t_.searchDialog();
    ui::showModal(searchDialog);
    // The chosen key goes into Edit3, whose change then loads the row through Edit3Change.
    ui::loadChosen(searchDialog, Edit3);
}

} // namespace students
