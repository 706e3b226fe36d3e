/*
 * Drives the document catalogue form and the document page of the student form by calling their
 * handlers directly, then the functions that store and read a student's delivered documents. After
 * a step the tests compare the messages caught in msgs, the state of the widgets and the rows in
 * the school database. Steps inside a test build on the rows and the form state left by the steps
 * before them, so moving or removing one changes what later lines expect.
 */
#include "students/alumnos_fixture.h"
#include "students/documents.h"
#include "students/frm_alum_doctos.h"
#include "students/frm_alumnos.h"

using namespace testsupport;
using namespace studenttest;

namespace {

class Documents : public School {
protected:
    // Shows the form first, so the code field holds a fresh proposal, then types the entry without
    // saving it. A level that is not in the list makes findText return -1, which leaves the combo
    // without a selection; the "no level" case passes an empty text for this.
    static void addDocument(const QString& description, const QString& level)
    {
        f_alum_doctos->FormShow();
        f_alum_doctos->tdescripcion->setText(description);
        f_alum_doctos->comboniveles->setCurrentIndex(f_alum_doctos->comboniveles->findText(level));
    }
    // Gives the whole table as one string in id order, each row as id:description:level, so an
    // unexpected extra or changed row fails the comparison too. An empty table gives an empty
    // string.
    static QString savedDocuments()
    {
        db::Query q(dm->CONEXION_COLEGIO);
        q.sql(QStringLiteral("SELECT id, documento, id_nivel FROM documentos ORDER BY id")).open();
        QStringList l;
        for (; !q.eof(); q.next()) l << q.field(0).str() + ':' + q.field(1).str() + ':' + q.field(2).str();
        return l.join(',');
    }
};

TEST_F(Documents, CatalogueProposesCodesAndKeepsDescriptionsOncePerLevel)
{
    f_alum_doctos->FormShow();
    EXPECT_EQ(f_alum_doctos->tcodigo->text(), QStringLiteral("1"));
    EXPECT_EQ(comboItems(f_alum_doctos->comboniveles),
              (QStringList{"PREESCOLAR", "PRIMARIA", "PREPARATORIA", "BACHILLERATO EJECUTIVO"}))
        << "active levels only";
    EXPECT_EQ(f_alum_doctos->comboniveles->currentIndex(), -1);
    EXPECT_TRUE(f_alum_doctos->bguardar->isEnabled());
    EXPECT_FALSE(f_alum_doctos->bactualizar->isEnabled());

    addDocument("ACTA", "PRIMARIA");
    f_alum_doctos->bguardarClick();
    ASSERT_EQ(msgs.texts(), QStringList{"Documento Guardado con Éxito"});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Documentos"));
    EXPECT_EQ(f_alum_doctos->tcodigo->text(), QStringLiteral("2")) << "the next proposal";
    addDocument("ACTA", "PREPARATORIA");
    f_alum_doctos->bguardarClick();
    addDocument("CURP", "PREPARATORIA");
    f_alum_doctos->bguardarClick();
    // PRIMARIA is stored as level 2 and PREPARATORIA as level 4, so both ACTA rows are accepted:
    // description and level together must be unique, not the description alone.
    EXPECT_EQ(savedDocuments(), "1:ACTA:2,2:ACTA:4,3:CURP:4");
    const ui::Grid* g = f_alum_doctos->grid1;
    // Three documents and the heading in row 0 make four rows; cell takes the column first, so
    // this reads the level of document 2.
    ASSERT_EQ(g->rows(), 4);
    EXPECT_EQ(g->cell(2, 2), QStringLiteral("PREPARATORIA"));

    msgs.clear();
    addDocument("ACTA", "PRIMARIA");
    f_alum_doctos->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"El documento ya fue dado de alta en ese nivel"});

    // Through "Actualizar" onto another row of the same level.
    f_alum_doctos->FormShow();
    // Row 3 is the CURP of PREPARATORIA. Opening it switches the form to editing: saving as new is
    // off, deleting is on.
    f_alum_doctos->grid1->setRow(3);
    f_alum_doctos->grid1DblClick();
    EXPECT_EQ(f_alum_doctos->tcodigo->text(), QStringLiteral("3"));
    EXPECT_EQ(f_alum_doctos->comboniveles->currentText(), QStringLiteral("PREPARATORIA"));
    EXPECT_FALSE(f_alum_doctos->bguardar->isEnabled());
    EXPECT_TRUE(f_alum_doctos->bbajas->isEnabled());
    // Document 2 already is ACTA on level 4, so renaming document 3 to it must be refused just as
    // a new entry would be. The form stays on document 3 afterwards, which lets the next rename go
    // through without opening it again.
    f_alum_doctos->tdescripcion->setText(QStringLiteral("ACTA"));
    msgs.clear();
    f_alum_doctos->bactualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"El documento ya fue dado de alta en ese nivel"});
    f_alum_doctos->tdescripcion->setText(QStringLiteral("CURP ORIGINAL"));
    msgs.clear();
    f_alum_doctos->bactualizarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Documento Actualizado con Éxito"});
    EXPECT_EQ(savedDocuments(), "1:ACTA:2,2:ACTA:4,3:CURP ORIGINAL:4");

    // "No" leaves it, without a message or a log entry; "Yes" deletes.
    f_alum_doctos->grid1->setRow(1);
    f_alum_doctos->grid1DblClick();
    msgs.clear();
    f_alum_doctos->bbajasClick();
    EXPECT_EQ(msgs.texts(), QStringList{"¿Desea Eliminar el Registro?"});
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM documentos"), "3");
    msgs.clear();
    msgs.answers = {true};
    // Declining kept document 1 loaded, so the second press needs no new double click.
    f_alum_doctos->bbajasClick();
    EXPECT_EQ(msgs.texts(), (QStringList{"¿Desea Eliminar el Registro?", "Documento Eliminado con Éxito"}));
    EXPECT_EQ(savedDocuments(), "2:ACTA:4,3:CURP ORIGINAL:4");
    // Five entries for three inserts, one change and one delete: the two refused duplicates and
    // the declined delete left none.
    EXPECT_EQ(auditLog(), (QStringList{"Catalogo Documentos|ACTA|ALTAS", "Catalogo Documentos|ACTA|ALTAS",
                                       "Catalogo Documentos|CURP|ALTAS", "Catalogo Documentos|CURP ORIGINAL|CAMBIOS",
                                       "Catalogo Documentos|ACTA|BAJAS"}));

    // Filter by a piece of the description.
    f_alum_doctos->tdescripcion->setText(QStringLiteral("CURP"));
    // Setting the text from code sends no key event, so the handler is called by hand. Of the two
    // rows left, one heading and one match remain.
    f_alum_doctos->tdescripcionKeyUp();
    ASSERT_EQ(g->rows(), 2);
    EXPECT_EQ(g->cell(0, 1), QStringLiteral("3"));
}

