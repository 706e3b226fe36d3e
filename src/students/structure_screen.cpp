#include "students/structure_screen.h"
#include "core/conexiones.h"
#include "core/frm_menu_principal.h"
#include "platform/ui/messages.h"
#include "platform/ui/modal.h"
#include "platform/ui/builders.h"
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace students {

StructureScreen::StructureScreen(StructureScreenTexts texts, QWidget* parent)
    : CatalogScreen({.clear = [this] { limpiar(); },
                     .askChange = {texts.changeQuestion, texts.titleText},
                     .askDelete = {texts.removalQuestion, texts.titleText}},
                    parent),
      t_(std::move(texts))
{
    setObjectName(QString::fromLatin1(t_.nombre));
    setWindowTitle(t_.caption);
    auto* v = titled(t_.encabezado);
    campos = new QGridLayout;
    v->addLayout(campos);
}

QLineEdit* StructureScreen::firstRow(const QString& caption, const char* name)
{
    campos->addWidget(new QLabel(caption, this), 0, 0);
    firstField = ui::lineEdit(this, name);
    setRefusalFocus(firstField);
    campos->addWidget(firstField, 0, 1);
    AdvSmoothButton3 = ui::button(this, "AdvSmoothButton3", QStringLiteral("..."));
    campos->addWidget(AdvSmoothButton3, 0, 2);
    return firstField;
}

QComboBox* StructureScreen::listRow(int row, const QString& caption, QLineEdit*& clave, const char* keyName)
{
    campos->addWidget(new QLabel(caption, this), row, 0);
    QComboBox* list = ui::promptList(this, "ComboBox1");
    campos->addWidget(list, row, 1);
    clave = ui::lineEdit(this, keyName);
    clave->hide();
    list_ = list;
    parentKey_ = clave;
    return list;
}

void StructureScreen::fillList(const QString& sql, const QString& prompt)
{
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
    parentKey_->setText(index >= 0 ? list_->itemData(index).toString() : QString());
}

void StructureScreen::showParent(const QString& sql, const QString& clave)
{
    db::Query& q = dm->q1;
    q.sql(sql);
    q.param(":id", clave);
    q.open();
    ui::showText(list_, q.eof() ? QString() : q.field("texto").str());
    q.close();
    parentKey_->setText(clave);
}

void StructureScreen::finishForm()
{
    Edit3 = ui::lineEdit(this, "Edit3");
    Edit3->hide();
    static_cast<QVBoxLayout*>(layout())->addLayout(ui::buttonRow(this, {{&btnAltas, "btnAltas", QStringLiteral("Altas")},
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
    clearFields();
    {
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
    const auto f = students::structure::lee(dm->q1, t_.table, Edit3->text());
    if (!f) return;
    showRow(*f);
    btnAltas->setEnabled(false);
    btnBajas->setEnabled(true);
    btnActualizar->setEnabled(true);
}

StructureWrite StructureScreen::writing()
{
    return {t_.table, t_.titleText, t_.modulo, t_.duplicado, [this] {
                if (t_.clearOnDuplicate) limpiar();
                else firstField->setFocus();
            }};
}

std::optional<QString> StructureScreen::write(CatalogWrite w)
{
    const QString nombre = firstField->text();
    switch (w) {
    case CatalogWrite::Add:
        if (students::addStructure(writing(), fila(), t_.insertado, nombre)) return nombre;
        return std::nullopt;
    case CatalogWrite::Change:
        if (students::changeStructure(writing(), fila(), Edit3->text(), t_.modificado, nombre)) return nombre;
        return std::nullopt;
    case CatalogWrite::Delete:
        students::deleteStructure(writing(), Edit3->text(), t_.baja, nombre);
        return nombre;
    }
    return std::nullopt;
}

void StructureScreen::bimprimirClick() { f_menu_principal->openScreen(t_.reporte); }

void StructureScreen::AdvSmoothButton3Click()
{
    ui::SearchDialog& searchDialog = t_.searchDialog();
    ui::showModal(searchDialog);
    ui::loadChosen(searchDialog, Edit3);
}

} // namespace students
