#pragma once
// What the level, grade and group catalogue screens share: the title, the
// fields' grid with the search button beside the first field, the hidden key
// Edit3 whose change loads a row, the six buttons, and the catalogue flow of
// Altas, Actualizar and Bajas. Each screen adds its fields, its checks and its row.
#include "platform/ui/search_dialog.h"
#include "students/catalog_screen.h"
#include "students/structure.h"
#include "students/structure_write.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace students {

// The boxes of a delete, by what happened.
struct RemovalTexts {
    QString deletedText;     // the row was deleted
    QString withStudents;    // students refer to it
    QString withChildren;    // rows of the next table refer to it; empty: the table has none
    QString withFees{};      // fee-plan rows refer to it (levels only)
    QString withDocuments{}; // documents refer to it (levels only)
};

struct StructureScreenTexts {
    const char* name; // the screen's object name
    QString caption;  // window title
    QString heading;  // the title over the fields
    students::structure::Table table;
    QString titleText;     // title of the boxes
    QString auditModule;   // audit-log module
    QString duplicateText; // box text when the row exists already
    bool clearOnDuplicate; // after that box: the screen clears, else the first field takes the focus
    bool emptyKeyClears;   // an emptied key clears the screen
    QString addedText;
    QString changeQuestion;
    QString changedText;
    QString removalQuestion;
    RemovalTexts removal;
    std::function<ui::SearchDialog&()> searchDialog; // the screen's search, shown by AdvSmoothButton3
    QString reportScreen;                            // its report screen's class, opened by "Imprimir"
};

class StructureScreen : public CatalogScreen {
    Q_OBJECT
public:
    StructureScreen(StructureScreenTexts texts, QWidget* parent);

    QLineEdit* Edit3 = nullptr; // hidden key of the loaded row
    QPushButton* AdvSmoothButton3 = nullptr;
    QPushButton* btnLimpiar = nullptr;
    QPushButton* bimprimir = nullptr;

public slots:
    void FormShow() override;
    void limpiar();
    void Edit3Change();
    void btnLimpiarClick() { limpiar(); }
    void bimprimirClick();
    void btnSalirClick() { close(); }
    void AdvSmoothButton3Click();

protected:
    // The fields' grid, filled by the screen: firstRow first, then its rows.
    QGridLayout* fields;
    // Row 0: the caption, the first field (see firstField) and the search button.
    QLineEdit* firstRow(const QString& caption, const char* name);
    // A row of the parent list: the caption, the list, and the hidden edit
    // that holds the chosen parent's key.
    QComboBox* listRow(int row, const QString& caption, QLineEdit*& code, const char* keyName);
    // The parent list from a statement of (clave, texto) rows, then its prompt.
    void fillList(const QString& sql, const QString& prompt);
    // The chosen entry's key into the hidden edit.
    void takeParent(int index);
    // The parent of a loaded row: its texto (the statement takes :id) shown in
    // the list, its key into the hidden edit.
    void showParent(const QString& sql, const QString& code);
    // After the fields: the hidden key, the buttons and their connections.
    void finishForm();

    // The first field: it takes the focus after a clearing, and its text names
    // the row in the audit log. Set by firstRow.
    QLineEdit* firstField = nullptr;

    virtual void fillLists() { }
    virtual void clearFields() = 0;
    virtual void showRow(const students::structure::Row& f) = 0;
    // The checks of a save, each with its box; adding for Altas, else Actualizar.
    virtual bool validate(bool adding) = 0;
    virtual students::structure::Row fieldsRow() const = 0;

private:
    bool checks(bool adding) override { return validate(adding); }
    // The writes show their own boxes and audit entries.
    std::optional<QString> write(CatalogWrite w) override;
    void removeRow(const QString& name);
    QComboBox* list_ = nullptr;
    QLineEdit* parentKey_ = nullptr;
    StructureScreenTexts t_;
};

} // namespace students