TEST_F(Documents, CatalogueChecksAndRights)
{
    struct Case {
        const char* name;
        const char* description;
        const char* level;
        const char* messageText;
    };
    // A description made of blanks counts as empty.
    const Case cases[] = {
        {"no description", "  ", "PRIMARIA", "La descripción del documento no puede estar vacia"},
        {"no level", "ACTA", "", "El nivel del documento no puede estar vacia"},
    };
    for (const auto& c : cases) {
        addDocument(c.description, c.level);
        // Cleared after the form is filled, so that the list holds just what the save itself
        // reports.
        msgs.clear();
        f_alum_doctos->bguardarClick();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(c.messageText)}) << c.name;
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Documentos")) << c.name;
        EXPECT_EQ(msgs.messages[0].icon, ui::Icon::Error) << c.name;
    }
    addDocument("ACTA", "PRIMARIA");
    // Must follow addDocument, because showing the form proposes a code again.
    f_alum_doctos->tcodigo->clear();
    msgs.clear();
    f_alum_doctos->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"La clave del documento no puede estar vacia"});
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM documentos"), "0");

    // Another workstation took the proposed code meanwhile: the next free one is used.
    addDocument("ACTA", "PRIMARIA");
    // Inserted after the form was shown, so the form still holds the proposal 1 when the save
    // starts. The entry must end up as 2 and leave the other row as it is.
    sql(QStringLiteral("INSERT INTO documentos (id, documento, id_nivel) VALUES (1, 'OTRO', 1)"));
    msgs.clear();
    f_alum_doctos->bguardarClick();
    EXPECT_EQ(msgs.texts(), QStringList{"Documento Guardado con Éxito"});
    EXPECT_EQ(savedDocuments(), "1:OTRO:1,2:ACTA:2");

    setCatalogueRights("0", "0", "0");
    for (auto [button, messageText] :
         {std::pair{&Tf_alum_doctos::bguardarClick, "No tiene permiso para dar de alta"},
          std::pair{&Tf_alum_doctos::bactualizarClick, "No tiene permiso para hacer cambios"},
          std::pair{&Tf_alum_doctos::bbajasClick, "No tiene permiso para dar de baja"}}) {
        // The entry is complete and not a duplicate, so for the save the missing right is the one
        // reason left to refuse it.
        addDocument("NUEVO", "PRIMARIA");
        msgs.clear();
        (f_alum_doctos->*button)();
        EXPECT_EQ(msgs.texts(), QStringList{QString::fromUtf8(messageText)});
        EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Aviso"));
    }
    EXPECT_EQ(schoolValue("SELECT COUNT(*) FROM documentos"), "2");
}

