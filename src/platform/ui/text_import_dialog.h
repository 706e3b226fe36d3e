#pragma once
// Choosing a text file and how its lines split into columns: by a delimiter,
// at fixed positions or automatically, and whether the first line lands in the
// grid's title row ("Start import in fixed cells").
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

namespace ui {

class TextImportDialog : public QDialog {
    Q_OBJECT
public:
    explicit TextImportDialog(QWidget* parent = nullptr);

    enum class Split { Delimiter, Positions, Automatic };

    QLineEdit* dataFile;
    QPushButton* btnArchivo;
    QRadioButton* rbDelimitado;
    QRadioButton* rbPosiciones;
    QRadioButton* rbAutomatico;
    QComboBox* cbDelimitador;
    QLineEdit* txtPosiciones; // column starts, 0-based, separated by commas
    QCheckBox* cbCeldasFijas;
    QPushButton* btnAceptar;
    QPushButton* btnCancelar;

    Split split() const;
    QChar delimiter() const;
    // The column starts typed; empty when they do not read as ascending numbers.
    std::vector<int> positions() const;

public slots:
    void btnArchivoClick();
    void btnAceptarClick();
};

} // namespace ui
