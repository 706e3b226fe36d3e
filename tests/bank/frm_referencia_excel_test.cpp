// The references spreadsheet export, read back by python3-xlrd.
#include "bank/campus_fixture.h"
#include "bank/frm_referencia_excel.h"
#include "platform/sheet/xls_writer.h"
#include "platform/ui/open_file.h"
#include "support/xls_reader.h"
#include <QDir>

using namespace banktest;

namespace {

class ReferenceExport : public CampusTest {
protected:
    void SetUp() override
    {
        CampusTest::SetUp();
        previousDir_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder_.path()));
        previous_ = ui::setOpenFileHandler([this](const QString& path) {
            openedFiles.push_back(path);
            return opens;
        });
    }
    void TearDown() override
    {
        ui::setOpenFileHandler(previous_);
        QDir::setCurrent(previousDir_);
        CampusTest::TearDown();
    }
    void choose(QComboBox* c, const QString& content)
    {
        c->setCurrentIndex(c->findText(content));
        emit c->activated(c->currentIndex());
    }
    TfrmReferenciaExcel* group100()
    {
        TfrmReferenciaExcel* f = openScreen(frmReferenciaExcel);
        choose(f->comboniveles, QStringLiteral("PRIMARIA"));
        choose(f->Combogrados, QStringLiteral("PRIMERO"));
        choose(f->Combogrupos, QStringLiteral("A"));
        return f;
    }
    TfrmReferenciaExcel* openScreen(TfrmReferenciaExcel* f) { return CampusTest::openForm(f); }
    std::vector<QString> openedFiles;
    bool opens = true;

private:
    QTemporaryDir folder_;
    QString previousDir_;
    ui::OpenFileHandler previous_;
};

TEST_F(ReferenceExport, ExportsTheGroupAndHandsTheFileToTheOpener)
{
    TfrmReferenciaExcel* f = group100();
    EXPECT_EQ(f->cascade->id_grupos, 100);
    f->BtnBuscarClick();
    // A dropped student of the group in the cycle is listed; one of another cycle is not.
    ASSERT_EQ(f->g1->rows(), 3);
    f->btnExcelClick();
    const QString path = QDir::current().filePath(QStringLiteral("Referencia alumnos .xls"));
    ASSERT_EQ(openedFiles, std::vector<QString>{path});
    const testsupport::XlsContents x = testsupport::readXls(path);
    EXPECT_EQ(x.biff, 80);
    EXPECT_EQ(x.rows,
              (std::vector<QStringList>{{"", "Matricula", "Nombre", "Colegiatura/Comedor", "Libros", "Uniformes"},
                                        {"", "1", "ANA PEREZ LOPEZ", "TST00011", "TST0001L1", "TST0001U1"},
                                        {"", "2", "JOSÉ NUÑEZ DIAZ", "TST00022", "", ""}}));

    // Changing the level without choosing grade and group again finds nobody;
    // the grid keeps its lines, and the next export replaces the file.
    choose(f->comboniveles, QStringLiteral("SECUNDARIA"));
    EXPECT_EQ(f->cascade->id_grupos, 0);
    f->BtnBuscarClick();
    EXPECT_EQ(f->g1->rows(), 3);
    EXPECT_TRUE(f->g1->cell(1, 1).isEmpty());
    opens = false;
    f->btnExcelClick();
    EXPECT_EQ(testsupport::readXls(path).rows,
              (std::vector<QStringList>{{"", "Matricula", "Nombre", "Colegiatura/Comedor", "Libros", "Uniformes"}}));
    ASSERT_FALSE(messages.messages.empty());
    EXPECT_TRUE(messages.messages.back().text.contains(path));
}

TEST_F(ReferenceExport, AnUnwritableTargetErrorsAndLeavesNoHalfFile)
{
    TfrmReferenciaExcel* f = group100();
    f->BtnBuscarClick();
    const QString path = QDir::current().filePath(QStringLiteral("Referencia alumnos .xls"));
    ASSERT_TRUE(QDir().mkdir(path)); // a folder of that name: modes do not stop root
    try {
        f->btnExcelClick();
        FAIL() << "no error";
    } catch (const sheet::Error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(path));
    }
    EXPECT_TRUE(openedFiles.empty());
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