TEST_F(Documents, StudentPageMovesDocuments)
{
    // All three belong to level 4, PREPARATORIA, which leaves PRIMARIA without documents for the
    // first part.
    sql(QStringLiteral(
        "INSERT INTO documentos (id, documento, id_nivel) VALUES (1, 'ACTA', 4), (2, 'CURP', 4), (3, 'FOTOS', 4)"));
    Tf_alumnos* f = f_alumnos;
    f->FormShow();
    f->pagealumnos->setCurrentIndex(3);
    // A level without documents: both lists empty, moving is refused with a message.
    f->tnivel->setText(QStringLiteral("PRIMARIA"));
    f->AdvSmoothButton4Click();
    EXPECT_TRUE(listItems(f->ListBox1).isEmpty());
    // The send button is enabled even over an empty list, so enviadocumento has to deal with a
    // missing selection itself.
    EXPECT_TRUE(f->benviar->isEnabled());
    EXPECT_FALSE(f->bregresar->isEnabled());
    f->enviadocumento();
    EXPECT_EQ(msgs.texts(), QStringList{"Debe de seleccionar un documento"});
    EXPECT_EQ(msgs.messages[0].title, QStringLiteral("Alumnos"));

    f->tnivel->setText(QStringLiteral("PREPARATORIA"));
    f->Memoobservaciones->setPlainText(QStringLiteral("NOTA"));
    f->AdvSmoothButton4Click();
    EXPECT_TRUE(f->Memoobservaciones->toPlainText().isEmpty());
    EXPECT_EQ(listItems(f->ListBox1), (QStringList{"ACTA", "CURP", "FOTOS"}));
    // Filling the lists selects the first row, so a document can be sent without picking one.
    EXPECT_EQ(f->ListBox1->currentRow(), 0);

    f->ListBox1->setCurrentRow(1);
    f->enviadocumento();
    EXPECT_EQ(listItems(f->ListBox1), (QStringList{"ACTA", "FOTOS"}));
    EXPECT_EQ(listItems(f->ListBox2), QStringList{"CURP"});
    EXPECT_TRUE(f->benviar->isEnabled());
    EXPECT_TRUE(f->bregresar->isEnabled());
    // No row is picked between these moves: a selection must remain after each one until the list
    // is empty. Moved documents go to the end of the other list, hence CURP, ACTA, FOTOS.
    f->enviadocumento();
    f->enviadocumento();
    EXPECT_TRUE(listItems(f->ListBox1).isEmpty());
    EXPECT_EQ(listItems(f->ListBox2), (QStringList{"CURP", "ACTA", "FOTOS"}));
    EXPECT_FALSE(f->benviar->isEnabled()) << "the last pending one moved";
    EXPECT_TRUE(f->bregresar->isEnabled());

    f->ListBox2->setCurrentRow(0); // a person picks one
    f->bregresarClick();
    EXPECT_EQ(listItems(f->ListBox1), QStringList{"CURP"});
    EXPECT_TRUE(f->benviar->isEnabled());
    f->regresadocumento();
    f->regresadocumento();
    EXPECT_TRUE(listItems(f->ListBox2).isEmpty());
    EXPECT_FALSE(f->bregresar->isEnabled());
    EXPECT_TRUE(f->benviar->isEnabled());
    msgs.clear();
    f->regresadocumento();
    EXPECT_EQ(msgs.texts(), QStringList{"Debe de seleccionar un documento"});
}

TEST_F(Documents, DeliveredDocumentsAreRecordedAndReplaced)
{
    // ACTA exists on two levels, as 1 on level 4 and as 3 on level 2, so a lookup by description
    // alone could store the wrong id. Student 9 is there to show that replacing a list touches one
    // student.
    sql(QStringLiteral(
        "INSERT INTO documentos (id, documento, id_nivel) VALUES (1, 'ACTA', 4), (2, 'CURP', 4), (3, 'ACTA', 2);"
        "INSERT INTO documentos_alumnos (matricula_al, id_documento) VALUES (9, 3)"));
    // GROUP_CONCAT over no rows is NULL; IFNULL turns it into an empty text that can be compared.
    auto delivered = [](const char* m) {
        return schoolValue(QStringLiteral("SELECT IFNULL(GROUP_CONCAT(id_documento ORDER BY id_documento), '') "
                                          "FROM documentos_alumnos WHERE matricula_al = ")
                           + m);
    };
    // A new student only adds; a description the level no longer has is skipped.
    EXPECT_EQ(students::documents::saveDelivered(dm->CONEXION_COLEGIO, "7", "4", {"CURP", "ACTA", "BORRADO"}, false),
              2);
    EXPECT_EQ(delivered("7"), "1,2") << "the ACTA of the student's level";
    // An update replaces the whole list.
    EXPECT_EQ(students::documents::saveDelivered(dm->CONEXION_COLEGIO, "7", "4", {"ACTA"}, true), 1);
    EXPECT_EQ(delivered("7"), "1");
    // With replacing on, an empty list is a valid request: it removes the student's rows and
    // returns 0.
    EXPECT_EQ(students::documents::saveDelivered(dm->CONEXION_COLEGIO, "7", "4", {}, true), 0);
    EXPECT_EQ(delivered("7"), "");
    EXPECT_EQ(delivered("9"), "3") << "other students keep theirs";

    // Student 7 has no rows at this point, so the CURP inserted here is the one delivery, and the
    // other document of level 4 must come back as pending. The ACTA of level 2 must not appear.
    const students::documents::Delivery r = [] {
        db::Query q(dm->CONEXION_COLEGIO);
        sql(QStringLiteral("INSERT INTO documentos_alumnos VALUES (7, 2)"));
        return students::documents::ofStudent(q, "7", "4");
    }();
    EXPECT_EQ(r.pending, QStringList{"ACTA"});
    EXPECT_EQ(r.delivered, QStringList{"CURP"});
}

} // namespace
